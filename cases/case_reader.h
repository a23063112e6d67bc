// Reading a case: a TOML case file, the same model as JSON (a file, or one
// line of a JSON Lines stream), and the strengths file that completes the
// session's laminate files. Every mistake throws CaseError naming the file
// and the line of the offending key; unknown keys are mistakes too.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cases/case.h"

namespace torvisk::cases {

// Bounds on what a case may ask, far beyond any real laminate, so that a
// broken or hostile file costs bounded memory and time (written in
// torvisk-files(5)).
/// The bytes of a case or strengths file, and of one line of `analyse -`.
inline constexpr std::size_t kMostCaseBytes = std::size_t(16) << 20;
/// [[laminate.ply]] tables, as a layup stands for at most 10000 plies.
inline constexpr std::size_t kMostPlyTables = 10000;
/// Load cases of one case, and plies times load cases: every result is held
/// until the case is written, and a ply's JSON result takes some 20 kB.
inline constexpr std::size_t kMostLoadCases = 1000;
inline constexpr std::size_t kMostPlyResults = 20000;
/// Arrays and tables nested in a JSON case, as TOML stops at 256.
inline constexpr int kMostNesting = 256;
/// Values of a JSON case (tables, arrays, numbers, strings, ...): each costs
/// far more in the tree than its bytes of text.
inline constexpr std::size_t kMostValues = 1000000;

class MaterialLibrary;

/// A case from TOML text; `file` names it in messages. Library materials come
/// from `library`, by default the standard search path's.
Case read_case_toml(std::string_view text, const std::string& file);
Case read_case_toml(std::string_view text, const std::string& file, MaterialLibrary& library);

/// A case from JSON text whose first line is line `first_line`.
Case read_case_json(std::string_view text, const std::string& file, int first_line = 1);
Case read_case_json(std::string_view text, const std::string& file, int first_line,
                    MaterialLibrary& library);

/// A case file by its extension: .json is JSON, anything else TOML.
Case read_case_file(const std::string& path);

/// A case for the design search: its [laminate] may give only material and
/// ply_thickness, the layup (the baseline) being optional.
Case read_design_case_file(const std::string& path);

/// The strength keys of a material as typed; unset where not given.
struct StrengthInput {
  std::optional<double> Xt, Xc, Yt, Yc, S, ST, e1t, e1c, e2t, e2c, g12u, F12_star;
  std::optional<double> puck_p_plus, puck_p_minus;
  bool any() const;
  bool complete() const { return Xt && Xc && Yt && Yc && S; }
};

/// Complete strengths: what is not typed takes its default (the ultimate
/// strains and ST by mech::resolved_strengths, F12_star and Puck's
/// inclinations those of mech::Strengths). The five strengths must be given.
mech::Strengths resolve(const StrengthInput& input, const mech::Material& elastic);

/// What makes a material unfit for the mechanics: a modulus E1, E2 or G12
/// that is not positive, or nu12 with nu12^2 * E2/E1 of 1 or more, where the
/// ply stiffness [Q] is not positive definite. Every reader of materials
/// refuses them with this one check, at the line or record of `key`.
struct MaterialFault {
  const char* key;      // "E1", "E2", "G12" or "nu12"
  std::string message;  // "material 'NAME': ..."
};
std::optional<MaterialFault> material_fault(const mech::Material& m);

/// A strengths file: optional `units`, and `[materials.N]` tables (N a
/// material number of the session's laminate file) giving strengths, ultimate
/// strains and F12_star, or a `library` name whose strengths they take.
struct StrengthsFile {
  std::string file;
  std::optional<mech::UnitSystem> units;
  struct Entry {
    int line = 0;         // the table's header
    std::string library;  // a library name whose strengths fill what is not typed
    StrengthInput input;
  };
  std::map<int, Entry> materials;  // by session material number
};
StrengthsFile read_strengths_file(const std::string& path);

/// Edit distance, for "did you mean".
int edit_distance(std::string_view a, std::string_view b);

/// The whole file, or CaseError "cannot read the file: REASON": only a
/// regular file is read (a folder, a device or a pipe is refused at once,
/// never waited for), and at most kMostCaseBytes of it.
std::string read_text_file(const std::string& path);

}  // namespace torvisk::cases
