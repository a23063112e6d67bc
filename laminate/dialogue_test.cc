// LAMQUIZ and RDMACN: the laminate-wide questions, the material count asked
// again when no ply material is typed, and the typed properties.
#include <string>

#include "laminate/laminate.h"
#include "laminate/test_support.h"

namespace torvisk::testing {
namespace {

TEST_F(LaminateTest, StoredLaminateAsksNothingMore) {
  EXPECT_EQ(run(LAMQUIZ, "\n"), kEmpty + row(" Has this laminate configuration been stored in a", 53) +
                                    row(" TORVISK-generated ASCII datafile?", 53) + kEmpty);
  EXPECT_EQ(s.ANSFILE, ' ');
  EXPECT_EQ(s.NMAT, 0);
}

// One ply material, typed: symmetric, no core, one ply in the upper half.
const char* kOneMaterial = "N\n1.\n2.\n3.\n.3\n4.\n5.\n6.\n7.\n1\n0.\n.1\n";

TEST_F(LaminateTest, NoPlyMaterialIsAskedAgainAndATypedTenReadsAsOne) {
  const std::string out =
      run(LAMQUIZ, std::string("n\ny\nn\n") + "0\n10\n" + kOneMaterial);
  const std::string question = kEmpty + row(" How many different ply materials, e.g. carbon/epoxy", 53) +
                               row(" or fiberglass (up to 10 max) are in the laminate?", 53) + kEmpty;
  EXPECT_NE(out.find(question + kInvalid + question + kEmpty + kEmpty +
                     row(" The laminate has 1 different ply materials.", 44) + kEmpty),
            std::string::npos);
  EXPECT_EQ(s.NMAT, 1);
  EXPECT_EQ(s.NPLY, 2);
  EXPECT_EQ(s.MATPROP(1, BET2), 7.0f);
}

TEST_F(LaminateTest, TheCoreMaterialIsCountedAfterTheEcho) {
  const std::string out = run(LAMQUIZ, "n\n\nY\n2\nn\n" + std::string(16, '\n') + "1\n0.\n1\n.1\n3.\n");
  EXPECT_NE(out.find(kEmpty + row(" The laminate has a core ply.", 53) + kEmpty), std::string::npos);
  EXPECT_NE(out.find(row(" or fiberglass (up to 10 max) are in the laminate?", 53) +
                     row(" (Do not include the core material.)", 53) + kEmpty),
            std::string::npos);
  EXPECT_NE(out.find(row(" The laminate has 2 different ply materials.", 44)), std::string::npos);
  EXPECT_EQ(s.NMAT, 3);
  EXPECT_EQ(s.NPLY, 3);
  EXPECT_EQ(s.ICORE, 2);
  EXPECT_EQ(s.MATNO(2), 3);
}

TEST_F(LaminateTest, OneMaterialPropertyRows) {
  s.ANSLIB = 'n';
  s.ANSCORE = 'y';
  s.NMAT = 2;
  s.MATPROP(2, E1) = 9.0f;
  const std::string out = run(RDMACN, "181.E9\n10.3E9\n7.17E9\n.28\n.02E-6\n22.5E-6\n0.\n.6\n");
  EXPECT_EQ(out,
            kEmpty + kEmpty + row(" What is the value of the elastic modulus in the", 53) +
                row(" fiber direction, i.e. Esub1?", 53) + kEmpty +  //
                kEmpty + row("          Esub1=0.1810E+12", 26) +
                kEmpty + kEmpty + row(" What is the value of the elastic modulus in the", 53) +
                row(" transverse direction, i.e. Esub2?", 53) + kEmpty +  //
                kEmpty + row("          Esub2=0.1030E+11", 26) +
                kEmpty + row(" What is the value of the shear modulus, Gsub12?", 53) + kEmpty +
                kEmpty + row("         Gsub12=0.7170E+10", 26) +
                kEmpty + kEmpty + row(" What is the value of the major Poisson ratio,", 53) +
                row(" i.e. NUsub12?", 53) + kEmpty +  //
                kEmpty + row("        NUsub12= 0.280", 22) +
                kEmpty + row(" What is the thermal expansion coefficient of the", 51) +
                row(" lamina in the fiber direction?", 51) + kEmpty +  //
                kEmpty + row(" Alpha1= 0.2000E-07 /degree", 27) +
                kEmpty + row(" What is the thermal expansion coefficient in the", 51) +
                row(" direction normal to the fibers?", 51) + kEmpty +  //
                kEmpty + row(" Alpha2= 0.2250E-04 /degree", 27) +
                kEmpty + row(" What is the swelling expansion coefficient of the", 51) +
                row(" laminate in the fiber direction?", 51) + kEmpty +  //
                kEmpty + row(" Beta1= 0.0000E+00", 18) +
                kEmpty + row(" What is the swelling expansion coefficient in the", 51) +
                row(" direction normal to the fibers?", 51) + kEmpty +  //
                kEmpty + row(" Beta2= 0.6000E+00", 18));
  EXPECT_EQ(s.MATPROP(1, NU12), 0.28f);
  EXPECT_EQ(s.MATPROP(2, E1), 0.0f) << "the core material is zeroed";
}

TEST_F(LaminateTest, SeveralMaterialsNameTheirNumber) {
  s.ANSLIB = 'n';
  s.ANSCORE = 'n';
  s.NMAT = 2;
  const std::string out = run(RDMACN, "1.\n2.\n3.\n.25\n4.\n5.\n6.\n7.\n11.\n12.\n13.\n.35\n14.\n15.\n16.\n17.\n");
  EXPECT_NE(out.find(row(" fiber direction, i.e. Esub1, for material number", 50) + "2?" + kEmpty +
                     kEmpty + row("          Esub1=0.1100E+02 for material number 2.", 49)),
            std::string::npos);
  EXPECT_NE(out.find(row("        NUsub12=0.3500E+00 for material number 2.", 49)), std::string::npos);
  EXPECT_EQ(count(out, " /degree"), 4);
  EXPECT_EQ(s.MATPROP(2, ALF1), 14.0f);
  EXPECT_EQ(s.MATPROP(2, BET2), 17.0f);
  EXPECT_EQ(s.MATPROP(1, BET2), 7.0f);
}

TEST_F(LaminateTest, LibraryMaterialsAskNoProperty) {
  s.ANSLIB = 'Y';
  s.NMAT = 1;
  EXPECT_EQ(run(RDMACN, ""), "");
}

}  // namespace
}  // namespace torvisk::testing
