// Material files: the shipped library against the session's library files
// and the published tables, the search order and its shadowing, one material
// in several unit systems, and the exact message of each mistake.
#include "cases/material_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "cases/case.h"
#include "cases/case_reader.h"
#include "cases/units.h"
#include "mechanics/mechanics.h"

namespace torvisk::cases {
namespace {

namespace fs = std::filesystem;

const std::string kShipped = std::string(TORVISK_SOURCE_DIR) + "/data/materials";

std::vector<LibraryMaterial> shipped(const std::string& file) {
  const std::string path = kShipped + "/" + file;
  return read_material_file(read_text_file(path), path);
}

// ---- The shipped library -----------------------------------------------

struct FileEntry {
  std::string description;
  std::vector<double> values;  // E1 E2 G12 NU12 ALF1 ALF2 BET1 BET2 TEMP1 MTHICK
};

// The session's library file: five header lines, the count in columns 22-23,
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

// The material files of the Tsai & Hahn five hold exactly the values of the
// session's library files, in the same order: both are the double nearest
// the same four-digit decimal.
void expect_agrees(const std::string& session_file, const std::string& material_file, mech::UnitSystem units) {
  const std::vector<FileEntry> entries = read_library_file(std::string(TORVISK_SOURCE_DIR) + "/data/" + session_file);
  const std::vector<LibraryMaterial> materials = shipped(material_file);
  ASSERT_EQ(entries.size(), materials.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const LibraryMaterial& e = materials[k];
    const mech::Material& m = e.material;
    SCOPED_TRACE(material_file + ": " + e.name);
    EXPECT_EQ(e.units, units);
    EXPECT_EQ(entries[k].description.rfind(e.name + " ", 0), 0u) << "the description begins with the name";
    ASSERT_TRUE(e.ply_thickness);
    const std::vector<double> expected = {m.E1,    m.E2,    m.G12,   m.nu12, m.alpha1,
                                          m.alpha2, m.beta1, m.beta2, 0.0,    *e.ply_thickness};
    EXPECT_EQ(entries[k].values, expected);
    EXPECT_TRUE(e.strengths.complete());
    EXPECT_NE(m.source.find("Tsai & Hahn"), std::string::npos);
  }
}

TEST(ShippedLibrary, TsaiHahnSIIsMATLDATAMKS) {
  expect_agrees("MATLDATA.MKS", "tsai-hahn-1980-si.toml", mech::UnitSystem::SI);
}
TEST(ShippedLibrary, TsaiHahnUSIsMATLDATAENG) {
  expect_agrees("MATLDATA.ENG", "tsai-hahn-1980-us.toml", mech::UnitSystem::US);
}

// The inch-pound strengths are the source's own column, rounded on their own
// (217.5 ksi beside 1500 MPa, which is 217.56 ksi): each within 0.6 % of the
// SI value converted, the widest being Scotchply's S (10.4 ksi for 10.44).
TEST(ShippedLibrary, InchPoundStrengthsAreTheSIOnesConverted) {
  const std::vector<LibraryMaterial> si = shipped("tsai-hahn-1980-si.toml"), us = shipped("tsai-hahn-1980-us.toml");
  ASSERT_EQ(si.size(), us.size());
  for (std::size_t k = 0; k < si.size(); ++k) {
    SCOPED_TRACE(si[k].name);
    EXPECT_EQ(si[k].name, us[k].name);
    const StrengthInput &a = si[k].strengths, &b = us[k].strengths;
    for (auto [x, y] : {std::pair{a.Xt, b.Xt}, {a.Xc, b.Xc}, {a.Yt, b.Yt}, {a.Yc, b.Yc}, {a.S, b.S}})
      EXPECT_NEAR(*x / 6894.757, *y, 0.006 * *y);
  }
}

// Strengths of Tsai & Hahn's Table 7.1 and the exercise's Table 1 (MPa),
// as ../shared tables give them, and the SI elastic values of the exercise.
TEST(ShippedLibrary, StrengthsAndExerciseValues) {
  struct Row {
    const char* name;
    double Xt, Xc, Yt, Yc, S;
  };
  const Row rows[] = {{"T300/5208", 1500, 1500, 40, 246, 68},     {"AS/3501", 1447, 1447, 51.7, 206, 93},
                      {"Scotchply 1002", 1062, 610, 31, 118, 72}, {"Kevlar 49/epoxy", 1400, 235, 12, 53, 34},
                      {"B(4)/5505", 1260, 2500, 61, 202, 67},     {"AS4/3501-6", 1950, 1480, 48, 200, 79},
                      {"T300/BSL914C", 1500, 900, 27, 200, 80},   {"E-glass/LY556", 1140, 570, 35, 114, 72},
                      {"E-glass/MY750", 1280, 800, 40, 145, 73}};
  std::vector<LibraryMaterial> all = shipped("tsai-hahn-1980-si.toml");
  for (LibraryMaterial& m : shipped("wwfe-1998.toml")) all.push_back(m);
  ASSERT_EQ(all.size(), std::size(rows));
  for (std::size_t k = 0; k < all.size(); ++k) {
    const Row& r = rows[k];
    const StrengthInput& s = all[k].strengths;
    SCOPED_TRACE(r.name);
    EXPECT_EQ(all[k].name, r.name);
    for (auto [given, expected] : {std::pair{s.Xt, r.Xt}, {s.Xc, r.Xc}, {s.Yt, r.Yt}, {s.Yc, r.Yc}, {s.S, r.S}})
      EXPECT_EQ(*given, expected * 1e6);
  }
  // The exercise: E1, E2, G12 (GPa), nu12, alpha (1e-6/degC), e1t (%).
  const double exercise[4][7] = {{126, 11, 6.6, 0.28, -1, 26, 1.38},
                                 {138, 11, 5.5, 0.28, -1, 26, 1.087},
                                 {53.48, 17.7, 5.83, 0.278, 8.6, 26.4, 2.132},
                                 {45.6, 16.2, 5.83, 0.278, 8.6, 26.4, 2.807}};
  for (int k = 0; k < 4; ++k) {
    const LibraryMaterial& e = all[5 + k];
    const mech::Material& m = e.material;
    SCOPED_TRACE(e.name);
    EXPECT_NEAR(m.E1, exercise[k][0] * 1e9, 1e-3);
    EXPECT_NEAR(m.E2, exercise[k][1] * 1e9, 1e-3);
    EXPECT_NEAR(m.G12, exercise[k][2] * 1e9, 1e-3);
    EXPECT_EQ(m.nu12, exercise[k][3]);
    EXPECT_NEAR(m.alpha1, exercise[k][4] * 1e-6, 1e-18);
    EXPECT_NEAR(m.alpha2, exercise[k][5] * 1e-6, 1e-18);
    EXPECT_NEAR(*e.strengths.e1t, exercise[k][6] / 100, 1e-15);
    // No moisture coefficients and no ply of their own: the exercise gives none.
    EXPECT_EQ(m.beta1, 0);
    EXPECT_EQ(m.beta2, 0);
    EXPECT_FALSE(e.ply_thickness);
    // The source says what was confirmed and what recalled.
    EXPECT_NE(m.source.find("confirmed"), std::string::npos);
    EXPECT_NE(m.source.find("recalled"), std::string::npos);
    EXPECT_NE(m.source.find("Soden, Hinton & Kaddour"), std::string::npos);
  }
}

// Puck's inclinations: carbon/epoxy 0.35 and 0.30, the others 0.30 and 0.25.
TEST(ShippedLibrary, PuckInclinations) {
  const std::set<std::string> carbon = {"T300/5208", "AS/3501", "AS4/3501-6", "T300/BSL914C"};
  int count = 0;
  for (const char* file : {"tsai-hahn-1980-si.toml", "tsai-hahn-1980-us.toml", "wwfe-1998.toml"})
    for (const LibraryMaterial& m : shipped(file)) {
      SCOPED_TRACE(m.name);
      const bool is_carbon = carbon.count(m.name) > 0;
      EXPECT_EQ(*m.strengths.puck_p_plus, is_carbon ? 0.35 : 0.30);
      EXPECT_EQ(*m.strengths.puck_p_minus, is_carbon ? 0.30 : 0.25);
      ++count;
    }
  EXPECT_EQ(count, 14);
}

// ---- Folders and the search ---------------------------------------------

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("torvisk-materials-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string write(const std::string& relative, const std::string& text) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::string folder(const std::string& relative) const { return (root_ / relative).string(); }
  MaterialLibrary library(std::initializer_list<const char*> folders) const {
    std::vector<MaterialFolder> list;
    for (const char* f : folders) list.push_back({folder(f), f});
    return MaterialLibrary(list);
  }

  fs::path root_;
};

std::string ply(const char* name, const char* units, double E1, const char* more = "") {
  return std::string("[materials.\"") + name + "\"]\nunits = \"" + units + "\"\nE1 = " + std::to_string(E1) +
         "\nE2 = 10e9\nG12 = 5e9\nnu12 = 0.3\n" + more;
}

TEST_F(Folders, TheFirstFolderNamingAMaterialWins) {
  write("a/mine.toml", ply("cf", "SI", 1e11));
  write("b/theirs.toml", ply("cf", "SI", 2e11) + ply("glass", "SI", 4e10));
  MaterialLibrary lib = library({"a", "b"});
  EXPECT_EQ(lib.find("cf", mech::UnitSystem::SI)->material.E1, 1e11);
  EXPECT_EQ(lib.find("glass", mech::UnitSystem::SI)->material.E1, 4e10);
  EXPECT_EQ(lib.find("cf", mech::UnitSystem::SI)->file, folder("a") + "/mine.toml");
  const auto listed = lib.list();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_FALSE(listed[0].shadowed);
  EXPECT_EQ(listed[1].entry.name, "cf");
  EXPECT_TRUE(listed[1].shadowed);
  EXPECT_FALSE(listed[2].shadowed);
}

// The entry in the case's units wins; else the first of its folder, converted.
TEST_F(Folders, OneMaterialInSeveralUnitSystems) {
  write("a/1-us.toml", ply("cf", "US", 26.25e6, "ply_thickness = 0.005\nXt = 217.5e3\nXc = 1e5\nYt = 1e4\nYc = 2e4\nS = 1e4\n"));
  write("a/2-si.toml", ply("cf", "SI", 181e9, "ply_thickness = 0.125e-3\n"));
  MaterialLibrary lib = library({"a"});
  EXPECT_EQ(lib.find("cf", mech::UnitSystem::SI)->material.E1, 181e9);
  EXPECT_EQ(lib.find("cf", mech::UnitSystem::US)->material.E1, 26.25e6);
  const LibraryMaterial n_mm = *lib.find("cf", mech::UnitSystem::N_mm);
  EXPECT_EQ(n_mm.file_units, mech::UnitSystem::US);
  EXPECT_EQ(n_mm.units, mech::UnitSystem::N_mm);
  EXPECT_NEAR(n_mm.material.E1, 26.25e6 * 6894.757293168361e-6, 1e-9);  // MPa
  EXPECT_NEAR(*n_mm.ply_thickness, 0.127, 1e-15);                      // mm
  EXPECT_NEAR(*n_mm.strengths.Xt, 217.5e3 * 6894.757293168361e-6, 1e-10);
}

TEST_F(Folders, OneFolderNamingAMaterialTwiceInOneUnitSystemIsAMistake) {
  const std::string first = write("a/1.toml", ply("cf", "SI", 1e11));
  const std::string second = write("a/2.toml", "# again\n" + ply("cf", "SI", 2e11));
  bool readable = true;
  try {
    read_material_folder(folder("a"), readable);
    FAIL() << "no error";
  } catch (const CaseError& e) {
    EXPECT_EQ(std::string(e.what()), second + ":2: material 'cf' in SI units is also in " + first +
                                         ":1 (one folder may name a material once per unit system)");
  }
}

// A folder that does not exist is empty; one that cannot be read as a folder
// is skipped with a warning; a malformed file in a folder the search reaches
// is an error, in a folder it does not reach nothing.
TEST_F(Folders, MissingUnreadableAndMalformed) {
  write("not-a-folder", "x");
  write("good/g.toml", ply("cf", "SI", 1e11));
  write("bad/b.toml", "[materials.\"cf\"\n");
  MaterialLibrary lib = library({"absent", "not-a-folder", "good", "bad"});
  std::vector<std::string> warnings;
  lib.on_warning([&](const std::string& w) { warnings.push_back(w); });
  EXPECT_EQ(lib.find("cf", mech::UnitSystem::SI)->material.E1, 1e11);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "warning: cannot read the material folder " + folder("not-a-folder") +
                             " (not-a-folder); skipping it");
  EXPECT_THROW(lib.find("glass", mech::UnitSystem::SI), CaseError);
}

TEST_F(Folders, ANameFoundNowhere) {
  write("a/m.toml", ply("T300/5208", "SI", 1e11) + ply("T300/BSL914C", "SI", 1e11) + ply("AS4/3501-6", "SI", 1e11));
  MaterialLibrary lib = library({"a", "b"});
  EXPECT_FALSE(lib.find("T300", mech::UnitSystem::SI));
  EXPECT_EQ(lib.not_found("T300"), "no library material 'T300' (closest: T300/5208, T300/BSL914C); searched " +
                                       folder("a") + ", " + folder("b"));
  EXPECT_EQ(lib.not_found("as4/3501-5"),
            "no library material 'as4/3501-5' (closest: AS4/3501-6); searched " + folder("a") + ", " + folder("b"));
  EXPECT_EQ(lib.not_found("PEEK"), "no library material 'PEEK'; searched " + folder("a") + ", " + folder("b"));
}

// Each row: a material file with one mistake, and the message naming file:line.
TEST(MaterialFile, Mistakes) {
  const std::pair<const char*, const char*> rows[] = {
      {"[materials.\"cf\"\nunits = \"SI\"\n", "m.toml:1:"},  // a syntax error: the parser's words follow
      {"[materials.\"cf\"]\nE1 = 1e9\nE2 = 1e9\nG12 = 1e9\nnu12 = 0.3\n",
       "m.toml:1: material 'cf' needs units = \"SI\", \"N-mm\" or \"US\""},
      {"[materials.\"cf\"]\nunits = \"SI\"\nE1 = 1e9\nE2 = 1e9\nG12 = 1e9\nnu12 = 0.3\nply_thicknes = 1\n",
       "m.toml:7: unknown key 'ply_thicknes' in [materials.\"cf\"] (did you mean 'ply_thickness'?)"},
      {"[materials.\"cf\"]\nunits = \"SI\"\nE1 = -1e9\nE2 = 1e9\nG12 = 1e9\nnu12 = 0.3\n",
       "m.toml:3: E1 must be positive, got -1e+09"},
      {"[materials.\"cf\"]\nunits = \"mks\"\n", "m.toml:2: units must be \"SI\", \"N-mm\" or \"US\", got \"mks\""},
      {"[materials.\"cf\"]\nunits = \"SI\"\nE1 = 1e9\nE2 = 1e9\nG12 = 1e9\n", "m.toml:1: material 'cf' needs nu12"},
      {"[materials.\"cf\"]\nunits = \"SI\"\nE1 = 1e9\nE2 = 1e9\nG12 = 1e9\nnu12 = 0.3\ndensity = 0\n",
       "m.toml:7: density must be positive, got 0"},
      {"[materials.\"cf\"]\nunits = \"SI\"\nE1 = 1e9\nE2 = 1e9\nG12 = 1e9\nnu12 = 0.3\npuck_p_plus = 1.5\n",
       "m.toml:7: puck_p_plus must lie between 0 and 1, got 1.5"},
      {"[materials.\"cf\"]\nunits = \"SI\"\nE1 = 1e9\nE2 = 1e9\nG12 = 1e9\nnu12 = 0.3\nlibrary = \"T300/5208\"\n",
       "m.toml:7: unknown key 'library' in [materials.\"cf\"]"},
      {"units = \"SI\"\n", "m.toml:1: unknown key 'units' in a material file"},
      {"# nothing\n", "m.toml: a material file holds [materials.\"NAME\"] tables, and this one none"},
  };
  for (const auto& [text, message] : rows) {
    SCOPED_TRACE(text);
    try {
      read_material_file(text, "m.toml");
      ADD_FAILURE() << "no error";
    } catch (const CaseError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

TEST(MaterialFile, TypedKeysDensityAndSource) {
  const std::vector<LibraryMaterial> m = read_material_file(
      "[materials.\"resin\"]\nunits = \"N-mm\"\nsource = \"test coupons, 2024\"\nE1 = 3500.0\nE2 = 3500\n"
      "G12 = 1300\nnu12 = 0.35\nalpha1 = 60e-6\nalpha2 = 60e-6\ndensity = 1.2e-9\nply_thickness = 0.2\n"
      "Xt = 80\nXc = 120\nYt = 80\nYc = 120\nS = 50\n",
      "m.toml");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].units, mech::UnitSystem::N_mm);
  EXPECT_EQ(m[0].material.source, "test coupons, 2024");
  EXPECT_EQ(*m[0].material.density, 1.2e-9);
  EXPECT_EQ(*m[0].ply_thickness, 0.2);
  EXPECT_EQ(m[0].material.beta1, 0);  // missing: 0, as in a case
  EXPECT_FALSE(m[0].strengths.e1t);
  // In SI: 1.2e-9 t/mm^3 is 1200 kg/m^3, 0.2 mm is 0.2e-3 m.
  const LibraryMaterial si = converted(m[0], mech::UnitSystem::SI);
  EXPECT_NEAR(*si.material.density, 1200, 1e-9);
  EXPECT_NEAR(*si.ply_thickness, 0.2e-3, 1e-18);
  EXPECT_NEAR(si.material.E1, 3.5e9, 1e-6);
}

// ---- The search path -----------------------------------------------------

class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TORVISK_MATERIALS", "XDG_DATA_HOME", "HOME"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
  }
  void TearDown() override {
    for (const char* name : {"TORVISK_MATERIALS", "XDG_DATA_HOME", "HOME"}) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

std::vector<std::string> paths() {
  std::vector<std::string> out;
  for (const MaterialFolder& f : material_search_path()) out.push_back(f.origin + " " + f.path);
  out.pop_back();  // the installed folder depends on where the program stands
  return out;
}

TEST_F(Environment, SearchOrder) {
  ::setenv("TORVISK_MATERIALS", "mine::/lab/shared:", 1);
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  ::setenv("HOME", "/home/eng", 1);
  EXPECT_EQ(paths(), (std::vector<std::string>{"TORVISK_MATERIALS mine", "TORVISK_MATERIALS /lab/shared",
                                               "working folder materials",
                                               "XDG_DATA_HOME /x/data/torvisk/materials"}));
  ::unsetenv("TORVISK_MATERIALS");
  ::setenv("XDG_DATA_HOME", "", 1);  // empty counts as unset
  EXPECT_EQ(paths(), (std::vector<std::string>{"working folder materials",
                                               "home /home/eng/.local/share/torvisk/materials"}));
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  EXPECT_EQ(paths(), (std::vector<std::string>{"working folder materials",
                                               "home /home/eng/.local/share/torvisk/materials"}));
  EXPECT_EQ(material_search_path().back().origin, "installed");
}

// ---- Cases ---------------------------------------------------------------

// A US library material in an SI and an N-mm case gives the stiffness of the
// SI values typed by hand (26.25 Msi = 180.98737894566946 GPa, ...), to round-off.
TEST_F(Folders, AUSLibraryMaterialInSIAndNmmCases) {
  fs::create_directories(folder("us"));
  fs::copy_file(kShipped + "/tsai-hahn-1980-us.toml", folder("us") + "/t.toml");
  MaterialLibrary lib = library({"us"});
  const std::string rest =
      "[laminate]\nlayup = \"[0/45/-45/90]s\"\nmaterial = \"cf\"\n[[load]]\nN = [1, 0, 0]\n";
  const Case si = read_case_toml("units = \"SI\"\n[materials.cf]\nlibrary = \"T300/5208\"\n" + rest, "si.toml", lib);
  const Case n_mm = read_case_toml("units = \"N-mm\"\n[materials.cf]\nlibrary = \"T300/5208\"\n" + rest, "mm.toml", lib);
  // By hand: psi * 6894.757293168361, in * 0.0254, 1/degF * 9/5.
  const Case typed = read_case_toml(
      "units = \"SI\"\n[materials.cf]\nE1 = 180987378945.66946\nE2 = 10.273188366820858e9\n"
      "G12 = 7.170547584895095e9\nnu12 = 0.28\nalpha1 = 0.0198e-6\nalpha2 = 22.5e-6\nbeta2 = 0.6\n"
      "[laminate]\nlayup = \"[0/45/-45/90]s\"\nply_thickness = 0.000127\nmaterial = \"cf\"\n[[load]]\nN = [1, 0, 0]\n",
      "typed.toml", lib);
  const mech::Response a = mech::analyse(si.laminate, si.loads[0]);
  const mech::Response b = mech::analyse(n_mm.laminate, n_mm.loads[0]);
  const mech::Response t = mech::analyse(typed.laminate, typed.loads[0]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double scale = t.A.cwiseAbs().maxCoeff();
      EXPECT_NEAR(a.A(i, j), t.A(i, j), 1e-13 * scale);
      EXPECT_NEAR(b.A(i, j) * 1e3, t.A(i, j), 1e-13 * scale);  // N/mm to N/m
      const double dscale = t.D.cwiseAbs().maxCoeff();
      EXPECT_NEAR(a.D(i, j), t.D(i, j), 1e-13 * dscale);
      EXPECT_NEAR(b.D(i, j) * 1e-3, t.D(i, j), 1e-13 * dscale);  // N*mm to N*m
    }
  EXPECT_NEAR(si.laminate.materials[0].alpha1, 0.0198e-6, 1e-22);
  ASSERT_TRUE(n_mm.laminate.materials[0].strengths);
  EXPECT_NEAR(n_mm.laminate.materials[0].strengths->Xt, 217.5e3 * 6894.757293168361e-6, 1e-9);  // MPa
}

}  // namespace
}  // namespace torvisk::cases
