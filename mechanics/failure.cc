// The failure criteria at a face, their load factors along
// sigma(lambda) = sigma_res + lambda sigma_mech, and first- and last-ply failure.
//
// Every quadratic criterion is written as f(sigma) = sigma.H.sigma + g.sigma
// with H and g fixed while the signs of sigma1 and sigma2 stay put. Along the
// load path f is then a lambda^2 + b lambda + c, so the first crossing of 1 is
// a root found piece by piece between the factors where sigma1 or sigma2
// changes sign; a piece may start above 1 (Hashin's index jumps there), and
// the crossing is then the start of the piece.
#include "mechanics/failure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace torvisk::mech {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTies = 1e-9;  // relative: load factors this close fail together

// The smallest root in [lo, hi] of a x^2 + b x + c = 0, by the form that
// keeps its digits when b^2 dwarfs 4ac.
std::optional<double> first_root(double a, double b, double c, double lo, double hi) {
  double roots[2];
  int n = 0;
  if (a == 0) {
    if (b == 0) return std::nullopt;
    roots[n++] = -c / b;
  } else {
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return std::nullopt;
    const double q = -(b + std::copysign(std::sqrt(discriminant), b)) / 2;
    roots[n++] = q / a;
    roots[n++] = q != 0 ? c / q : q / a;
    if (roots[1] < roots[0]) std::swap(roots[0], roots[1]);
  }
  for (int i = 0; i < n; ++i)
    if (roots[i] >= lo && roots[i] <= hi) return roots[i];
  return std::nullopt;
}

// The bilinear form sigma.H.tau of the quadratic part of f.
double form(const Quadratic& f, const Vec3& s, const Vec3& t) {
  return f.h11 * s(0) * t(0) + f.h12 * (s(0) * t(1) + s(1) * t(0)) + f.h22 * s(1) * t(1) +
         f.h66 * s(2) * t(2);
}
double linear(const Quadratic& f, const Vec3& s) { return f.g1 * s(0) + f.g2 * s(1); }
double value(const Quadratic& f, const Vec3& s) { return form(f, s, s) + linear(f, s); }

// The first lambda in [lo, hi] at which f(r + lambda m) reaches 1. From
// lo = 0 the start is f(r) itself: no products of zero to form.
std::optional<double> crossing(const Quadratic& f, const Vec3& r, const Vec3& m, double lo,
                               double hi) {
  const double a = form(f, m, m), b = 2 * form(f, r, m) + linear(f, m), c = value(f, r);
  if ((lo == 0 ? c : a * lo * lo + b * lo + c) >= 1) return lo;
  return first_root(a, b, c - 1, lo, hi);
}

// The factor s on a whole state at which f(s sigma) reaches 1, from the
// quadratic and linear parts of f(sigma).
double ratio(double quadratic, double linear_part) {
  return first_root(quadratic, linear_part, -1, 0, kInfinity).value_or(kInfinity);
}

// Signs along the load path: a zero component counts as tension.
struct Signs {
  bool fibre_tension, matrix_tension;
};
Signs signs(const Vec3& s) { return {s(0) >= 0, s(1) >= 0}; }

// A face's load path sigma(lambda) = r + lambda m, with what the criteria ask
// of it worked out once: the state at lambda = 1 and the factors -r_i / m_i at
// which sigma1 and sigma2 change sign.
struct Path {
  Vec3 r, m, x;
  double change[2];  // meaningful where m_i != 0
};
Path load_path(const Vec3& r, const Vec3& m) {
  Path p{r, m, r + m, {}};
  for (int i = 0; i < 2; ++i) p.change[i] = m(i) != 0 ? -r(i) / m(i) : 0;
  return p;
}

// The factor > 0 at which sigma_i changes sign, or infinity.
double sign_change(const Path& p, int i) {
  return p.m(i) != 0 && p.change[i] > 0 ? p.change[i] : kInfinity;
}

// The sign of r_i + lambda m_i between two consecutive factors lo < hi at which
// no component changes sign.
bool tension_between(const Path& p, int i, double lo) {
  if (p.m(i) == 0) return p.r(i) >= 0;
  return p.change[i] <= lo ? p.m(i) > 0 : p.r(i) >= 0;
}

