// Case files: what a well-formed TOML or JSON case becomes, and the exact
// message for each kind of mistake, naming file and line.
#include "cases/case_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace torvisk::cases {
namespace {

const char* kPlate = R"(units = "SI"
title = "quasi-isotropic plate"

[materials.cf]
library = "T300/5208"
[materials.glass]
E1 = 38.6e9
E2 = 8.27e9
G12 = 4.14e9
nu12 = 0.26
alpha1 = 8.6e-6
alpha2 = 22.1e-6
beta2 = 0.6
Xt = 1062e6
Xc = 610e6
Yt = 31e6
Yc = 118e6
S = 72e6
e2t = 0.004

[laminate]
layup = "[0/±45/C]s"
ply_thickness = 0.125e-3
material = "cf"
core = { thickness = 10e-3 }

[[load]]
name = "tension after cure"
N = [1000.0, 0, 0]
temperature = 21.0
cure_temperature = 177.0
moisture = { glass = 0.5 }

[[load]]
M = [0.0, 2.5, 0.0]
moisture = 0.25
)";

// An unmarked core of a symmetric layup sits at the middle of the mirror, so
// "[0/90]s" with a core is "[0/90/C]s": 0, 90, core, 90, 0.
TEST(CaseReader, UnmarkedCoreOfASymmetricLayupGoesToTheMiddle) {
  const Case c = read_case_toml("units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\n"
                                "layup = \"[0/90]s\"\ncore = { thickness = 0.01 }\n[[load]]\n",
                                "c.toml");
  ASSERT_EQ(c.laminate.plies.size(), 5u);
  const double angles[] = {0, 90, 0, 90, 0};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(c.laminate.plies[k].core, k == 2);
    EXPECT_EQ(c.laminate.plies[k].angle, angles[k]);
    EXPECT_EQ(c.laminate.plies[k].thickness, k == 2 ? 0.01 : 0.125e-3);
  }
}

TEST(CaseReader, ReadsEveryPartOfATomlCase) {
  const Case c = read_case_toml(kPlate, "plate.toml");
  EXPECT_EQ(c.title, "quasi-isotropic plate");
  EXPECT_EQ(c.units, mech::UnitSystem::SI);
  EXPECT_EQ(c.layup, "[0/±45/C]s");
  ASSERT_EQ(c.laminate.materials.size(), 2u);
  const mech::Material& cf = c.laminate.materials[0];
  EXPECT_EQ(cf.name, "cf");
  EXPECT_EQ(cf.E1, 181e9);
  ASSERT_TRUE(cf.strengths);
  EXPECT_EQ(cf.strengths->Yt, 40e6);
  const mech::Material& glass = c.laminate.materials[1];
  EXPECT_EQ(glass.beta1, 0.0);  // not given: no swelling
  EXPECT_EQ(glass.beta2, 0.6);
  ASSERT_TRUE(glass.strengths);
  EXPECT_EQ(glass.strengths->e2t, 0.004);               // typed
  EXPECT_NEAR(glass.strengths->e2c, 0.014268, 1e-6);    // 118 MPa / 8.27 GPa
  EXPECT_EQ(glass.strengths->ST, 59e6);                 // Yc / 2

  // 0, 45, -45, core, -45, 45, 0
  ASSERT_EQ(c.laminate.plies.size(), 7u);
  const double angles[] = {0, 45, -45, 0, -45, 45, 0};
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    const mech::Ply& ply = c.laminate.plies[k];
    EXPECT_EQ(ply.core, k == 3);
    EXPECT_EQ(ply.angle, angles[k]);
    EXPECT_EQ(ply.thickness, k == 3 ? 10e-3 : 0.125e-3);
    EXPECT_EQ(ply.material, k == 3 ? -1 : 0);
  }

  ASSERT_EQ(c.loads.size(), 2u);
  EXPECT_EQ(c.loads[0].name, "tension after cure");
  EXPECT_EQ(c.loads[0].N, mech::Vec3(1000, 0, 0));
  EXPECT_EQ(c.loads[0].M, mech::Vec3::Zero());
  EXPECT_EQ(c.loads[0].temperature, 21.0);
  EXPECT_EQ(c.loads[0].cure_temperature, 177.0);
  EXPECT_EQ(c.loads[0].moisture, (std::vector<double>{0.0, 0.5}));
  EXPECT_EQ(c.loads[1].name, "load case 2");
  EXPECT_EQ(c.loads[1].M, mech::Vec3(0, 2.5, 0));
  EXPECT_EQ(c.loads[1].temperature, c.loads[1].cure_temperature);
  EXPECT_EQ(c.loads[1].moisture, (std::vector<double>{0.25, 0.25}));
  // No factor, criteria nor [failure]: factor 1, every criterion, no last-ply failure.
  EXPECT_EQ(c.loads[0].factor, 1.0);
  EXPECT_EQ(c.criteria, mech::kEveryCriterion);
  EXPECT_FALSE(c.last_ply);
}

