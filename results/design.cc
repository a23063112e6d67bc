// A search's designs as a table and as JSON.
#include "results/design.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "results/format.h"
#include "results/results.h"

namespace torvisk::results {

std::string rules_text(const design::Rules& r) {
  std::string out;
  auto add = [&](bool on, const std::string& name) {
    if (on) out += (out.empty() ? "" : ", ") + name;
  };
  add(r.symmetric, "symmetric");
  add(r.balanced, "balanced");
  add(r.contiguous, "contiguous=" + std::to_string(design::kContiguous));
  add(r.ten_percent, "ten-percent");
  add(r.outer, "outer=" + std::to_string(design::kOuterAngle));
  return out.empty() ? "none" : out;
}

std::string critical_text(const std::optional<mech::CriticalMargin>& critical,
                          const std::vector<std::string>& loads, bool in_table) {
  if (!critical) return "no criterion fails a ply";
  const mech::CriticalMargin& c = *critical;
  return (in_table ? "\"" : "load case \"") + loads.at(c.load_case) + "\", " + mech::title(c.criterion) +
         ", ply " + std::to_string(c.at.ply) + " " + mech::name(c.at.face) + ", " + mech::name(c.mode);
}

namespace {

std::string margin_text(const std::optional<double>& ms) {
  if (!ms) return "none";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4f", *ms);
  return buffer;
}

std::string buckling_text(const std::optional<double>& lambda) {
  return lambda ? four_digits(*lambda) : "none";
}

std::string angle_list(const std::vector<double>& angles) {
  std::string out;
  for (double a : angles) out += (out.empty() ? "" : ", ") + design::angle_text(a);
  return out;
}

}  // namespace

void write_design_text(std::ostream& out, const DesignDocument& doc) {
  if (!doc.title.empty()) out << doc.title << "\n";
  out << "Stacking-sequence search: " << doc.material << ", plies " << shortest(doc.ply_thickness)
      << " " << doc.length_unit << " thick, angles " << angle_list(doc.angle_set) << "\n";
  out << "rules: " << rules_text(doc.rules) << "\n";
  out << doc.min_plies << " to " << doc.max_plies << " plies: " << doc.examined
      << " sequences examined";
  if (!doc.designs.empty())
    out << "; the fewest plies that meet every load case: " << doc.designs.front().angles.size();
  out << "\n\n";

  std::size_t layup_width = 5;
  for (const DesignRow& d : doc.designs)
    layup_width = std::max(layup_width, static_cast<std::size_t>(display_width(d.layup)));
  if (doc.baseline)
    layup_width = std::max(layup_width, static_cast<std::size_t>(display_width(doc.baseline->layup)));
  const int w = static_cast<int>(layup_width);
  bool buckling = doc.baseline && doc.baseline->buckling;
  for (const DesignRow& d : doc.designs) buckling = buckling || d.buckling;
  out << pad("#", 3) << pad("plies", 7) << pad("margin", 10) << (buckling ? pad("buckling", 10) : "")
      << "  " << pad("layup", w, false) << "  critical at\n";
  auto row = [&](const std::string& rank, const DesignRow& d) {
    out << pad(rank, 3) << pad(std::to_string(d.angles.size()), 7) << pad(margin_text(d.critical ? std::optional<double>(d.critical->MS) : std::nullopt), 10)
        << (buckling ? pad(buckling_text(d.buckling), 10) : "") << "  " << pad(d.layup, w, false) << "  "
        << critical_text(d.critical, doc.load_cases, true) << "\n";
  };
  for (std::size_t k = 0; k < doc.designs.size(); ++k) row(std::to_string(k + 1), doc.designs[k]);
  if (doc.baseline) {
    out << "\nbaseline, the case's own layup:\n";
    row("-", *doc.baseline);
  }
}

namespace {

nlohmann::ordered_json row_json(const DesignRow& d, const std::vector<std::string>& loads) {
  nlohmann::ordered_json j;
  j["plies"] = d.angles.size();
  j["layup"] = d.layup;
  j["angles"] = d.angles;
  if (d.critical) {
    const mech::CriticalMargin& m = *d.critical;
    nlohmann::ordered_json c;
    c["MS"] = m.MS;
    c["load_case"] = loads.at(m.load_case);
    c["criterion"] = mech::name(m.criterion);
    c["ply"] = m.at.ply;
    c["face"] = mech::name(m.at.face);
    c["mode"] = mech::name(m.mode);
    j["critical"] = c;
  } else {
    j["critical"] = nullptr;
  }
  j["buckling"] = d.buckling ? nlohmann::ordered_json(*d.buckling) : nlohmann::ordered_json(nullptr);
  return j;
}

}  // namespace

void write_design_json(std::ostream& out, const DesignDocument& doc) {
  nlohmann::ordered_json j;
  j["torvisk"] = kVersion;
  j["title"] = doc.title;
  j["material"] = doc.material;
  j["ply_thickness"] = doc.ply_thickness;
  j["angles"] = doc.angle_set;
  j["plies"] = {doc.min_plies, doc.max_plies};
  j["examined"] = doc.examined;
  nlohmann::ordered_json rules;
  rules["symmetric"] = doc.rules.symmetric;
  rules["balanced"] = doc.rules.balanced;
  rules["contiguous"] = doc.rules.contiguous ? nlohmann::ordered_json(design::kContiguous) : nlohmann::ordered_json(false);
  rules["ten-percent"] = doc.rules.ten_percent;
  rules["outer"] = doc.rules.outer ? nlohmann::ordered_json(design::kOuterAngle) : nlohmann::ordered_json(false);
  j["rules"] = rules;
  j["designs"] = nlohmann::ordered_json::array();
  for (const DesignRow& d : doc.designs) j["designs"].push_back(row_json(d, doc.load_cases));
  if (doc.baseline) j["baseline"] = row_json(*doc.baseline, doc.load_cases);
  out << j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

}  // namespace torvisk::results
