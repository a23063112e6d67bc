// A failure envelope as a readable table, as JSON and as CSV. Every number is
// in the case's units; x and y are the ray's part of the load, without the
// fixed part; an open ray has no lambda and no point (JSON null, CSV empty,
// text "none").
#include "results/envelope.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "results/format.h"
#include "results/results.h"

namespace torvisk::results {

const char* resultant_unit(mech::Resultant r, mech::UnitSystem units) {
  const UnitNames& u = unit_names(units);
  return mech::is_moment(r) ? u.moment : u.load;
}

double resultant_value(const mech::LoadCase& load, mech::Resultant r) {
  const int i = static_cast<int>(r);
  return i < 3 ? load.N(i) : load.M(i - 3);
}

namespace {

const mech::Resultant& axis(const EnvelopeDocument& doc, int i) { return doc.envelope->plane[i]; }

std::string vector_text(const mech::Vec3& v) {
  return "[" + four_digits(v(0)) + ", " + four_digits(v(1)) + ", " + four_digits(v(2)) + "]";
}

}  // namespace

void write_envelope_text(std::ostream& out, const EnvelopeDocument& doc) {
  const mech::Envelope& e = *doc.envelope;
  const UnitNames& u = unit_names(doc.units);
  const std::string x = mech::name(axis(doc, 0)), y = mech::name(axis(doc, 1));
  out << "Failure envelope" << (doc.title.empty() ? "" : ": " + doc.title) << '\n'
      << "  plane       " << x << " [" << resultant_unit(axis(doc, 0), doc.units) << "], " << y
      << " [" << resultant_unit(axis(doc, 1), doc.units) << "]\n"
      << "  load case   " << doc.load->name << " (its " << x << " and " << y << " set aside)\n"
      << "  fixed part  N = " << vector_text(e.N_fixed) << " " << u.load
      << ", M = " << vector_text(e.M_fixed) << " " << u.moment << '\n'
      << "              with the residual stresses of " << four_digits(doc.load->temperature) << " "
      << u.temperature << " after a cure at " << four_digits(doc.load->cure_temperature) << " "
      << u.temperature << "\n"
      << "  failure     " << (!e.last_ply                           ? "first ply"
          : *e.last_ply == mech::Discount::mode ? "last ply (ply discount by mode)"
                                                : "last ply (total ply discount)") << ", "
      << e.rays << " rays: (" << x << ", " << y << ") = λ·(cos φ, sin φ)\n\n";

  // One column of lambda per criterion, 12 wide: seven fit in 100 columns.
  out << "  φ [deg]";
  for (mech::Criterion c : e.criteria) out << pad(mech::title(c), 12);
  out << '\n';
  for (int k = 0; k < e.rays; ++k) {
    char phi[32];
    std::snprintf(phi, sizeof phi, "%9.6g", e.curves.empty() ? 0.0 : e.curves[0][k].phi);
    out << phi;
    for (const auto& curve : e.curves) {
      const mech::EnvelopePoint& p = curve[k];
      out << pad(p.lambda ? four_digits(*p.lambda) : "none", 12);
    }
    out << '\n';
  }

  // Where each criterion's envelope comes nearest the fixed part.
  out << "\nleast λ per criterion\n"
      << pad("  criterion", 13, false) << pad("λ", 10) << pad("φ [deg]", 9) << pad(x, 11)
      << pad(y, 11) << pad("ply", 5) << "  " << pad("face", 6, false) << "  mode\n";
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    // Rays within a relative 1e-9 of the least (a symmetric laminate's) tie: the first is named.
    double smallest = std::numeric_limits<double>::infinity();
    for (const mech::EnvelopePoint& p : e.curves[c])
      if (p.lambda) smallest = std::min(smallest, *p.lambda);
    const mech::EnvelopePoint* least = nullptr;
    for (const mech::EnvelopePoint& p : e.curves[c])
      if (!least && p.lambda && *p.lambda <= smallest + 1e-9 * smallest) least = &p;
    out << "  " << pad(mech::title(e.criteria[c]), 11, false);
    if (!least) {
      out << "       none: no ray fails a ply\n";
      continue;
    }
    out << pad(four_digits(*least->lambda), 10) << pad(four_digits(least->phi), 9)
        << pad(four_digits(least->x), 11) << pad(four_digits(least->y), 11)
        << pad(std::to_string(least->at.ply), 5) << "  " << pad(mech::name(least->at.face), 6, false)
        << "  " << mech::name(least->mode) << '\n';
  }
}

nlohmann::ordered_json envelope_json(const EnvelopeDocument& doc) {
  const mech::Envelope& e = *doc.envelope;
  using json = nlohmann::ordered_json;
  auto vector = [](const mech::Vec3& v) { return json::array({v(0), v(1), v(2)}); };
  json j;
  j["torvisk"] = kVersion;
  j["title"] = doc.title;
  j["plane"] = json::array({mech::name(axis(doc, 0)), mech::name(axis(doc, 1))});
  j["units"] = units_json(doc.units);
  j["load_case"] = doc.load->name;
  j["fixed"] = {{"N", vector(e.N_fixed)}, {"M", vector(e.M_fixed)}};
  j["rays"] = e.rays;
  j["last_ply"] = !e.last_ply ? json(nullptr) : json(*e.last_ply == mech::Discount::mode ? "mode" : "total");
  json& curves = j["envelopes"] = json::object();
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    json& points = curves[mech::name(e.criteria[c])] = json::array();
    for (const mech::EnvelopePoint& p : e.curves[c]) {
      json point;
      point["phi"] = p.phi;
      if (p.lambda) {
        point["lambda"] = *p.lambda;
        point["x"] = p.x;
        point["y"] = p.y;
        point["ply"] = p.at.ply;
        point["face"] = mech::name(p.at.face);
        point["mode"] = mech::name(p.mode);
      } else {
        for (const char* key : {"lambda", "x", "y", "ply", "face", "mode"}) point[key] = nullptr;
      }
      points.push_back(std::move(point));
    }
  }
  return j;
}

void write_envelope_json(std::ostream& out, const EnvelopeDocument& doc) {
  // Text that is not UTF-8 (a title from a file in another encoding) is
  // written as U+FFFD rather than refused.
  out << envelope_json(doc).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
      << '\n';
}

void write_envelope_csv(std::ostream& out, const EnvelopeDocument& doc) {
  const mech::Envelope& e = *doc.envelope;
  out << "criterion,phi [deg],lambda,x [" << resultant_unit(axis(doc, 0), doc.units) << "],y ["
      << resultant_unit(axis(doc, 1), doc.units) << "],ply,face,mode\n";
  std::string rows;
  for (std::size_t c = 0; c < e.criteria.size(); ++c) {
    const std::string criterion = mech::name(e.criteria[c]);
    for (const mech::EnvelopePoint& p : e.curves[c]) {
      rows += criterion + ',' + shortest(p.phi) + ',';
      if (p.lambda)
        rows += shortest(*p.lambda) + ',' + shortest(p.x) + ',' + shortest(p.y) + ',' +
                std::to_string(p.at.ply) + ',' + mech::name(p.at.face) + ',' +
                mech::name(p.mode);
      else
        rows += ",,,,,";
      rows += '\n';
    }
  }
  out << rows;
}

}  // namespace torvisk::results
