// The simply supported plate by the Ritz sine series. With the modes
//   phi_mn = sin(alpha_m x) sin(beta_n y), alpha_m = m pi / a, beta_n = n pi / b,
// the strain energy U = 1/2 ∫ kappaᵀ D kappa dA, the work of the in-plane
// loads 1/2 ∫ (Nx w,x² + Ny w,y² + 2 Nxy w,x w,y) dA and the kinetic energy
// give three matrices over the terms (m, n):
//   K_ij = ∫ kappa_iᵀ D kappa_j dA,  kappa_i = (alpha² s s, beta² s s, -2 alpha beta c c),
//   G_ij = ∫ g_iᵀ [Nx Nxy; Nxy Ny] g_j dA,  g_i = (alpha c s, beta s c),
//   mass: rho h ab/4 on the diagonal,
// (s, c the sine and cosine of the x and of the y factor). Buckling is
// (K + lambda G) A = 0, vibration K A = omega² rho h (ab/4) A, bending K A = F.
// Every integral is a product of one-dimensional ones: ∫ sin sin and ∫ cos cos
// are L/2 on the diagonal, and ∫0^L sin(m pi s/L) cos(p pi s/L) ds is
// L 2m / (pi (m² - p²)) when m + p is odd, else 0. So D16, D26 and Nxy couple
// (m, n) to (p, q) only when m + p and n + q are both odd, and the terms fall
// into two classes, m + n even and m + n odd, that never couple: each is
// solved on its own, at an eighth of the work of the whole.
#include "mechanics/plate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>

#include "mechanics/laminate.h"

namespace torvisk::mech {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kGravityUS = 386.0885826771654;  // in/s²: a weight in lb over g is a mass
constexpr double kTie = 1e-9;                     // values this close (relative) are ties

// ∫0^1 sin(m pi s) cos(p pi s) ds.
double sin_cos(int m, int p) {
  return (m + p) % 2 ? 2.0 * m / (kPi * (double(m) * m - double(p) * p)) : 0.0;
}

// ∫0^1 f_m g_p ds with f and g each a sine (false) or a cosine (true).
double overlap(bool f_cos, int m, bool g_cos, int p) {
  if (f_cos == g_cos) return m == p ? 0.5 : 0.0;
  return f_cos ? sin_cos(p, m) : sin_cos(m, p);
}

struct Term {
  int m = 0, n = 0;
};

// The terms whose m + n has the given parity, in the order m, then n.
std::vector<Term> terms_of_class(int terms, int parity) {
  std::vector<Term> out;
  for (int m = 1; m <= terms; ++m)
    for (int n = 1; n <= terms; ++n)
      if ((m + n) % 2 == parity) out.push_back({m, n});
  return out;
}

bool couples(const Mat3& D) {
  const double largest = D.cwiseAbs().maxCoeff();
  return std::abs(D(0, 2)) > 1e-12 * largest || std::abs(D(1, 2)) > 1e-12 * largest;
}

// D16 and D26 below 1e-12 of the largest |Dij| are round-off: zero them.
Mat3 without_roundoff(Mat3 D) {
  const double largest = D.cwiseAbs().maxCoeff();
  for (int k = 0; k < 2; ++k)
    if (std::abs(D(k, 2)) <= 1e-12 * largest) D(k, 2) = D(2, k) = 0;
  return D;
}

Eigen::MatrixXd stiffness_matrix(const Mat3& D, const std::vector<Term>& t, const Plate& p) {
  const int size = static_cast<int>(t.size());
  Eigen::MatrixXd K = Eigen::MatrixXd::Zero(size, size);
  constexpr bool cosine[3] = {false, false, true};  // of both factors, per curvature component
  for (int i = 0; i < size; ++i) {
    const double ai = t[i].m * kPi / p.a, bi = t[i].n * kPi / p.b;
    const double ki[3] = {ai * ai, bi * bi, -2 * ai * bi};
    for (int j = i; j < size; ++j) {
      const double aj = t[j].m * kPi / p.a, bj = t[j].n * kPi / p.b;
      const double kj[3] = {aj * aj, bj * bj, -2 * aj * bj};
      double sum = 0;
      for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) {
          if (D(r, s) == 0) continue;
          const double x = overlap(cosine[r], t[i].m, cosine[s], t[j].m);
          const double y = overlap(cosine[r], t[i].n, cosine[s], t[j].n);
          sum += D(r, s) * ki[r] * kj[s] * x * y;
        }
      K(i, j) = K(j, i) = sum * p.a * p.b;
    }
  }
  return K;
}

