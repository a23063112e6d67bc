// The ply material the mechanics tests share: T300/5208 carbon/epoxy as Tsai
// & Hahn (1980, Table 7.1) give it, SI units, strengths included (ultimate
// strains and ST left for resolved_strengths to fill in).
#pragma once

#include "mechanics/mechanics.h"

namespace torvisk::mech {

inline Material t300_5208() {
  Material m;
  m.name = "T300/5208";
  m.E1 = 181e9;
  m.E2 = 10.3e9;
  m.G12 = 7.17e9;
  m.nu12 = 0.28;
  m.alpha1 = 0.02e-6;
  m.alpha2 = 22.5e-6;
  m.beta1 = 0;
  m.beta2 = 0.6;
  Strengths s;
  s.Xt = 1500e6;
  s.Xc = 1500e6;
  s.Yt = 40e6;
  s.Yc = 246e6;
  s.S = 68e6;
  m.strengths = s;
  return m;
}

}  // namespace torvisk::mech