// The factors > 0 at which sigma1 or sigma2 changes sign, in order, after 0
// and before infinity: the ends of the pieces of the load path.
struct Pieces {
  double at[4];
  int ends = 0;  // at[0] .. at[ends] bound ends pieces
};
Pieces pieces(const Path& path) {
  Pieces p;
  p.at[0] = 0;
  int n = 1;
  for (int i = 0; i < 2; ++i)
    if (path.m(i) != 0 && path.change[i] > 0) p.at[n++] = path.change[i];
  if (n == 3 && p.at[2] < p.at[1]) std::swap(p.at[1], p.at[2]);
  p.at[n] = kInfinity;
  p.ends = n;
  return p;
}

// Limits of the maximum criteria: along (tension, compression), across, shear.
struct Limits {
  double t1, c1, t2, c2, s;
};
Limits stress_limits(const Strengths& s) { return {s.Xt, s.Xc, s.Yt, s.Yc, s.S}; }
Limits strain_limits(const Strengths& s) { return {s.e1t, s.e1c, s.e2t, s.e2c, s.g12u}; }

// The three ratios of a maximum criterion: fibre, matrix, shear.
std::array<double, 3> ratios(const Vec3& x, const Limits& l) {
  return {x(0) >= 0 ? x(0) / l.t1 : -x(0) / l.c1, x(1) >= 0 ? x(1) / l.t2 : -x(1) / l.c2,
          std::fabs(x(2)) / l.s};
}

Mode term_mode(int term, const Vec3& x) {
  if (term == 0) return x(0) >= 0 ? Mode::fibre_tension : Mode::fibre_compression;
  if (term == 1) return x(1) >= 0 ? Mode::matrix_tension : Mode::matrix_compression;
  return Mode::shear;
}

// The largest term, ties going to fibre, then matrix, then shear.
int governing(const std::array<double, 3>& q) {
  int g = 0;
  for (int i = 1; i < 3; ++i)
    if (q[i] > q[g]) g = i;
  return g;
}

// The mode named by the criteria that have none of their own: the largest
// maximum-stress ratio at the state.
Mode stress_mode(const Vec3& stress, const Strengths& s) {
  return term_mode(governing(ratios(stress, stress_limits(s))), stress);
}

// What a caller asks of a criterion: everything, or only the load factor and
// the mode at it, which is all that last-ply failure looks at.
enum class Want { all, load_factor };

// Whether a state has reached a maximum criterion's limits. For a positive
// limit L, x / L >= 1 exactly when x >= L, so no ratio need be formed.
bool reaches(const Vec3& x, const Limits& l) {
  return x(0) >= l.t1 || -x(0) >= l.c1 || x(1) >= l.t2 || -x(1) >= l.c2 ||
         std::fabs(x(2)) >= l.s;
}

// Maximum stress (or strain): FI = max(x1/L1t or -x1/L1c, x2/L2t or -x2/L2c,
// |x12|/L12), SR = 1/FI. Each term is linear in lambda, so it reaches its
// limit at one factor, and LF is the smallest of the three.
CriterionResult maximum(const Vec3& r, const Vec3& m, const Limits& l, Want want) {
  CriterionResult out;
  if (want == Want::all) {
    const Vec3 x = r + m;
    const auto q = ratios(x, l);
    out.FI = q[governing(q)];
    out.SR = out.FI > 0 ? 1 / out.FI : kInfinity;
    out.mode = term_mode(governing(q), x);
  }

  if (reaches(r, l)) {
    out.LF = 0;
    out.mode = term_mode(governing(ratios(r, l)), r);
    return out;
  }
  const double upper[3] = {l.t1, l.t2, l.s}, lower[3] = {l.c1, l.c2, l.s};
  double best = kInfinity;
  int term = -1;
  for (int i = 0; i < 3; ++i) {
    const double lambda = m(i) > 0   ? (upper[i] - r(i)) / m(i)
                          : m(i) < 0 ? (-lower[i] - r(i)) / m(i)
                                     : kInfinity;
    if (lambda < best) best = lambda, term = i;
  }
  if (term < 0) return out;
  out.LF = best;
  // At its limit the component has the sign it was heading for.
  out.mode = term_mode(term, Vec3::Constant(m(term)));
  return out;
}