TEST(CaseReader, MarginsAndTheModeDiscount) {
  const Case c = read_case_toml(R"(units = "SI"
criteria = ["puck", "tsai_wu"]
[failure]
last_ply = "mode"
matrix_retention = 0.1
[materials.cf]
library = "T300/5208"
[laminate]
layup = "[0/90]s"
[[load]]
factor = 1.5
)", "m.toml");
  EXPECT_EQ(c.loads[0].factor, 1.5);
  mech::CriterionSet expected{};
  expected[static_cast<int>(mech::Criterion::tsai_wu)] = true;
  expected[static_cast<int>(mech::Criterion::puck)] = true;
  EXPECT_EQ(c.criteria, expected);
  EXPECT_EQ(c.last_ply, mech::Discount::mode);
  EXPECT_EQ(c.matrix_retention, 0.1);
}

TEST(CaseReader, JsonIsTheSameModel) {
  const char* json = R"({"units": "SI", "title": "quasi-isotropic plate",
    "materials": {"cf": {"library": "T300/5208"}},
    "laminate": {"layup": "[0/±45/C]s", "core": {"thickness": 10e-3}},
    "load": [{"name": "tension after cure", "N": [1000, 0, 0], "temperature": 21,
              "cure_temperature": 177}]})";
  const Case c = read_case_json(json, "plate.json");
  EXPECT_EQ(c.laminate.plies.size(), 7u);
  // The library's own ply thickness when the laminate gives none.
  EXPECT_EQ(c.laminate.plies[0].thickness, 0.125e-3);
  EXPECT_EQ(c.loads[0].N, mech::Vec3(1000, 0, 0));
}

TEST(CaseReader, PliesListedOneByOne) {
  const char* toml = R"(units = "US"
[materials.a]
library = "AS/3501"
[materials.b]
library = "Kevlar 49/epoxy"
[laminate]
ply_thickness = 0.006
[[laminate.ply]]
angle = 30
material = "a"
[[laminate.ply]]
core = true
thickness = 0.5
[[laminate.ply]]
angle = -30.5
material = "b"
thickness = 0.004
[[load]]
N = [1, 2, 3]
)";
  const Case c = read_case_toml(toml, "p.toml");
  ASSERT_EQ(c.laminate.plies.size(), 3u);
  EXPECT_EQ(c.laminate.materials[1].E1, 11.02e6);  // the inch-pound library
  EXPECT_EQ(c.laminate.plies[0].angle, 30);
  EXPECT_EQ(c.laminate.plies[0].thickness, 0.006);
  EXPECT_TRUE(c.laminate.plies[1].core);
  EXPECT_EQ(c.laminate.plies[1].thickness, 0.5);
  EXPECT_EQ(c.laminate.plies[2].material, 1);
  EXPECT_EQ(c.laminate.plies[2].thickness, 0.004);
  EXPECT_TRUE(c.layup.empty());
}

struct Mistake {
  const char* text;     // a TOML case
  const char* message;  // what() whole
};

