// The loading display, run on the string console, byte for byte.
#include <string>

#include "loading/loading.h"
#include "loading/test_support.h"

namespace torvisk::testing {
namespace {

const std::string kHeading =
    kEmpty + kEmpty + "\r\nLoading configuration:" + kEmpty;

std::string mechanical(const std::string& top, const std::string& middle,
                       const std::string& bottom) {
  return kEmpty + kEmpty + "\r\nMechanical Loading:   " + kEmpty +
         "\r\n       " + top + "\r\n [N] = " + middle + "\r\n       " + bottom;
}

const std::string kEnvironmentalHeading =
    kEmpty + kEmpty + "\r\nEnvironmental Loading:" + kEmpty;

using LoadingDisplayTest = LoadingTest;

void example_loading(AnalysisState& s) {
  s.ANSSTRN = 'N';
  s.ANSLOAD = 'Y';
  s.NMECH(1) = 1000.0f;
  s.MMECH(3) = -150.0f;
  s.TSERV = 20.0f;
  s.TCURE = 120.0f;
  s.MOIST(1) = 0.5f;
}

TEST_F(LoadingDisplayTest, TypedLoadingOnePlyMaterial) {
  example_loading(s);
  use_string_console("");
  VERILOD(s);
  EXPECT_EQ(take_console_output(),
            kHeading + "\r\nStrain input? N  Load input? Y" +
                mechanical(" 0.100E+04             0.000E+00",
                           " 0.000E+00      [M] =  0.000E+00",
                           " 0.000E+00            -0.150E+03") +
                kEnvironmentalHeading + "\r\n   T(service) =   20.00      T(cure) =  120.00" +
                "\r\n   Number of Materials =   1" +
                "\r\n   Material #  1:  Equil. Moisture Content =   0.50 % by weight");
}

// A blank load flag (an empty answer) is shown as the blank it is; a stored
// strain flag other than N is shown as stored.
TEST_F(LoadingDisplayTest, FlagsShownAsStoredAndZeroLoads) {
  s.ANSSTRN = 'Y';
  s.ANSLOAD = ' ';
  use_string_console("");
  VERILOD(s);
  EXPECT_EQ(take_console_output(),
            kHeading + "\r\nStrain input? Y  Load input?  " +
                mechanical(" 0.000E+00             0.000E+00",
                           " 0.000E+00      [M] =  0.000E+00",
                           " 0.000E+00             0.000E+00") +
                kEnvironmentalHeading + "\r\n   T(service) =    0.00      T(cure) =    0.00" +
                "\r\n   Number of Materials =   1" +
                "\r\n   Material #  1:  Equil. Moisture Content =   0.00 % by weight");
}

// The core material (material NMAT) is never shown.
TEST_F(LoadingDisplayTest, CoreWithTwoPlyMaterials) {
  example_loading(s);
  laminate(3, 'Y');
  s.MOIST(2) = 1.25f;
  s.MOIST(3) = 7.0f;
  use_string_console("");
  VERILOD(s);
  const std::string out = take_console_output();
  const std::string tail =
      "\r\n   Number of Materials =   2"
      "\r\n   Material #  1:  Equil. Moisture Content =   0.50 % by weight"
      "\r\n   Material #  2:  Equil. Moisture Content =   1.25 % by weight";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST_F(LoadingDisplayTest, NoPlyMaterialShowsNoMoistureLine) {
  laminate(1, 'y');
  use_string_console("");
  VERILOD(s);
  const std::string out = take_console_output();
  const std::string tail = "T(cure) =    0.00\r\n   Number of Materials =   0";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

// F7.2 keeps four integer digits; more turn the field into asterisks.
TEST_F(LoadingDisplayTest, WideTemperaturesAndNegativeValues) {
  s.ANSSTRN = 'N';
  s.ANSLOAD = 'y';
  s.NMECH(2) = -0.00123456f;
  s.MMECH(1) = 123.456f;
  s.TSERV = 1234.5f;
  s.TCURE = 12345.0f;
  s.MOIST(1) = -0.004f;
  use_string_console("");
  VERILOD(s);
  EXPECT_EQ(take_console_output(),
            kHeading + "\r\nStrain input? N  Load input? y" +
                mechanical(" 0.000E+00             0.123E+03",
                           "-0.123E-02      [M] =  0.000E+00",
                           " 0.000E+00             0.000E+00") +
                kEnvironmentalHeading + "\r\n   T(service) = 1234.50      T(cure) = *******" +
                "\r\n   Number of Materials =   1" +
                "\r\n   Material #  1:  Equil. Moisture Content =   0.00 % by weight");
}

}  // namespace
}  // namespace torvisk::testing