// Tsai-Hill: (s1/X)^2 - s1 s2/X^2 + (s2/Y)^2 + (t12/S)^2, X = Xt if s1 >= 0
// else Xc (in the cross term too), Y = Yt if s2 >= 0 else Yc.
Quadratic tsai_hill_form(const Strengths& s, bool fibre_tension, bool matrix_tension) {
  const double X = fibre_tension ? s.Xt : s.Xc;
  const double Y = matrix_tension ? s.Yt : s.Yc;
  Quadratic f;
  f.h11 = 1 / (X * X);
  f.h12 = -0.5 / (X * X);
  f.h22 = 1 / (Y * Y);
  f.h66 = 1 / (s.S * s.S);
  return f;
}

const Quadratic& tsai_hill_form(const CriterionForms& f, Signs sign) {
  return f.tsai_hill[sign.fibre_tension][sign.matrix_tension];
}

CriterionResult tsai_hill(const Path& p, const CriterionForms& forms, Want want) {
  const Vec3 &r = p.r, &m = p.m, &x = p.x;
  CriterionResult out;
  if (want == Want::all) {
    out.FI = value(tsai_hill_form(forms, signs(x)), x);
    out.SR = out.FI > 0 ? 1 / std::sqrt(out.FI) : kInfinity;
  }
  if (value(tsai_hill_form(forms, signs(r)), r) >= 1) {
    out.LF = 0;
  } else {
    const Pieces path = pieces(p);
    for (int i = 0; i < path.ends && !out.LF; ++i) {
      const double lo = path.at[i], hi = path.at[i + 1];
      const Signs piece = {tension_between(p, 0, lo), tension_between(p, 1, lo)};
      out.LF = crossing(tsai_hill_form(forms, piece), r, m, lo, hi);
    }
  }
  if (out.LF || want == Want::all)
    out.mode = stress_mode(out.LF ? Vec3(r + *out.LF * m) : x, forms.strengths);
  return out;
}

// Tsai-Wu: F1 s1 + F2 s2 + F11 s1^2 + F22 s2^2 + F66 t12^2 + 2 F12 s1 s2 with
// F12 = F12* sqrt(F11 F22); one quadratic everywhere.
Quadratic tsai_wu_form(const Strengths& s) {
  const double F11 = 1 / (s.Xt * s.Xc), F22 = 1 / (s.Yt * s.Yc), F66 = 1 / (s.S * s.S);
  const double F12 = s.F12_star * std::sqrt(F11 * F22);
  Quadratic f;
  f.h11 = F11;
  f.h12 = F12;
  f.h22 = F22;
  f.h66 = F66;
  f.g1 = 1 / s.Xt - 1 / s.Xc;
  f.g2 = 1 / s.Yt - 1 / s.Yc;
  return f;
}

CriterionResult tsai_wu(const Path& p, const CriterionForms& forms, Want want) {
  const Vec3 &r = p.r, &m = p.m, &x = p.x;
  CriterionResult out;
  const Quadratic& f = forms.tsai_wu;
  if (want == Want::all) {
    const double quadratic = form(f, x, x), linear_part = linear(f, x);
    out.FI = quadratic + linear_part;
    out.SR = ratio(quadratic, linear_part);
  }
  out.LF = crossing(f, r, m, 0, kInfinity);
  if (out.LF || want == Want::all)
    out.mode = stress_mode(out.LF ? Vec3(r + *out.LF * m) : x, forms.strengths);
  return out;
}

// Hashin (1980), plane stress; each mode where its sign condition holds:
//   fibre tension (s1 >= 0)      (s1/Xt)^2 + (t12/S)^2
//   fibre compression (s1 < 0)   (s1/Xc)^2
//   matrix tension (s2 >= 0)     (s2/Yt)^2 + (t12/S)^2
//   matrix compression (s2 < 0)  (s2/(2 ST))^2 + ((Yc/(2 ST))^2 - 1) s2/Yc + (t12/S)^2
// FI is the largest; it jumps where s1 or s2 changes sign.
Quadratic hashin_fibre(const Strengths& s, bool tension) {
  Quadratic f;
  if (tension) {
    f.h11 = 1 / (s.Xt * s.Xt);
    f.h66 = 1 / (s.S * s.S);
  } else {
    f.h11 = 1 / (s.Xc * s.Xc);
  }
  return f;
}