// Each row is a case with one mistake; the line is the offending key's.
const Mistake kMistakes[] = {
    {"units = \"SI\"\n[laminate]\nlayup = \"[0]\"\nply_thicknes = 1e-4\n[[load]]\n",
     "c.toml:4: unknown key 'ply_thicknes' in [laminate] (did you mean 'ply_thickness'?)"},
    {"units = \"metric\"\n", "c.toml:1: units must be \"SI\", \"N-mm\" or \"US\", got \"metric\""},
    // Plies from fibre and matrix: all three given, nothing derived typed too.
    {"units = \"SI\"\n[materials.g]\nfibre = { E1 = 85e9, E2 = 85e9, G12 = 35e9, nu12 = 0.2 }\nVf = 0.6\n",
     "c.toml:2: material 'g' from constituents needs fibre = { E1, E2, G12, nu12, alpha1, alpha2 }, "
     "matrix = { E, nu, alpha } and Vf"},
    {"units = \"SI\"\n[materials.g]\nfibre = { E1 = 85e9, E2 = 85e9, G12 = 35e9, nu12 = 0.2 }\n"
     "matrix = { E = 3.4e9, nu = 0.3 }\nVf = 0.6\nE2 = 20e9\n",
     "c.toml:6: material 'g' is made from fibre and matrix, which give its E2: type one or the other"},
    {"units = \"SI\"\n[materials.g]\nfibre = { E1 = 85e9, E2 = 85e9, G12 = 35e9, nu12 = 0.2 }\n"
     "matrix = { E = 3.4e9, nu = 0.3 }\nVf = 1.0\n",
     "c.toml:5: Vf must lie strictly between 0 and 1, got 1"},
    {"units = \"SI\"\n[materials.g]\nfibre = { E1 = 85e9, E2 = 85e9, G12 = 35e9, nu12 = 0.2 }\n"
     "matrix = { E = 3.4e9, nu = 0.5 }\nVf = 0.6\n",
     "c.toml:4: matrix nu must lie between -1 and 0.5, got 0.5"},
    {"units = \"SI\"\n[materials.g]\nfibre = { E1 = 85e9, E2 = 85e9, nu12 = 0.2 }\n"
     "matrix = { E = 3.4e9, nu = 0.3 }\nVf = 0.6\n",
     "c.toml:3: the fibre of material 'g' needs G12"},
    {"units = \"SI\"\n[materials.g]\nfibre = { E1 = 85e9, E2 = 85e9, G12 = 35e9, nu12 = 0.2, E3 = 1 }\n"
     "matrix = { E = 3.4e9, nu = 0.3 }\nVf = 0.6\n",
     "c.toml:3: unknown key 'E3' in the fibre of material 'g' (did you mean 'E1'?)"},
    {"units = \"SI\"\n[materials.g]\nlibrary = \"T300/5208\"\nVf = 0.6\n",
     "c.toml:3: material 'g' names a library material and constituents: give one"},
    {"units = \"SI\"\n[materials.cf]\nlibrary = \"T300/5208\"\ndensity = -1600\n",
     "c.toml:4: density must be positive, got -1600"},
    {"units = \"SI\"\n[materials.cf]\nlibrary = \"T300/5208\"\npuck_p_minus = -0.1\n",
     "c.toml:4: puck_p_minus must lie between 0 and 1, got -0.1"},
    {"title = \"x\"\n", "c.toml: the case needs units = \"SI\", \"N-mm\" or \"US\""},
    {"units = \"SI\"\n[materials.g]\nE1 = 1e9\nE2 = 1e9\nnu12 = 0.3\n",
     "c.toml:2: material 'g' needs G12 (or a library name)"},
    {"units = \"SI\"\n[materials.g]\nE1 = 1e9\nE2 = -1e9\nG12 = 1e9\nnu12 = 0.3\n",
     "c.toml:4: E2 must be positive, got -1e+09"},
    {"units = \"SI\"\n[materials.cf]\nlibrary = \"T300/5208\"\nYt = 0\n",
     "c.toml:4: Yt must be positive, got 0"},
    {"units = \"SI\"\n[materials.cf]\nlibrary = \"T300/5208\"\ng12u = -0.01\n",
     "c.toml:4: g12u must be positive, got -0.01"},
    {"units = \"SI\"\n[materials.cf]\nlibrary = \"T300/5208\"\nF12_star = 1\n",
     "c.toml:4: F12_star must lie strictly between -1 and 1, got 1"},
    {"units = \"SI\"\n[materials.cf]\nlibrary = \"T300/5208\"\npuck_p_plus = 1.5\n",
     "c.toml:4: puck_p_plus must lie between 0 and 1, got 1.5"},
    {"units = \"SI\"\n[materials.cf]\nlibrary = \"T300/5208\"\n\npuck_p_minus = -0.1\n",
     "c.toml:5: puck_p_minus must lie between 0 and 1, got -0.1"},
    {"units = \"SI\"\n[materials.g]\nE1 = 1e9\nE2 = 1e9\nG12 = 1e9\nnu12 = 0.3\nXt = 1e6\nS = 1e6\n",
     "c.toml:2: material 'g' gives strength keys but not Xc, Yt, Yc (strengths need all of Xt, Xc, "
     "Yt, Yc, S)"},
    {"units = \"SI\"\n[materials.g]\nE1 = \"big\"\nE2 = 1e9\nG12 = 1e9\nnu12 = 0.3\n",
     "c.toml:3: E1 must be a number, got a string"},
    {"units = \"SI\"\n", "c.toml: the case needs a [laminate]"},
    {"units = \"SI\"\n[laminate]\nply_thickness = 1e-4\n",
     "c.toml:2: the laminate needs a layup or [[laminate.ply]] tables"},
    {"units = \"SI\"\n[laminate]\nlayup = \"[0]\"\n[[laminate.ply]]\nangle = 0\n",
     "c.toml:4: give either layup or [[laminate.ply]] tables, not both"},
    {"units = \"SI\"\n[laminate]\nlayup = \"[0/±45/9O]s\"\n",
     "c.toml:3:18: layup \"[0/±45/9O]s\": expected a number"},
    // With an escape in the string the file's column is not the layup's: the layup's is given.
    {"units = \"SI\"\n[laminate]\nlayup = \"[0/\\u00B145/9O]s\"\n",
     "c.toml:3: layup \"[0/±45/9O]s\": column 9: expected a number"},
    {"units = \"SI\"\n[laminate]\nlayup = \"[0]\"\n", "c.toml:3: the case defines no [materials]"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[materials.b]\nlibrary = \"AS/3501\"\n"
     "[laminate]\nlayup = \"[0]\"\n",
     "c.toml:7: which material? give material = \"...\" (the case defines a, b)"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\nmaterial = \"b\"\n",
     "c.toml:6: no material 'b'; the case defines a"},
    {"units = \"SI\"\n[materials.g]\nE1 = 1e9\nE2 = 1e9\nG12 = 1e9\nnu12 = 0.3\n[laminate]\nlayup = \"[0]\"\n",
     "c.toml:8: which ply thickness? give ply_thickness (material 'g' has none of its own)"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n"
     "ply_thickness = -0.125e-3\n",
     "c.toml:6: ply_thickness must be positive, got -0.000125"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0/C]\"\n",
     "c.toml:5: the layup has a core 'C' but the laminate no core = { thickness = ... }"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n"
     "core = { thickness = 0.01 }\n",
     "c.toml:6: a core is given but the layup has no 'C' to place it (unmarked, only a symmetric "
     "layup puts it at the middle)"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\n[[laminate.ply]]\nthickness = 1e-4\n",
     "c.toml:5: the ply needs an angle"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\n[[laminate.ply]]\ncore = true\n"
     "thickness = 1\n[[laminate.ply]]\ncore = true\nthickness = 1\n",
     "c.toml:8: at most one core ply"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\n[[laminate.ply]]\ncore = true\n"
     "angle = 0\nthickness = 1\n",
     "c.toml:7: unknown key 'angle' in a core ply"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n",
     "c.toml: the case needs a load case: a [[load]] table"},
    {"units = \"SI\"\nload = []\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n",
     "c.toml:2: the case needs a load case: load = [] holds none"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "N = [1, 2]\n",
     "c.toml:7: N must be an array of 3 numbers [Nx, Ny, Nxy]"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "temperature = 21\n",
     "c.toml:7: temperature and cure_temperature go together: give both"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "moisture = { b = 1 }\n",
     "c.toml:7: moisture names no material of the case: 'b'"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "Nx = 1\n",
     "c.toml:7: unknown key 'Nx' in a load case (did you mean 'N'?)"},
    // The plate: positive lengths, the one edge code, a bounded series, a pressure only with a plate.
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "[plate]\na = 0.5\nb = -0.3\n",
     "c.toml:9: b must be positive, got -0.3"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "[plate]\nb = 0.3\n",
     "c.toml:7: the plate needs a (its length along x)"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "[plate]\na = 0.5\nb = 0.3\nedges = \"SSCC\"\n",
     "c.toml:10: edges must be \"SSSS\" (simply supported on all four edges), got \"SSCC\""},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "[plate]\na = 0.5\nb = 0.3\nterms = 0\n",
     "c.toml:10: terms must be a whole number from 1 to 40, got 0"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "[plate]\na = 0.5\nb = 0.3\nterms = 41\n",
     "c.toml:10: terms must be a whole number from 1 to 40, got 41"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "[plate]\na = 0.5\nb = 0.3\nterms = 2.5\n",
     "c.toml:10: terms must be a whole number from 1 to 40, got 2.5"},
    {"units = \"SI\"\npressure = 1000\n[materials.a]\nlibrary = \"T300/5208\"\n",
     "c.toml:2: a pressure needs a plate: give it in [plate] with the plate's a and b"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "pressure = 1000\n",
     "c.toml:7: a pressure is the plate's: give it in [plate] with the plate's a and b"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\ndensity = 0\n",
     "c.toml:4: density must be positive, got 0"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0/C]\"\n"
     "core = { thickness = 0.01, density = -5 }\n",
     "c.toml:6: core density must be positive, got -5"},
    {"units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n[[load]]\n"
     "factor = 0\n",
     "c.toml:7: factor must be positive, got 0"},
    {"units = \"SI\"\ncriteria = [\"tsai_wu\",\n  \"tsai-hill\"]\n[materials.a]\nlibrary = \"T300/5208\"\n"
     "[laminate]\nlayup = \"[0]\"\n[[load]]\n",
     "c.toml:3: unknown criterion 'tsai-hill' in criteria (did you mean 'tsai_hill'?); the criteria are "
     "max_stress, max_strain, tsai_hill, tsai_wu, hoffman, hashin, puck"},
    {"units = \"SI\"\ncriteria = []\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nlayup = \"[0]\"\n"
     "[[load]]\n",
     "c.toml:2: criteria must be an array of criterion names, such as [\"tsai_wu\", \"puck\"]"},
    {"units = \"SI\"\n[failure]\nmatrix_retention = 1\n[materials.a]\nlibrary = \"T300/5208\"\n"
     "[laminate]\nlayup = \"[0]\"\n[[load]]\n",
     "c.toml:3: matrix_retention must lie in [0, 1), got 1"},
    {"units = \"SI\"\n[failure]\nlast_ply = \"partial\"\n[materials.a]\nlibrary = \"T300/5208\"\n"
     "[laminate]\nlayup = \"[0]\"\n[[load]]\n",
     "c.toml:3: last_ply must be \"total\" or \"mode\", got \"partial\""},
    {"units = \"SI\"\nunits = \"US\"\n", nullptr},  // toml++'s own words: only the line is ours
};

