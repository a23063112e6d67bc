// The only file of this room that reaches into the session: its state and
// record layer, and the laminate and loading readers.
#include "cases/session_files.h"

#include <charconv>
#include <filesystem>
#include <memory>

#include "cases/material_files.h"
#include "state/analysis_state.h"
#include "record/record_io.h"
#include "laminate/laminate.h"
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

// The text as well-formed UTF-8, each byte that does not belong to a
// well-formed sequence written as U+FFFD.
std::string utf8(const std::string& text) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    int more = -1;
    unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the first
    if (c < 0x80) {
      more = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    }
    bool good = more >= 0 && end - p > more;
    if (good && more > 0) good = p[1] >= low && p[1] <= high;
    for (int i = 2; good && i <= more; ++i) good = p[i] >= 0x80 && p[i] <= 0xBF;
    if (good) {
      out.append(reinterpret_cast<const char*>(p), more + 1);
      p += more + 1;
    } else {
      out += "\xEF\xBF\xBD";
      ++p;
    }
  }
  return out;
}

// A file's name for the case's title or a load case's name: a file name need
// not be UTF-8, but the texts of a case are, as JSON and TOML need them.
std::string base_name(const std::string& path) {
  return utf8(std::filesystem::path(path).filename().string());
}

// The record layer's failure as a compiler-style message.
CaseError located(const std::string& path, const RecordError& error) {
  close_all();
  const std::string column = " (column " + std::to_string(error.position) + ")";
  switch (error.kind) {
    case RecordError::invalid_character:
      return CaseError(path, error.record, "a character that does not belong in a number" + column);
    case RecordError::end_of_file:
      return CaseError(path, error.record, "the file ends where a further record was expected");
    case RecordError::out_of_range:
      return CaseError(path, error.record, "a value out of range" + column);
    case RecordError::open_failed:
      return CaseError(path, 0, "cannot open the file");
    case RecordError::not_connected:
    case RecordError::write_refused:
    case RecordError::no_memory:
      break;
  }
  return CaseError(path, error.record, "cannot read the file");
}

// The line of ply k in a laminate file: flags, count, ten per material, ply
// count, core ply, two headings, then one record per ply.
int ply_record(const AnalysisState& s, int k) { return 6 + 10 * s.NMAT + k; }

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
    c.laminate.materials.push_back(material);
  }
  for (int k = 1; k <= s.NPLY; ++k) {
    mech::Ply ply;
    ply.thickness = decimal(s.THICK(k));
    if (is_core_ply(s, k)) {
      ply.core = true;
    } else {
      if (s.MATNO(k) > ply_materials)
        throw CaseError(laminate_path, ply_record(s, k),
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

}  // namespace torvisk::cases