Quadratic hashin_matrix(const Strengths& s, bool tension) {
  Quadratic f;
  f.h66 = 1 / (s.S * s.S);
  if (tension) {
    f.h22 = 1 / (s.Yt * s.Yt);
  } else {
    const double two_st = 2 * s.ST;
    f.h22 = 1 / (two_st * two_st);
    f.g2 = ((s.Yc / two_st) * (s.Yc / two_st) - 1) / s.Yc;
  }
  return f;
}

Mode hashin_mode(bool fibre, Signs sign) {
  if (fibre) return sign.fibre_tension ? Mode::fibre_tension : Mode::fibre_compression;
  return sign.matrix_tension ? Mode::matrix_tension : Mode::matrix_compression;
}

struct Crossing {
  std::optional<double> at;
  bool tension = true;  // the sign of the family's stress there
};

// The first crossing of 1 by the fibre (i = 0) or matrix (i = 1) family along
// r + lambda m within [lo, hi], a piece on which the family's sign stays put.
Crossing hashin_crossing(const Quadratic family[2], const Path& p, int i, double lo, double hi) {
  Crossing c;
  c.tension = tension_between(p, i, lo);
  c.at = crossing(family[c.tension], p.r, p.m, lo, hi);
  return c;
}

CriterionResult hashin(const Path& p, const CriterionForms& forms, Want want) {
  const Vec3 &r = p.r, &x = p.x;
  CriterionResult out;
  if (want == Want::all) {
    const Signs now = signs(x);
    const Quadratic& fibre = forms.hashin_fibre[now.fibre_tension];
    const Quadratic& matrix = forms.hashin_matrix[now.matrix_tension];
    const double fq = form(fibre, x, x), fl = linear(fibre, x);
    const double gq = form(matrix, x, x), gl = linear(matrix, x);
    const double f = fq + fl, g = gq + gl;
    out.FI = std::max(f, g);
    out.mode = hashin_mode(f >= g, now);
    // Scaling the whole state keeps every sign: the factor at which the index
    // first reaches 1 is the smaller of the two modes' factors.
    out.SR = std::min(ratio(fq, fl), ratio(gq, gl));
  }

  const Signs start = signs(r);
  const double f0 = value(forms.hashin_fibre[start.fibre_tension], r);
  const double g0 = value(forms.hashin_matrix[start.matrix_tension], r);
  if (std::max(f0, g0) >= 1) {
    out.LF = 0;
    out.mode = hashin_mode(f0 >= g0, start);
    return out;
  }
  // FI is the larger of a fibre mode, switching with the sign of sigma1, and a
  // matrix mode, switching with the sign of sigma2: its first crossing is the
  // earlier of theirs (the fibre family's on a tie), each found over at most
  // two pieces. A family's second piece matters only when it starts before
  // the other family's crossing.
  const double fibre_change = sign_change(p, 0), matrix_change = sign_change(p, 1);
  Crossing by_fibre = hashin_crossing(forms.hashin_fibre, p, 0, 0, fibre_change);
  Crossing by_matrix = hashin_crossing(forms.hashin_matrix, p, 1, 0, matrix_change);
  if (!by_fibre.at && fibre_change != kInfinity &&
      !(by_matrix.at && *by_matrix.at < fibre_change))
    by_fibre = hashin_crossing(forms.hashin_fibre, p, 0, fibre_change, kInfinity);
  if (!by_matrix.at && matrix_change != kInfinity &&
      !(by_fibre.at && *by_fibre.at <= matrix_change))
    by_matrix = hashin_crossing(forms.hashin_matrix, p, 1, matrix_change, kInfinity);
  const bool fibre_first = by_fibre.at && (!by_matrix.at || *by_fibre.at <= *by_matrix.at);
  const Crossing& first = fibre_first ? by_fibre : by_matrix;
  if (first.at) {
    out.LF = first.at;
    out.mode = fibre_first ? (first.tension ? Mode::fibre_tension : Mode::fibre_compression)
                           : (first.tension ? Mode::matrix_tension : Mode::matrix_compression);
  }
  return out;
}

}  // namespace