// [plate] with every key, densities of a material and of the core.
TEST(CaseReader, PlateAndDensities) {
  const Case c = read_case_toml("units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\ndensity = 1600\n"
                                "[laminate]\nlayup = \"[0/C]s\"\nply_thickness = 1e-4\n"
                                "core = { thickness = 0.01, density = 80 }\n[[load]]\n"
                                "[plate]\na = 0.5\nb = 0.25\nedges = \"SSSS\"\nterms = 8\npressure = -2e3\n",
                                "c.toml");
  ASSERT_TRUE(c.plate);
  EXPECT_EQ(c.plate->a, 0.5);
  EXPECT_EQ(c.plate->b, 0.25);
  EXPECT_EQ(c.plate->terms, 8);
  EXPECT_EQ(c.plate->pressure, -2e3);
  EXPECT_EQ(c.laminate.materials.at(0).density, 1600);
  EXPECT_EQ(c.laminate.core_density, 80);
  const Case bare = read_case_toml("units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\n"
                                   "layup = \"[0]\"\n[[load]]\n[plate]\na = 1\nb = 1\n", "c.toml");
  ASSERT_TRUE(bare.plate);
  EXPECT_EQ(bare.plate->terms, 12);
  EXPECT_FALSE(bare.plate->pressure);
  EXPECT_FALSE(read_case_toml(kPlate, "c.toml").plate);
}

