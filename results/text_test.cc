#include <sstream>

#include <gtest/gtest.h>

#include "results/format.h"
#include "results/results.h"
#include "results/test_document.h"

namespace torvisk::results {
namespace {

std::string text_of(const Document& doc, const WriteOptions& options = {}) {
  std::ostringstream out;
  write_text(out, doc, options);
  return out.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every value below was traced by hand to its field of the worked case: the
// ply stresses are 10(k+1)+f MPa at ply k, face f (1-2 axes; x-y the negative),
// the failure table and verdicts are the fixture's SR, modes and load factors.
TEST(TextSummary, WorkedCrossPlyWhole) {
  const testing::WorkedCase w = testing::worked_case();
  EXPECT_EQ(text_of(w.document()), R"(cross-ply, tension after cure
units: SI (stress Pa, length m, temperature degC, load N/m, moment N*m/m)

Materials            E1         E2        G12       nu12     alpha1     alpha2      beta1      beta2
  cf           1.81e+11   1.03e+10   7.17e+09       0.28      2e-08   2.25e-05          0        0.6
Strengths            Xt         Xc         Yt         Yc          S         ST       F12*
  cf            1.5e+09    1.5e+09      4e+07   2.46e+08    6.8e+07   1.23e+08       -0.5
Ult. strain         e1t        e1c        e2t        e2c       g12u
  cf           0.008287   0.008287   0.003883    0.02388   0.009484

Laminate: 2 plies, thickness 0.00025 m, unsymmetric
  layup [0/90]
  ply  angle  thickness [m]  material        z top [m]   z bottom [m]
    1      0       0.000125  cf               0.000125              0
    2     90       0.000125  cf                      0      -0.000125

Engineering constants         Ex [Pa]      Ey [Pa]     Gxy [Pa]         nuxy         nuyx
  in-plane                  9.597e+10    9.597e+10     7.17e+09      0.03013      0.03013
  flexural (Ef, Gf, nuf)    1.601e+11    3.187e+10     7.17e+09       0.1234      0.02456
  apparent values: [B] is not zero, so stretching and bending couple

Load case 1: tension
  N [N/m]              1000          0          0
  M [N*m/m]               0          0          0
  temperature 21 degC, cure 177 degC, moisture [%] cf 0.5
  factor of safety 1.25
  mid-plane              εx         εy        γxy   κx [1/m]   κy [1/m]  κxy [1/m]
  mechanical      1.000e-05 -2.000e-06  0.000e+00  1.250e-01 -1.250e-01  0.000e+00
  environmental  -3.000e-04 -3.000e-04  0.000e+00  2.500e+00 -2.500e+00  0.000e+00
  total          -2.900e-04 -3.020e-04  0.000e+00  2.625e+00 -2.625e+00  0.000e+00
  plies: stresses [Pa] at the faces
  ply  angle  face        z [m]         σ1         σ2        τ12         σx         σy        τxy
    1      0  top      0.000125  1.000e+07  2.000e+07  3.000e+07 -1.000e+07 -2.000e+07 -3.000e+07
    1      0  bottom          0  1.200e+07  2.400e+07  3.600e+07 -1.200e+07 -2.400e+07 -3.600e+07
    2     90  top             0  2.000e+07  4.000e+07  6.000e+07 -2.000e+07 -4.000e+07 -6.000e+07
    2     90  bottom  -0.000125  2.200e+07  4.400e+07  6.600e+07 -2.200e+07 -4.400e+07 -6.600e+07
  failure: strength ratio (SR) and mode of each criterion at each face
  ply  face    max stress  max strain   Tsai-Hill     Tsai-Wu     Hoffman      Hashin        Puck
    1  top           4 FT        5 FT        4 S      3.42 MT      3.6 MT       10 MT        5 FT
    1  bottom        2 FC     none S         2 MC     12.5 MC       11 MC        5 MC      2.5 MC
    2  top         0.8 MT        2 MT        1 MT    1.111 MT    1.053 MT     1.25 MT     1.25 MT
    2  bottom        8 S         2 MT        4 S        10 S         9 S        10 S         2 S
  modes: FT fibre tension, FC fibre compression, MT matrix tension, MC matrix compression, S shear
  first-ply failure: λ = 0, MS = -1 (max stress, ply 2 top, matrix tension, by the residual
      stresses alone)
  first-ply failure: λ = 2.5, MS = 1 (max strain, ply 2 top, matrix tension; ties: ply 2 bottom)
  first-ply failure: λ = 1.5, MS = 0.2 (Tsai-Hill, ply 2 top, matrix tension)
  first-ply failure: λ = 1.25, MS = 0 (Tsai-Wu, ply 2 top, matrix tension)
  first-ply failure: λ = 1.2, MS = -0.04 (Hoffman, ply 2 top, matrix tension)
  first-ply failure: none (Hashin: no positive load factor fails a ply)
  first-ply failure: λ = 1.75, MS = 0.4 (Puck, ply 2 top, matrix tension)
  last-ply failure by total ply discount: each step fails the plies of the least load factor and
  discounts them. The laminate carries the largest step factor, not always the last step's: a
  discount can raise the stresses in the plies left, so that a later step fails them at a lower
  factor.
  last-ply failure: λ = 4.5, MS = 2.6 (max stress, step 2 of 2)
    step 1, λ = 0: ply 2 (matrix tension)
    step 2, λ = 4.5: ply 1 (fibre tension)
  last-ply failure: λ = 2.5, MS = 1 (max strain, step 1 of 1)
    step 1, λ = 2.5: ply 2 (matrix tension)
  last-ply failure: λ = 4.25, MS = 2.4 (Tsai-Hill, step 2 of 2)
    step 1, λ = 1.5: ply 2 (matrix tension)
    step 2, λ = 4.25: ply 1 (shear)
  last-ply failure: λ = 3.5, MS = 1.8 (Tsai-Wu, step 2 of 2)
    step 1, λ = 1.25: ply 2 (matrix tension)
    step 2, λ = 3.5: ply 1 (fibre tension)
  last-ply failure: λ = 3.7, MS = 1.96 (Hoffman, step 2 of 2)
    step 1, λ = 1.2: ply 2 (matrix tension)
    step 2, λ = 3.7: ply 1 (matrix tension)
  last-ply failure: none (Hashin)
  last-ply failure: λ = 5.25, MS = 3.2 (Puck, step 2 of 2)
    step 1, λ = 1.75: ply 2 (matrix tension)
    step 2, λ = 5.25: ply 1 (fibre tension)

critical margin of safety: -1 (load case "tension", factor 1.25, max stress, ply 2 top, matrix
  tension)
)");
}

// The last-ply failure is the largest step factor; when a later step fails the plies left at
// a lower factor, the verdict names the governing step and says it is larger.
TEST(TextSummary, LastPlyFailureNamesTheGoverningStep) {
  testing::WorkedCase w = testing::worked_case();
  w.response.last_ply->at(3) = mech::LastPlyFailure{
      3.5, {testing::step(1.25, 2, mech::Mode::matrix_tension), testing::step(3.5, 1, mech::Mode::fibre_tension),
            testing::step(2.0, 3, mech::Mode::shear)}};
  const std::string text = text_of(w.document());
  EXPECT_NE(text.find("  last-ply failure: λ = 3.5, MS = 1.8 (Tsai-Wu, step 2 of 3, larger than the later steps')\n"
                      "    step 1, λ = 1.25: ply 2 (matrix tension)\n"
                      "    step 2, λ = 3.5: ply 1 (fibre tension)\n"
                      "    step 3, λ = 2: ply 3 (shear)\n"),
            std::string::npos) << text;
}

// A load case of temperature and moisture alone has nothing for a load factor to multiply.
TEST(TextSummary, NoMechanicalLoadSaysSo) {
  testing::WorkedCase w = testing::worked_case();
  w.load.N = mech::Vec3::Zero();
  // The residual stresses alone fail ply 2 under maximum stress (λ = 0); Hashin fails nothing.
  std::string text = text_of(w.document());
  EXPECT_NE(text.find("  first-ply failure: none (Hashin: no mechanical load, and the residual stresses "
                      "alone fail no ply)\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("  last-ply failure: none (Hashin, no mechanical load)\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("no positive load factor"), std::string::npos) << text;
  // When nothing fails, one line says so for every criterion.
  for (mech::FirstPlyFailure& f : w.response.first_ply) f = {};
  for (mech::LastPlyFailure& f : *w.response.last_ply) f = {};
  text = text_of(w.document());
  EXPECT_NE(text.find("\n  first-ply failure: none (no mechanical load: N and M are zero, and the thermal and "
                      "moisture\n      stresses alone fail no ply under any criterion)\n"
                      "  last-ply failure: none (no mechanical load)\n"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("Tsai-Wu:"), std::string::npos) << text;
}

// Round-off of a cancellation prints as 0: below 1e-12 of the largest entry of its block (the
// stresses of the ply table, the mid-plane strains, the curvatures), whatever its own size.
TEST(TextSummary, RoundOffOfItsBlockPrintsAsZero) {
  testing::WorkedCase w = testing::worked_case();
  // The block's largest stress is 66 MPa (ply 2 bottom, τxy): 6.6e-5 Pa is just below 1e-12 of it,
  // 6.7e-5 Pa just above.
  w.response.plies[0].faces[0].stress_12.total = {6.5e-5, 6.7e-5, -6.5e-5};
  w.response.strain_mechanical[2] = 4.4e-20;  // the block's largest strain is 3.02e-4
  w.response.curvature_total[2] = 2.0e-12;    // the curvatures' largest is 2.625 /m
  const std::string text = text_of(w.document());
  EXPECT_NE(text.find("    1      0  top      0.000125  0.000e+00  6.700e-05  0.000e+00 -1.000e+07"),
            std::string::npos) << text;
  EXPECT_NE(text.find("  mechanical      1.000e-05 -2.000e-06  0.000e+00  1.250e-01"), std::string::npos) << text;
  EXPECT_NE(text.find("  total          -2.900e-04 -3.020e-04  0.000e+00  2.625e+00 -2.625e+00  0.000e+00"),
            std::string::npos) << text;
  // A value alone in its block is no round-off: a small strain among zeros keeps its digits.
  w.response.strain_mechanical = {4.4e-20, 0, 0};
  w.response.strain_environmental = mech::Vec3::Zero();
  w.response.strain_total = mech::Vec3::Zero();
  EXPECT_NE(text_of(w.document()).find("  mechanical      4.400e-20  0.000e+00  0.000e+00"), std::string::npos);
}

// The summary: the title, the constants and the verdict lines of each load case.
TEST(TextSummary, SummaryIsTheConstantsAndTheVerdicts) {
  const testing::WorkedCase w = testing::worked_case();
  WriteOptions options;
  options.summary = true;
  Document doc = w.document();
  doc.id = "run-7";
  const std::string text = text_of(doc, options);
  EXPECT_EQ(text.rfind(R"(cross-ply, tension after cure
id: run-7
units: SI (stress Pa, length m, temperature degC, load N/m, moment N*m/m)

Engineering constants         Ex [Pa]      Ey [Pa]     Gxy [Pa]         nuxy         nuyx
  in-plane                  9.597e+10    9.597e+10     7.17e+09      0.03013      0.03013
  flexural (Ef, Gf, nuf)    1.601e+11    3.187e+10     7.17e+09       0.1234      0.02456
  apparent values: [B] is not zero, so stretching and bending couple
Load case 1: tension
  first-ply failure: λ = 0, MS = -1 (max stress, ply 2 top, matrix tension, by the residual
      stresses alone)
)", 0), 0u) << text;
  EXPECT_EQ(text.find("Materials"), std::string::npos) << text;
  EXPECT_EQ(text.find("mid-plane"), std::string::npos) << text;
  EXPECT_NE(text.find("  last-ply failure: λ = 3.5, MS = 1.8 (Tsai-Wu, step 2 of 2)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ncritical margin of safety: -1 "), std::string::npos) << text;
}

// One axis system leaves room for its stress-producing strains beside the stresses;
// the middle face joins when asked for.
TEST(TextSummary, OneAxisSystemShowsItsStrainsAndTheMiddleFace) {
  const testing::WorkedCase w = testing::worked_case();
  WriteOptions options;
  options.axes = Axes::a12;
  options.faces = {true, true, true};
  const std::string text = text_of(w.document(), options);
  EXPECT_NE(text.find("  plies: stresses [Pa] and the stress-producing strains at the faces\n"
                      "  ply  angle  face        z [m]         σ1         σ2        τ12         ε1"
                      "         ε2        γ12\n"
                      "    1      0  top      0.000125  1.000e+07  2.000e+07  3.000e+07  1.000e-04"
                      "  2.000e-04  3.000e-04\n"
                      "    1      0  middle   6.25e-05  1.100e+07  2.200e+07  3.300e+07  1.100e-04"
                      "  2.200e-04  3.300e-04\n"),
            std::string::npos)
      << text;
  options.axes = Axes::xy;
  EXPECT_NE(text_of(w.document(), options)
                .find("    2     90  bottom  -0.000125 -2.200e+07 -4.400e+07 -6.600e+07 -2.200e-04"
                      " -4.400e-04 -6.600e-04\n"),
            std::string::npos);
}

// A core ply shows its place and faces, no stresses, and no row in the failure table.
TEST(TextSummary, CorePlyHasNoStressesAndNoFailureRow) {
  testing::WorkedCase w = testing::worked_case();
  w.laminate.plies[1] = {0, 0.125e-3, -1, true};
  w.response.plies[1].faces[0].failure.reset();
  w.response.plies[1].faces[2].failure.reset();
  const std::string text = text_of(w.document());
  EXPECT_NE(text.find("    2   core       0.000125                          0      -0.000125\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("    2   core  top             0\n    2   core  bottom  -0.000125\n"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("    2  top  "), std::string::npos) << text;
}

// Without strengths there is no verdict, and the summary says which materials lack them:
// those of structural plies only, each once.
TEST(TextSummary, NoFailureNamesTheMaterialsWithoutStrengths) {
  testing::WorkedCase w = testing::worked_case();
  w.laminate.materials[0].strengths.reset();
  mech::Material glass = w.laminate.materials[0];
  glass.name = "glass";
  w.laminate.materials.push_back(glass);
  w.laminate.materials.push_back(glass);
  w.laminate.materials.back().name = "unused";
  w.laminate.plies[1].material = 1;
  w.response.has_failure = false;
  const std::string text = text_of(w.document());
  EXPECT_NE(text.find("\n  failure: not analysed, materials cf and glass have no strengths (Xt, Xc, Yt, "
                      "Yc, S)\n"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("first-ply failure"), std::string::npos) << text;
}

// Numbers that fill their column (a sign and a three-digit exponent) still
// stand apart: the load's N row and a mid-plane strain row read back as
// separate numbers.
TEST(TextSummary, NumbersWithThreeDigitExponentsKeepABlankBetween) {
  testing::WorkedCase w = testing::worked_case();
  w.load.N = mech::Vec3(1.01e300, -1.05e284, -2.5e-300);
  // Within 1e12 of the block's largest strain, so no entry is taken for round-off.
  w.response.strain_mechanical = mech::Vec3(-1.5e300, 2.25e300, -3e290);
  const std::string text = text_of(w.document());
  EXPECT_NE(text.find("  N [N/m]         1.01e+300 -1.05e+284  -2.5e-300\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  mechanical     -1.500e+300 2.250e+300 -3.000e+290  1.250e-01"), std::string::npos)
      << text;
}

// Long titles, names, layups and tie lists wrap; nothing passes column 100.
TEST(TextSummary, EveryLineFitsOneHundredColumns) {
  testing::WorkedCase w = testing::worked_case();
  w.laminate.materials[0].name = "a carbon epoxy with a long name";
  w.load.name = std::string(60, 'x') + " and then a long tail of words about the load case";
  for (int t = 0; t < 40; ++t)
    w.response.first_ply[1].ties.push_back({t + 3, mech::Face::bottom});
  for (int p = 0; p < 60; ++p) w.response.last_ply->at(0).steps[1].plies.push_back(p + 3);
  Document doc = w.document();
  doc.title = std::string(40, 't') + " " + std::string(70, 'u') + " " + std::string(30, 'v');
  doc.layup = "[" + std::string(30, '0') + "/±45/" + std::string(90, '9') + "/0/90/45/-45]s";
  for (const std::string& line : lines_of(text_of(doc))) {
    EXPECT_LE(display_width(line), 100) << line;
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
  }
}

}  // namespace
}  // namespace torvisk::results
