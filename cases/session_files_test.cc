// The session's laminate and loading files as a case: read by the session's
// own readers, materials named by number, a bad record named by its line.
#include "cases/session_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace torvisk::cases {
namespace {

const std::string kReport = std::string(TORVISK_SOURCE_DIR) + "/tests/transcripts/report/";

TEST(SessionFiles, LaminateWithACoreAndItsLoading) {
  const Case c = import_session_files(kReport + "file_only_core/setup/core.lam",
                                      {kReport + "file_only_core/setup/mech.lod"});
  EXPECT_EQ(c.title, "core.lam");
  ASSERT_EQ(c.laminate.materials.size(), 1u);  // the core material is no ply material
  const mech::Material& m = c.laminate.materials[0];
  EXPECT_EQ(m.name, "1");
  EXPECT_EQ(m.E1, 0.138e6);
  EXPECT_EQ(m.alpha1, -0.3e-6);  // the file's decimal, not float's binary neighbour
  EXPECT_EQ(m.beta2, 0.5);
  EXPECT_FALSE(m.strengths);
  EXPECT_EQ(c.units, mech::UnitSystem::US);  // moduli of 1.38e5: not pascals
  ASSERT_EQ(c.laminate.plies.size(), 5u);
  EXPECT_TRUE(c.laminate.plies[2].core);
  EXPECT_EQ(c.laminate.plies[2].thickness, 0.5);
  EXPECT_EQ(c.laminate.plies[3].angle, 30.0);
  EXPECT_EQ(c.laminate.plies[3].thickness, 0.125);
  EXPECT_EQ(c.laminate.plies[3].material, 0);
  ASSERT_EQ(c.loads.size(), 1u);
  EXPECT_EQ(c.loads[0].name, "mech.lod");
  EXPECT_EQ(c.loads[0].N, mech::Vec3(175, 30, 25));
  EXPECT_EQ(c.loads[0].M, mech::Vec3(3, -1.5, 0.6));
  EXPECT_EQ(c.loads[0].temperature, 20.0);
  EXPECT_EQ(c.loads[0].moisture, std::vector<double>{0.0});
}

std::string write(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string copy(const std::string& from, const std::string& name) {
  std::ifstream in(from, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return write(name, text);
}

// A case's texts are UTF-8, as every writer of JSON and TOML needs; a file name need not
// be (Latin-1 "\xe9" here), so its stray bytes become U+FFFD, the rest kept.
TEST(SessionFiles, NamesFromFileNamesAreUtf8) {
  const std::string lam = copy(kReport + "file_only_core/setup/core.lam", "\xe9paisse.lam");
  const std::string lod = copy(kReport + "file_only_core/setup/mech.lod", "chaud\xff.lod");
  const Case c = import_session_files(lam, {lod});
  EXPECT_EQ(c.title, "\xEF\xBF\xBDpaisse.lam");
  EXPECT_EQ(c.loads[0].name, "chaud\xEF\xBF\xBD.lod");
  const Case good = import_session_files(copy(lam, "\xc3\xa9paisse.lam"), {lod});
  EXPECT_EQ(good.title, "\xc3\xa9paisse.lam");  // é in UTF-8 is kept as it is
}

TEST(SessionFiles, StrengthsByMaterialNumber) {
  const std::string strengths = write("s.toml",
                                      "units = \"SI\"\n[materials.1]\nlibrary = \"T300/5208\"\nYt = 50e6\n");
  const StrengthsFile file = read_strengths_file(strengths);
  const Case c = import_session_files(kReport + "screen_and_file/setup/plate.lam",
                                      {kReport + "screen_and_file/setup/hot.lod"}, &file);
  EXPECT_EQ(c.units, mech::UnitSystem::SI);  // the strengths file says so
  ASSERT_TRUE(c.laminate.materials[0].strengths);
  const mech::Strengths& s = *c.laminate.materials[0].strengths;
  EXPECT_EQ(s.Xt, 1500e6);
  EXPECT_EQ(s.Yt, 50e6);
  EXPECT_NEAR(s.e2t, 50e6 / 0.9e4, 1);  // over the laminate file's own E2

  const std::string too_many = write("s2.toml", "[materials.1]\nXt = 1\nXc = 1\nYt = 1\nYc = 1\nS = 1\n"
                                                "[materials.2]\nlibrary = \"AS/3501\"\n");
  const StrengthsFile bad = read_strengths_file(too_many);
  try {
    import_session_files(kReport + "screen_and_file/setup/plate.lam", {}, &bad);
    FAIL();
  } catch (const CaseError& error) {
    EXPECT_EQ(error.what(), too_many + ":7: material 2: the laminate file has 1 ply material");
  }
}

TEST(SessionFiles, BadRecordsNameTheirLine) {
  const std::string bad_number = write("bad.lod",
      " Strain input? N  Load input? Y\r\n Mechanical Loading:\r\n     Nsubxx =   0.15x0E+03\r\n");
  const std::string short_file = write("short.lod", " Strain input? N  Load input? Y\r\n");
  const std::string lam = kReport + "screen_and_file/setup/plate.lam";
  const std::pair<std::string, std::string> rows[] = {
      {bad_number, bad_number + ":3:26: a character that does not belong in a number"},
      {short_file, short_file + ":2: the file ends where a further record was expected"},
      {"no-such.lod", "no-such.lod: cannot open the file"},
  };
  for (const auto& [path, message] : rows) {
    SCOPED_TRACE(path);
    try {
      import_session_files(lam, {path});
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

// A two-material laminate file whose material 2 has the given E1, E2, G12 and
// NU12 (E12.4 fields); material 1 is the admissible ply of plate.lam.
std::string two_materials(const std::string& name, const char* E1, const char* E2, const char* G12,
                          const char* nu12) {
  std::string text = "   Symmetric? = N      Core? = N\r\n   Number of Materials =   2\r\n";
  const char* labels[] = {"  Esub1=", "  Esub2=", " Gsub12=", "NUsub12=", " Alpha1=",
                          " Alpha2=", "  Beta1=", "  Beta2=", "  temp1=", "  thick="};
  const char* first[] = {"0.1380E+06", "0.9000E+04", "0.5000E+04", "0.3000E+00", "0.0000E+00",
                         "0.0000E+00", "0.0000E+00", "0.0000E+00", "0.0000E+00", "0.1250E+00"};
  const char* second[] = {E1, E2, G12, nu12, "0.0000E+00", "0.0000E+00", "0.0000E+00", "0.0000E+00",
                          "0.0000E+00", "0.1250E+00"};
  for (int m = 1; m <= 2; ++m)
    for (int j = 0; j < 10; ++j) {
      const std::string value = m == 1 ? first[j] : second[j];
      text += " Material #   " + std::to_string(m) + " : " + labels[j] + std::string(12 - value.size(), ' ') +
              value + "\r\n";
    }
  text += "   Number of Plies  =   2\r\n \r\n Ply header\r\n Ply header\r\n"
          "       1            0.00         0.1250E+00        1\r\n"
          "       2            0.00         0.1250E+00        2\r\n";
  return write(name, text);
}

// The session reads any moduli; the command line refuses a ply stiffness that is
// not positive definite at the record of the property at fault: material 2's
// E1, E2, G12 and NU12 are records 13 to 16 (2 + 10 + j).
TEST(SessionFiles, InadmissibleMaterialsAreRefusedAtTheirRecord) {
  const std::string lod = write("two.lod",
      " Strain input? N  Load input? Y\r\n Mechanical Loading:\r\n     Nsubxx =   0.1500E+03\r\n"
      "     Nsubyy =   0.0000E+00\r\n     Nsubxy =   0.0000E+00\r\n     Msubxx =   0.0000E+00\r\n"
      "     Msubyy =   0.0000E+00\r\n     Msubxy =   0.0000E+00\r\n Environmental Loading:\r\n"
      "      Tserv =   25.00\r\n      Tcure =   25.00\r\n    Number of Materials =   2\r\n"
      "    Material #  1:  Equil. Moisture Content =   0.00 % by weight\r\n"
      "    Material #  2:  Equil. Moisture Content =   0.00 % by weight\r\n");
  const struct {
    const char* E1;
    const char* E2;
    const char* G12;
    const char* nu12;
    const char* message;  // after the file's name
  } refused[] = {
      {"0.0000E+00", "0.9000E+04", "0.5000E+04", "0.3000E+00", ":13: material '2': E1 must be positive, got 0"},
      {"0.1000E+05", "-0.9000E+04", "0.5000E+04", "0.3000E+00", ":14: material '2': E2 must be positive, got -9000"},
      {"0.1000E+05", "0.9000E+04", "0.0000E+00", "0.3000E+00", ":15: material '2': G12 must be positive, got 0"},
      // 1.1^2 * 9000/10000 = 1.089 (1.0890000000000002 in double)
      {"0.1000E+05", "0.9000E+04", "0.5000E+04", "0.1100E+01",
       ":16: material '2': nu12 = 1.1 is inadmissible: nu12^2 * E2/E1 = 1.0890000000000002 must be below 1, "
       "or the ply stiffness is not positive definite"},
      {"0.1000E+05", "0.1000E+05", "0.5000E+04", "-0.1000E+01",
       ":16: material '2': nu12 = -1 is inadmissible: nu12^2 * E2/E1 = 1 must be below 1, "
       "or the ply stiffness is not positive definite"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.message);
    const std::string lam = two_materials("bad.lam", row.E1, row.E2, row.G12, row.nu12);
    try {
      import_session_files(lam, {lod});
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& error) {
      EXPECT_EQ(error.what(), lam + row.message);
    }
  }
  // Just inside the bound: 0.99^2 * 10000/10000 = 0.9801.
  const Case c = import_session_files(two_materials("good.lam", "0.1000E+05", "0.1000E+05", "0.5000E+04",
                                                    "0.9900E+00"), {lod});
  EXPECT_EQ(c.laminate.materials[1].nu12, 0.99);
}

}  // namespace
}  // namespace torvisk::cases