// Typed keys beside a library name replace the library's; Puck's
// inclinations and the density are keys of a case's material too.
TEST(CaseReader, LibraryMaterialWithTypedKeys) {
  const Case c = read_case_toml(
      "units = \"N-mm\"\n[materials.cf]\nlibrary = \"T300/5208\"\nYt = 50.0\npuck_p_plus = 0.3\n"
      "density = 1.6e-9\n[laminate]\nlayup = \"[0]\"\n[[load]]\n",
      "c.toml");
  const mech::Material& m = c.laminate.materials[0];
  EXPECT_NEAR(m.E1, 181e3, 1e-9);  // MPa, from the SI file
  EXPECT_EQ(*m.density, 1.6e-9);
  ASSERT_TRUE(m.strengths);
  EXPECT_EQ(m.strengths->Yt, 50.0);
  EXPECT_NEAR(m.strengths->Xt, 1500, 1e-12);
  EXPECT_NEAR(m.strengths->e2t, 50.0 / 10.3e3, 1e-15);  // strength / the modulus as used
  EXPECT_EQ(m.strengths->puck_p_plus, 0.3);
  EXPECT_EQ(m.strengths->puck_p_minus, 0.30);  // the library's carbon/epoxy value
  EXPECT_NEAR(c.laminate.plies[0].thickness, 0.125, 1e-15);  // mm
}

