// The JSON result of a case file. Keys and their order follow the documented
// layout; every number is in the case's units and a number that is not finite
// is written as null (JSON has no infinity).
#include <cmath>

#include "results/format.h"
#include "results/results.h"

namespace torvisk::results {
namespace {

using json = nlohmann::ordered_json;
using mech::Vec3;

json number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

json number(const std::optional<double>& value) {
  return value ? number(*value) : json(nullptr);
}

json vector(const Vec3& v) { return json::array({number(v[0]), number(v[1]), number(v[2])}); }

json matrix(const mech::Mat3& m) {
  json rows = json::array();
  for (int i = 0; i < 3; ++i) rows.push_back(vector(m.row(i).transpose()));
  return rows;
}

json split(const mech::Split& s) {
  return {{"total", vector(s.total)},
          {"mechanical", vector(s.mechanical)},
          {"residual", vector(s.residual)},
          {"environmental", vector(s.environmental)},
          {"expansional", vector(s.expansional)}};
}

json strain_split(const mech::Split& s, const Vec3& measured) {
  json j = split(s);
  j["measured"] = vector(measured);
  return j;
}

json units_object(mech::UnitSystem units) {
  const UnitNames& u = unit_names(units);
  return {{"system", units == mech::UnitSystem::SI ? "SI" : "US"},
          {"stress", u.stress},
          {"length", u.length},
          {"temperature", u.temperature},
          {"load", u.load},
          {"moment", u.moment},
          {"curvature", u.curvature},
          {"moisture", "percent"}};
}

json materials_object(const mech::Laminate& laminate) {
  json all = json::object();
  for (const mech::Material& m : laminate.materials) {
    json j = {{"E1", number(m.E1)},         {"E2", number(m.E2)},
              {"G12", number(m.G12)},       {"nu12", number(m.nu12)},
              {"alpha1", number(m.alpha1)}, {"alpha2", number(m.alpha2)},
              {"beta1", number(m.beta1)},   {"beta2", number(m.beta2)}};
    if (const auto& s = m.strengths) {
      j["strengths"] = {{"Xt", number(s->Xt)},   {"Xc", number(s->Xc)},   {"Yt", number(s->Yt)},
                        {"Yc", number(s->Yc)},   {"S", number(s->S)},     {"ST", number(s->ST)},
                        {"e1t", number(s->e1t)}, {"e1c", number(s->e1c)}, {"e2t", number(s->e2t)},
                        {"e2c", number(s->e2c)}, {"g12u", number(s->g12u)},
                        {"F12_star", number(s->F12_star)}};
    }
    all[m.name] = std::move(j);
  }
  return all;
}

json laminate_object(const mech::Laminate& laminate, const mech::Response* response) {
  json plies = json::array();
  for (size_t k = 0; k < laminate.plies.size(); ++k) {
    const mech::Ply& p = laminate.plies[k];
    json j = {{"ply", k + 1}};
    j["angle"] = p.core ? json(nullptr) : number(p.angle);
    j["thickness"] = number(p.thickness);
    j["material"] = p.core ? json(nullptr) : json(laminate.materials.at(p.material).name);
    j["core"] = p.core;
    if (response && response->z.size() == laminate.plies.size() + 1) {
      j["z_top"] = number(response->z[k]);
      j["z_bottom"] = number(response->z[k + 1]);
    }
    plies.push_back(std::move(j));
  }
  double thickness = 0;
  for (const mech::Ply& p : laminate.plies) thickness += p.thickness;
  return {{"thickness", number(response ? response->thickness : thickness)},
          {"symmetric", is_symmetric(laminate)},
          {"plies", std::move(plies)}};
}

json constants_object(const mech::Constants& c) {
  return {{"Ex", number(c.Ex)},     {"Ey", number(c.Ey)},       {"Gxy", number(c.Gxy)},
          {"nuxy", number(c.nuxy)}, {"nuyx", number(c.nuyx)},   {"Efx", number(c.Efx)},
          {"Efy", number(c.Efy)},   {"Gfxy", number(c.Gfxy)},   {"nufxy", number(c.nufxy)},
          {"nufyx", number(c.nufyx)}, {"apparent", c.apparent}};
}

json face_failure(const mech::FaceFailure& failure) {
  json j = json::object();
  for (mech::Criterion c : kAllCriteria) {
    const mech::CriterionResult& r = failure[static_cast<int>(c)];
    j[mech::name(c)] = {{"FI", number(r.FI)},
                        {"SR", number(r.SR)},
                        {"LF", number(r.LF)},
                        {"mode", mech::name(r.mode)}};
  }
  return j;
}

json face_object(const mech::FaceState& f, Axes axes) {
  json j = {{"z", number(f.z)}};
  if (axes != Axes::xy) {
    j["strain_12"] = strain_split(f.strain_12, f.measured_12);
    j["stress_12"] = split(f.stress_12);
  }
  if (axes != Axes::a12) {
    j["strain_xy"] = strain_split(f.strain_xy, f.measured_xy);
    j["stress_xy"] = split(f.stress_xy);
  }
  if (f.failure) j["failure"] = face_failure(*f.failure);
  return j;
}

json ply_face(const mech::PlyFace& at) { return {{"ply", at.ply}, {"face", mech::name(at.face)}}; }

json first_ply_object(const mech::Response& r, bool summary) {
  json j = json::object();
  for (mech::Criterion c : kAllCriteria) {
    const mech::FirstPlyFailure& f = r.first_ply[static_cast<int>(c)];
    json one = {{"LF", number(f.LF)}};
    if (!summary) {
      one["ply"] = f.LF ? json(f.at.ply) : json(nullptr);
      one["face"] = f.LF ? json(mech::name(f.at.face)) : json(nullptr);
      one["mode"] = f.LF ? json(mech::name(f.mode)) : json(nullptr);
      json ties = json::array();
      for (const mech::PlyFace& t : f.ties) ties.push_back(ply_face(t));
      one["ties"] = std::move(ties);
    }
    j[mech::name(c)] = std::move(one);
  }
  return j;
}

json last_ply_object(const std::array<mech::LastPlyFailure, mech::kCriteria>& all, bool summary) {
  json j = json::object();
  for (mech::Criterion c : kAllCriteria) {
    const mech::LastPlyFailure& f = all[static_cast<int>(c)];
    json one = {{"LPF", number(f.LPF)}};
    if (!summary) {
      json steps = json::array();
      for (const mech::LastPlyStep& s : f.steps) {
        json modes = json::array();
        for (mech::Mode m : s.modes) modes.push_back(mech::name(m));
        steps.push_back({{"LF", number(s.LF)}, {"plies", s.plies}, {"modes", std::move(modes)}});
      }
      one["steps"] = std::move(steps);
    }
    j[mech::name(c)] = std::move(one);
  }
  return j;
}

json moisture_object(const mech::Laminate& laminate, const mech::LoadCase& load) {
  json j = json::object();
  for (size_t m = 0; m < laminate.materials.size(); ++m)
    j[laminate.materials[m].name] = number(m < load.moisture.size() ? load.moisture[m] : 0.0);
  return j;
}

json load_case_object(const Document& doc, size_t i, const WriteOptions& options) {
  const mech::LoadCase& load = *doc.loads.at(i);
  const mech::Response& r = *doc.responses.at(i);
  json j = {{"name", load.name}};
  if (!options.summary) {
    j["N"] = vector(load.N);
    j["M"] = vector(load.M);
    j["temperature"] = number(load.temperature);
    j["cure_temperature"] = number(load.cure_temperature);
    j["moisture"] = moisture_object(*doc.laminate, load);
    j["resultants"] = {{"N_thermal", vector(r.N_thermal)},
                       {"M_thermal", vector(r.M_thermal)},
                       {"N_moisture", vector(r.N_moisture)},
                       {"M_moisture", vector(r.M_moisture)}};
    j["midplane"] = {{"strain",
                      {{"mechanical", vector(r.strain_mechanical)},
                       {"environmental", vector(r.strain_environmental)},
                       {"total", vector(r.strain_total)}}},
                     {"curvature",
                      {{"mechanical", vector(r.curvature_mechanical)},
                       {"environmental", vector(r.curvature_environmental)},
                       {"total", vector(r.curvature_total)}}}};
    json plies = json::array();
    for (size_t k = 0; k < r.plies.size(); ++k) {
      json faces = json::object();
      for (mech::Face f : mech::kFaces) {
        if (!options.faces[static_cast<int>(f)]) continue;
        faces[mech::name(f)] = face_object(r.plies[k].faces[static_cast<int>(f)], options.axes);
      }
      plies.push_back({{"ply", k + 1}, {"faces", std::move(faces)}});
    }
    j["plies"] = std::move(plies);
  }
  if (r.has_failure) j["first_ply_failure"] = first_ply_object(r, options.summary);
  if (r.has_failure && r.last_ply) j["last_ply_failure"] = last_ply_object(*r.last_ply, options.summary);
  return j;
}

}  // namespace

nlohmann::ordered_json to_json(const Document& doc, const WriteOptions& options) {
  // The stiffness and constants belong to the laminate, the same for every load case.
  const mech::Response* first = doc.responses.empty() ? nullptr : doc.responses.front();
  json j = {{"torvisk", kVersion}, {"title", doc.title}, {"units", units_object(doc.units)}};
  if (!options.summary) {
    j["materials"] = materials_object(*doc.laminate);
    j["laminate"] = laminate_object(*doc.laminate, first);
    if (first) {
      j["stiffness"] = {{"A", matrix(first->A)}, {"B", matrix(first->B)}, {"D", matrix(first->D)}};
      j["compliance"] = {{"A'", matrix(first->Ap)},
                         {"B'", matrix(first->Bp)},
                         {"C'", matrix(first->Cp)},
                         {"D'", matrix(first->Dp)}};
    }
  }
  if (first) j["constants"] = constants_object(first->constants);
  json cases = json::array();
  for (size_t i = 0; i < doc.responses.size(); ++i) cases.push_back(load_case_object(doc, i, options));
  j["load_cases"] = std::move(cases);
  return j;
}

void write_json(std::ostream& out, const Document& doc, const WriteOptions& options) {
  // A title that is not valid UTF-8 is still written, its bad bytes replaced.
  out << to_json(doc, options).dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

void write_json_line(std::ostream& out, const Document& doc, const WriteOptions& options) {
  out << to_json(doc, options).dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace torvisk::results
