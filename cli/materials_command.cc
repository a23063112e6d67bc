// materials: the material files of the search path, what each holds, which
// folder's entry a case gets; one material in full with its source.
#include <cstdio>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "cases/case.h"
#include "cases/material_files.h"
#include "cases/units.h"
#include "cli/commands.h"
#include "results/format.h"
#include "results/results.h"

namespace torvisk::cli {

namespace {

using cases::LibraryMaterial;
using cases::MaterialLibrary;

std::string g4(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", x);
  return buffer;
}

std::string cell(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// A material's units in the words of every output: stress, expansion, length, density.
std::string unit_words(mech::UnitSystem units) {
  const results::UnitNames& u = results::unit_names(units);
  return std::string(u.stress) + ", 1/" + u.temperature + ", " + u.length + ", " + u.density;
}

// "SI", or "SI (from US)" once converted.
std::string units_of(const LibraryMaterial& m) {
  std::string text = cases::unit_system_name(m.units);
  if (m.units != m.file_units) text += std::string(" (from ") + cases::unit_system_name(m.file_units) + ")";
  return text;
}

// The strengths as a case gets them: what is not typed at its default.
std::optional<mech::Strengths> strengths_of(const LibraryMaterial& m) {
  if (!m.strengths.complete()) return std::nullopt;
  return cases::resolve(m.strengths, m.material);
}

struct Value {
  const char* key;
  std::optional<double> value;
};

std::vector<Value> values_of(const LibraryMaterial& entry) {
  const mech::Material& m = entry.material;
  std::vector<Value> out = {{"E1", m.E1},         {"E2", m.E2},         {"G12", m.G12},
                            {"nu12", m.nu12},     {"alpha1", m.alpha1}, {"alpha2", m.alpha2},
                            {"beta1", m.beta1},   {"beta2", m.beta2},   {"density", m.density},
                            {"ply_thickness", entry.ply_thickness}};
  const std::optional<mech::Strengths> s = strengths_of(entry);
  auto put = [&](const char* key, double mech::Strengths::*field) {
    out.push_back({key, s ? std::optional<double>((*s).*field) : std::nullopt});
  };
  put("Xt", &mech::Strengths::Xt), put("Xc", &mech::Strengths::Xc), put("Yt", &mech::Strengths::Yt);
  put("Yc", &mech::Strengths::Yc), put("S", &mech::Strengths::S), put("ST", &mech::Strengths::ST);
  put("e1t", &mech::Strengths::e1t), put("e1c", &mech::Strengths::e1c), put("e2t", &mech::Strengths::e2t);
  put("e2c", &mech::Strengths::e2c), put("g12u", &mech::Strengths::g12u);
  put("F12_star", &mech::Strengths::F12_star);
  put("puck_p_plus", &mech::Strengths::puck_p_plus), put("puck_p_minus", &mech::Strengths::puck_p_minus);
  return out;
}

nlohmann::ordered_json json_of(const LibraryMaterial& m, const cases::MaterialFolder* folder, bool shadowed) {
  nlohmann::ordered_json j;
  j["name"] = m.name;
  j["units"] = cases::unit_system_name(m.units);
  j["file_units"] = cases::unit_system_name(m.file_units);
  j["file"] = m.file;
  j["line"] = m.line;
  if (folder) j["folder"] = folder->origin;
  j["shadowed"] = shadowed;
  for (const Value& v : values_of(m)) j[v.key] = v.value ? nlohmann::ordered_json(*v.value) : nullptr;
  j["source"] = m.material.source;
  return j;
}

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

void csv_header(std::ostream& out) {
  out << "name,units,file_units,file,line,shadowed";
  for (const Value& v : values_of(LibraryMaterial{})) out << ',' << v.key;
  out << ",source\n";
}

void csv_row(std::ostream& out, const LibraryMaterial& m, bool shadowed) {
  out << csv_field(m.name) << ',' << cases::unit_system_name(m.units) << ','
      << cases::unit_system_name(m.file_units) << ',' << csv_field(m.file) << ',' << m.line << ','
      << (shadowed ? "true" : "false");
  for (const Value& v : values_of(m)) out << ',' << (v.value ? results::shortest(*v.value) : "");
  out << ',' << csv_field(m.material.source) << '\n';
}

void text_list(std::ostream& out, MaterialLibrary& library, const std::vector<MaterialLibrary::Listed>& listed,
               bool all) {
  out << "Material folders, in the order searched (the first naming a material wins):\n";
  for (const cases::MaterialFolder& f : library.folders())
    out << "  " << cell(f.origin, 19) << f.path << "\n";
  out << "\nA case names a material with library = \"NAME\"; 'torvisk materials NAME' shows one in full.\n\n";
  out << "  " << cell("name", 20) << cell("units", 16) << cell("E1", 11) << cell("E2", 11) << cell("G12", 11)
      << cell("nu12", 7) << "line\n";
  std::string file;
  int hidden = 0;
  for (const MaterialLibrary::Listed& l : listed) {
    if (l.shadowed && !all) {
      ++hidden;
      continue;
    }
    const LibraryMaterial& m = l.entry;
    // Each file once, above its materials.
    if (m.file != file) out << (file = m.file) << " (" << l.folder->origin << ")\n";
    out << "  " << cell(m.name, 20) << cell(units_of(m), 16) << cell(g4(m.material.E1), 11)
        << cell(g4(m.material.E2), 11) << cell(g4(m.material.G12), 11) << cell(g4(m.material.nu12), 7)
        << m.line << (l.shadowed ? " (shadowed)" : "") << "\n";
  }
  if (hidden > 0)
    out << "\n" << hidden << (hidden == 1 ? " entry" : " entries")
        << " shadowed by an earlier folder; --all lists them too.\n";
}

void text_one(std::ostream& out, const LibraryMaterial& m) {
  out << m.name << ", " << units_of(m) << " units (" << unit_words(m.units) << ")\n";
  out << "file: " << m.file << ":" << m.line << "\n";
  if (!m.material.source.empty()) {
    // The source wrapped at word breaks to 100 columns, under its label.
    std::string line = "source:";
    std::size_t at = 0;
    const std::string& text = m.material.source;
    while (at < text.size()) {
      std::size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      const std::string word = text.substr(at, end - at);
      if (line.size() + 1 + word.size() > 100 && line.size() > 8) {
        out << line << "\n";
        line = "       ";
      }
      line += " " + word;
      at = end + 1;
    }
    out << line << "\n";
  }
  out << "\n";
  const std::optional<mech::Strengths> s = strengths_of(m);
  for (const Value& v : values_of(m)) out << "  " << cell(v.key, 15) << (v.value ? g4(*v.value) : "none") << "\n";
  if (s) out << "  (unless the file gives them: ultimate strains are strength / modulus, ST = Yc / 2)\n";
}

}  // namespace

int materials(const MaterialsOptions& o, std::ostream& out) {
  MaterialLibrary& library = MaterialLibrary::standard();
  // --units, checked by the option parser; without it each file's own units.
  const bool convert = !o.units.empty();
  const mech::UnitSystem units = cases::unit_system_named(o.units).value_or(mech::UnitSystem::SI);
  try {
    if (!o.name.empty()) {
      const std::optional<LibraryMaterial> found = convert ? library.find(o.name, units) : library.first(o.name);
      if (!found) {
        complain("torvisk materials: " + library.not_found(o.name));
        return kUsage;
      }
      if (o.format == "json") {
        out << json_of(*found, nullptr, false).dump(2) << "\n";
      } else if (o.format == "csv") {
        csv_header(out);
        csv_row(out, *found, false);
      } else {
        text_one(out, *found);
      }
    } else {
      std::vector<MaterialLibrary::Listed> listed = library.list();
      if (convert)
        for (MaterialLibrary::Listed& l : listed) l.entry = cases::converted(l.entry, units);
      if (o.format == "json") {
        nlohmann::ordered_json j;
        j["torvisk"] = kVersion;
        j["folders"] = nlohmann::ordered_json::array();
        for (const cases::MaterialFolder& f : library.folders())
          j["folders"].push_back({{"origin", f.origin}, {"path", f.path}});
        j["materials"] = nlohmann::ordered_json::array();
        for (const MaterialLibrary::Listed& l : listed)
          if (o.all || !l.shadowed) j["materials"].push_back(json_of(l.entry, l.folder, l.shadowed));
        out << j.dump(2) << "\n";
      } else if (o.format == "csv") {
        csv_header(out);
        for (const MaterialLibrary::Listed& l : listed)
          if (o.all || !l.shadowed) csv_row(out, l.entry, l.shadowed);
      } else {
        text_list(out, library, listed, o.all);
      }
    }
  } catch (const cases::CaseError& e) {
    complain(e.what());
    return kBadInput;
  }
  return kOk;  // the caller's output says whether it could be written
}

}  // namespace torvisk::cli
