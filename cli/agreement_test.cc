// Agreement with the session. Random laminates are typed into the session
// (its own MAIN, answers on the console seam, laminate and loading saved to
// data files, the report written to a file with option 3); the saved files
// then go through the command line's import and the double-precision
// mechanics, and every value both print must agree to the session's four
// digits at the face the session evaluates.
//
// In-process rather than 1,000 runs of the program: the same procedures run,
// the same files are written and read, in well under a second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cases/session_files.h"
#include "state/analysis_state.h"
#include "driver/program.h"
#include "record/record_io.h"
#include "mechanics/mechanics.h"

namespace torvisk {
namespace {

// A number with four significant digits, as E12.4 holds it: what is typed is
// exactly what the data file keeps.
std::string four_digits(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3E", x);
  return buffer;
}
std::string two_decimals(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", x);
  return buffer;
}

// One random, well-conditioned laminate and load case as the answers that
// type it into the session. Unsymmetric laminates get no core: an
// unsymmetric laminate on a thick core is the ill-conditioned case, where
// the session's single precision is all the difference.
struct Typed {
  std::string answers;
  std::string description;  // for a failure message
};

Typed random_session(std::mt19937& rng) {
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const bool us = integer(0, 1) == 1;  // inch-pound magnitudes or SI ones
  const double modulus = us ? 1.45e-4 : 1.0;  // psi per Pa, near enough for a range
  const double length = us ? 39.37 : 1.0;     // in per m
  const bool symmetric = integer(0, 2) > 0;
  const bool core = symmetric && integer(0, 2) == 0;
  const int materials = integer(1, 3);

  std::ostringstream a, d;
  a << "y\nn\n" << (symmetric ? "y" : "n") << "\n" << (core ? "y" : "n") << "\n" << materials << "\nn\n";
  d << (us ? "US" : "SI") << (symmetric ? " symmetric" : " unsymmetric") << (core ? " core" : "") << ", "
    << materials << " materials:";
  for (int m = 1; m <= materials; ++m) {
    const double values[8] = {uniform(20e9, 250e9) * modulus, uniform(3e9, 20e9) * modulus,
                              uniform(2e9, 10e9) * modulus,   uniform(0.2, 0.4),
                              uniform(-2e-6, 10e-6),          uniform(15e-6, 60e-6),
                              uniform(0, 0.05),               uniform(0.1, 0.6)};
    for (double v : values) a << four_digits(v) << "\n";
  }

  // Plies: the count question depends on symmetry and core.
  int asked = 0;
  if (symmetric) {
    asked = integer(1, 8);
    a << asked << "\n";  // plies in the upper half
  } else {
    asked = integer(1, 16);
    a << asked << "\n";
  }
  for (int k = 1; k <= asked; ++k) {
    const double angle = integer(0, 3) == 0 ? uniform(-90, 90) : 15.0 * integer(-6, 6);
    a << two_decimals(angle) << "\n";
    d << " " << two_decimals(angle);
    if (materials >= 2) a << integer(1, materials) << "\n";
    a << four_digits(uniform(0.1e-3, 0.3e-3) * length) << "\n";
  }
  if (core) {
    a << four_digits(uniform(1e-3, 10e-3) * length) << "\n";
    d << " core";
  }
  a << "y\nlam.dat\ny\n";  // save the laminate; continue

  // The load case, typed and saved.
  a << "n\ny\n";
  const double n_scale = uniform(1e3, 1e5) * modulus * length, m_scale = n_scale * 1e-3 * length;
  for (int i = 0; i < 3; ++i) a << four_digits(uniform(-1, 1) * n_scale) << "\n";
  for (int i = 0; i < 3; ++i) a << four_digits(uniform(-1, 1) * m_scale) << "\n";
  a << two_decimals(uniform(-50, 150)) << "\n" << two_decimals(uniform(20, 200)) << "\n";
  for (int m = 1; m <= materials; ++m) a << two_decimals(uniform(0, 2)) << "\n";
  a << "y\nlod.dat\ny\n";
  a << "3\nrep.out\nn\n";  // the report to a file only; no further load case
  return {a.str(), d.str()};
}

// Every E-format number of the report, in the order written.
std::vector<double> report_numbers(const std::string& text) {
  static const std::regex number(R"(-?\d?\.\d+E[+-]\d\d)");
  std::vector<double> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    out.push_back(std::stod(it->str()));
  return out;
}

// The session's printed value agrees with the double one when they differ by
// at most one unit of its last printed digit (four digits; the constants
// five), or by less than 3e-5 of the largest value of its kind, below which
// a float computation's round-off is all there is to a value.
struct Checker {
  std::vector<std::string> failures;
  void check(const std::string& what, double printed, double exact, double scale, int digits = 4) {
    const double unit = printed == 0 ? 0 : std::pow(10.0, std::floor(std::log10(std::fabs(printed))) + 1 - digits);
    const double tolerance = std::max(unit, 3e-5 * scale);
    if (std::fabs(printed - exact) <= tolerance && std::isfinite(exact)) return;
    std::ostringstream o;
    o.precision(10);
    o << what << ": session " << printed << ", command line " << exact;
    failures.push_back(o.str());
  }
};

double largest(const mech::Mat3& m) { return m.cwiseAbs().maxCoeff(); }

void compare(const std::vector<double>& v, const mech::Response& r, const double moduli[3], bool symmetric,
             Checker& c) {
  std::size_t at = 0;
  auto next = [&] { return at < v.size() ? v[at++] : std::nan(""); };
  // [A] : [B] over [B] : [D], then [A'] : [B'] over [C'] : [D'].
  auto blocks = [&](const char* names, const mech::Mat3& a, const mech::Mat3& b, const mech::Mat3& cc,
                    const mech::Mat3& d) {
    const double coupling = std::sqrt(largest(a) * largest(d));
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) c.check(std::string(1, names[0]) + std::to_string(i + 1) + std::to_string(j + 1), next(), a(i, j), largest(a));
      for (int j = 0; j < 3; ++j) c.check(std::string(1, names[1]) + std::to_string(i + 1) + std::to_string(j + 1), next(), b(i, j), coupling);
    }
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) c.check(std::string(1, names[2]) + std::to_string(i + 1) + std::to_string(j + 1), next(), cc(i, j), coupling);
      for (int j = 0; j < 3; ++j) c.check(std::string(1, names[3]) + std::to_string(i + 1) + std::to_string(j + 1), next(), d(i, j), largest(d));
    }
  };
  blocks("ABBD", r.A, r.B, r.B, r.D);
  blocks("abcd", r.Ap, r.Bp, r.Cp, r.Dp);
  if (symmetric) {
    const mech::Constants& k = r.constants;
    const double values[8] = {k.Ex, k.Ey, k.Gxy, k.nuxy, k.nuyx, k.Efx, k.Efy, k.Gfxy};
    const char* names[8] = {"Ex", "Ey", "Gxy", "nuxy", "nuyx", "Efx", "Efy", "Gfxy"};
    // A Poisson ratio is -A'12 / A'11: its round-off is that of A'12 measured
    // against A'11, so a ratio near zero has the scale 1, not its own size.
    for (int i = 0; i < 8; ++i) c.check(names[i], next(), values[i], i == 3 || i == 4 ? 1.0 : 0.0, 5);
  }
  const double h2 = r.thickness / 2;
  double strain_scale = 0;
  for (const mech::Vec3* e : {&r.strain_total, &r.strain_environmental, &r.strain_mechanical})
    strain_scale = std::max(strain_scale, e->cwiseAbs().maxCoeff());
  double curvature_scale = strain_scale / h2;
  for (const mech::Vec3* k : {&r.curvature_total, &r.curvature_environmental, &r.curvature_mechanical})
    curvature_scale = std::max(curvature_scale, k->cwiseAbs().maxCoeff());
  for (int i = 0; i < 3; ++i) {
    c.check("eps0 total", next(), r.strain_total[i], strain_scale);
    c.check("eps0 environmental", next(), r.strain_environmental[i], strain_scale);
    c.check("eps0 mechanical", next(), r.strain_mechanical[i], strain_scale);
  }
  for (int i = 0; i < 3; ++i) {
    c.check("curv total", next(), r.curvature_total[i], curvature_scale);
    c.check("curv environmental", next(), r.curvature_environmental[i], curvature_scale);
    c.check("curv mechanical", next(), r.curvature_mechanical[i], curvature_scale);
  }

  // Each ply at the face farther from the mid-plane, judged by its centre.
  // A 1-2 strain is a rotation of all three x-y strains, so its round-off is
  // measured against the largest strain of any component; a stress inherits
  // that round-off times its stiffness (E1, E2, G12 for sigma1, sigma2, tau12).
  const int n = static_cast<int>(r.plies.size());
  std::vector<const mech::FaceState*> faces;
  double strain_all = 0;
  for (int k = 0; k < n; ++k) {
    const double centre = (r.z[k] + r.z[k + 1]) / 2;
    const mech::Face face = centre >= -1e-4 * r.thickness ? mech::Face::top : mech::Face::bottom;
    const mech::FaceState& f = r.plies[k].faces[static_cast<int>(face)];
    faces.push_back(&f);
    const mech::Split& e = f.strain_12;
    for (const mech::Vec3* part : {&e.total, &e.mechanical, &e.residual, &e.environmental, &e.expansional})
      strain_all = std::max(strain_all, part->cwiseAbs().maxCoeff());
  }
  const double strain_max[3] = {strain_all, strain_all, strain_all};
  const double stress_max[3] = {strain_all * moduli[0], strain_all * moduli[1], strain_all * moduli[2]};
  for (int k = 0; k < n; ++k) {
    const std::string ply = "ply " + std::to_string(k + 1) + " ";
    c.check(ply + "thickness", next(), r.z[k] - r.z[k + 1], r.thickness);
    for (const mech::Split* s : {&faces[k]->strain_12, &faces[k]->stress_12}) {
      const bool strain = s == &faces[k]->strain_12;
      const double* scale = strain ? strain_max : stress_max;
      const std::string kind = ply + (strain ? "strain " : "stress ");
      for (int i = 0; i < 3; ++i) {
        const std::string comp = kind + (i == 0 ? "1 " : i == 1 ? "2 " : "12 ");
        c.check(comp + "total", next(), s->total[i], scale[i]);
        c.check(comp + "mechanical", next(), s->mechanical[i], scale[i]);
        c.check(comp + "residual", next(), s->residual[i], scale[i]);
        c.check(comp + "environmental", next(), s->environmental[i], scale[i]);
        if (i < 2) c.check(comp + "expansional", next(), s->expansional[i], scale[i]);
      }
    }
  }
  if (at != v.size())
    c.failures.push_back("the report holds " + std::to_string(v.size()) + " numbers, " +
                         std::to_string(at) + " expected");
}

