// The material library: material files (TOML, `[materials."NAME"]` tables
// with `units`, the typed keys of a case's material, `density`,
// `ply_thickness` and `source`) found in the folders of a search path, the
// first folder naming a material winning. The shipped library is such files,
// installed in share/torvisk/materials; a user adds a material by writing one.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cases/case_reader.h"
#include "mechanics/mechanics.h"

namespace torvisk::cases {

/// One table of a material file, in the units it was read in.
struct LibraryMaterial {
  std::string name;
  std::string file;  // as the search path spells it: "materials/resins.toml"
  int line = 0;      // its [materials."NAME"] header
  mech::UnitSystem units = mech::UnitSystem::SI;
  mech::UnitSystem file_units = mech::UnitSystem::SI;  // differs from units once converted
  mech::Material material;  // elastic, expansion, density, source (strengths unresolved)
  StrengthInput strengths;  // as typed (converted with the material)
  std::optional<double> ply_thickness;
};

/// The same material restated in `units` (exact factors; see units.h).
LibraryMaterial converted(const LibraryMaterial& entry, mech::UnitSystem units);

/// One folder of the search path, and where it came from.
struct MaterialFolder {
  std::string path;    // as searched: "materials", "/usr/share/torvisk/materials"
  std::string origin;  // "TORVISK_MATERIALS", "working folder", "XDG_DATA_HOME", "home", "installed"
};

/// The search path of this environment, in order: each entry of
/// TORVISK_MATERIALS (colon-separated, empty entries skipped, relative ones
/// relative to the working folder), ./materials,
/// $XDG_DATA_HOME/torvisk/materials (~/.local/share/torvisk/materials when
/// unset), the installed share/torvisk/materials.
std::vector<MaterialFolder> material_search_path();

/// The material files of a folder, read whole: every table, files in name
/// order and tables in file order. A malformed file throws CaseError naming
/// file:line, as does a second file naming a material again in the same
/// units. Sets `readable` false (and returns nothing) for a folder that exists
/// but cannot be read; a folder that does not exist is simply empty.
std::vector<LibraryMaterial> read_material_folder(const std::string& folder, bool& readable);

/// The materials of one material file's text.
std::vector<LibraryMaterial> read_material_file(std::string_view text, const std::string& file);

/// The library over a search path. Folders are read when a search first
/// reaches them and kept; not safe to share between threads.
class MaterialLibrary {
 public:
  explicit MaterialLibrary(std::vector<MaterialFolder> folders);

  /// The library of the environment's search path, made on first use.
  static MaterialLibrary& standard();

  /// Where warnings go (an unreadable folder, skipped); by default nowhere.
  void on_warning(std::function<void(const std::string&)> warn) { warn_ = std::move(warn); }

  /// The material a case in `units` gets: the first folder naming it wins;
  /// in that folder its entry in `units`, else its first entry converted.
  /// None when no folder names it.
  std::optional<LibraryMaterial> find(std::string_view name, mech::UnitSystem units);

  /// The same, kept: a stream of cases naming one material converts and
  /// copies it once. The pointer stays valid as long as the library.
  const LibraryMaterial* find_kept(std::string_view name, mech::UnitSystem units);

  /// The first entry of that name, in its file's units; none when no folder names it.
  std::optional<LibraryMaterial> first(std::string_view name);

  /// Every material of every folder (all read), in search order, and whether
  /// an earlier folder shadows it.
  struct Listed {
    LibraryMaterial entry;
    const MaterialFolder* folder;
    bool shadowed;
  };
  std::vector<Listed> list();

  /// "no library material 'X' (closest: A, B); searched: F1, F2": the closest
  /// names of every folder and the folders searched.
  std::string not_found(std::string_view name);

  const std::vector<MaterialFolder>& folders() const { return folders_; }

 private:
  const std::vector<LibraryMaterial>& folder(std::size_t k);

  std::vector<MaterialFolder> folders_;
  std::vector<std::optional<std::vector<LibraryMaterial>>> read_;
  std::function<void(const std::string&)> warn_;
  std::deque<LibraryMaterial> kept_;  // what find_kept has found, in the units asked
};

}  // namespace torvisk::cases
