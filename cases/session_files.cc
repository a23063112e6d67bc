// The only file of this room that reaches into the session: its state and
// record layer, and the laminate and loading readers.
#include "cases/session_files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>

#include "cases/material_files.h"
#include "mechanics/laminate.h"
#include "mechanics/utf8.h"
#include "state/analysis_state.h"
#include "record/record_io.h"
#include "laminate/laminate.h"
#include "laminate/limits.h"
#include "loading/loading.h"

namespace torvisk::cases {

namespace {

// A single-precision value as the decimal the file holds, not as the binary
// fraction float happens to store: 0.125E-3 becomes 1.25e-4, not 1.2499999e-4.
double decimal(float x) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  double out = 0;
  std::from_chars(buffer, end, out);
  return out;
}

// A file's name for the case's title or a load case's name: a file name need
// not be UTF-8, but the texts of a case are, as JSON and TOML need them.
std::string base_name(const std::string& path) {
  return utf8::well_formed(std::filesystem::path(path).filename().string());
}

// The record layer's failure as a compiler-style message.
CaseError located(const std::string& path, const RecordError& error) {
  close_all();
  switch (error.kind) {
    case RecordError::invalid_character:
      return CaseError(path, error.record, "a character that does not belong in a number", error.position);
    case RecordError::end_of_file:
      return CaseError(path, error.record, "the file ends where a further record was expected");
    case RecordError::out_of_range:
      return CaseError(path, error.record, "a value out of range", error.position);
    case RecordError::open_failed:
      return CaseError(path, 0, "cannot open the file");
    case RecordError::not_connected:
    case RecordError::write_refused:
    case RecordError::no_memory:
      break;
  }
  return CaseError(path, error.record, "cannot read the file");
}


}  // namespace

mech::UnitSystem guess_units(const mech::Laminate& laminate) {
  double largest = 0;
  for (const mech::Material& m : laminate.materials) largest = std::max(largest, m.E1);
  return largest >= 1e8 ? mech::UnitSystem::SI : mech::UnitSystem::US;
}

void read_session_state(AnalysisState& s, const std::string& laminate_path,
                        const std::string& loading_path) {
  for (auto [path, read] : {std::pair{&laminate_path, &read_laminate_file}, {&loading_path, &read_loading_file}}) {
    try {
      read(s, *path);
    } catch (const RecordError& error) {
      throw located(*path, error);
    }
  }
  s.ANSFILE = 'Y';  // both read from data files, as in the session that wrote them
}

Case import_session_files(const std::string& laminate_path,
                          const std::vector<std::string>& loading_paths,
                          const StrengthsFile* strengths) {
  auto state = std::make_unique<AnalysisState>();
  AnalysisState& s = *state;
  try {
    read_laminate_file(s, laminate_path);
  } catch (const RecordError& error) {
    throw located(laminate_path, error);
  }

  Case c;
  c.title = base_name(laminate_path);
  const int ply_materials = npmat(s);
  for (int m = 1; m <= ply_materials; ++m) {
    mech::Material material;
    material.name = std::to_string(m);
    material.E1 = decimal(s.MATPROP(m, E1));
    material.E2 = decimal(s.MATPROP(m, E2));
    material.G12 = decimal(s.MATPROP(m, G12));
    material.nu12 = decimal(s.MATPROP(m, NU12));
    material.alpha1 = decimal(s.MATPROP(m, ALF1));
    material.alpha2 = decimal(s.MATPROP(m, ALF2));
    material.beta1 = decimal(s.MATPROP(m, BET1));
    material.beta2 = decimal(s.MATPROP(m, BET2));
    // The session takes any moduli the file holds; the command line refuses
    // a ply stiffness that is not positive definite, as it does in a case file.
    if (const std::optional<MaterialFault> fault = material_fault(material)) {
      const int property = fault->key == std::string_view("E1")   ? E1
                           : fault->key == std::string_view("E2")  ? E2
                           : fault->key == std::string_view("G12") ? G12
                                                                   : NU12;
      throw CaseError(laminate_path, laminate_property_record(m, property), fault->message);
    }
    c.laminate.materials.push_back(material);
  }
  for (int k = 1; k <= s.NPLY; ++k) {
    mech::Ply ply;
    ply.thickness = decimal(s.THICK(k));
    if (is_core_ply(s, k)) {
      ply.core = true;
    } else {
      if (s.MATNO(k) > ply_materials)
        throw CaseError(laminate_path, laminate_ply_record(s, k),
                        "ply " + std::to_string(k) + " is made of the core material");
      ply.angle = decimal(s.THETA(k));
      ply.material = s.MATNO(k) - 1;
    }
    c.laminate.plies.push_back(ply);
  }
  c.units = strengths && strengths->units ? *strengths->units : guess_units(c.laminate);

  if (strengths) {
    for (const auto& [number, entry] : strengths->materials) {
      if (number > ply_materials)
        throw CaseError(strengths->file, entry.line,
                        "material " + std::to_string(number) + ": the laminate file has " +
                            std::to_string(ply_materials) + " ply material" + (ply_materials == 1 ? "" : "s"));
      StrengthInput input = entry.input;
      if (!entry.library.empty()) {
        // The library's strength keys, in the case's units, fill what is not typed.
        const std::optional<LibraryMaterial> lib = MaterialLibrary::standard().find(entry.library, c.units);
        if (!lib) throw CaseError(strengths->file, entry.line, MaterialLibrary::standard().not_found(entry.library));
        const StrengthInput& from = lib->strengths;
        for (auto [slot, value] : {std::pair{&input.Xt, &from.Xt}, {&input.Xc, &from.Xc}, {&input.Yt, &from.Yt},
                                   {&input.Yc, &from.Yc}, {&input.S, &from.S}, {&input.ST, &from.ST},
                                   {&input.e1t, &from.e1t}, {&input.e1c, &from.e1c}, {&input.e2t, &from.e2t},
                                   {&input.e2c, &from.e2c}, {&input.g12u, &from.g12u},
                                   {&input.F12_star, &from.F12_star}, {&input.puck_p_plus, &from.puck_p_plus},
                                   {&input.puck_p_minus, &from.puck_p_minus}})
          if (!*slot) *slot = *value;
      }
      mech::Material& material = c.laminate.materials[number - 1];
      material.strengths = resolve(input, material);
    }
  }

  for (const std::string& path : loading_paths) {
    try {
      read_loading_file(s, path);
    } catch (const RecordError& error) {
      throw located(path, error);
    }
    mech::LoadCase load;
    load.name = base_name(path);
    for (int i = 1; i <= 3; ++i) {
      load.N[i - 1] = decimal(s.NMECH(i));
      load.M[i - 1] = decimal(s.MMECH(i));
    }
    load.temperature = decimal(s.TSERV);
    load.cure_temperature = decimal(s.TCURE);
    for (int m = 1; m <= ply_materials; ++m) load.moisture.push_back(decimal(s.MOIST(m)));
    c.loads.push_back(load);
  }
  return c;
}