CriterionForms criterion_forms(const Strengths& s) {
  CriterionForms f;
  f.strengths = s;
  for (bool fibre_tension : {false, true})
    for (bool matrix_tension : {false, true})
      f.tsai_hill[fibre_tension][matrix_tension] =
          tsai_hill_form(s, fibre_tension, matrix_tension);
  f.tsai_wu = tsai_wu_form(s);
  for (bool tension : {false, true}) {
    f.hashin_fibre[tension] = hashin_fibre(s, tension);
    f.hashin_matrix[tension] = hashin_matrix(s, tension);
  }
  return f;
}

FaceLoad face_load(const PlySection& p, double z, const Midplane& mechanical,
                   const Midplane& environmental) {
  FaceLoad f;
  f.strain_mechanical = p.Te * mechanical.at(z);
  f.strain_residual = p.Te * environmental.at(z) - (p.thermal_12 + p.moisture_12);
  f.stress_mechanical = p.Q * f.strain_mechanical;
  f.stress_residual = p.Q * f.strain_residual;
  return f;
}

FaceLoad face_load(const FaceState& face) {
  FaceLoad f;
  f.strain_mechanical = face.strain_12.mechanical;
  f.strain_residual = face.strain_12.residual;
  f.stress_mechanical = face.stress_12.mechanical;
  f.stress_residual = face.stress_12.residual;
  return f;
}

double failure_index(Criterion c, const Vec3& stress, const Vec3& strain, const Strengths& s) {
  FaceLoad state;
  state.stress_residual = stress;
  state.strain_residual = strain;
  return evaluate(c, state, s).FI;
}

namespace {

CriterionResult evaluate(Criterion c, const FaceLoad& load, const Path& stress,
                         const CriterionForms& forms, Want want) {
  const Strengths& s = forms.strengths;
  switch (c) {
    case Criterion::max_stress:
      return maximum(load.stress_residual, load.stress_mechanical, stress_limits(s), want);
    case Criterion::max_strain:
      return maximum(load.strain_residual, load.strain_mechanical, strain_limits(s), want);
    case Criterion::tsai_hill: return tsai_hill(stress, forms, want);
    case Criterion::tsai_wu: return tsai_wu(stress, forms, want);
    case Criterion::hashin: return hashin(stress, forms, want);
  }
  return {};
}

CriterionResult evaluate(Criterion c, const FaceLoad& load, const CriterionForms& forms,
                         Want want) {
  // The maximum criteria need no sign changes along the path.
  if (c == Criterion::max_stress || c == Criterion::max_strain)
    return evaluate(c, load, Path{}, forms, want);
  return evaluate(c, load, load_path(load.stress_residual, load.stress_mechanical), forms, want);
}

}  // namespace

CriterionResult evaluate(Criterion c, const FaceLoad& load, const CriterionForms& forms) {
  return evaluate(c, load, forms, Want::all);
}

CriterionResult load_factor(Criterion c, const FaceLoad& load, const CriterionForms& forms) {
  return evaluate(c, load, forms, Want::load_factor);
}

FaceFailure evaluate(const FaceLoad& load, const CriterionForms& forms) {
  const Path stress = load_path(load.stress_residual, load.stress_mechanical);
  FaceFailure out;
  for (int c = 0; c < kCriteria; ++c)
    out[c] = evaluate(static_cast<Criterion>(c), load, stress, forms, Want::all);
  return out;
}

CriterionResult evaluate(Criterion c, const FaceLoad& load, const Strengths& s) {
  return evaluate(c, load, criterion_forms(s));
}

FaceFailure evaluate(const FaceLoad& load, const Strengths& s) {
  return evaluate(load, criterion_forms(s));
}

Strengths resolved_strengths(const Material& m) {
  return resolved_strengths(m, m.strengths.value_or(Strengths{}));
}

Strengths resolved_strengths(const Material& m, Strengths s) {
  if (s.e1t == 0) s.e1t = s.Xt / m.E1;
  if (s.e1c == 0) s.e1c = s.Xc / m.E1;
  if (s.e2t == 0) s.e2t = s.Yt / m.E2;
  if (s.e2c == 0) s.e2c = s.Yc / m.E2;
  if (s.g12u == 0) s.g12u = s.S / m.G12;
  if (s.ST == 0) s.ST = s.Yc / 2;
  return s;
}