class Agreement : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "torvisk-agree-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    use_process_console();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path previous_, dir_;
};

TEST_F(Agreement, RandomLaminatesTypedIntoTheSession) {
  std::mt19937 rng(20240611);
  constexpr int kLaminates = 1000;
  int disagreeing = 0;
  for (int trial = 0; trial < kLaminates; ++trial) {
    const Typed typed = random_session(rng);
    std::filesystem::remove("rep.out");
    use_string_console(typed.answers);
    auto state = std::make_unique<AnalysisState>();
    try {
      const Procedure here("_MAIN");
      MAIN(*state);
      finish();
    } catch (const RecordError& error) {
      close_all();
      FAIL() << "trial " << trial << " (" << typed.description << "): the session failed\n" << fatal_report(error);
    }
    take_console_output();
    const bool symmetric = !is_no(*state, state->ANSSYM);

    const cases::Case c = cases::import_session_files("lam.dat", {"lod.dat"});
    const mech::Response r = mech::analyse(c.laminate, c.loads.at(0));
    std::ifstream in("rep.out", std::ios::binary);
    const std::string report(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(report.empty()) << "trial " << trial << ": no report file";

    Checker checker;
    double moduli[3] = {};  // the largest E1, E2, G12 of the laminate
    for (const mech::Material& m : c.laminate.materials) {
      moduli[0] = std::max(moduli[0], m.E1);
      moduli[1] = std::max(moduli[1], m.E2);
      moduli[2] = std::max(moduli[2], m.G12);
    }
    compare(report_numbers(report), r, moduli, symmetric, checker);
    if (!checker.failures.empty() && ++disagreeing <= 5) {
      std::string all;
      for (std::size_t k = 0; k < checker.failures.size() && k < 8; ++k) all += "\n  " + checker.failures[k];
      ADD_FAILURE() << "trial " << trial << " (" << typed.description << "): " << checker.failures.size()
                    << " values disagree" << all;
    }
  }
  EXPECT_EQ(disagreeing, 0) << "of " << kLaminates << " laminates";
}

}  // namespace
}  // namespace torvisk
