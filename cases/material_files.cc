#include "cases/material_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "cases/case.h"
#include "cases/units.h"

#ifndef TORVISK_DATA_DIR
#define TORVISK_DATA_DIR "/usr/local/share/torvisk"
#endif

namespace torvisk::cases {

namespace fs = std::filesystem;

LibraryMaterial converted(const LibraryMaterial& entry, mech::UnitSystem units) {
  LibraryMaterial out = entry;
  if (units == entry.units) return out;
  out.units = units;
  out.material = convert(entry.material, entry.units, units);
  const double stress = stress_factor(entry.units, units);
  for (std::optional<double>* s : {&out.strengths.Xt, &out.strengths.Xc, &out.strengths.Yt,
                                   &out.strengths.Yc, &out.strengths.S, &out.strengths.ST})
    if (*s) **s *= stress;
  if (out.ply_thickness) *out.ply_thickness *= length_factor(entry.units, units);
  return out;
}

namespace {

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The installed library: beside the running program (bin/../share, so an
// installation unpacked under another root finds its own), the build tree's
// copy beside a program built there, then the data folder the build installs
// to, which is also named when none of them exists.
std::string installed_folder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path bin = program.parent_path();
    for (const fs::path& candidate : {bin.parent_path() / "share/torvisk/materials", bin / "share/torvisk/materials"})
      if (fs::is_directory(candidate, error)) return candidate.string();
  }
  return std::string(TORVISK_DATA_DIR) + "/materials";
}

}  // namespace

std::vector<MaterialFolder> material_search_path() {
  std::vector<MaterialFolder> folders;
  if (const char* list = environment("TORVISK_MATERIALS")) {
    std::string_view rest = list;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (!entry.empty()) folders.push_back({std::string(entry), "TORVISK_MATERIALS"});
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  folders.push_back({"materials", "working folder"});
  // XDG_DATA_HOME counts only when absolute, as the base-directory rules say.
  const char* xdg = environment("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    folders.push_back({std::string(xdg) + "/torvisk/materials", "XDG_DATA_HOME"});
  } else if (const char* home = environment("HOME")) {
    folders.push_back({std::string(home) + "/.local/share/torvisk/materials", "home"});
  }
  folders.push_back({installed_folder(), "installed"});
  return folders;
}

std::vector<LibraryMaterial> read_material_folder(const std::string& folder, bool& readable) {
  readable = true;
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (status.type() == fs::file_type::not_found) return {};
  std::vector<std::string> files;
  if (!error && fs::is_directory(status)) {
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      const fs::path& path = it->path();
      if (path.extension() == ".toml" && !fs::is_directory(path, error))
        files.push_back(path.filename().string());
    }
  }
  if (error || !fs::is_directory(status)) {
    readable = false;
    return {};
  }
  std::sort(files.begin(), files.end());

  std::vector<LibraryMaterial> all;
  for (const std::string& name : files) {
    const std::string path = folder + (folder.ends_with('/') ? "" : "/") + name;
    for (LibraryMaterial& m : read_material_file(read_text_file(path), path)) {
      for (const LibraryMaterial& earlier : all)
        if (earlier.name == m.name && earlier.units == m.units)
          throw CaseError(m.file, m.line,
                          "material '" + m.name + "' in " + unit_system_name(m.units) + " units is also in " +
                              earlier.file + ":" + std::to_string(earlier.line) +
                              " (one folder may name a material once per unit system)");
      all.push_back(std::move(m));
    }
  }
  return all;
}

MaterialLibrary::MaterialLibrary(std::vector<MaterialFolder> folders)
    : folders_(std::move(folders)), read_(folders_.size()) {}

MaterialLibrary& MaterialLibrary::standard() {
  static MaterialLibrary library(material_search_path());
  return library;
}

const std::vector<LibraryMaterial>& MaterialLibrary::folder(std::size_t k) {
  if (!read_[k]) {
    bool readable = true;
    read_[k] = read_material_folder(folders_[k].path, readable);
    if (!readable && warn_)
      warn_("warning: cannot read the material folder " + folders_[k].path + " (" + folders_[k].origin +
            "); skipping it");
  }
  return *read_[k];
}

std::optional<LibraryMaterial> MaterialLibrary::find(std::string_view name, mech::UnitSystem units) {
  for (std::size_t k = 0; k < folders_.size(); ++k) {
    const LibraryMaterial* first = nullptr;
    for (const LibraryMaterial& m : folder(k)) {
      if (m.name != name) continue;
      if (m.units == units) return m;
      if (!first) first = &m;
    }
    if (first) return converted(*first, units);
  }
  return std::nullopt;
}

const LibraryMaterial* MaterialLibrary::find_kept(std::string_view name, mech::UnitSystem units) {
  // The folders are read once and kept, so what a name finds never changes.
  for (const LibraryMaterial& m : kept_)
    if (m.units == units && m.name == name) return &m;
  std::optional<LibraryMaterial> found = find(name, units);
  if (!found) return nullptr;
  return &kept_.emplace_back(std::move(*found));
}

std::optional<LibraryMaterial> MaterialLibrary::first(std::string_view name) {
  for (std::size_t k = 0; k < folders_.size(); ++k)
    for (const LibraryMaterial& m : folder(k))
      if (m.name == name) return m;
  return std::nullopt;
}

std::vector<MaterialLibrary::Listed> MaterialLibrary::list() {
  std::vector<Listed> out;
  for (std::size_t k = 0; k < folders_.size(); ++k) {
    const std::size_t earlier_folders = out.size();
    for (const LibraryMaterial& m : folder(k)) {
      bool shadowed = false;
      for (std::size_t j = 0; j < earlier_folders; ++j) shadowed |= out[j].entry.name == m.name;
      out.push_back({m, &folders_[k], shadowed});
    }
  }
  return out;
}

std::string MaterialLibrary::not_found(std::string_view name) {
  // Closest first: a name holding the wanted text (any case), then by edit
  // distance; at most three, none farther than half the name again.
  auto lower = [](std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string wanted = lower(name);
  std::vector<std::pair<int, std::string>> ranked;
  for (const Listed& listed : list()) {
    const std::string& candidate = listed.entry.name;
    if (std::any_of(ranked.begin(), ranked.end(), [&](const auto& r) { return r.second == candidate; })) continue;
    const std::string text = lower(candidate);
    const int d = text.find(wanted) != std::string::npos && !wanted.empty() ? 0 : edit_distance(wanted, text);
    if (d <= std::max<int>(2, static_cast<int>(wanted.size()) / 2)) ranked.emplace_back(d, candidate);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string message = "no library material '" + std::string(name) + "'";
  for (std::size_t k = 0; k < ranked.size() && k < 3; ++k)
    message += (k == 0 ? " (closest: " : ", ") + ranked[k].second;
  if (!ranked.empty()) message += ")";
  message += "; searched";
  for (std::size_t k = 0; k < folders_.size(); ++k) message += (k == 0 ? " " : ", ") + folders_[k].path;
  return message;
}

}  // namespace torvisk::cases