std::array<FirstPlyFailure, kCriteria> first_ply_failures(const std::vector<PlyResponse>& plies) {
  const Face faces[2] = {Face::top, Face::bottom};
  double least[kCriteria];
  std::fill(least, least + kCriteria, kInfinity);
  for (const PlyResponse& p : plies)
    for (Face f : faces)
      if (const auto& failure = p.faces[static_cast<int>(f)].failure)
        for (int c = 0; c < kCriteria; ++c)
          if ((*failure)[c].LF) least[c] = std::min(least[c], *(*failure)[c].LF);
  std::array<FirstPlyFailure, kCriteria> out;
  for (std::size_t k = 0; k < plies.size(); ++k)
    for (Face f : faces) {
      const auto& failure = plies[k].faces[static_cast<int>(f)].failure;
      if (!failure) continue;
      for (int c = 0; c < kCriteria; ++c) {
        const CriterionResult& result = (*failure)[c];
        if (!result.LF || *result.LF > least[c] + kTies * least[c]) continue;
        const PlyFace here{static_cast<int>(k) + 1, f};
        if (!out[c].LF) {
          out[c].LF = result.LF;
          out[c].at = here;
          out[c].mode = result.mode;
        } else {
          out[c].ties.push_back(here);
        }
      }
    }
  return out;
}

std::vector<std::optional<CriterionForms>> material_forms(const Laminate& laminate) {
  std::vector<std::optional<CriterionForms>> forms(laminate.materials.size());
  for (const Ply& ply : laminate.plies) {
    if (ply.core || ply.material < 0) continue;
    auto& f = forms.at(static_cast<std::size_t>(ply.material));
    const Material& m = laminate.materials[ply.material];
    if (!f && m.strengths) f = criterion_forms(resolved_strengths(m));
  }
  return forms;
}

namespace {

// One criterion's total ply discount in progress: its own copy of the plies,
// the factors of the step at hand, and the steps so far.
struct Discount {
  Criterion criterion;
  std::vector<PlySection> plies;
  std::vector<std::optional<double>> ply_lf;
  std::vector<Mode> ply_mode;
  std::vector<Face> ply_face;
  LastPlyFailure out;
  bool done = false, judged = false;

  // The ply fails at its weaker face; the top one on a tie.
  void face(std::size_t k, Face f, const CriterionResult& r) {
    if (r.LF && (!ply_lf[k] || *r.LF < *ply_lf[k]))
      ply_lf[k] = r.LF, ply_mode[k] = r.mode, ply_face[k] = f;
  }

  // The plies of the smallest factor fail and lose their [Q].
  void step() {
    double least = kInfinity;
    for (const auto& lf : ply_lf)
      if (lf) least = std::min(least, *lf);
    if (least == kInfinity) {  // nothing left fails at any factor
      done = true;
      return;
    }
    LastPlyStep step;
    step.LF = least;
    for (std::size_t k = 0; k < plies.size(); ++k)
      if (ply_lf[k] && *ply_lf[k] <= least + kTies * least) {
        step.plies.push_back(static_cast<int>(k) + 1);
        step.modes.push_back(ply_mode[k]);
        step.faces.push_back(ply_face[k]);
        discount(plies[k]);
      }
    out.LPF = std::max(out.LPF.value_or(0.0), least);
    out.steps.push_back(std::move(step));
    done = std::none_of(plies.begin(), plies.end(), [](const PlySection& p) { return p.carries; });
  }
};

bool same_plies_carry(const std::vector<PlySection>& a, const std::vector<PlySection>& b) {
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k].carries != b[k].carries) return false;
  return true;
}

