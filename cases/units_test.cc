// The exact conversion factors between SI, N-mm and US units, checked
// against hand values of the definitions (1 psi = 6894.757293168361 Pa,
// 1 in = 0.0254 m, 1 lb = 0.45359237 kg; 12.5e-6/degF is 22.5e-6/degC).
#include "cases/units.h"

#include <gtest/gtest.h>

namespace torvisk::cases {
namespace {

using mech::UnitSystem;

TEST(Units, Names) {
  for (UnitSystem u : {UnitSystem::SI, UnitSystem::N_mm, UnitSystem::US})
    EXPECT_EQ(unit_system_named(unit_system_name(u)), u);
  EXPECT_EQ(std::string(unit_system_name(UnitSystem::N_mm)), "N-mm");
  EXPECT_FALSE(unit_system_named("si"));
  EXPECT_FALSE(unit_system_named("MKS"));
}

TEST(Units, Factors) {
  struct Row {
    UnitSystem from, to;
    double stress, length, per_degree, density;
  };
  // lb/in^3 in kg/m^3: 0.45359237 / 0.0254^3 = 27679.90471020312.
  const Row rows[] = {
      {UnitSystem::US, UnitSystem::SI, 6894.757293168361, 0.0254, 9.0 / 5.0, 27679.90471020312},
      {UnitSystem::SI, UnitSystem::N_mm, 1e-6, 1e3, 1, 1e-12},
      {UnitSystem::US, UnitSystem::N_mm, 6894.757293168361e-6, 25.4, 9.0 / 5.0, 27679.90471020312e-12},
      {UnitSystem::N_mm, UnitSystem::US, 1 / 6894.757293168361e-6, 1 / 25.4, 5.0 / 9.0, 1 / 27679.90471020312e-12},
      {UnitSystem::SI, UnitSystem::SI, 1, 1, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(unit_system_name(r.from)) + " to " + unit_system_name(r.to));
    EXPECT_NEAR(stress_factor(r.from, r.to), r.stress, 1e-15 * r.stress);
    EXPECT_NEAR(length_factor(r.from, r.to), r.length, 1e-15 * r.length);
    EXPECT_NEAR(per_degree_factor(r.from, r.to), r.per_degree, 1e-15 * r.per_degree);
    EXPECT_NEAR(density_factor(r.from, r.to), r.density, 1e-14 * r.density);
  }
}

// T300/5208 of the inch-pound file restated in SI: 26.25 Msi is 180.98738
// GPa, 12.5e-6/degF is 22.5e-6/degC; ratios and beta stay.
TEST(Units, ConvertsAMaterial) {
  mech::Material us;
  us.E1 = 26.25e6, us.E2 = 1.49e6, us.G12 = 1.04e6, us.nu12 = 0.28;
  us.alpha1 = 0.011e-6, us.alpha2 = 12.5e-6, us.beta2 = 0.6;
  us.density = 0.0578;
  us.strengths = mech::Strengths{};
  us.strengths->Xt = 217.5e3;
  us.strengths->e1t = 0.0083;
  const mech::Material si = convert(us, UnitSystem::US, UnitSystem::SI);
  EXPECT_NEAR(si.E1, 180.9873789456695e9, 1e-3);
  EXPECT_NEAR(si.alpha2, 22.5e-6, 1e-20);
  EXPECT_EQ(si.nu12, 0.28);
  EXPECT_EQ(si.beta2, 0.6);
  EXPECT_NEAR(*si.density, 1599.9, 0.1);  // 0.0578 lb/in^3
  EXPECT_NEAR(si.strengths->Xt, 1499.6097e6, 1e2);
  EXPECT_EQ(si.strengths->e1t, 0.0083);
  const mech::Material back = convert(si, UnitSystem::SI, UnitSystem::US);
  EXPECT_NEAR(back.E1, us.E1, 1e-15 * us.E1);
  EXPECT_NEAR(back.alpha1, us.alpha1, 1e-15 * us.alpha1);
}

}  // namespace
}  // namespace torvisk::cases