Eigen::MatrixXd geometric_matrix(const Vec3& N, const std::vector<Term>& t, const Plate& p) {
  const int size = static_cast<int>(t.size());
  Eigen::MatrixXd G = Eigen::MatrixXd::Zero(size, size);
  const double n_rs[2][2] = {{N[0], N[2]}, {N[2], N[1]}};
  constexpr bool x_cosine[2] = {true, false};  // w,x = alpha c s, w,y = beta s c
  constexpr bool y_cosine[2] = {false, true};
  for (int i = 0; i < size; ++i) {
    const double gi[2] = {t[i].m * kPi / p.a, t[i].n * kPi / p.b};
    for (int j = i; j < size; ++j) {
      const double gj[2] = {t[j].m * kPi / p.a, t[j].n * kPi / p.b};
      double sum = 0;
      for (int r = 0; r < 2; ++r)
        for (int s = 0; s < 2; ++s) {
          if (n_rs[r][s] == 0) continue;
          const double x = overlap(x_cosine[r], t[i].m, x_cosine[s], t[j].m);
          const double y = overlap(y_cosine[r], t[i].n, y_cosine[s], t[j].n);
          sum += n_rs[r][s] * gi[r] * gj[s] * x * y;
        }
      G(i, j) = G(j, i) = sum * p.a * p.b;
    }
  }
  return G;
}

// The term with the largest |A_mn| of a mode; of terms within kTie of it, the
// first in the order m, then n.
Term dominant(const Eigen::VectorXd& v, const std::vector<Term>& t) {
  const double largest = v.cwiseAbs().maxCoeff();
  Term best = t.front();
  bool found = false;
  for (int k = 0; k < v.size(); ++k) {
    if (std::abs(v[k]) < largest * (1 - kTie)) continue;
    if (!found || t[k].m < best.m || (t[k].m == best.m && t[k].n < best.n)) best = t[k];
    found = true;
  }
  return best;
}

[[noreturn]] void not_positive_definite() {
  throw SingularLaminate("the plate's bending stiffness is not positive definite");
}

// Sorted ascending; frequencies within kTie of each other keep the order m, then n.
void sort_frequencies(std::vector<Frequency>& f) {
  std::stable_sort(f.begin(), f.end(), [](const Frequency& x, const Frequency& y) {
    return x.m != y.m ? x.m < y.m : x.n < y.n;
  });
  std::stable_sort(f.begin(), f.end(),
                   [](const Frequency& x, const Frequency& y) { return x.hz < y.hz; });
  for (std::size_t start = 0; start < f.size();) {
    std::size_t end = start + 1;
    while (end < f.size() && f[end].hz <= f[start].hz * (1 + kTie)) ++end;
    std::sort(f.begin() + std::ptrdiff_t(start), f.begin() + std::ptrdiff_t(end),
              [](const Frequency& x, const Frequency& y) {
                return x.m != y.m ? x.m < y.m : x.n < y.n;
              });
    start = end;
  }
}

// w and its derivatives at one point of the series.
struct Field {
  double w = 0, wx = 0, wy = 0, wxx = 0, wyy = 0, wxy = 0;
};

Field field(const Eigen::VectorXd& A, const Plate& p, double x, double y) {
  const int T = p.terms;
  std::vector<double> sx(T), cx(T), sy(T), cy(T), al(T), be(T);
  for (int k = 0; k < T; ++k) {
    al[k] = (k + 1) * kPi / p.a;
    be[k] = (k + 1) * kPi / p.b;
    sx[k] = std::sin(al[k] * x), cx[k] = std::cos(al[k] * x);
    sy[k] = std::sin(be[k] * y), cy[k] = std::cos(be[k] * y);
  }
  Field f;
  for (int m = 0; m < T; ++m)
    for (int n = 0; n < T; ++n) {
      const double c = A[m * T + n];
      if (c == 0) continue;
      f.w += c * sx[m] * sy[n];
      f.wx += c * al[m] * cx[m] * sy[n];
      f.wy += c * be[n] * sx[m] * cy[n];
      f.wxx -= c * al[m] * al[m] * sx[m] * sy[n];
      f.wyy -= c * be[n] * be[n] * sx[m] * sy[n];
      f.wxy += c * al[m] * be[n] * cx[m] * cy[n];
    }
  return f;
}

