#include "mechanics/micromechanics.h"

namespace torvisk::mech {

double halpin_tsai(double Mf, double Mm, double Vf, double xi) {
  const double ratio = Mf / Mm;
  const double eta = (ratio - 1) / (ratio + xi);
  return Mm * (1 + xi * eta * Vf) / (1 - eta * Vf);
}

Material ply_from_constituents(const Fibre& f, const Matrix& m, double Vf) {
  const double Vm = 1 - Vf;
  const double Gm = m.E / (2 * (1 + m.nu));
  Material ply;
  ply.E1 = f.E1 * Vf + m.E * Vm;
  ply.nu12 = f.nu12 * Vf + m.nu * Vm;
  ply.E2 = halpin_tsai(f.E2, m.E, Vf, 2);
  ply.G12 = halpin_tsai(f.G12, Gm, Vf, 1);
  // Schapery: the stiff fibres hold the ply's length; across, each phase
  // swells freely less what the axial restraint pulls back through nu12.
  ply.alpha1 = (f.E1 * f.alpha1 * Vf + m.E * m.alpha * Vm) / ply.E1;
  ply.alpha2 = (1 + f.nu12) * f.alpha2 * Vf + (1 + m.nu) * m.alpha * Vm - ply.alpha1 * ply.nu12;
  return ply;
}

}  // namespace torvisk::mech