// A material given by fibre, matrix and Vf carries the derived values, and
// says so in its source. Kaw's glass/epoxy: E1 = 60.52 GPa, E2 = 20.20 GPa.
TEST(CaseReader, MaterialFromConstituents) {
  const Case c = read_case_toml(
      "units = \"SI\"\n[materials.g]\nfibre = { E1 = 85e9, E2 = 85e9, G12 = 35.41666666666667e9, nu12 = 0.2, "
      "alpha1 = 5e-6, alpha2 = 5e-6 }\nmatrix = { E = 3.4e9, nu = 0.3, alpha = 63e-6 }\nVf = 0.7\n"
      "Xt = 1e9\nXc = 1e9\nYt = 1e7\nYc = 1e8\nS = 5e7\n[laminate]\nlayup = \"[0]\"\nply_thickness = 1e-3\n[[load]]\n",
      "c.toml");
  const mech::Material& m = c.laminate.materials[0];
  EXPECT_NEAR(m.E1, 60.52e9, 1e3);
  EXPECT_NEAR(m.E2, 20.20e9, 1e6);
  EXPECT_NEAR(m.nu12, 0.23, 1e-15);
  EXPECT_NEAR(m.strengths->e1t, 1e9 / 60.52e9, 1e-12);
  EXPECT_EQ(m.source, "fibre and matrix at Vf = 0.7: rule of mixtures, Halpin-Tsai (xi = 2 for E2, 1 for G12), "
                      "Schapery's expansion");
}

TEST(CaseReader, MistakesNameTheirLine) {
  for (const Mistake& row : kMistakes) {
    SCOPED_TRACE(row.text);
    try {
      read_case_toml(row.text, "c.toml");
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& error) {
      if (row.message) {
        EXPECT_EQ(std::string(error.what()), row.message);
      } else {
        EXPECT_EQ(error.line(), 2);
      }
    }
  }
}