// The discounts side by side. Criteria that have failed the same plies stand on
// the same laminate: it is rebuilt and its faces loaded once for all of them.
void discount_plies(std::vector<Discount>& runs, const Laminate& laminate, const LoadCase& load,
                    const std::vector<PlySection>& sections,
                    const std::vector<std::optional<CriterionForms>>& forms,
                    const std::vector<PlyResponse>* first) {
  const std::size_t n = sections.size();
  const double h = sections.empty() ? 0.0 : sections.front().z_top - sections.back().z_bottom;
  std::vector<const CriterionForms*> ply_forms(n, nullptr);
  for (std::size_t k = 0; k < n; ++k) {
    if (!sections[k].carries) continue;
    // Without strengths no factor is defined; a discount would never end.
    const std::optional<CriterionForms>& f = forms[laminate.plies[k].material];
    if (!f) throw std::invalid_argument("last-ply failure needs the strengths of every ply's material");
    ply_forms[k] = &*f;
  }
  for (Discount& run : runs) {
    run.plies = sections;
    run.ply_lf.resize(n);
    run.ply_mode.resize(n);
    run.ply_face.resize(n);
    run.out.steps.reserve(n);
  }
  std::vector<FaceLoad> loads(2 * n);  // top and bottom of every ply
  for (bool first_step = true;; first_step = false) {
    for (Discount& run : runs) {
      for (auto& lf : run.ply_lf) lf.reset();
      run.judged = run.done;
    }
    for (Discount& leader : runs) {
      if (leader.judged) continue;
      const std::vector<PlySection>& plies = leader.plies;
      if (first_step && first) {
        // The analysis judged these very faces on this very laminate.
        for (std::size_t k = 0; k < n; ++k)
          if (plies[k].carries)
            for (Face f : {Face::top, Face::bottom})
              leader.face(k, f,
                          (*(*first)[k].faces[static_cast<int>(f)].failure)[static_cast<int>(
                              leader.criterion)]);
        leader.judged = true;
        continue;
      }
      const Stiffness s = stiffness(plies);
      Compliance compliant;
      bool singular = false;
      try {
        compliant = compliance(s, h);
      } catch (const SingularLaminate&) {
        singular = true;  // what remains cannot carry the load in some direction
      }
      Midplane mechanical, environmental;
      if (!singular) {
        const Resultants env = environmental_resultants(plies);
        mechanical = without_roundoff(midplane(compliant, load.N, load.M), h);
        // A fixed part of the load is held as the residual state is.
        environmental = without_roundoff(
            midplane(compliant, env.N_thermal + env.N_moisture + load.N_fixed,
                     env.M_thermal + env.M_moisture + load.M_fixed),
            h);
        for (std::size_t k = 0; k < n; ++k)
          if (plies[k].carries) {
            loads[2 * k] = face_load(plies[k], plies[k].z_top, mechanical, environmental);
            loads[2 * k + 1] = face_load(plies[k], plies[k].z_bottom, mechanical, environmental);
          }
      }
      for (Discount& run : runs) {
        if (run.judged || !same_plies_carry(run.plies, plies)) continue;
        run.judged = true;
        if (singular) {
          run.done = true;
          continue;
        }
        for (std::size_t k = 0; k < n; ++k)
          if (plies[k].carries)
            for (std::size_t f = 2 * k; f < 2 * k + 2; ++f)
              run.face(k, f == 2 * k ? Face::top : Face::bottom,
                       load_factor(run.criterion, loads[f], *ply_forms[k]));
      }
    }
    bool all_done = true;
    for (Discount& run : runs) {
      if (!run.done) run.step();
      all_done = all_done && run.done;
    }
    if (all_done) break;
  }
}

}  // namespace

LastPlyFailure last_ply_failure(Criterion c, const Laminate& laminate, const LoadCase& load) {
  const std::vector<PlySection> sections = ply_sections(laminate, load, ply_faces(laminate));
  return last_ply_failure(c, laminate, load, sections, material_forms(laminate));
}

LastPlyFailure last_ply_failure(Criterion c, const Laminate& laminate, const LoadCase& load,
                                const std::vector<PlySection>& sections,
                                const std::vector<std::optional<CriterionForms>>& forms,
                                const std::vector<PlyResponse>* first) {
  std::vector<Discount> runs(1);
  runs[0].criterion = c;
  discount_plies(runs, laminate, load, sections, forms, first);
  return std::move(runs[0].out);
}

std::array<LastPlyFailure, kCriteria> last_ply_failures(
    const Laminate& laminate, const LoadCase& load, const std::vector<PlySection>& sections,
    const std::vector<std::optional<CriterionForms>>& forms,
    const std::vector<PlyResponse>* first) {
  std::vector<Discount> runs(kCriteria);
  for (int c = 0; c < kCriteria; ++c) runs[c].criterion = static_cast<Criterion>(c);
  discount_plies(runs, laminate, load, sections, forms, first);
  std::array<LastPlyFailure, kCriteria> out;
  for (int c = 0; c < kCriteria; ++c) out[c] = std::move(runs[c].out);
  return out;
}

}  // namespace torvisk::mech
