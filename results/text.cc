// The readable summary: what the case gave (materials, layup, loads), what
// the laminate is (constants with units) and what each load case does to it
// (mid-plane state, one table of all plies, the failure verdicts). Every line
// fits 100 columns; values are in the case's units to four digits, as the
// session prints them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "mechanics/laminate.h"
#include "results/format.h"
#include "results/results.h"

namespace torvisk::results {
namespace {

constexpr int kWidth = 100;  // columns of a line
constexpr int kNumber = 11;  // a four-digit number in e-form with its sign and a blank

// Writes the pieces as lines of at most kWidth columns, breaking only between
// pieces; a continuation line begins with `indent`. Blanks at a break go.
void write_wrapped(std::ostream& out, const std::string& first,
                   const std::vector<std::string>& pieces, const std::string& indent) {
  std::string line = first;
  bool empty = true;          // no piece on the line yet: never break before the first
  bool continuation = false;  // a continuation line drops the blanks a piece begins with
  for (const std::string& piece : pieces) {
    if (!empty && display_width(line) + display_width(piece) > kWidth) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out << line << '\n';
      line = indent;
      empty = true;
      continuation = true;
    }
    std::string_view p = piece;
    if (empty && continuation) {
      while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
    }
    line += p;
    empty = false;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out << line << '\n';
}

// The words of a text, each with the blank that follows it, for write_wrapped.
std::vector<std::string> words(std::string_view text, char after = ' ') {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(after, start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    pieces.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return pieces;
}

// A number in its column keeps a blank before it even when it fills the
// column (a three-digit exponent), so numbers never run together.
std::string num(double value) { return pad(" " + four_digits(value), kNumber); }

std::string sci(double value) { return pad(" " + scientific(value), kNumber); }

// The entries of one table block (values of one quantity and unit) with their round-off
// shown as 0: an entry below 1e-12 of the block's largest magnitude is what is left of a
// cancellation (τ12 = 5.8e-10 Pa in a 0° ply under 1e6 Pa), not a value. Only the text does
// this; JSON and CSV keep every value as computed.
class Block {
 public:
  void include(const mech::Vec3& v) {
    for (int i = 0; i < 3; ++i)
      if (std::isfinite(v[i])) largest_ = std::max(largest_, std::abs(v[i]));
  }
  double operator()(double value) const {
    return std::abs(value) < 1e-12 * largest_ ? 0.0 : value;
  }

 private:
  double largest_ = 0;
};

// At most eight columns, so seven criteria fit beside the ply and face: four
// significant digits, fewer for a ratio of 1e5 and more.
std::string sr_text(double sr) {
  if (!std::isfinite(sr)) return "none";
  std::string text = four_digits(sr);
  for (int digits = 3; text.size() > 8 && digits > 0; --digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, sr);
    text = buffer;
  }
  return text;
}

void write_materials(std::ostream& out, const mech::Laminate& laminate) {
  constexpr int name_width = 10;
  // A name too long for its column stands on a line of its own above its values.
  auto row_start = [&](const std::string& name) {
    if (display_width(name) > name_width) {
      out << "  " << name << '\n';
      return std::string(2 + name_width, ' ');
    }
    return "  " + pad(name, name_width, false);
  };
  out << pad("Materials", 2 + name_width, false);
  for (const char* label : {"E1", "E2", "G12", "nu12", "alpha1", "alpha2", "beta1", "beta2"})
    out << pad(label, kNumber);
  out << '\n';
  for (const mech::Material& m : laminate.materials) {
    out << row_start(m.name);
    for (double v : {m.E1, m.E2, m.G12, m.nu12, m.alpha1, m.alpha2, m.beta1, m.beta2})
      out << num(v);
    out << '\n';
  }
  bool any_strengths = false;
  for (const mech::Material& m : laminate.materials) any_strengths |= m.strengths.has_value();
  if (!any_strengths) return;
  out << pad("Strengths", 2 + name_width, false);
  for (const char* label : {"Xt", "Xc", "Yt", "Yc", "S", "ST", "F12*"}) out << pad(label, kNumber);
  out << '\n';
  for (const mech::Material& m : laminate.materials) {
    if (!m.strengths) continue;
    const mech::Strengths& s = *m.strengths;
    out << row_start(m.name);
    for (double v : {s.Xt, s.Xc, s.Yt, s.Yc, s.S, s.ST, s.F12_star}) out << num(v);
    out << '\n';
  }
  out << pad("Ult. strain", 2 + name_width, false);
  for (const char* label : {"e1t", "e1c", "e2t", "e2c", "g12u"}) out << pad(label, kNumber);
  out << '\n';
  for (const mech::Material& m : laminate.materials) {
    if (!m.strengths) continue;
    const mech::Strengths& s = *m.strengths;
    out << row_start(m.name);
    for (double v : {s.e1t, s.e1c, s.e2t, s.e2c, s.g12u}) out << num(v);
    out << '\n';
  }
}

void write_laminate(std::ostream& out, const Document& doc) {
  const mech::Laminate& laminate = *doc.laminate;
  const mech::Response* first = doc.responses.empty() ? nullptr : doc.responses.front();
  const UnitNames& u = unit_names(doc.units);
  double thickness = 0;
  for (const mech::Ply& p : laminate.plies) thickness += p.thickness;
  const size_t n = laminate.plies.size();
  // Without a load case (the plate alone) the faces come from the plies themselves.
  const std::vector<double> z = first ? first->z : mech::ply_faces(laminate);
  out << "Laminate: " << n << (n == 1 ? " ply" : " plies") << ", thickness "
      << four_digits(thickness) << ' ' << u.length << ", "
      << (mech::is_symmetric(laminate) ? "symmetric" : "unsymmetric") << '\n';
  // A long layup breaks after a slash, where it reads on.
  if (!doc.layup.empty()) write_wrapped(out, "  layup ", words(doc.layup, '/'), "        ");
  const std::string length = std::string(" [") + u.length + "]";
  out << "  ply" << pad("angle", 7) << pad("thickness" + length, 15) << "  "
      << pad("material", 12, false) << pad("z top" + length, 13) << pad("z bottom" + length, 15)
      << '\n';
  for (size_t k = 0; k < n; ++k) {
    const mech::Ply& p = laminate.plies[k];
    std::string row = "  " + pad(std::to_string(k + 1), 3) +
                      pad(p.core ? "core" : four_digits(p.angle), 7) +
                      pad(four_digits(p.thickness), 15) + "  " +
                      pad(p.core ? "" : laminate.materials.at(p.material).name, 12, false);
    if (z.size() == n + 1) row += pad(four_digits(z[k]), 13) + pad(four_digits(z[k + 1]), 15);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out << row << '\n';
  }
}

void write_constants(std::ostream& out, const mech::Constants& c, const UnitNames& u) {
  const std::string stress = std::string(" [") + u.stress + "]";
  out << pad("Engineering constants", 24, false) << pad("Ex" + stress, 13)
      << pad("Ey" + stress, 13) << pad("Gxy" + stress, 13) << pad("nuxy", 13) << pad("nuyx", 13)
      << '\n';
  out << pad("  in-plane", 24, false);
  for (double v : {c.Ex, c.Ey, c.Gxy, c.nuxy, c.nuyx}) out << pad(four_digits(v), 13);
  out << '\n' << pad("  flexural (Ef, Gf, nuf)", 24, false);
  for (double v : {c.Efx, c.Efy, c.Gfxy, c.nufxy, c.nufyx}) out << pad(four_digits(v), 13);
  out << '\n';
  if (c.apparent) out << "  apparent values: [B] is not zero, so stretching and bending couple\n";
}

void write_load(std::ostream& out, const Document& doc, size_t i) {
  const mech::LoadCase& load = *doc.loads.at(i);
  const UnitNames& u = unit_names(doc.units);
  write_wrapped(out, "Load case " + std::to_string(i + 1) + ": ", words(load.name), "  ");
  out << pad(std::string("  N [") + u.load + "]", 16, false) << num(load.N[0]) << num(load.N[1])
      << num(load.N[2]) << '\n';
  out << pad(std::string("  M [") + u.moment + "]", 16, false) << num(load.M[0])
      << num(load.M[1]) << num(load.M[2]) << '\n';
  std::vector<std::string> pieces = {
      "temperature " + four_digits(load.temperature) + " " + u.temperature + ", ",
      "cure " + four_digits(load.cure_temperature) + " " + u.temperature + ", ", "moisture [%]"};
  const auto& materials = doc.laminate->materials;
  for (size_t m = 0; m < materials.size(); ++m) {
    const double percent = m < load.moisture.size() ? load.moisture[m] : 0.0;
    pieces.push_back(" " + materials[m].name + " " + four_digits(percent) +
                     (m + 1 < materials.size() ? "," : ""));
  }
  write_wrapped(out, "  ", pieces, "    ");
  // A factor of 1 is the default and says nothing; another is an input worth repeating.
  if (load.factor != 1) out << "  factor of safety " << four_digits(load.factor) << '\n';
}

void write_midplane(std::ostream& out, const mech::Response& r, const UnitNames& u) {
  const std::string curvature = std::string(" [") + u.curvature + "]";
  out << pad("  mid-plane", 16, false) << pad("εx", kNumber) << pad("εy", kNumber)
      << pad("γxy", kNumber) << pad("κx" + curvature, kNumber) << pad("κy" + curvature, kNumber)
      << pad("κxy" + curvature, kNumber) << '\n';
  const struct {
    const char* label;
    const mech::Vec3& strain;
    const mech::Vec3& curvature;
  } rows[] = {{"mechanical", r.strain_mechanical, r.curvature_mechanical},
              {"environmental", r.strain_environmental, r.curvature_environmental},
              {"total", r.strain_total, r.curvature_total}};
  Block strains, curvatures;
  for (const auto& row : rows) strains.include(row.strain), curvatures.include(row.curvature);
  for (const auto& row : rows) {
    out << pad(std::string("  ") + row.label, 16, false);
    for (int j = 0; j < 3; ++j) out << sci(strains(row.strain[j]));
    for (int j = 0; j < 3; ++j) out << sci(curvatures(row.curvature[j]));
    out << '\n';
  }
}

void write_plies(std::ostream& out, const Document& doc, const mech::Response& r,
                 const WriteOptions& options) {
  const UnitNames& u = unit_names(doc.units);
  // Two axes leave room for the stresses only; one axis shows its strains beside them.
  const char* labels_12[] = {"σ1", "σ2", "τ12", "ε1", "ε2", "γ12"};
  const char* labels_both[] = {"σ1", "σ2", "τ12", "σx", "σy", "τxy"};
  const char* labels_xy[] = {"σx", "σy", "τxy", "εx", "εy", "γxy"};
  const char** labels = options.axes == Axes::both ? labels_both
                        : options.axes == Axes::a12 ? labels_12
                                                    : labels_xy;
  out << "  plies: stresses [" << u.stress << "]"
      << (options.axes == Axes::both ? "" : " and the stress-producing strains")
      << " at the faces\n";
  out << "  ply" << pad("angle", 7) << "  " << pad("face", 6, false)
      << pad(std::string("z [") + u.length + "]", kNumber);
  for (int j = 0; j < 6; ++j) out << pad(labels[j], kNumber);
  out << '\n';
  // The six columns of a face: stresses, then stresses or strains in the other block.
  auto columns = [&](const mech::FaceState& f) {
    const mech::Vec3& first = options.axes == Axes::xy ? f.stress_xy.total : f.stress_12.total;
    const mech::Vec3& second = options.axes == Axes::both ? f.stress_xy.total
                               : options.axes == Axes::a12 ? f.strain_12.total
                                                           : f.strain_xy.total;
    return std::pair<const mech::Vec3&, const mech::Vec3&>(first, second);
  };
  Block stresses, strains;
  for (size_t k = 0; k < r.plies.size(); ++k)
    for (mech::Face face : mech::kFaces) {
      if (!options.faces[static_cast<int>(face)] || doc.laminate->plies.at(k).core) continue;
      const auto [first, second] = columns(r.plies[k].faces[static_cast<int>(face)]);
      stresses.include(first);
      (options.axes == Axes::both ? stresses : strains).include(second);
    }
  const Block& second_block = options.axes == Axes::both ? stresses : strains;
  for (size_t k = 0; k < r.plies.size(); ++k) {
    const mech::Ply& p = doc.laminate->plies.at(k);
    for (mech::Face face : mech::kFaces) {
      if (!options.faces[static_cast<int>(face)]) continue;
      const mech::FaceState& f = r.plies[k].faces[static_cast<int>(face)];
      out << "  " << pad(std::to_string(k + 1), 3) << pad(p.core ? "core" : four_digits(p.angle), 7)
          << "  " << pad(mech::name(face), 6, false) << num(f.z);
      if (!p.core) {
        const auto [first, second] = columns(f);
        for (int j = 0; j < 3; ++j) out << sci(stresses(first[j]));
        for (int j = 0; j < 3; ++j) out << sci(second_block(second[j]));
      }
      out << '\n';
    }
  }
}

std::string at_text(const mech::PlyFace& at) {
  return "ply " + std::to_string(at.ply) + " " + mech::name(at.face);
}

// ", MS = 0.42" beside a load factor, or nothing without one.
std::string margin_text(const std::optional<double>& load_factor, double factor) {
  const std::optional<double> ms = mech::margin(load_factor, factor);
  return ms ? ", MS = " + four_digits(*ms) : "";
}

void write_failure(std::ostream& out, const mech::Response& r, const Document& doc,
                   const WriteOptions& options) {
  out << "  failure: strength ratio (SR) and mode of each criterion at each face\n";
  out << "  ply  face  ";
  for (mech::Criterion c : kAllCriteria) out << pad(mech::title(c), 12);
  out << '\n';
  for (size_t k = 0; k < r.plies.size(); ++k) {
    if (doc.laminate->plies.at(k).core) continue;
    for (mech::Face face : mech::kFaces) {
      const mech::FaceState& f = r.plies[k].faces[static_cast<int>(face)];
      // The criteria always judge the top and bottom faces; the middle when it was asked for.
      if (!f.failure || (face == mech::Face::middle && !options.faces[1])) continue;
      std::string row = "  " + pad(std::to_string(k + 1), 3) + "  " + pad(mech::name(face), 6, false);
      for (mech::Criterion c : kAllCriteria) {
        const mech::CriterionResult& cr = (*f.failure)[static_cast<int>(c)];
        row += " " + pad(sr_text(cr.SR), 8) + " " + pad(mode_code(cr.mode), 2, false);
      }
      while (row.back() == ' ') row.pop_back();
      out << row << '\n';
    }
  }
  out << "  modes: FT fibre tension, FC fibre compression, MT matrix tension, "
         "MC matrix compression, S shear\n";
}

bool no_mechanical_load(const mech::LoadCase& load) {
  return load.N == mech::Vec3::Zero() && load.M == mech::Vec3::Zero();
}

// The first- and last-ply failure verdicts of one load case, each a line or a few, with the
// margins of the load case's factor of safety. `unloaded`: no mechanical load to factor.
void write_verdicts(std::ostream& out, const mech::Response& r, double factor, bool unloaded) {
  // Without N or M there is nothing for a load factor to multiply: only the residual
  // stresses can fail a ply, and then at a factor of 0. Said once when none does.
  bool any_first = false, any_last = false;
  for (mech::Criterion c : kAllCriteria) {
    any_first |= r.first_ply[static_cast<int>(c)].LF.has_value();
    if (r.last_ply) any_last |= !(*r.last_ply)[static_cast<int>(c)].steps.empty();
  }
  if (unloaded && !any_first) {
    write_wrapped(out, "  first-ply failure: ",
                  words("none (no mechanical load: N and M are zero, and the thermal and moisture "
                        "stresses alone fail no ply under any criterion)"),
                  "      ");
    if (r.last_ply) out << "  last-ply failure: none (no mechanical load)\n";
    return;
  }
  for (mech::Criterion c : kAllCriteria) {
    const mech::FirstPlyFailure& f = r.first_ply[static_cast<int>(c)];
    if (!f.LF) {
      write_wrapped(out, "  first-ply failure: ",
                    words(std::string("none (") + mech::title(c) +
                          (unloaded ? ": no mechanical load, and the residual stresses alone fail no ply)"
                                    : ": no positive load factor fails a ply)")),
                    "      ");
      continue;
    }
    std::string verdict = "λ = " + four_digits(*f.LF) + margin_text(f.LF, factor) + " (" +
                          mech::title(c) + ", " + at_text(f.at) + ", " + mech::name(f.mode);
    if (*f.LF == 0) verdict += ", by the residual stresses alone";
    for (size_t t = 0; t < f.ties.size(); ++t)
      verdict += (t == 0 ? "; ties: " : ", ") + at_text(f.ties[t]);
    write_wrapped(out, "  first-ply failure: ", words(verdict + ")"), "      ");
  }
  if (!r.last_ply) return;
  const bool by_mode = r.discount == mech::Discount::mode;
  if (any_last)
    write_wrapped(out, "  ",
                  words(std::string("last-ply failure by ") + (by_mode ? "discount by mode" : "total ply discount") +
                        ": each step fails the plies of the least load factor and discounts them. The "
                        "laminate carries the largest step factor, not always the last step's: a discount "
                        "can raise the stresses in the plies left, so that a later step fails them at a "
                        "lower factor."),
                  "  ");
  for (mech::Criterion c : kAllCriteria) {
    const mech::LastPlyFailure& f = (*r.last_ply)[static_cast<int>(c)];
    // The load the laminate last carries is the largest step factor: a discount can raise
    // the stresses of the plies left, so a later step may fail them at a lower factor.
    size_t governing = 0;
    for (size_t k = 0; k < f.steps.size(); ++k)
      if (f.steps[k].LF > f.steps[governing].LF) governing = k;
    std::string verdict = (f.LPF ? "λ = " + four_digits(*f.LPF) + margin_text(f.LPF, factor) : std::string("none")) +
                          " (" + mech::title(c);
    if (f.LPF) {
      verdict += ", step " + std::to_string(governing + 1) + " of " + std::to_string(f.steps.size());
      if (governing + 1 < f.steps.size()) verdict += ", larger than the later steps'";
    } else if (unloaded) {
      verdict += ", no mechanical load";
    }
    write_wrapped(out, "  last-ply failure: ", words(verdict + ")"), "      ");
    for (size_t k = 0; k < f.steps.size(); ++k) {
      const mech::LastPlyStep& s = f.steps[k];
      std::vector<std::string> pieces;
      for (size_t p = 0; p < s.plies.size(); ++p) {
        std::string detail = p < s.modes.size() ? mech::name(s.modes[p]) : "";
        if (by_mode) {
          const bool degraded =
              std::find(s.degraded.begin(), s.degraded.end(), s.plies[p]) != s.degraded.end();
          detail += std::string(detail.empty() ? "" : ", ") + (degraded ? "degraded" : "removed");
        }
        pieces.push_back(" " + std::to_string(s.plies[p]) + (detail.empty() ? "" : " (" + detail + ")") +
                         (p + 1 < s.plies.size() ? "," : ""));
      }
      write_wrapped(out, "    step " + std::to_string(k + 1) + ", λ = " + four_digits(s.LF) +
                             (s.plies.size() == 1 ? ": ply" : ": plies"),
                    pieces, "     ");
    }
  }
}

}  // namespace

namespace {

// Without a verdict the reader is told why, so --last-ply asking for one is
// not left unanswered: the materials of structural plies that lack strengths.
void write_no_failure(std::ostream& out, const mech::Laminate& laminate) {
  std::vector<std::string> names;
  for (const mech::Ply& ply : laminate.plies) {
    if (ply.core) continue;
    const mech::Material& m = laminate.materials[ply.material];
    if (!m.strengths && std::find(names.begin(), names.end(), m.name) == names.end()) names.push_back(m.name);
  }
  std::string list;
  for (size_t k = 0; k < names.size(); ++k) list += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  const std::string verdict = names.size() == 1 ? "material " + list + " has" : "materials " + list + " have";
  write_wrapped(out, "  failure: ", words("not analysed, " + verdict + " no strengths (Xt, Xc, Yt, Yc, S)"),
                "      ");
}

// The plate: buckling per load case, the frequencies, the bending point with its plies.
void write_plate(std::ostream& out, const Document& doc, const WriteOptions& options) {
  const mech::Plate& p = *doc.plate;
  const mech::PlateResponse& r = *doc.plate_response;
  const UnitNames& u = unit_names(doc.units);
  const std::string length = std::string(" ") + u.length;
  out << "Plate: a = " << four_digits(p.a) << length << " (x), b = " << four_digits(p.b) << length
      << " (y), simply supported on all four edges (SSSS), " << p.terms
      << (p.terms == 1 ? " term" : " terms") << " each way\n";
  if (r.reduced_stiffness)
    out << "  reduced stiffness: [B] is not zero, so the plate bends with D* = D - B A^-1 B\n";
  out << "  buckling: the critical factor on each load case's N\n";
  for (size_t i = 0; i < r.buckling.size(); ++i) {
    const mech::Buckling& b = r.buckling[i];
    const std::string name = i < doc.loads.size() ? doc.loads[i]->name : std::string();
    std::string verdict =
        b.lambda ? "λcr = " + four_digits(*b.lambda) + " (m = " + std::to_string(b.m) + ", n = " +
                       std::to_string(b.n) + (b.closed_form ? ", closed form)" : ", largest term of the mode)")
                 : std::string("none (nothing compresses the plate)");
    write_wrapped(out, "    load case " + std::to_string(i + 1) + " ", words(name + ": " + verdict), "      ");
  }
  if (r.mass_per_area)
    out << "  mass per area: " << four_digits(*r.mass_per_area) << ' ' << mass_per_area_unit(doc.units)
        << '\n';
  if (r.frequencies) {
    out << "  natural frequencies [Hz]\n    m   n   frequency\n";
    for (const mech::Frequency& f : *r.frequencies)
      out << "  " << pad(std::to_string(f.m), 3) << pad(std::to_string(f.n), 4) << "   "
          << four_digits(f.hz) << '\n';
  } else {
    write_wrapped(out, "  natural frequencies: ", words("none, " + density_note(doc)), "      ");
  }
  if (!r.bending) return;
  const mech::Bending& b = *r.bending;
  out << "  bending under a uniform pressure of " << four_digits(b.pressure) << ' ' << u.stress
      << " on the top face\n";
  out << "    largest deflection w = " << scientific(b.w_max) << length << " at x = "
      << four_digits(b.x) << length << ", y = " << four_digits(b.y) << length << '\n';
  Block moments;
  moments.include(b.M);
  out << "    moments there [" << u.moment << "]: Mx " << scientific(moments(b.M[0])) << ", My "
      << scientific(moments(b.M[1])) << ", Mxy " << scientific(moments(b.M[2])) << '\n';
  // A summary keeps the verdicts, as it does for the load cases, not the tables.
  if (!options.summary) write_plies(out, doc, b.response, options);
  if (!b.response.has_failure) {
    write_no_failure(out, *doc.laminate);
    return;
  }
  if (!options.summary) write_failure(out, b.response, doc, options);
  write_verdicts(out, b.response, 1.0, false);  // the pressure is the load
  for (mech::Criterion c : kAllCriteria) {
    const mech::FirstPlyFailure& f = b.response.first_ply[static_cast<int>(c)];
    out << "  pressure at first-ply failure: "
        << (f.LF ? four_digits(*f.LF * b.pressure) + " " + u.stress : std::string("none")) << " ("
        << mech::title(c) << ")\n";
  }
}

}  // namespace

// The last line: the smallest first-ply margin of the signing criteria over
// every load case, where any load case was judged at all.
void write_critical(std::ostream& out, const Document& doc) {
  if (std::none_of(doc.responses.begin(), doc.responses.end(),
                   [](const mech::Response* r) { return r->has_failure; }))
    return;
  const std::optional<mech::CriticalMargin> c =
      mech::critical_margin(doc.loads, doc.responses, doc.sign_off);
  out << '\n';
  if (!c) {
    write_wrapped(out, "critical margin of safety: ",
                  words("none (no signing criterion fails a ply at any positive load factor)"), "  ");
    return;
  }
  const mech::LoadCase& load = *doc.loads.at(c->load_case);
  write_wrapped(out, "critical margin of safety: ",
                words(four_digits(c->MS) + " (load case \"" + load.name + "\", factor " +
                      four_digits(load.factor) + ", " + mech::title(c->criterion) + ", " +
                      at_text(c->at) + ", " + mech::name(c->mode) + ")"),
                "  ");
}

void write_text(std::ostream& out, const Document& doc, const WriteOptions& options) {
  const UnitNames& u = unit_names(doc.units);
  if (!doc.title.empty()) write_wrapped(out, "", words(doc.title), "");
  if (doc.id) out << "id: " << *doc.id << '\n';
  out << "units: " << u.system << " (stress "
      << u.stress << ", length " << u.length << ", temperature " << u.temperature << ", load "
      << u.load << ", moment " << u.moment << ")\n\n";
  if (!options.summary) {
    write_materials(out, *doc.laminate);
    out << '\n';
    write_laminate(out, doc);
  }
  if (!doc.responses.empty()) {
    if (!options.summary) out << '\n';
    write_constants(out, doc.responses.front()->constants, u);
  }
  for (size_t i = 0; i < doc.responses.size(); ++i) {
    const mech::Response& r = *doc.responses[i];
    if (options.summary) {
      write_wrapped(out, "Load case " + std::to_string(i + 1) + ": ", words(doc.loads.at(i)->name), "  ");
    } else {
      out << '\n';
      write_load(out, doc, i);
      write_midplane(out, r, u);
      write_plies(out, doc, r, options);
    }
    if (r.has_failure) {
      if (!options.summary) write_failure(out, r, doc, options);
      write_verdicts(out, r, doc.loads.at(i)->factor, no_mechanical_load(*doc.loads.at(i)));
    } else {
      write_no_failure(out, *doc.laminate);
    }
  }
  if (doc.plate && doc.plate_response) {
    out << '\n';
    write_plate(out, doc, options);
  }
  write_critical(out, doc);  // last, so a script or a reader finds the verdict at the end
}

void write_plate_text(std::ostream& out, const Document& doc, const WriteOptions& options) {
  const UnitNames& u = unit_names(doc.units);
  if (!doc.title.empty()) write_wrapped(out, "", words(doc.title), "");
  out << "units: " << u.system << " (stress "
      << u.stress << ", length " << u.length << ", load " << u.load << ", moment " << u.moment
      << ")\n\n";
  write_laminate(out, doc);
  out << '\n';
  write_plate(out, doc, options);
}

std::string density_note(const Document& doc) {
  const mech::PlateResponse& r = *doc.plate_response;
  if (r.frequencies) return "";
  std::vector<std::string> names;
  for (int k : r.materials_without_density) names.push_back("material " + doc.laminate->materials.at(k).name);
  if (r.core_without_density) names.push_back("the core");
  std::string list;
  for (size_t k = 0; k < names.size(); ++k)
    list += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  return list + (names.size() == 1 ? " has" : " have") + " no density";
}

const char* mass_per_area_unit(mech::UnitSystem units) {
  if (units == mech::UnitSystem::SI) return "kg/m^2";
  if (units == mech::UnitSystem::US) return "lb/in^2";
  return "t/mm^2";
}

}  // namespace torvisk::results
