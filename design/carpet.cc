// A carpet's families as laminate theory sees them: A/h from the fractions,
// its inverse a = (A/h)^-1, then Ex = 1/a11, Ey = 1/a22, Gxy = 1/a66,
// nuxy = -a12/a11; for FPF the strains a (sigma, 0, 0) of a unit uniaxial
// stress rotated into each family's plies, and the smallest load factor of
// the criterion over the families present.
#include "design/carpet.h"

#include <algorithm>
#include <stdexcept>

#include "mechanics/failure.h"
#include "mechanics/laminate.h"

namespace torvisk::design {

namespace {

mech::Mat3 q_bar(const mech::Mat3& Q, double theta) {
  const mech::Mat3 T_inverse = mech::stress_rotation(-theta);
  return T_inverse * Q * T_inverse.transpose();
}

}  // namespace

std::optional<double> carpet_value(const mech::Material& m, int f0, int f45, int f90,
                                   const CarpetOptions& o) {
  const mech::Mat3 Q = mech::reduced_stiffness(m);
  const mech::Mat3 A_per_h = (f0 / 100.0) * q_bar(Q, 0) +
                             (f45 / 100.0) * ((q_bar(Q, 45) + q_bar(Q, -45)) / 2.0) +
                             (f90 / 100.0) * q_bar(Q, 90);
  const mech::Mat3 a = A_per_h.inverse();
  switch (o.property) {
    case CarpetProperty::Ex: return 1.0 / a(0, 0);
    case CarpetProperty::Ey: return 1.0 / a(1, 1);
    case CarpetProperty::Gxy: return 1.0 / a(2, 2);
    case CarpetProperty::nuxy: return -a(0, 1) / a(0, 0);
    case CarpetProperty::FPF: break;
  }
  if (!m.strengths)
    throw std::invalid_argument("material '" + m.name + "' has no strengths: FPF needs them");
  const mech::CriterionForms forms = mech::criterion_forms(mech::resolved_strengths(m));
  // A unit stress: the load factor is then the failure stress itself.
  const mech::Vec3 strain = a * mech::Vec3(o.compression ? -1.0 : 1.0, 0, 0);
  std::optional<double> least;
  auto family = [&](int fraction, std::initializer_list<double> angles) {
    if (fraction == 0) return;  // absent plies cannot fail
    for (double theta : angles) {
      mech::FaceLoad load;
      load.strain_mechanical = mech::strain_rotation(theta) * strain;
      load.stress_mechanical = Q * load.strain_mechanical;
      const auto lf = mech::load_factor(o.criterion, load, forms).LF;
      if (lf && (!least || *lf < *least)) least = lf;
    }
  };
  family(f0, {0.0});
  family(f45, {45.0, -45.0});
  family(f90, {90.0});
  return least;
}

std::vector<CarpetPoint> carpet(const mech::Material& m, const CarpetOptions& o) {
  std::vector<CarpetPoint> points;
  for (int f0 = 0; f0 <= 100; f0 += 10)
    for (int f45 = 0; f45 <= 100 - f0; f45 += 10) {
      const int f90 = 100 - f0 - f45;
      points.push_back({f0, f45, f90, carpet_value(m, f0, f45, f90, o)});
    }
  return points;
}

const char* name(CarpetProperty p) {
  switch (p) {
    case CarpetProperty::Ex: return "Ex";
    case CarpetProperty::Ey: return "Ey";
    case CarpetProperty::Gxy: return "Gxy";
    case CarpetProperty::nuxy: return "nuxy";
    case CarpetProperty::FPF: return "FPF";
  }
  return "?";
}

}  // namespace torvisk::design