std::string session_misfit(const Case& c) {
  if (c.units == mech::UnitSystem::N_mm)
    return "its units are N-mm; the session works in SI or US units (give units = \"SI\" and SI values)";
  const std::size_t plies = c.laminate.plies.size();
  if (plies > static_cast<std::size_t>(kMaxPlies))
    return std::to_string(plies) + " plies; the session holds at most " + std::to_string(kMaxPlies);
  const std::size_t materials = c.laminate.materials.size();
  if (materials > static_cast<std::size_t>(kMaxPlyMaterials))
    return std::to_string(materials) + " materials; the session holds at most " + std::to_string(kMaxPlyMaterials);
  int cores = 0;
  for (const mech::Ply& p : c.laminate.plies) cores += p.core;
  if (cores > 1) return std::to_string(cores) + " cores; the session holds one";
  return "";
}

namespace {

// The case in the session's state: materials in the case's order (the core material last,
// with no properties), plies from the top, as the laminate dialogue would leave them.
void fill_laminate(AnalysisState& s, const Case& c) {
  const mech::Laminate& lam = c.laminate;
  const int ply_materials = static_cast<int>(lam.materials.size());
  const auto core = std::find_if(lam.plies.begin(), lam.plies.end(), [](const mech::Ply& p) { return p.core; });
  s.ANSCORE = core != lam.plies.end() ? 'Y' : 'N';
  s.ANSSYM = mech::is_symmetric(lam) ? 'Y' : 'N';
  s.NMAT = ply_materials + (core != lam.plies.end());
  for (int m = 1; m <= ply_materials; ++m) {
    const mech::Material& mat = lam.materials[m - 1];
    s.MATPROP(m, E1) = static_cast<float>(mat.E1);
    s.MATPROP(m, E2) = static_cast<float>(mat.E2);
    s.MATPROP(m, G12) = static_cast<float>(mat.G12);
    s.MATPROP(m, NU12) = static_cast<float>(mat.nu12);
    s.MATPROP(m, ALF1) = static_cast<float>(mat.alpha1);
    s.MATPROP(m, ALF2) = static_cast<float>(mat.alpha2);
    s.MATPROP(m, BET1) = static_cast<float>(mat.beta1);
    s.MATPROP(m, BET2) = static_cast<float>(mat.beta2);
    // The library's ply thickness: that of the material's first ply.
    for (const mech::Ply& p : lam.plies)
      if (!p.core && p.material == m - 1) {
        s.MATPROP(m, MTHICK) = static_cast<float>(p.thickness);
        break;
      }
  }
  s.NPLY = static_cast<int>(lam.plies.size());
  for (int k = 1; k <= s.NPLY; ++k) {
    const mech::Ply& p = lam.plies[k - 1];
    s.THICK(k) = static_cast<float>(p.thickness);
    if (p.core) {
      s.ICORE = k;
      s.MATNO(k) = s.NMAT;
    } else {
      s.THETA(k) = static_cast<float>(p.angle);
      s.MATNO(k) = p.material + 1;
    }
  }
}

void fill_loading(AnalysisState& s, const mech::LoadCase& load) {
  s.ANSSTRN = 'N';  // loads, not strains, as a case gives them
  // "Is there a mechanical load?", as the loading dialogue would have been answered.
  s.ANSLOAD = load.N == mech::Vec3::Zero() && load.M == mech::Vec3::Zero() ? 'N' : 'Y';
  for (int i = 1; i <= 3; ++i) {
    s.NMECH(i) = static_cast<float>(load.N[i - 1]);
    s.MMECH(i) = static_cast<float>(load.M[i - 1]);
  }
  s.TSERV = static_cast<float>(load.temperature);
  s.TCURE = static_cast<float>(load.cure_temperature);
  for (int m = 1; m <= npmat(s); ++m)
    s.MOIST(m) = static_cast<float>(m <= static_cast<int>(load.moisture.size()) ? load.moisture[m - 1] : 0.0);
}

// A note when the value read back from the file is not the value the case gave.
void compare(std::vector<std::string>& notes, const std::string& what, double given, double back) {
  if (given == back || (std::isnan(given) && std::isnan(back))) return;
  auto text = [](double x) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
  };
  notes.push_back(what + " " + text(given) + " is written as " + text(back));
}

}  // namespace

