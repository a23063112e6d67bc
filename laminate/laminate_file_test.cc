// LAMWRIT and LAMREAD: the data file column for column, the round trip, and
// files whose counts the data model cannot hold.
#include <string>

#include "laminate/laminate.h"
#include "laminate/test_support.h"

namespace torvisk::testing {
namespace {

const float kT300[10] = {181e9f, 10.3e9f, 7.17e9f, 0.28f, 0.02e-6f, 22.5e-6f, 0.0f, 0.6f, 0.0f, 0.125e-3f};

class LaminateFileTest : public LaminateTest {
 protected:
  // A symmetric laminate about a core: one T300/5208 ply each side.
  void symmetric_with_core() {
    s.ANSFILE = 'n';
    s.ANSSYM = 'Y';
    s.ANSCORE = 'y';
    s.NMAT = 2;
    for (int j = 1; j <= 10; ++j) s.MATPROP(1, j) = kT300[j - 1];
    s.NPLY = 3;
    s.ICORE = 2;
    s.THETA(1) = s.THETA(3) = 45.0f;
    s.THICK(1) = s.THICK(3) = 0.125e-3f;
    s.MATNO(1) = s.MATNO(3) = 1;
    s.THICK(2) = 0.01f;
    s.MATNO(2) = 2;
  }
  std::string save(const char* typed) { return run(LAMWRIT, typed); }
  void read_back(const char* name) {
    s.ANSFILE = 'y';
    run(LAMREAD, std::string(name) + "\n");
  }
};

std::string records(std::initializer_list<const char*> lines) {
  std::string all;
  for (const char* line : lines) all += std::string(line) + "\r\n";
  return all;
}

TEST_F(LaminateFileTest, WritesEveryColumnWithACore) {
  symmetric_with_core();
  const std::string out = save("y\nlam.dat\n");
  EXPECT_EQ(out, kEmpty + row(" Do you wish to save the laminate parameters for", 48) +
                     row(" faster and easier input of data ? (Y/N)", 48) + kEmpty + kEmpty +
                     row(" What would you like to call the output file?", 48) + kEmpty);
  EXPECT_EQ(stored("lam.dat"),
            records({
                "   Symmetric? = Y      Core? = y",
                "   Number of Materials (includes core) =   2",
                " Material #   1 :   Esub1=   0.1810E+12",
                " Material #   1 :   Esub2=   0.1030E+11",
                " Material #   1 :  Gsub12=   0.7170E+10",
                " Material #   1 : NUsub12=   0.2800E+00",
                " Material #   1 :  Alpha1=   0.2000E-07",
                " Material #   1 :  Alpha2=   0.2250E-04",
                " Material #   1 :   Beta1=   0.0000E+00",
                " Material #   1 :   Beta2=   0.6000E+00",
                " Material #   1 :   temp1=   0.0000E+00",
                " Material #   1 :   thick=   0.1250E-03",
                " Core Material  :   Esub1=   0.0000E+00",
                " Core Material  :   Esub2=   0.0000E+00",
                " Core Material  :  Gsub12=   0.0000E+00",
                " Core Material  : NUsub12=   0.0000E+00",
                " Core Material  :  Alpha1=   0.0000E+00",
                " Core Material  :  Alpha2=   0.0000E+00",
                " Core Material  :   Beta1=   0.0000E+00",
                " Core Material  :   Beta2=   0.0000E+00",
                " Core Material  :   temp1=   0.0000E+00",
                " Core Material  :   thick=   0.0000E+00",
                "   Number of Plies  =   3",
                "    Core Ply  =   2",
                "    Ply  #       Orientation                   Material",
                " (Top to Bot)     (Degrees)      Thickness      Number ",
                "       1           45.00         0.1250E-03        1",
                "       2            CORE         0.1000E-01        2",
                "       3           45.00         0.1250E-03        1",
            }));
}

TEST_F(LaminateFileTest, WithoutACoreTheShortLabelAndABlankRecord) {
  s.ANSFILE = 'n';
  s.ANSSYM = ' ';  // an empty answer line: symmetric, stored as typed
  s.ANSCORE = 'n';
  s.NMAT = 1;
  s.MATPROP(1, E1) = -2.5f;
  s.NPLY = 1;
  s.THETA(1) = -30.0f;
  s.THICK(1) = 0.005f;
  s.MATNO(1) = 1;
  save("y\n  short.lam  ignored\n");  // the first word of the 12 columns
  EXPECT_EQ(stored("short.lam"),
            records({
                "   Symmetric? =        Core? = n",
                "   Number of Materials =   1",
                " Material #   1 :   Esub1=  -0.2500E+01",
                " Material #   1 :   Esub2=   0.0000E+00",
                " Material #   1 :  Gsub12=   0.0000E+00",
                " Material #   1 : NUsub12=   0.0000E+00",
                " Material #   1 :  Alpha1=   0.0000E+00",
                " Material #   1 :  Alpha2=   0.0000E+00",
                " Material #   1 :   Beta1=   0.0000E+00",
                " Material #   1 :   Beta2=   0.0000E+00",
                " Material #   1 :   temp1=   0.0000E+00",
                " Material #   1 :   thick=   0.0000E+00",
                "   Number of Plies  =   1",
                " ",
                "    Ply  #       Orientation                   Material",
                " (Top to Bot)     (Degrees)      Thickness      Number ",
                "       1          -30.00         0.5000E-02        1",
            }));
}

TEST_F(LaminateFileTest, NoSaveWritesNothing) {
  symmetric_with_core();
  const std::string out = save("n\n");
  EXPECT_EQ(count(out, "call the output file"), 0);
  EXPECT_TRUE(stored_names().empty());
}

TEST_F(LaminateFileTest, ReadFromFileIsNotOfferedForSaving) {
  symmetric_with_core();
  s.ANSFILE = 'Y';
  EXPECT_EQ(save(""), "");
}

// Read back: the same flags and counts; properties to four digits, angles to
// hundredths, the 1.0E-6 nudge gone.
TEST_F(LaminateFileTest, RoundTripWithACore) {
  symmetric_with_core();
  s.THETA(1) = s.THETA(3) = 45.0f + 1.0E-6f;
  s.MATPROP(1, TEMP1) = 0.15625f;     // a half in the fifth digit goes away from zero
  s.MATPROP(1, ALF1) = -1.23456e-6f;  // four significant digits kept
  save("y\nlam.dat\n");
  auto written = std::make_unique<AnalysisState>(s);

  auto fresh_state = std::make_unique<AnalysisState>();
  AnalysisState& fresh = *fresh_state;
  fresh.ANSFILE = 'y';
  use_string_console("lam.dat\n");
  LAMREAD(fresh);
  EXPECT_EQ(take_console_output(),
            kEmpty + row(" What is the name of the file which contains the lami", 53) +
                "nate data?" + kEmpty);
  EXPECT_EQ(fresh.ANSSYM, 'Y');
  EXPECT_EQ(fresh.ANSCORE, 'y');
  EXPECT_EQ(fresh.NMAT, 2);
  EXPECT_EQ(fresh.NPLY, 3);
  EXPECT_EQ(fresh.ICORE, 2);
  EXPECT_EQ(fresh.THETA(1), 45.0f);
  EXPECT_EQ(fresh.THETA(2), 0.0f);
  EXPECT_EQ(fresh.THETA(3), 45.0f);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(fresh.THICK(k), written->THICK(k));
    EXPECT_EQ(fresh.MATNO(k), written->MATNO(k));
  }
  EXPECT_EQ(fresh.MATPROP(1, E1), 181e9f);
  EXPECT_EQ(fresh.MATPROP(1, TEMP1), 0.1563f);
  EXPECT_EQ(fresh.MATPROP(1, ALF1), -1.235e-6f);
  for (int j = 1; j <= 10; ++j) EXPECT_EQ(fresh.MATPROP(2, j), 0.0f);
  std::string name(fresh.LAMFILE.begin(), fresh.LAMFILE.end());
  EXPECT_EQ(name, "lam.dat     ");
}

TEST_F(LaminateFileTest, RoundTripWithoutACoreKeepsICOREZero) {
  s.ANSFILE = 'n';
  s.ANSSYM = 'n';
  s.ANSCORE = 'N';
  s.NMAT = 2;
  s.MATPROP(1, E1) = 38.6e9f;
  s.MATPROP(2, E1) = 76e9f;
  s.NPLY = 2;
  s.THETA(1) = 12.3456f;
  s.THETA(2) = 1.0E-6f;
  s.THICK(1) = s.THICK(2) = 0.125e-3f;
  s.MATNO(1) = 2;
  s.MATNO(2) = 1;
  save("y\nab.lam\n");
  *state_ = AnalysisState{};  // a new run
  read_back("ab.lam");
  EXPECT_EQ(s.ANSCORE, 'N');
  EXPECT_EQ(s.NMAT, 2);
  EXPECT_EQ(s.ICORE, 0);
  EXPECT_EQ(s.THETA(1), 12.35f);
  EXPECT_EQ(s.THETA(2), 0.0f);
  EXPECT_EQ(s.MATNO(1), 2);
  EXPECT_EQ(s.MATPROP(2, E1), 76e9f);
}

// A file beyond the data model ends the run at the record that says so.
struct OversizedCase {
  const char* name;
  const char* bytes;
  long record;
  int position;
};
void PrintTo(const OversizedCase& c, std::ostream* os) { *os << c.name; }

const OversizedCase kOversized[] = {
    {"ElevenMaterials", "   Symmetric? = n      Core? = n\r\n   Number of Materials =  11\r\n", 2, 28},
    {"ZeroMaterials", "   Symmetric? = n      Core? = n\r\n   Number of Materials =   0\r\n", 2, 28},
    // A field a comma ends early is refused where reading stopped: the comma.
    {"CountEndedByAComma", "   Symmetric? = n      Core? = n\r\n   Number of Materials = ,  \r\n", 2, 26},
    {"CountEndedByACommaAfterADigit", "   Symmetric? = n      Core? = n\r\n   Number of Materials = 0,\r\n", 2, 27},
    {"ElevenMaterialsWithCore",
     "   Symmetric? = n      Core? = y\r\n   Number of Materials (includes core) =  11\r\n", 2, 44},
    {"FiftyOnePlies",
     "   Symmetric? = n      Core? = n\r\n   Number of Materials =   1\r\n"
     "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n   Number of Plies  =  51\r\n",
     13, 25},
    {"MaterialNumberBeyondNMAT",
     "   Symmetric? = n      Core? = n\r\n   Number of Materials =   1\r\n"
     "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n   Number of Plies  =   2\r\n \r\nh\r\nh\r\n"
     "       1           45.00         0.1250E-03        1\r\n"
     "       2           45.00         0.1250E-03        2\r\n",
     18, 52},
};

class OversizedFile : public LaminateFileTest, public ::testing::WithParamInterface<OversizedCase> {};

TEST_P(OversizedFile, EndsTheRunNamingTheFileAndRecord) {
  const OversizedCase& c = GetParam();
  store("big.lam", c.bytes);
  s.ANSFILE = 'y';
  use_string_console("big.lam\n");
  const RecordError error = error_of([&] { LAMREAD(s); });
  EXPECT_EQ(error.kind, RecordError::out_of_range);
  EXPECT_EQ(error.file, "big.lam");
  EXPECT_EQ(error.record, c.record);
  EXPECT_EQ(error.position, c.position);
}

INSTANTIATE_TEST_SUITE_P(Limits, OversizedFile, ::testing::ValuesIn(kOversized),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaminateFileTest, OversizedReport) {
  store("big.lam", kOversized[0].bytes);
  s.ANSFILE = 'y';
  use_string_console("big.lam\n");
  const RecordError error = error_of([&] { LAMREAD(s); });
  EXPECT_EQ(fatal_report(error),
            "\r\nNumber out of range,\r\n File=big.lam, Unit=10, Record=2, Position=28\r\n"
            " in LAMREAD\r\n");
}

TEST_F(LaminateFileTest, MissingFileIsNotCreated) {
  s.ANSFILE = 'y';
  use_string_console("nosuch.lam\n");
  EXPECT_THROW(LAMREAD(s), RecordError);
  close_all();
  EXPECT_TRUE(stored_names().empty());
}

}  // namespace
}  // namespace torvisk::testing
