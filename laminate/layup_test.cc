// RDLAYS and RDGEOM: the four layup kinds, the mirrored lower half, the core
// block, and the counts the data model cannot hold asked again.
#include <cmath>
#include <string>
#include <vector>

#include "laminate/laminate.h"
#include "laminate/test_support.h"

namespace torvisk::testing {
namespace {

struct LayupCase {
  const char* name;
  char sym, core;
  int nmat;            // core material included
  const char* typed;   // counts, then per ply: orientation, material, thickness
  int nply, icore;
  std::vector<float> theta, thick;
  std::vector<int> matno;
};
// Names the case in test listings (instead of a dump of its bytes).
void PrintTo(const LayupCase& c, std::ostream* os) { *os << c.name; }

// Typed orientations are nudged by 1.0E-6 after the echo: a 0 becomes 1.0E-6,
// a 30 the next float above it (half its spacing is below 1.0E-6), a 45 or 90
// stays as it is.
const float kNudged0 = 1.0E-6f;
const float kNudged30 = std::nextafter(30.0f, 31.0f);
const float kNudgedMinus30 = std::nextafter(-30.0f, 0.0f);

const LayupCase kLayups[] = {
    {"NonsymmetricNoCore", 'n', 'n', 2, "3\n0.\n1\n.1\n45.\n2\n.2\n90.\n1\n.3\n", 3, 0,
     {kNudged0, 45.0f, 90.0f}, {0.1f, 0.2f, 0.3f}, {1, 2, 1}},
    {"NonsymmetricCoreInTheMiddle", 'N', 'y', 3,
     "5\n3\n30.\n1\n.1\n-30.\n2\n.2\n1.5\n60.\n1\n.4\n0.\n2\n.5\n", 5, 3,
     {kNudged30, kNudgedMinus30, 0.0f, 60.0f, kNudged0}, {0.1f, 0.2f, 1.5f, 0.4f, 0.5f},
     {1, 2, 3, 1, 2}},
    {"SymmetricCoreMirrorsAboutTheCore", 'Y', 'Y', 3, "2\n45.\n1\n.1\n-45.\n2\n.2\n2.\n", 5, 3,
     {45.0f, -45.0f, 0.0f, -45.0f, 45.0f}, {0.1f, 0.2f, 2.0f, 0.2f, 0.1f}, {1, 2, 3, 2, 1}},
    {"SymmetricNoCoreMirrorsAboutTheMidplane", ' ', 'n', 2,
     "3\n0.\n1\n.1\n90.\n2\n.2\n45.\n1\n.3\n", 6, 0,
     {kNudged0, 90.0f, 45.0f, 45.0f, 90.0f, kNudged0}, {0.1f, 0.2f, 0.3f, 0.3f, 0.2f, 0.1f},
     {1, 2, 1, 1, 2, 1}},
    {"SymmetricCoreAlone", 'y', 'y', 2, "0\n3.\n", 1, 1, {0.0f}, {3.0f}, {2}},
};

class LayupKinds : public LaminateTest, public ::testing::WithParamInterface<LayupCase> {};

TEST_P(LayupKinds, FillsEveryPlyTopDown) {
  const LayupCase& c = GetParam();
  s.ANSSYM = c.sym;
  s.ANSCORE = c.core;
  s.ANSLIB = 'n';
  s.NMAT = c.nmat;
  run([](AnalysisState& st) { RDLAYS(st); RDGEOM(st); }, c.typed);
  EXPECT_EQ(s.NPLY, c.nply);
  EXPECT_EQ(s.ICORE, c.icore);
  for (int k = 1; k <= c.nply; ++k) {
    SCOPED_TRACE("ply " + std::to_string(k));
    EXPECT_EQ(s.THETA(k), c.theta[k - 1]);
    EXPECT_EQ(s.THICK(k), c.thick[k - 1]);
    EXPECT_EQ(s.MATNO(k), c.matno[k - 1]);
  }
  EXPECT_EQ(s.THETA(c.nply + 1), 0.0f) << "nothing written below the last ply";
}

INSTANTIATE_TEST_SUITE_P(FourKinds, LayupKinds, ::testing::ValuesIn(kLayups),
                         [](const auto& info) { return std::string(info.param.name); });

// The core of a nonsymmetric laminate is asked in its place among the plies.
TEST_F(LaminateTest, NonsymmetricCoreBlockComesInItsPlace) {
  s.ANSSYM = 'n';
  s.ANSCORE = 'y';
  s.ANSLIB = 'n';
  s.NMAT = 2;  // one ply material: no material question
  const std::string out = run([](AnalysisState& st) { RDLAYS(st); RDGEOM(st); },
                              "3\n2\n10.\n.1\n.7\n20.\n.3\n");
  const auto ply1 = out.find("What is the orientation of ply number  1 ?");
  const auto core = out.find("Ply number  2 is the core ply.");
  const auto ply3 = out.find("What is the orientation of ply number  3 ?");
  ASSERT_NE(ply1, std::string::npos);
  ASSERT_NE(core, std::string::npos);
  ASSERT_NE(ply3, std::string::npos);
  EXPECT_LT(ply1, core);
  EXPECT_LT(core, ply3);
  EXPECT_EQ(count(out, "What is the material number"), 0);
  EXPECT_EQ(s.MATNO(1), 1);
  EXPECT_EQ(s.MATNO(2), 2);
  EXPECT_EQ(s.THICK(2), 0.7f);
}

// The core block's bytes: no orientation and no material question.
TEST_F(LaminateTest, CoreBlockRows) {
  s.ANSSYM = 'y';
  s.ANSCORE = 'y';
  s.ANSLIB = 'y';
  s.NMAT = 2;
  s.NPLY = 1;
  s.ICORE = 1;
  const std::string out = run(RDGEOM, "0.25\n");
  EXPECT_EQ(out, kEmpty + row(" Ply number  1 is the core ply.", 31) +  //
                     kEmpty + row(" What is the thickness of the core ply ?", 41) + kEmpty +
                     kEmpty + row(" The core ply is   0.2500E+00 units thick.", 42));
}

// The echo shows the orientation as typed; the 1.0E-6 comes afterwards. A
// typed 0.005 is a float just below the half-hundredth, so F6.2 shows it as
// 0.00, while the nudged value would show as 0.01.
TEST_F(LaminateTest, OrientationIsEchoedBeforeTheNudge) {
  s.ANSSYM = 'n';
  s.ANSCORE = 'n';
  s.ANSLIB = 'n';
  s.NMAT = 1;
  const std::string out = run([](AnalysisState& st) { RDLAYS(st); RDGEOM(st); }, "1\n.005\n.1\n");
  const float nudged = 0.005f + 1.0E-6f;
  ASSERT_EQ(format_f(nudged, 6, 2), "  0.01") << "the case tells the two orders apart";
  EXPECT_NE(out.find(kEmpty + row(" The orientation of ply  1 is   0.00 degrees.", 45)), std::string::npos);
  EXPECT_EQ(s.THETA(1), nudged);
}

// With the library no thickness is asked: each ply takes its material's.
TEST_F(LaminateTest, LibraryThicknessFollowsTheMaterial) {
  s.ANSSYM = 'n';
  s.ANSCORE = 'n';
  s.ANSLIB = 'y';
  s.NMAT = 2;
  s.MATPROP(1, MTHICK) = 0.125f;
  s.MATPROP(2, MTHICK) = 0.25f;
  const std::string out = run([](AnalysisState& st) { RDLAYS(st); RDGEOM(st); },
                              "2\n0.\n2\n90.\n1\n");
  EXPECT_EQ(count(out, "thickness"), 0);
  EXPECT_EQ(s.THICK(1), 0.25f);
  EXPECT_EQ(s.THICK(2), 0.125f);
}

// Counts beyond the data model: the refusal, then the question from its first
// row, until an answer fits.
struct RefusalCase {
  const char* name;
  char sym, core;
  const char* typed;
  std::string question;  // the bytes of the question as first asked
  int refusals;
  int nply, icore;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

std::string layers_question() {
  return kEmpty + kEmpty + row(" How many layers (or plies) are in the laminate?", 53) + kEmpty;
}
std::string core_count_question() {
  return kEmpty + kEmpty + row(" How many plies are there in the laminate, counting", 53) +
         row(" the core ply ?", 53) + kEmpty;
}
std::string half_about_core_question() {
  return kEmpty + kEmpty + row(" How many plies are there in the upper half of the", 53) +
         row(" laminate? (Do not count the core ply.)", 53);
}
std::string half_question() {
  return kEmpty + kEmpty + row(" How many plies are there in the upper half of the", 53) +
         row(" laminate? (Note that there must be an even number of", 53) +
         row(" plies total. If the center ply straddles the mid-", 53) +
         row(" plane, break it into two plies each with half the", 53) +
         row(" thickness of the original.)", 53) + kEmpty;
}

const RefusalCase kRefusals[] = {
    {"PlyCountZeroAnd51", 'n', 'n', "0\n51\n50\n", layers_question(), 2, 50, 0},
    {"PlyCountNegative", 'n', 'n', "-1\n1\n", layers_question(), 1, 1, 0},
    {"PlyCountWithCore51", 'n', 'y', "51\n4\n2\n", core_count_question(), 1, 4, 2},
    {"HalfAboutCore25", 'y', 'y', "25\n24\n", half_about_core_question(), 1, 49, 25},
    {"HalfAboutCoreZeroIsTheCoreAlone", 'y', 'y', "0\n", half_about_core_question(), 0, 1, 1},
    {"HalfZeroAnd26", 'y', 'n', "0\n26\n25\n", half_question(), 2, 50, 0},
};

class Refusals : public LaminateTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, AskAgainFromTheFirstRow) {
  const RefusalCase& c = GetParam();
  s.ANSSYM = c.sym;
  s.ANSCORE = c.core;
  const std::string out = run(RDLAYS, c.typed);
  std::string expected;
  for (int r = 0; r < c.refusals; ++r) expected += c.question + kInvalid;
  expected += c.question;
  EXPECT_EQ(out.substr(0, expected.size()), expected);
  EXPECT_EQ(count(out, "Invalid response"), c.refusals);
  EXPECT_EQ(s.NPLY, c.nply);
  EXPECT_EQ(s.ICORE, c.icore);
}

INSTANTIATE_TEST_SUITE_P(Limits, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaminateTest, CorePlyOutsideTheLaminateIsAskedAgain) {
  s.ANSSYM = 'n';
  s.ANSCORE = 'y';
  const std::string out = run(RDLAYS, "4\n5\n0\n4\n");
  const std::string question =
      kEmpty + kEmpty + row(" Which ply is the core, counting down from the top ?", 53) + kEmpty;
  const std::string tail = question + kInvalid + question + kInvalid + question + kEmpty +
                           row(" Layer  4 is the nonstructural core ply.", 42);
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(s.ICORE, 4);
}

TEST_F(LaminateTest, MaterialNumberOutsideThePlyMaterialsIsAskedAgain) {
  s.ANSSYM = 'n';
  s.ANSCORE = 'y';
  s.ANSLIB = 'y';
  s.NMAT = 3;  // two ply materials and the core: the core's 3 is refused too
  s.NPLY = 2;
  s.ICORE = 2;
  const std::string out = run(RDGEOM, "15.\n3\n0\n2\n1.\n");
  const std::string question =
      kEmpty + kEmpty + row(" What is the material number for ply number  1?", 47) +
      kEmpty;
  EXPECT_EQ(count(out, question), 3);
  EXPECT_EQ(count(out, kInvalid), 2);
  EXPECT_EQ(count(out, "What is the orientation"), 1) << "only the material question again";
  EXPECT_EQ(s.MATNO(1), 2);
}

}  // namespace
}  // namespace torvisk::testing
