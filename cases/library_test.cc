// The compiled-in library against the library files the session reads: the
// same materials in the same order, every value equal to the file's field.
#include "cases/library.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace torvisk::cases {
namespace {

struct FileEntry {
  std::string description;
  std::vector<double> values;  // E1 E2 G12 NU12 ALF1 ALF2 BET1 BET2 TEMP1 MTHICK
};

// The library file's layout: five header lines, the count in columns 22-23,
// then per entry a description and two records of five 12-column fields.
std::vector<FileEntry> read_library_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::string line;
  for (int k = 0; k < 5; ++k) std::getline(in, line);
  std::getline(in, line);
  const int count = std::stoi(line.substr(21, 2));
  std::vector<FileEntry> entries(count);
  for (FileEntry& entry : entries) {
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    entry.description = line.substr(1);
    for (int record = 0; record < 2; ++record) {
      std::getline(in, line);
      for (int field = 0; field < 5; ++field) entry.values.push_back(std::stod(line.substr(field * 12, 12)));
    }
  }
  return entries;
}

void expect_agrees(const std::string& file, mech::UnitSystem units) {
  const std::vector<FileEntry> entries = read_library_file(std::string(TORVISK_SOURCE_DIR) + "/data/" + file);
  const auto compiled = library(units);
  ASSERT_EQ(entries.size(), compiled.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const LibraryEntry& e = compiled[k];
    SCOPED_TRACE(file + ": " + e.name);
    EXPECT_EQ(entries[k].description, e.description);
    EXPECT_EQ(entries[k].description.rfind(e.name, 0), 0u) << "the description begins with the name";
    const std::vector<double> expected = {e.E1,    e.E2,    e.G12,   e.nu12, e.alpha1,
                                          e.alpha2, e.beta1, e.beta2, 0.0,    e.ply_thickness};
    // Both sides are the double nearest the same four-digit decimal.
    EXPECT_EQ(entries[k].values, expected);
  }
}

TEST(Library, AgreesWithTheSIFile) { expect_agrees("MATLDATA.MKS", mech::UnitSystem::SI); }
TEST(Library, AgreesWithTheInchPoundFile) { expect_agrees("MATLDATA.ENG", mech::UnitSystem::US); }

TEST(Library, SameNamesInBothUnitSystems) {
  const auto si = library(mech::UnitSystem::SI), us = library(mech::UnitSystem::US);
  ASSERT_EQ(si.size(), us.size());
  for (std::size_t k = 0; k < si.size(); ++k) EXPECT_STREQ(si[k].name, us[k].name);
}

// The inch-pound strengths are the source's own column, rounded on their own
// (217.5 ksi beside 1500 MPa, which is 217.56 ksi): each within 0.6 % of the
// SI value converted, the widest being Scotchply's S (10.4 ksi for 10.44).
TEST(Library, InchPoundStrengthsAreTheSIOnesConverted) {
  const double psi = 6894.757;
  const auto si = library(mech::UnitSystem::SI), us = library(mech::UnitSystem::US);
  for (std::size_t k = 0; k < si.size(); ++k) {
    SCOPED_TRACE(si[k].name);
    for (auto [a, b] : {std::pair{si[k].Xt, us[k].Xt}, {si[k].Xc, us[k].Xc}, {si[k].Yt, us[k].Yt},
                        {si[k].Yc, us[k].Yc}, {si[k].S, us[k].S}})
      EXPECT_NEAR(a / psi, b, 0.006 * b);
  }
}

TEST(Library, DefaultsOfAMaterial) {
  const mech::Material m = library_material(*find_in_library("T300/5208", mech::UnitSystem::SI), "cf");
  EXPECT_EQ(m.name, "cf");
  ASSERT_TRUE(m.strengths);
  EXPECT_NEAR(m.strengths->e1t, 8.2873e-3, 1e-7);  // 1500 MPa / 181 GPa
  EXPECT_NEAR(m.strengths->e2t, 3.8835e-3, 1e-7);  // 40 MPa / 10.3 GPa
  EXPECT_NEAR(m.strengths->e2c, 23.883e-3, 1e-6);  // 246 MPa / 10.3 GPa
  EXPECT_NEAR(m.strengths->g12u, 9.4840e-3, 1e-7); // 68 MPa / 7.17 GPa
  EXPECT_DOUBLE_EQ(m.strengths->ST, 123e6);
  EXPECT_EQ(m.strengths->F12_star, -0.5);
  EXPECT_EQ(find_in_library("T300", mech::UnitSystem::SI), nullptr);
}

}  // namespace
}  // namespace torvisk::cases