// The place of the largest |w|: the best point of a grid, refined by Newton
// on grad w = 0; should Newton leave the plate or wander off to another
// stationary point, a search of ever finer grids about the best point.
std::pair<double, double> place_of_largest(const Eigen::VectorXd& A, const Plate& p) {
  const int T = p.terms;
  const int points = std::max(41, 4 * T + 1);
  const double hx = p.a / (points - 1), hy = p.b / (points - 1);
  Eigen::MatrixXd Sx(points, T), Sy(points, T);
  for (int i = 0; i < points; ++i)
    for (int k = 0; k < T; ++k) {
      Sx(i, k) = std::sin((k + 1) * kPi * i / (points - 1));
      Sy(i, k) = std::sin((k + 1) * kPi * i / (points - 1));
    }
  const Eigen::MatrixXd amplitudes = Eigen::Map<const Eigen::MatrixXd>(A.data(), T, T).transpose();
  const Eigen::MatrixXd W = Sx * amplitudes * Sy.transpose();  // W(i, j) = w(i hx, j hy)
  int bi = 0, bj = 0;
  for (int i = 0; i < points; ++i)
    for (int j = 0; j < points; ++j)
      if (std::abs(W(i, j)) > std::abs(W(bi, bj))) bi = i, bj = j;
  const double x0 = bi * hx, y0 = bj * hy, w0 = std::abs(W(bi, bj));

  double x = x0, y = y0;
  for (int step = 0; step < 50; ++step) {
    const Field f = field(A, p, x, y);
    const double det = f.wxx * f.wyy - f.wxy * f.wxy;
    if (!(std::abs(det) > 0)) break;
    const double dx = -(f.wyy * f.wx - f.wxy * f.wy) / det;
    const double dy = -(f.wxx * f.wy - f.wxy * f.wx) / det;
    x += dx, y += dy;
    if (!(x >= 0 && x <= p.a && y >= 0 && y <= p.b)) break;
    if (std::abs(dx) <= 1e-12 * p.a && std::abs(dy) <= 1e-12 * p.b) {
      const bool near = std::abs(x - x0) <= 2 * hx && std::abs(y - y0) <= 2 * hy;
      if (near && std::abs(field(A, p, x, y).w) >= w0 * (1 - 1e-12)) return {x, y};
      break;
    }
  }
  // Finer and finer grids, each a quarter of the last's spacing, about the best point.
  x = x0, y = y0;
  double best = w0;
  for (double sx = hx, sy = hy; sx > 1e-6 * p.a || sy > 1e-6 * p.b; sx /= 4, sy /= 4) {
    const double cx = x, cy = y;
    for (int i = -4; i <= 4; ++i)
      for (int j = -4; j <= 4; ++j) {
        const double px = std::clamp(cx + i * sx / 4, 0.0, p.a);
        const double py = std::clamp(cy + j * sy / 4, 0.0, p.b);
        const double w = std::abs(field(A, p, px, py).w);
        if (w > best) best = w, x = px, y = py;
      }
  }
  return {x, y};
}

}  // namespace

Mat3 plate_stiffness(const Laminate& laminate, bool* reduced) {
  const std::vector<double> z = ply_faces(laminate);
  const Stiffness s = stiffness(ply_sections(laminate, LoadCase{}, z));
  // The apparent test of the engineering constants: B that counts.
  const bool coupled = s.B.cwiseAbs().maxCoeff() >
                       1e-9 * std::sqrt(s.A.cwiseAbs().maxCoeff() * s.D.cwiseAbs().maxCoeff());
  if (reduced) *reduced = coupled;
  if (!coupled) return s.D;
  const Eigen::FullPivLU<Mat3> lu(s.A);
  if (!lu.isInvertible()) throw SingularLaminate("the laminate's [A] cannot be inverted");
  return s.D - s.B * lu.solve(s.B);
}