std::vector<std::string> export_session_files(const Case& c, const std::string& laminate_path,
                                              const std::vector<std::string>& loading_paths) {
  auto state = std::make_unique<AnalysisState>();
  AnalysisState& s = *state;
  fill_laminate(s, c);
  auto write_one = [&](const std::string& path, auto write) {
    try {
      write(s, path);
    } catch (const RecordError& error) {
      close_all();
      if (error.kind == RecordError::out_of_range)
        throw CaseError(path, error.record, "a value too large for its field of the session's file");
      throw CaseError(path, 0, "cannot write the file");
    }
  };
  write_one(laminate_path, write_laminate_file);
  for (std::size_t i = 0; i < c.loads.size() && i < loading_paths.size(); ++i) {
    fill_loading(s, c.loads[i]);
    write_one(loading_paths[i], write_loading_file);
  }

  // What the session will read: the files read back by the command line's own import.
  std::vector<std::string> notes;
  const Case back = import_session_files(laminate_path, loading_paths);
  const auto& given = c.laminate;
  for (std::size_t m = 0; m < given.materials.size(); ++m) {
    const mech::Material& a = given.materials[m];
    const mech::Material& b = back.laminate.materials.at(m);
    const std::string name = "material " + a.name + ":";
    const std::pair<const char*, std::pair<double, double>> values[] = {
        {"E1", {a.E1, b.E1}},         {"E2", {a.E2, b.E2}},         {"G12", {a.G12, b.G12}},
        {"nu12", {a.nu12, b.nu12}},   {"alpha1", {a.alpha1, b.alpha1}}, {"alpha2", {a.alpha2, b.alpha2}},
        {"beta1", {a.beta1, b.beta1}}, {"beta2", {a.beta2, b.beta2}}};
    for (const auto& [key, v] : values) compare(notes, name + " " + key, v.first, v.second);
  }
  for (std::size_t k = 0; k < given.plies.size(); ++k) {
    const std::string ply = "ply " + std::to_string(k + 1) + ":";
    compare(notes, ply + " thickness", given.plies[k].thickness, back.laminate.plies.at(k).thickness);
    if (!given.plies[k].core) compare(notes, ply + " angle", given.plies[k].angle, back.laminate.plies.at(k).angle);
  }
  for (std::size_t i = 0; i < back.loads.size(); ++i) {
    const mech::LoadCase& a = c.loads[i];
    const mech::LoadCase& b = back.loads[i];
    const std::string load = "load case " + std::to_string(i + 1) + ":";
    const char* components[] = {"Nx", "Ny", "Nxy", "Mx", "My", "Mxy"};
    for (int j = 0; j < 3; ++j) {
      compare(notes, load + " " + components[j], a.N[j], b.N[j]);
      compare(notes, load + " " + components[j + 3], a.M[j], b.M[j]);
    }
    compare(notes, load + " temperature", a.temperature, b.temperature);
    compare(notes, load + " cure_temperature", a.cure_temperature, b.cure_temperature);
    for (std::size_t m = 0; m < b.moisture.size(); ++m)
      compare(notes, load + " moisture of " + given.materials[m].name,
              m < a.moisture.size() ? a.moisture[m] : 0.0, b.moisture[m]);
  }
  return notes;
}

}  // namespace torvisk::cases
