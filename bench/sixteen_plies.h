// The benchmarks' 16-ply load case: [0/45/-45/90]2s T300/5208 from the
// material library (its strengths included) under in-plane loads, a moment,
// the cool-down from cure and moisture, so every ply face carries stresses
// and failure values.
#pragma once

#include "cases/case_reader.h"
#include "cases/material_files.h"
#include "mechanics/mechanics.h"

namespace torvisk::bench {

/// The laminate; without strengths when `with_strengths` is false.
inline mech::Laminate sixteen_plies(bool with_strengths = true) {
  const cases::LibraryMaterial entry =
      *cases::MaterialLibrary::standard().find("T300/5208", mech::UnitSystem::SI);
  mech::Material m = entry.material;
  if (with_strengths) m.strengths = cases::resolve(entry.strengths, m);
  mech::Laminate l;
  l.materials = {m};
  const double half[8] = {0, 45, -45, 90, 0, 45, -45, 90};
  for (int k = 0; k < 8; ++k) l.plies.push_back({half[k], 0.125e-3, 0, false});
  for (int k = 7; k >= 0; --k) l.plies.push_back({half[k], 0.125e-3, 0, false});
  return l;
}

/// The load case.
inline mech::LoadCase sixteen_ply_load() {
  mech::LoadCase load;
  load.name = "combined";
  load.N = mech::Vec3(1e5, -2e4, 5e3);
  load.M = mech::Vec3(5, 1, 0.5);
  load.temperature = 21;
  load.cure_temperature = 177;
  load.moisture = {0.5};
  return load;
}

}  // namespace torvisk::bench