Buckling plate_buckling_series(const Mat3& D_in, const Vec3& N, const Plate& p) {
  const Mat3 D = without_roundoff(D_in);
  Buckling best;
  Term best_term;
  for (int parity = 0; parity < 2; ++parity) {
    const std::vector<Term> t = terms_of_class(p.terms, parity);
    if (t.empty()) continue;
    const Eigen::MatrixXd G = geometric_matrix(N, t, p);
    if (G.cwiseAbs().maxCoeff() == 0) continue;
    const Eigen::MatrixXd K = stiffness_matrix(D, t, p);
    // K A = lambda (-G) A, solved as (-G) A = mu K A with mu = 1 / lambda: K is
    // positive definite, and the largest positive mu is the smallest positive lambda.
    Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(-G, K);
    if (solver.info() != Eigen::Success) not_positive_definite();
    const Eigen::VectorXd& mu = solver.eigenvalues();
    const double top = mu[mu.size() - 1];
    const double scale = std::max(std::abs(mu[0]), std::abs(top));
    if (!(top > 1e-12 * scale)) continue;
    const double lambda = 1 / top;
    const Eigen::VectorXd v = solver.eigenvectors().col(mu.size() - 1);
    const Term term = dominant(v, t);
    const bool tie = best.lambda && std::abs(lambda - *best.lambda) <= kTie * *best.lambda;
    const bool smaller_term = term.m < best_term.m || (term.m == best_term.m && term.n < best_term.n);
    if (!best.lambda || (tie ? smaller_term : lambda < *best.lambda)) {
      best.lambda = lambda;
      best_term = term;
      best.mode = Eigen::VectorXd::Zero(p.terms * p.terms);
      const double largest = v[std::find_if(t.begin(), t.end(), [&](const Term& x) {
                                return x.m == term.m && x.n == term.n;
                              }) - t.begin()];
      for (std::size_t k = 0; k < t.size(); ++k)
        best.mode[(t[k].m - 1) * p.terms + (t[k].n - 1)] = v[Eigen::Index(k)] / largest;
    }
  }
  best.m = best.lambda ? best_term.m : 0;
  best.n = best.lambda ? best_term.n : 0;
  return best;
}

Buckling plate_buckling(const Mat3& D, const Vec3& N, const Plate& p) {
  if (couples(D) || N[2] != 0) return plate_buckling_series(D, N, p);
  // pi² (D11 (m/a)⁴ + 2 (D12 + 2 D66) (m/a)² (n/b)² + D22 (n/b)⁴) / (-Nx (m/a)² - Ny (n/b)²),
  // least over the pairs that the loads compress.
  Buckling best;
  best.closed_form = true;
  for (int m = 1; m <= p.terms; ++m)
    for (int n = 1; n <= p.terms; ++n) {
      const double x = m / p.a, y = n / p.b;
      const double load = -N[0] * x * x - N[1] * y * y;
      if (!(load > 0)) continue;
      const double lambda = kPi * kPi *
                            (D(0, 0) * x * x * x * x + 2 * (D(0, 1) + 2 * D(2, 2)) * x * x * y * y +
                             D(1, 1) * y * y * y * y) /
                            load;
      if (!best.lambda || lambda < *best.lambda * (1 - kTie)) best.lambda = lambda, best.m = m, best.n = n;
    }
  if (best.lambda) {
    best.mode = Eigen::VectorXd::Zero(p.terms * p.terms);
    best.mode[(best.m - 1) * p.terms + (best.n - 1)] = 1;
  }
  return best;
}

Buckling plate_buckling(const Laminate& laminate, const Vec3& N, const Plate& plate) {
  return plate_buckling(plate_stiffness(laminate), N, plate);
}

std::vector<Frequency> plate_frequencies(const Mat3& D_in, double mass, const Plate& p, int count) {
  const Mat3 D = without_roundoff(D_in);
  std::vector<Frequency> all;
  if (!couples(D)) {
    // omega² = pi⁴ (D11 (m/a)⁴ + 2 (D12 + 2 D66) (m/a)² (n/b)² + D22 (n/b)⁴) / (rho h)
    for (int m = 1; m <= p.terms; ++m)
      for (int n = 1; n <= p.terms; ++n) {
        const double x = m / p.a, y = n / p.b;
        const double omega2 = std::pow(kPi, 4) *
                              (D(0, 0) * x * x * x * x + 2 * (D(0, 1) + 2 * D(2, 2)) * x * x * y * y +
                               D(1, 1) * y * y * y * y) /
                              mass;
        all.push_back({m, n, std::sqrt(omega2) / (2 * kPi)});
      }
  } else {
    for (int parity = 0; parity < 2; ++parity) {
      const std::vector<Term> t = terms_of_class(p.terms, parity);
      if (t.empty()) continue;
      const Eigen::MatrixXd K = stiffness_matrix(D, t, p);
      Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(K);
      if (solver.info() != Eigen::Success) not_positive_definite();
      for (int k = 0; k < solver.eigenvalues().size(); ++k) {
        const double omega2 = solver.eigenvalues()[k] / (mass * p.a * p.b / 4);
        if (!(omega2 > 0)) not_positive_definite();
        const Term term = dominant(solver.eigenvectors().col(k), t);
        all.push_back({term.m, term.n, std::sqrt(omega2) / (2 * kPi)});
      }
    }
  }
  sort_frequencies(all);
  if (static_cast<int>(all.size()) > count) all.resize(count);
  return all;
}

