// The failure criteria at a face, their load factors along
// sigma(lambda) = sigma_res + lambda sigma_mech, and first- and last-ply failure.
//
// Every quadratic criterion is written as f(sigma) = sigma.H.sigma + g.sigma
// with H and g fixed while the signs of sigma1 and sigma2 stay put. Along the
// load path f is then a lambda^2 + b lambda + c, so the first crossing of 1 is
// a root found piece by piece between the factors where sigma1 or sigma2
// changes sign; a piece may start above 1 (Hashin's index jumps there), and
// the crossing is then the start of the piece. Puck's stress exposure is of
// degree 1, not 2: its pieces end where sigma2 changes sign or crosses the
// boundary of modes B and C, and on each its mode's fE = 1, squared, is
// again a quadratic in lambda whose roots are checked against fE itself.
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
[[gnu::always_inline]] inline std::optional<double> first_root(double a, double b, double c,
                                                               double lo, double hi) {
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
[[gnu::always_inline]] inline std::optional<double> crossing(const Quadratic& f, const Vec3& r,
                                                             const Vec3& m, double lo, double hi) {
  const double a = form(f, m, m), b = 2 * form(f, r, m) + linear(f, m), c = value(f, r);
  if ((lo == 0 ? c : a * lo * lo + b * lo + c) >= 1) return lo;
  return first_root(a, b, c - 1, lo, hi);
}

// The factor s on a whole state at which f(s sigma) reaches 1, from the
// quadratic and linear parts of f(sigma).
[[gnu::always_inline]] inline double ratio(double quadratic, double linear_part) {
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
[[gnu::always_inline]] inline CriterionResult maximum(const Vec3& r, const Vec3& m, const Limits& l, Want want) {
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
[[gnu::always_inline]] inline Crossing hashin_crossing(const Quadratic family[2], const Path& p, int i,
                                                       double lo, double hi) {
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

// Hoffman (1967): s1^2/(Xt Xc) - s1 s2/(Xt Xc) + s2^2/(Yt Yc)
// + (1/Xt - 1/Xc) s1 + (1/Yt - 1/Yc) s2 + t12^2/S^2: Tsai-Wu's form with
// F12 = -1/(2 Xt Xc), found the same way.
Quadratic hoffman_form(const Strengths& s) {
  Quadratic f;
  f.h11 = 1 / (s.Xt * s.Xc);
  f.h12 = -0.5 / (s.Xt * s.Xc);
  f.h22 = 1 / (s.Yt * s.Yc);
  f.h66 = 1 / (s.S * s.S);
  f.g1 = 1 / s.Xt - 1 / s.Xc;
  f.g2 = 1 / s.Yt - 1 / s.Yc;
  return f;
}

[[gnu::always_inline]] inline CriterionResult quadratic(const Path& p, const Quadratic& f, const Strengths& s, Want want) {
  const Vec3 &r = p.r, &m = p.m, &x = p.x;
  CriterionResult out;
  if (want == Want::all) {
    const double quadratic = form(f, x, x), linear_part = linear(f, x);
    out.FI = quadratic + linear_part;
    out.SR = ratio(quadratic, linear_part);
  }
  out.LF = crossing(f, r, m, 0, kInfinity);
  if (out.LF || want == Want::all) out.mode = stress_mode(out.LF ? Vec3(r + *out.LF * m) : x, s);
  return out;
}

// Puck (plane stress, without the weakening by sigma1). The stress exposure
// is of degree 1 in the stresses: fE = max(fE,FF, fE,IFF) with
//   fE,FF = s1/Xt (s1 >= 0) or -s1/Xc,
//   mode A (s2 >= 0)  sqrt((t/S)^2 + (1 - p+ Yt/S)^2 (s2/Yt)^2) + p+ s2/S
//   mode B (s2 < 0, |s2| <= |t| R22A/tau21c)  (sqrt(t^2 + (p- s2)^2) + p- s2)/S
//   mode C (s2 < 0 otherwise)  ((t/(2(1 + p22) S))^2 + (s2/Yc)^2) Yc/(-s2)
PuckForm puck_form(const Strengths& s) {
  PuckForm f;
  f.Xt = s.Xt, f.Xc = s.Xc, f.Yt = s.Yt, f.Yc = s.Yc, f.S = s.S;
  f.p_plus = s.puck_p_plus, f.p_minus = s.puck_p_minus;
  f.R_A = f.p_minus == 0 ? f.Yc / 2
                         : f.S / (2 * f.p_minus) * (std::sqrt(1 + 2 * f.p_minus * f.Yc / f.S) - 1);
  f.p_22 = f.p_minus * f.R_A / f.S;
  f.tau21c = f.S * std::sqrt(1 + 2 * f.p_22);
  f.slope_bc = f.R_A / f.tau21c;
  f.mode_a = 1 - f.p_plus * f.Yt / f.S;
  f.mode_c = 2 * (1 + f.p_22) * f.S;
  return f;
}

IffMode iff_mode(const PuckForm& f, double s2, double t) {
  if (s2 >= 0) return IffMode::A;
  return -s2 <= std::fabs(t) * f.slope_bc ? IffMode::B : IffMode::C;
}

double fibre_exposure(const PuckForm& f, double s1) { return s1 >= 0 ? s1 / f.Xt : -s1 / f.Xc; }

double iff_exposure(const PuckForm& f, IffMode mode, double s2, double t) {
  switch (mode) {
    case IffMode::A: {
      const double a = t / f.S, b = f.mode_a * s2 / f.Yt;
      return std::sqrt(a * a + b * b) + f.p_plus * s2 / f.S;
    }
    case IffMode::B: {
      const double b = f.p_minus * s2;
      return (std::sqrt(t * t + b * b) + b) / f.S;
    }
    case IffMode::C: {
      const double a = t / f.mode_c, b = s2 / f.Yc;
      return (a * a + b * b) * f.Yc / -s2;
    }
  }
  return 0;
}

// A component along the load path: value + lambda slope.
struct Line {
  double value, slope;
  double at(double lambda) const { return value + lambda * slope; }
};

// The coefficients (a, b, c) of a lambda^2 + b lambda + c.
struct Poly {
  double a = 0, b = 0, c = 0;
  Poly& add_square(const Line& l, double w = 1) {
    a += w * l.slope * l.slope, b += w * 2 * l.value * l.slope, c += w * l.value * l.value;
    return *this;
  }
  Poly& add(const Line& l, double w = 1) {
    b += w * l.slope, c += w * l.value;
    return *this;
  }
};

// The real roots of a lambda^2 + b lambda + c = 0 in increasing order (n of them).
int roots(const Poly& p, double out[2]) {
  if (p.a == 0) {
    if (p.b == 0) return 0;
    out[0] = -p.c / p.b;
    return 1;
  }
  const double discriminant = p.b * p.b - 4 * p.a * p.c;
  if (discriminant < 0) return 0;
  const double q = -(p.b + std::copysign(std::sqrt(discriminant), p.b)) / 2;
  out[0] = q / p.a;
  out[1] = q != 0 ? p.c / q : q / p.a;
  if (out[1] < out[0]) std::swap(out[0], out[1]);
  return 2;
}

// The first lambda in [lo, hi] at which Puck's IFF term in `mode` reaches 1,
// the mode holding throughout. Each mode's fE = 1 is squared into a
// polynomial, and each polynomial has roots fE = 1 does not: mode A's where
// 1 - p+ s2/S < 0, mode C's where s2 = 0, and where the path runs through
// s2 = t12 = 0 that root is of the polynomial only (fE is 0/0 there, near 0
// on the path). A root counts only where the mode's own expression is 1.
std::optional<double> iff_crossing(const PuckForm& f, IffMode mode, const Line& s2, const Line& t,
                                   double lo, double hi) {
  // The piece may begin failed: where the modes meet, the index is continuous,
  // so this holds only at lambda = 0 in practice.
  if (!(mode == IffMode::C && s2.at(lo) >= 0) && iff_exposure(f, mode, s2.at(lo), t.at(lo)) >= 1)
    return lo;
  Poly p;
  switch (mode) {
    case IffMode::A:  // (t/S)^2 + (cA s2/Yt)^2 = (1 - p+ s2/S)^2
      p.add_square({t.value / f.S, t.slope / f.S})
          .add_square({f.mode_a * s2.value / f.Yt, f.mode_a * s2.slope / f.Yt})
          .add_square({1 - f.p_plus * s2.value / f.S, -f.p_plus * s2.slope / f.S}, -1);
      break;
    case IffMode::B:  // t^2 + 2 S p- s2 - S^2 = 0, over S^2
      p.add_square({t.value / f.S, t.slope / f.S}).add({s2.value / f.S, s2.slope / f.S}, 2 * f.p_minus);
      p.c -= 1;
      break;
    case IffMode::C:  // (t/cC)^2 + (s2/Yc)^2 + s2/Yc = 0
      p.add_square({t.value / f.mode_c, t.slope / f.mode_c})
          .add_square({s2.value / f.Yc, s2.slope / f.Yc})
          .add({s2.value / f.Yc, s2.slope / f.Yc});
      break;
  }
  double at[2];
  const int n = roots(p, at);
  for (int i = 0; i < n; ++i) {
    if (at[i] < lo || at[i] > hi) continue;
    const double x2 = s2.at(at[i]), xt = t.at(at[i]);
    if (mode == IffMode::A && 1 - f.p_plus * x2 / f.S < 0) continue;
    if (mode == IffMode::C && !(x2 < 0 && iff_exposure(f, mode, x2, xt) > 0.5)) continue;
    return at[i];
  }
  return std::nullopt;
}

// The first lambda >= 0 at which the IFF term reaches 1: piece by piece
// between the factors where sigma2 changes sign or crosses the boundary of
// modes B and C, |sigma2| = |tau12| R22A / tau21c.
std::optional<double> iff_load_factor(const PuckForm& f, const Line& s2, const Line& t) {
  double at[5];
  int n = 0;
  at[n++] = 0;
  auto cut = [&](const Line& l) {
    if (l.slope != 0 && -l.value / l.slope > 0) at[n++] = -l.value / l.slope;
  };
  cut(s2);
  cut({s2.value + f.slope_bc * t.value, s2.slope + f.slope_bc * t.slope});
  cut({s2.value - f.slope_bc * t.value, s2.slope - f.slope_bc * t.slope});
  for (int i = 2; i < n; ++i)  // at most three cuts: insertion keeps them in order
    for (int j = i; j > 1 && at[j] < at[j - 1]; --j) std::swap(at[j], at[j - 1]);
  at[n] = kInfinity;
  for (int i = 0; i < n; ++i) {
    const double lo = at[i], hi = at[i + 1];
    if (hi <= lo) continue;
    // The mode inside the piece, where no boundary is crossed.
    const double inside = hi == kInfinity ? 2 * lo + 1 : (lo + hi) / 2;
    const IffMode mode = iff_mode(f, s2.at(inside), t.at(inside));
    if (const auto lambda = iff_crossing(f, mode, s2, t, lo, hi)) return lambda;
  }
  return std::nullopt;
}

// The first lambda >= 0 at which the fibre term reaches 1: it is linear in lambda.
std::optional<double> fibre_load_factor(const PuckForm& f, const Line& s1) {
  if (fibre_exposure(f, s1.value) >= 1) return 0.0;
  if (s1.slope > 0) return (f.Xt - s1.value) / s1.slope;
  if (s1.slope < 0) return (-f.Xc - s1.value) / s1.slope;
  return std::nullopt;
}

// The mode of Puck's exposure at a failure state: fibre where FF reaches
// IFF, else the IFF mode (A matrix tension, B shear, C matrix compression).
// The fracture plane's angle in mode C, in degrees.
double fracture_angle(const PuckForm& f, const Vec3& x) {
  const double ratio = f.R_A / f.S * x(2) / x(1);
  const double c = std::sqrt((ratio * ratio + 1) / (2 * (1 + f.p_22)));
  return std::acos(std::min(c, 1.0)) * 180 / std::acos(-1.0);
}

Mode puck_mode(const PuckForm& f, const Vec3& x, bool fibre) {
  if (fibre) return x(0) >= 0 ? Mode::fibre_tension : Mode::fibre_compression;
  switch (iff_mode(f, x(1), x(2))) {
    case IffMode::A: return Mode::matrix_tension;
    case IffMode::B: return Mode::shear;
    case IffMode::C: return Mode::matrix_compression;
  }
  return Mode::shear;
}

CriterionResult puck(const Path& p, const CriterionForms& forms, Want want) {
  const PuckForm& f = forms.puck;
  const Vec3 &r = p.r, &m = p.m, &x = p.x;
  CriterionResult out;
  if (want == Want::all) {
    // puck_exposure()'s terms, kept apart: the mode compares them.
    const IffMode iff_at = iff_mode(f, x(1), x(2));
    const double fibre = fibre_exposure(f, x(0)), iff = iff_exposure(f, iff_at, x(1), x(2));
    out.FI = std::max(fibre, iff);
    out.SR = out.FI > 0 ? 1 / out.FI : kInfinity;
    out.puck = PuckFracture{iff_at, iff_at == IffMode::C ? fracture_angle(f, x) : 0};
    out.mode = puck_mode(f, x, fibre >= iff);
  }
  const std::optional<double> by_fibre = fibre_load_factor(f, {r(0), m(0)});
  const std::optional<double> by_matrix = iff_load_factor(f, {r(1), m(1)}, {r(2), m(2)});
  const bool fibre_first = by_fibre && (!by_matrix || *by_fibre <= *by_matrix);
  out.LF = fibre_first ? by_fibre : by_matrix;
  if (out.LF) out.mode = puck_mode(f, r + *out.LF * m, fibre_first);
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
  f.hoffman = hoffman_form(s);
  f.puck = puck_form(s);
  for (bool tension : {false, true}) {
    f.hashin_fibre[tension] = hashin_fibre(s, tension);
    f.hashin_matrix[tension] = hashin_matrix(s, tension);
  }
  return f;
}

double puck_exposure(const PuckForm& f, const Vec3& x, PuckFracture* fracture) {
  const IffMode mode = iff_mode(f, x(1), x(2));
  const double iff = iff_exposure(f, mode, x(1), x(2));
  if (fracture) {
    fracture->iff = mode;
    fracture->angle = mode == IffMode::C ? fracture_angle(f, x) : 0;
  }
  return std::max(fibre_exposure(f, x(0)), iff);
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
    case Criterion::tsai_wu: return quadratic(stress, forms.tsai_wu, s, want);
    case Criterion::hoffman: return quadratic(stress, forms.hoffman, s, want);
    case Criterion::hashin: return hashin(stress, forms, want);
    case Criterion::puck: return puck(stress, forms, want);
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
  // Criterion by criterion rather than through a switch in a loop: each call
  // is direct, knows it is asked for everything, and builds its entry in place.
  const Strengths& s = forms.strengths;
  static_assert(kCriteria == 7 && static_cast<int>(Criterion::max_stress) == 0 &&
                    static_cast<int>(Criterion::max_strain) == 1 &&
                    static_cast<int>(Criterion::tsai_hill) == 2 &&
                    static_cast<int>(Criterion::tsai_wu) == 3 &&
                    static_cast<int>(Criterion::hoffman) == 4 &&
                    static_cast<int>(Criterion::hashin) == 5 && static_cast<int>(Criterion::puck) == 6,
                "the entries below follow Criterion's order");
  return {maximum(load.stress_residual, load.stress_mechanical, stress_limits(s), Want::all),
          maximum(load.strain_residual, load.strain_mechanical, strain_limits(s), Want::all),
          tsai_hill(stress, forms, Want::all),
          quadratic(stress, forms.tsai_wu, s, Want::all),
          quadratic(stress, forms.hoffman, s, Want::all),
          hashin(stress, forms, Want::all),
          puck(stress, forms, Want::all)};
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

bool is_fibre(Mode m) { return m == Mode::fibre_tension || m == Mode::fibre_compression; }

// A degraded ply is judged by its fibres alone: sigma1 against Xt or Xc (e1
// against e1t or e1c for maximum strain), linear in lambda.
CriterionResult fibre_load_factor(Criterion c, const FaceLoad& load, const Strengths& s) {
  const bool strain = c == Criterion::max_strain;
  const double r = strain ? load.strain_residual(0) : load.stress_residual(0);
  const double m = strain ? load.strain_mechanical(0) : load.stress_mechanical(0);
  const double t = strain ? s.e1t : s.Xt, k = strain ? s.e1c : s.Xc;
  CriterionResult out;
  if (r >= t || -r >= k) {
    out.LF = 0;
    out.mode = r >= 0 ? Mode::fibre_tension : Mode::fibre_compression;
  } else if (m != 0) {
    out.LF = m > 0 ? (t - r) / m : (-k - r) / m;
    out.mode = m > 0 ? Mode::fibre_tension : Mode::fibre_compression;
  }
  return out;
}

// What has become of a ply in a discount.
enum class PlyState : char { intact, degraded, removed };

// One criterion's ply discount in progress: its own copy of the plies and
// their states, the factors of the step at hand at each ply's top and bottom
// face, and the steps so far.
struct DiscountRun {
  Criterion criterion;
  Discount how = Discount::total;
  double retention = 0;
  std::vector<PlySection> plies;
  std::vector<PlyState> state;
  std::vector<std::array<CriterionResult, 2>> faces;  // [ply][top, bottom]
  LastPlyFailure out;
  bool done = false, judged = false;

  void face(std::size_t k, int f, const CriterionResult& r) { faces[k][f] = r; }

  // The ply fails at its weaker face; the top one on a tie.
  std::optional<double> ply_lf(std::size_t k) const {
    const auto &top = faces[k][0].LF, &bottom = faces[k][1].LF;
    if (top && (!bottom || *top <= *bottom)) return top;
    return bottom;
  }
  Mode ply_mode(std::size_t k) const {
    const auto &top = faces[k][0].LF, &bottom = faces[k][1].LF;
    return top && (!bottom || *top <= *bottom) ? faces[k][0].mode : faces[k][1].mode;
  }
  Face ply_face(std::size_t k) const {
    const auto &top = faces[k][0].LF, &bottom = faces[k][1].LF;
    return top && (!bottom || *top <= *bottom) ? Face::top : Face::bottom;
  }

  // The plies of the smallest factor fail: under the total discount they lose
  // their [Q]; by mode, a ply whose failing faces include a fibre mode is
  // removed and one failed in a matrix or shear mode is degraded.
  void step(const Laminate& laminate) {
    double least = kInfinity;
    for (std::size_t k = 0; k < plies.size(); ++k)
      if (plies[k].carries)
        if (const auto lf = ply_lf(k)) least = std::min(least, *lf);
    // Nothing left fails at any factor; or, by mode, a factor a million times
    // the first step's: a stress that cancels all but its round-off.
    if (least == kInfinity ||
        (how == Discount::mode && !out.steps.empty() && out.steps.front().LF > 0 &&
         least > 1e6 * out.steps.front().LF)) {
      done = true;
      return;
    }
    const double reach = least + kTies * least;
    LastPlyStep step;
    step.LF = least;
    for (std::size_t k = 0; k < plies.size(); ++k) {
      const auto lf = ply_lf(k);
      if (!plies[k].carries || !lf || *lf > reach) continue;
      const int number = static_cast<int>(k) + 1;
      step.plies.push_back(number);
      step.modes.push_back(ply_mode(k));
      step.faces.push_back(ply_face(k));
      if (how == Discount::total) {
        discount(plies[k]);
        state[k] = PlyState::removed;
        continue;
      }
      bool fibre = false;
      for (const CriterionResult& f : faces[k])
        if (f.LF && *f.LF <= reach && is_fibre(f.mode)) fibre = true;
      if (fibre || state[k] == PlyState::degraded) {
        discount(plies[k]);
        state[k] = PlyState::removed;
        step.removed.push_back(number);
      } else {
        degrade(plies[k], laminate.materials[laminate.plies[k].material], retention);
        state[k] = PlyState::degraded;
        step.degraded.push_back(number);
      }
    }
    out.LPF = std::max(out.LPF.value_or(0.0), least);
    out.steps.push_back(std::move(step));
    done = std::none_of(plies.begin(), plies.end(), [](const PlySection& p) { return p.carries; });
  }
};

// Two discounts stand on the same laminate when every ply has fared alike.
bool same_laminate(const DiscountRun& a, const DiscountRun& b) { return a.state == b.state; }

// The discounts side by side. Criteria that have failed the same plies stand on
// the same laminate: it is rebuilt and its faces loaded once for all of them.
void discount_plies(std::vector<DiscountRun>& runs, const Laminate& laminate, const LoadCase& load,
                    const std::vector<PlySection>& sections,
                    const std::vector<std::optional<CriterionForms>>& forms, const Options& options,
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
  for (DiscountRun& run : runs) {
    run.how = options.discount;
    run.retention = options.matrix_retention;
    run.plies = sections;
    run.state.assign(n, PlyState::intact);
    run.faces.resize(n);
    run.out.steps.reserve(n);
  }
  std::vector<FaceLoad> loads(2 * n);  // top and bottom of every ply
  for (bool first_step = true;; first_step = false) {
    for (DiscountRun& run : runs) {
      for (auto& f : run.faces) f = {};
      run.judged = run.done;
    }
    for (DiscountRun& leader : runs) {
      if (leader.judged) continue;
      const std::vector<PlySection>& plies = leader.plies;
      if (first_step && first) {
        // The analysis judged these very faces on this very laminate.
        for (std::size_t k = 0; k < n; ++k)
          if (plies[k].carries)
            for (int f : {0, 1})
              leader.face(k, f, (*(*first)[k].faces[f == 0 ? 0 : 2].failure)[static_cast<int>(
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
      for (DiscountRun& run : runs) {
        if (run.judged || !same_laminate(run, leader)) continue;
        run.judged = true;
        if (singular) {
          run.done = true;
          continue;
        }
        for (std::size_t k = 0; k < n; ++k) {
          if (!plies[k].carries) continue;
          for (int f : {0, 1}) {
            const FaceLoad& face = loads[2 * k + f];
            run.face(k, f, run.state[k] == PlyState::degraded
                               ? fibre_load_factor(run.criterion, face, ply_forms[k]->strengths)
                               : load_factor(run.criterion, face, *ply_forms[k]));
          }
        }
      }
    }
    bool all_done = true;
    for (DiscountRun& run : runs) {
      if (!run.done) run.step(laminate);
      all_done = all_done && run.done;
    }
    if (all_done) break;
  }
}

}  // namespace

LastPlyFailure last_ply_failure(Criterion c, const Laminate& laminate, const LoadCase& load,
                                const Options& options) {
  const std::vector<PlySection> sections = ply_sections(laminate, load, ply_faces(laminate));
  return last_ply_failure(c, laminate, load, sections, material_forms(laminate), options);
}

LastPlyFailure last_ply_failure(Criterion c, const Laminate& laminate, const LoadCase& load,
                                const std::vector<PlySection>& sections,
                                const std::vector<std::optional<CriterionForms>>& forms,
                                const Options& options, const std::vector<PlyResponse>* first) {
  std::vector<DiscountRun> runs(1);
  runs[0].criterion = c;
  discount_plies(runs, laminate, load, sections, forms, options, first);
  return std::move(runs[0].out);
}

std::array<LastPlyFailure, kCriteria> last_ply_failures(
    const Laminate& laminate, const LoadCase& load, const std::vector<PlySection>& sections,
    const std::vector<std::optional<CriterionForms>>& forms, const Options& options,
    const std::vector<PlyResponse>* first) {
  std::vector<DiscountRun> runs(kCriteria);
  for (int c = 0; c < kCriteria; ++c) runs[c].criterion = static_cast<Criterion>(c);
  discount_plies(runs, laminate, load, sections, forms, options, first);
  std::array<LastPlyFailure, kCriteria> out;
  for (int c = 0; c < kCriteria; ++c) out[c] = std::move(runs[c].out);
  return out;
}

}  // namespace torvisk::mech