// JSON mistakes carry the line of their key too, counted from the stream's
// line when the text is one line of JSON Lines.
TEST(CaseReader, JsonMistakesNameTheirLine) {
  const std::pair<const char*, const char*> rows[] = {
      {"{\"units\": \"SI\",\n \"laminate\": {\n  \"layup\": \"[0]\",\n  \"ply_thickness\": -1\n }\n}",
       "c.json:4: ply_thickness must be positive, got -1"},
      {"{\"units\": \"SI\",\n \"unitz\": 1}", "c.json:2: unknown key 'unitz' in the case (did you mean 'units'?)"},
      {"{\"units\": \"SI\",\n \"units\": \"US\"}", "c.json:2: duplicate key 'units'"},
      {"[1, 2]", "c.json:1: a case is a JSON object, not an array"},
      {"{\"units\": \"SI\",\n \"title\": 1e999}", "c.json:2:15: invalid JSON: number overflow parsing '1e999'"},
  };
  for (auto [text, message] : rows) {
    SCOPED_TRACE(text);
    try {
      read_case_json(text, "c.json");
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
  try {
    read_case_json("{\"units\": \"SI\", \"laminate\": {\"layup\": \"[0/x]\"}}", "-", 17);
    FAIL();
  } catch (const CaseError& error) {
    EXPECT_EQ(error.line(), 17);
    EXPECT_EQ(error.column(), 43);  // the x, counted by hand
    EXPECT_EQ(error.message(), "layup \"[0/x]\": expected a number");
  }
}

TEST(CaseReader, JsonSyntaxErrorNamesItsLine) {
  try {
    read_case_json("{\"units\": \"SI\",\n \"title\": tru}", "c.json");
    FAIL();
  } catch (const CaseError& error) {
    EXPECT_EQ(error.line(), 2);
    EXPECT_EQ(error.message().rfind("invalid JSON: ", 0), 0u) << error.message();
  }
}

// A folder opens as a file but cannot be read: a wrong case named like any other, for a
// case file and a strengths file alike.
TEST(CaseReader, FolderGivenAsACaseSaysSo) {
  const std::string folder = ::testing::TempDir() + "/a_folder.toml";
  std::filesystem::create_directories(folder);
  for (auto read : {+[](const std::string& p) { read_case_file(p); },
                    +[](const std::string& p) { read_strengths_file(p); }}) {
    try {
      read(folder);
      ADD_FAILURE() << "read a folder";
    } catch (const CaseError& error) {
      EXPECT_EQ(error.line(), 0);
      EXPECT_EQ(error.message(), "cannot read the file: Is a directory");
    }
  }
}

// A ply stiffness that is not positive definite (nu12^2 * E2/E1 of 1 or
// more) is refused at nu12; just inside the bound is a material.
TEST(CaseReader, InadmissiblePoissonRatioIsRefusedAtItsLine) {
  auto material = [](const char* E1, const char* nu12) {
    return std::string("units = \"SI\"\n[materials.m]\nE1 = ") + E1 + "\nE2 = 1e9\nG12 = 1e9\nnu12 = " + nu12 +
           "\n[laminate]\nlayup = \"[0]\"\nply_thickness = 1e-3\n[[load]]\n";
  };
  const struct {
    const char* E1;
    const char* nu12;
    const char* product;  // nu12^2 * E2/E1, by hand
  } refused[] = {{"1e9", "5", "25"}, {"3e9", "-2", "1.3333333333333333"}, {"1e9", "1", "1"}, {"1e9", "-1", "1"}};
  for (const auto& row : refused) {
    SCOPED_TRACE(row.nu12);
    try {
      read_case_toml(material(row.E1, row.nu12), "c.toml");
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& error) {
      EXPECT_EQ(std::string(error.what()), std::string("c.toml:6: material 'm': nu12 = ") + row.nu12 +
                                               " is inadmissible: nu12^2 * E2/E1 = " + row.product +
                                               " must be below 1, or the ply stiffness is not positive definite");
    }
  }
  EXPECT_EQ(read_case_toml(material("1e9", "0.999"), "c.toml").laminate.materials[0].nu12, 0.999);
  EXPECT_EQ(read_case_toml(material("3e9", "-1.7"), "c.toml").laminate.materials[0].nu12, -1.7);
}

// A laminate whose thickness is beyond double precision names its line.
TEST(CaseReader, ThicknessBeyondDoublePrecisionIsRefused) {
  const std::string head = "units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\nply_thickness = 1e308\n";
  try {
    read_case_toml(head + "layup = \"[0/90]\"\n[[load]]\n", "c.toml");
    FAIL();
  } catch (const CaseError& error) {
    EXPECT_EQ(std::string(error.what()),
              "c.toml:5: the laminate's thickness, the sum of its plies', is beyond double precision");
  }
  EXPECT_EQ(read_case_toml(head + "layup = \"[0]\"\n[[load]]\n", "c.toml").laminate.plies[0].thickness, 1e308);
}

// Bounded work: at most 10000 [[laminate.ply]] tables (as a layup), 1000
// load cases, and 20000 plies times load cases; each refused at the first
// table beyond its bound.
TEST(CaseReader, PlyTablesAndLoadCasesAreBounded) {
  auto with = [](int plies, int loads) {
    std::string text = "units = \"SI\"\n[materials.a]\nlibrary = \"T300/5208\"\n[laminate]\n";
    for (int k = 0; k < plies; ++k) text += "[[laminate.ply]]\nangle = 0\n";  // lines 5 + 2k, 6 + 2k
    for (int k = 0; k < loads; ++k) text += "[[load]]\n";                   // line 5 + 2 plies + k
    return text;
  };
  EXPECT_EQ(read_case_toml(with(10000, 1), "c.toml").laminate.plies.size(), 10000u);
  EXPECT_EQ(read_case_toml(with(1, 1000), "c.toml").loads.size(), 1000u);
  EXPECT_EQ(read_case_toml(with(20, 1000), "c.toml").loads.size(), 1000u);
  EXPECT_EQ(read_case_toml(with(21, 952), "c.toml").loads.size(), 952u);
  const struct {
    int plies, loads;
    const char* message;
  } refused[] = {
      {10001, 1, "c.toml:20005: a laminate may have at most 10000 [[laminate.ply]] tables"},
      {1, 1001, "c.toml:1007: a case may have at most 1000 load cases: give the rest a case of its own"},
      {21, 953,
       "c.toml:999: a case may have at most 20000 plies times load cases (952 load cases of 21 plies): "
       "give the rest a case of its own"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.message);
    try {
      read_case_toml(with(row.plies, row.loads), "c.toml");
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& error) {
      EXPECT_EQ(std::string(error.what()), row.message);
    }
  }
}

// Only a regular file is a case file, read without waiting (a pipe with no
// writer) and at most 16 MiB of it; everything else is refused at once,
// named by its reason.
TEST(CaseReader, OnlyRegularFilesOfBoundedSizeAreRead) {
  // Of this process alone, so test runs side by side never share its files.
  const std::string folder = ::testing::TempDir() + "/bounded_files." + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  const std::string fifo = folder + "/fifo.toml";
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string largest = folder + "/largest.toml", larger = folder + "/larger.toml";
  for (auto [path, size] : {std::pair{largest, kMostCaseBytes}, {larger, kMostCaseBytes + 1}}) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fclose(f);
    std::filesystem::resize_file(path, size);  // zero bytes, sparse
  }
  EXPECT_EQ(read_text_file(largest).size(), kMostCaseBytes);
  const std::pair<std::string, std::string> refused[] = {
      {fifo, "cannot read the file: not a regular file (a device, a pipe or a socket)"},
      {"/dev/zero", "cannot read the file: not a regular file (a device, a pipe or a socket)"},
      {larger, "cannot read the file: larger than 16777216 bytes, the most a case or strengths file may hold"},
  };
  for (const auto& [path, message] : refused) {
    SCOPED_TRACE(path);
    for (auto read : {+[](const std::string& p) { read_case_file(p); },
                      +[](const std::string& p) { read_strengths_file(p); }}) {
      try {
        read(path);
        ADD_FAILURE() << "read";
      } catch (const CaseError& error) {
        EXPECT_EQ(error.message(), message);
      }
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(StrengthsFile, NumberedMaterialsWithStrengthsOrALibraryName) {
  const std::string path = ::testing::TempDir() + "/strengths.toml";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("units = \"US\"\n[materials.2]\nlibrary = \"AS/3501\"\nS = 14e3\n[materials.1]\n"
               "Xt = 1\nXc = 2\nYt = 3\nYc = 4\nS = 5\n", f);
    std::fclose(f);
  }
  const StrengthsFile s = read_strengths_file(path);
  EXPECT_EQ(s.units, mech::UnitSystem::US);
  ASSERT_EQ(s.materials.size(), 2u);
  EXPECT_EQ(s.materials.at(2).library, "AS/3501");
  EXPECT_EQ(s.materials.at(2).input.S, 14e3);
  EXPECT_EQ(s.materials.at(2).line, 2);
  EXPECT_EQ(s.materials.at(1).input.Yc, 4);
}

}  // namespace
}  // namespace torvisk::cases