Eigen::VectorXd plate_deflection(const Mat3& D_in, double q, const Plate& p) {
  const Mat3 D = without_roundoff(D_in);
  const int T = p.terms;
  Eigen::VectorXd A = Eigen::VectorXd::Zero(T * T);
  // The load F_mn = ∫ -q phi_mn dA = -q 4ab / (m n pi²) for m and n odd, else 0:
  // only the class of m + n even is loaded, and the other stays at rest.
  const std::vector<Term> t = terms_of_class(T, 0);
  Eigen::VectorXd F = Eigen::VectorXd::Zero(static_cast<Eigen::Index>(t.size()));
  for (std::size_t k = 0; k < t.size(); ++k)
    if (t[k].m % 2 && t[k].n % 2) F[Eigen::Index(k)] = -q * 4 * p.a * p.b / (t[k].m * t[k].n * kPi * kPi);
  const Eigen::LLT<Eigen::MatrixXd> llt(stiffness_matrix(D, t, p));
  if (llt.info() != Eigen::Success) not_positive_definite();
  const Eigen::VectorXd solution = llt.solve(F);
  for (std::size_t k = 0; k < t.size(); ++k) A[(t[k].m - 1) * T + (t[k].n - 1)] = solution[Eigen::Index(k)];
  return A;
}

std::pair<double, double> plate_largest(const Eigen::VectorXd& amplitudes, const Plate& plate) {
  return place_of_largest(amplitudes, plate);
}

double plate_w(const Eigen::VectorXd& amplitudes, const Plate& plate, double x, double y) {
  return field(amplitudes, plate, x, y).w;
}

PlateResponse analyse_plate(const Laminate& laminate, const std::vector<LoadCase>& loads,
                            const Plate& plate, UnitSystem units) {
  PlateResponse r;
  r.D = plate_stiffness(laminate, &r.reduced_stiffness);
  r.coupled = couples(r.D);
  for (const LoadCase& load : loads) r.buckling.push_back(plate_buckling(r.D, load.N, plate));

  double mass = 0;
  for (const Ply& ply : laminate.plies) {
    std::optional<double> density = laminate.core_density;
    if (!ply.core) {
      density = laminate.materials.at(ply.material).density;
      auto& missing = r.materials_without_density;
      if (!density && std::find(missing.begin(), missing.end(), ply.material) == missing.end())
        missing.push_back(ply.material);
    } else if (!density) {
      r.core_without_density = true;
    }
    if (density) mass += *density * ply.thickness;
  }
  std::sort(r.materials_without_density.begin(), r.materials_without_density.end());
  if (r.materials_without_density.empty() && !r.core_without_density) {
    r.mass_per_area = mass;
    // US densities are weights per volume: the mass is the weight over g.
    const double dynamic = units == UnitSystem::US ? mass / kGravityUS : mass;
    r.frequencies = plate_frequencies(r.D, dynamic, plate);
  }

  if (plate.pressure) {
    Bending b;
    b.pressure = *plate.pressure;
    const Eigen::VectorXd A = plate_deflection(r.D, b.pressure, plate);
    std::tie(b.x, b.y) = place_of_largest(A, plate);
    const Field f = field(A, plate, b.x, b.y);
    b.w_max = f.w;
    b.curvature = Vec3(-f.wxx, -f.wyy, -2 * f.wxy);
    b.M = without_roundoff(r.D) * b.curvature;
    // The laminate at that point under these moments and no in-plane force:
    // its full inverse gives back kappa, and eps0 = -A^-1 B kappa.
    LoadCase bend;
    bend.name = "pressure";
    bend.M = b.M;
    bend.moisture.assign(laminate.materials.size(), 0.0);
    b.response = analyse(laminate, bend);
    b.amplitudes = A;
    r.bending = std::move(b);
  }
  return r;
}

}  // namespace torvisk::mech
