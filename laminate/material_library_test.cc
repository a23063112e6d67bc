// MATERLS and the shipped library files: lookup, selection, refusals, and the
// SI and inch-pound files holding the same materials.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "laminate/laminate.h"
#include "laminate/test_support.h"

namespace torvisk::testing {
namespace {

const std::filesystem::path kData = std::filesystem::path(TORVISK_SOURCE_DIR) / "data";

// A library of `entries` made-up entries: entry k has E1 = k and thickness k/1000.
std::string library_of(int entries, int declared) {
  std::string text = "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\n";
  // The count must fill columns 22 and 23, which MATERLS reads under (21X,I2): 3 gets a blank
  // before it, 12 none. With three digits 2 - count.size() would wrap around, so declared must
  // stay below 100.
  std::string count = std::to_string(declared);
  text += std::string(21, '-') + std::string(2 - count.size(), ' ') + count + "\r\n";
  for (int k = 1; k <= entries; ++k) {
    text += " Entry " + std::to_string(k) + "\r\n";
    // Digits, point, zero and blanks make 12 characters, one E12.4 field: "12.0" is followed by 8
    // blanks.
    text += std::to_string(k) + ".0" + std::string(10 - std::to_string(k).size(), ' ') + "\r\n";
    // Four fields of 12 columns come first, so the thickness lands in the fifth, the tenth value
    // of the entry. Entry 12 gets 12.0E-3, or 0.012.
    text += "0.0         0.0         0.0         0.0         " + std::to_string(k) + ".0E-3\r\n";
  }
  return text;
}

class MaterlsTest : public LaminateTest {
 protected:
  std::string choose(const char* typed) { return run(MATERLS, typed); }
};

TEST_F(MaterlsTest, DeclinedAsksOnlyTheLibraryQuestion) {
  EXPECT_EQ(choose("n\n"), kEmpty + row(" Will your laminate be constructed of common ply", 50) +
                               row(" materials?  ( i.e. can the mechanical property", 50) +
                               row(" data be found in the accompanying data files", 50) +
                               row(" MATLDATA.MKS or MATLDATA.ENG ? )", 50) + kEmpty);
  EXPECT_EQ(s.ANSLIB, 'n');
}

TEST_F(MaterlsTest, TwoDigitSelectionAndRefusalsBeyondTheList) {
  store("MATLDATA.MKS", library_of(12, 12));
  s.NMAT = 1;
  s.ANSCORE = 'n';
  // The blank line is no N and so picks the MKS file. Of twelve entries, 13 lies above the list
  // and 0 below it; both are refused, and 12 shows that two digits are read.
  const std::string out = choose("y\n\n13\n0\n12\n");
  const std::string question = kEmpty + row(" Which material is your laminate made from?", 50);
  // A refused answer brings back the whole list, not just the question: two refusals and one
  // accepted answer make three.
  EXPECT_EQ(count(out, "Material Description"), 3);
  EXPECT_EQ(count(out, question + kInvalid), 2);
  EXPECT_NE(out.find(kEmpty + row(" Are you using MKS units (i.e. Newton-meters) ?", 50) +
                     row(" (For English units, i.e. inch-pounds, enter \"N\") ", 50) + kEmpty +
                     kEmpty + row("        Material Description", 50) + "ID Number " + kEmpty +
                     row(" Entry 1", 50) + "     1    " + row(" Entry 2", 50) + "     2    "),
            std::string::npos);
  EXPECT_EQ(s.MATPROP(1, E1), 12.0f);
  EXPECT_EQ(s.MATPROP(1, MTHICK), 0.012f);
  EXPECT_EQ(std::string(s.MATFILE.begin(), s.MATFILE.end()), "MATLDATA.MKS");
}

TEST_F(MaterlsTest, SeveralMaterialsAndTheCoreZeroed) {
  store("MATLDATA.ENG", library_of(3, 3));
  s.NMAT = 3;
  s.ANSCORE = 'y';
  // Planted in the core's row, which no selection fills, so that only the zeroing can remove it.
  s.MATPROP(3, E1) = 7.0f;
  // Two selections are enough for NMAT 3, the third material being the core. The same entry may
  // serve both.
  const std::string out = choose("y\nN\n2\n2\n");
  EXPECT_NE(out.find(kEmpty + kEmpty +
                     row(" Which material will be called \"Material # 1?\"", 46) + kEmpty),
            std::string::npos);
  EXPECT_NE(out.find("Which material will be called \"Material # 2?\""), std::string::npos);
  EXPECT_EQ(s.MATPROP(1, E1), 2.0f);
  EXPECT_EQ(s.MATPROP(2, E1), 2.0f);
  EXPECT_EQ(s.MATPROP(3, E1), 0.0f);
  EXPECT_EQ(std::string(s.MATFILE.begin(), s.MATFILE.end()), "MATLDATA.ENG");
}

TEST_F(MaterlsTest, MoreThan25EntriesEndTheRun) {
  store("MATLDATA.MKS", library_of(26, 26));
  s.NMAT = 1;
  s.ANSCORE = 'n';
  // The 1 is never read: the count is refused before the list is shown.
  use_string_console("y\ny\n1\n");
  const RecordError error = error_of([&] { MATERLS(s); });
  // Record 6 is the count line after the five headers; 21 skipped columns and a count of two
  // digits end at column 23.
  EXPECT_EQ(fatal_report(error),
            "\r\nNumber out of range,\r\n File=MATLDATA.MKS, Unit=10, Record=6, Position=23\r\n"
            " in MATERLS\r\n");
}

// The working directory's copy comes first, so a library beside the user's
// files wins over the installed one.
TEST_F(MaterlsTest, WorkingDirectoryCopyFirst) {
  store("MATLDATA.MKS", library_of(1, 1));
  EXPECT_EQ(library_path("MATLDATA.MKS"), "MATLDATA.MKS");
  // A name found nowhere comes back unchanged, so the lookup reports no failure; the open that
  // follows does, under the plain name.
  EXPECT_EQ(library_path("NOSUCH.LIB"), "NOSUCH.LIB");
}

// Descriptions come from a file: on a terminal every C0 control byte and DEL
// is shown as '?' (an escape sequence setting the window title, a clear
// screen); piped output keeps the bytes.
TEST_F(MaterlsTest, DescriptionControlBytesShowAsQuestionMarksOnATerminal) {
  const std::string hostile = " Title\x1b]0;owned\x07 \x1b[2J\x7f end";
  std::string library = library_of(1, 1);
  library.replace(library.find(" Entry 1"), 8, hostile);
  s.NMAT = 1;
  s.ANSCORE = 'n';
  for (bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    store("MATLDATA.MKS", library);
    use_string_console("y\n\n1\n", terminal);
    MATERLS(s);
    const std::string shown = take_console_output();
    const std::string expected =
        terminal ? "Title?]0;owned? ?[2J? end" : hostile.substr(1);
    // Each control byte turns into one '?', so the width is the same in both cases: 26 characters
    // and 24 blanks fill the 50 columns.
    EXPECT_NE(shown.find("\r\n" + expected + std::string(50 - hostile.size(), ' ') + "     1    "),
              std::string::npos);
  }
}

// On the disk, a name the system cannot look at counts as not found: the
// installed copy is tried next, and with none the read ends the run with its
// report (never an exception from the lookup itself).
class LibraryOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvisk-lib-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // One test takes the search permission from the folder; until it is given back, remove_all
    // could not reach the files inside.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  TestUnits units_{TestUnits::disk};
  std::filesystem::path previous_ = std::filesystem::current_path();
  std::filesystem::path dir_;
  std::unique_ptr<AnalysisState> state_ = fresh_state();
  // Bound to *state_, so it must stay declared after it.
  AnalysisState& s = *state_;
};

TEST_F(LibraryOnDisk, SymbolicLinkLoopCountsAsNotFound) {
  // The folder is still empty here, so any answer but the plain name means an installed copy,
  // which would be found in place of the broken link and let the run go on.
  if (library_path("MATLDATA.MKS") != "MATLDATA.MKS") GTEST_SKIP() << "an installed library exists";
  // The link's target is its own name, so following it never reaches a file.
  std::filesystem::create_symlink("MATLDATA.MKS", dir_ / "MATLDATA.MKS");
  EXPECT_EQ(library_path("MATLDATA.MKS"), "MATLDATA.MKS");
  s.NMAT = 1;
  s.ANSCORE = 'n';
  use_string_console("y\ny\n");
  const RecordError error = error_of([&] { MATERLS(s); });
  EXPECT_EQ(error.kind, RecordError::open_failed);
  EXPECT_EQ(error.file, "MATLDATA.MKS");
}

TEST_F(LibraryOnDisk, WorkingFolderWithoutSearchPermissionCountsAsNotFound) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser searches any folder";
  if (library_path("MATLDATA.MKS") != "MATLDATA.MKS") GTEST_SKIP() << "an installed library exists";
  put_file(dir_ / "MATLDATA.MKS", library_of(1, 1));
  // Read and write without execute means nothing in the folder can be looked up. The file must be
  // put there first, because creating it needs that same permission.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write);
  std::string found;
  EXPECT_NO_THROW(found = library_path("MATLDATA.MKS"));
  EXPECT_EQ(found, "MATLDATA.MKS");  // not seen: the plain name, as for a missing file
}

TEST_F(MaterlsTest, MissingLibraryEndsTheRunAndCreatesNothing) {
  if (library_path("MATLDATA.ENG") != "MATLDATA.ENG") GTEST_SKIP() << "an installed library exists";
  s.NMAT = 1;
  s.ANSCORE = 'n';
  use_string_console("y\nn\n");
  const RecordError error = error_of([&] { MATERLS(s); });
  EXPECT_EQ(error.kind, RecordError::open_failed);
  EXPECT_EQ(error.file, "MATLDATA.ENG");
  close_all();
  EXPECT_TRUE(stored_names().empty());
}

// The shipped files: the same entries in the same order, the inch-pound
// values the SI ones converted (moduli psi, expansion 1/degF, thickness in).
struct Entry {
  std::string description;
  float value[10];
};

// Reads the record layout with the same formats as MATERLS, but takes the count as it stands; the
// test checks afterwards that it lies between 5 and 25.
std::vector<Entry> read_library(const std::filesystem::path& path) {
  open_path(path.string());
  for (int header = 1; header <= 5; ++header) read(file, "(A1)", {});
  int entries = 0;
  read(file, "(21X,I2)", {&entries});
  std::vector<Entry> all(entries);
  for (Entry& e : all) {
    std::array<char, 60> description;
    float* p = e.value;
    read(file, "(A60)", {description});
    read(file, "(5E12.4)", {&p[0], &p[1], &p[2], &p[3], &p[4]});
    read(file, "(5E12.4)", {&p[5], &p[6], &p[7], &p[8], &p[9]});
    e.description.assign(description.begin(), description.end());
  }
  close();
  return all;
}

TEST(ShippedLibrary, BothFilesHoldTheSameMaterials) {
  const auto si = read_library(kData / "MATLDATA.MKS");
  const auto us = read_library(kData / "MATLDATA.ENG");
  ASSERT_GE(si.size(), 5u);
  ASSERT_LE(si.size(), 25u);
  ASSERT_EQ(si.size(), us.size());
  // Factors from an inch-pound value to its SI one, in the order of the ten values: psi to pascal,
  // 1/degF to 1/degC, inch to meter, and 1 where nothing is converted. 0.005 in gives 0.000127 m.
  const double per[10] = {6894.757, 6894.757, 6894.757, 1, 1.8, 1.8, 1, 1, 1, 0.0254};
  for (std::size_t k = 0; k < si.size(); ++k) {
    SCOPED_TRACE(si[k].description);
    EXPECT_EQ(si[k].description, us[k].description);
    EXPECT_EQ(si[k].description[0], ' ') << "the first column is the list's line control";
    EXPECT_LT(si[k].description.find_last_not_of(' '), 50u) << "the list shows 50 columns";
    for (int j = 0; j < 10; ++j) {
      // The tolerance below is a share of the SI value, so a zero there asks for an exact zero in
      // the other file.
      const double converted = double(us[k].value[j]) * per[j];
      // Tsai & Hahn give 0.005 in beside 0.125 mm: 1.6 % apart.
      EXPECT_NEAR(converted, si[k].value[j], std::fabs(si[k].value[j]) * 0.017) << "value " << j + 1;
    }
    // Values 7 to 9 are left out and may be zero.
    for (int j : {0, 1, 2, 3, 4, 5, 9}) EXPECT_NE(si[k].value[j], 0.0f) << "value " << j + 1;
  }
}

// Without a point E12.4 takes the last four digits as decimals, and 145 would be read as 0.0145.
TEST(ShippedLibrary, EveryValueFieldHasADecimalPoint) {
  for (const char* name : {"MATLDATA.MKS", "MATLDATA.ENG"}) {
    const std::string text = file_bytes(kData / name);
    std::size_t line_start = 0;
    int line = 0;
    while (line_start < text.size()) {
      const std::size_t end = text.find("\r\n", line_start);
      ASSERT_NE(end, std::string::npos) << name << ": every record ends with CR LF";
      ++line;
      if (line > 6 && (line - 7) % 3 != 0) {
        const std::string record = text.substr(line_start, end - line_start);
        // Five fields of 12 columns. The assertion ends the test before substr could start past
        // the end of a short record and throw.
        ASSERT_EQ(record.size(), 60u) << name << " line " << line;
        for (int field = 0; field < 5; ++field)
          EXPECT_NE(record.substr(field * 12, 12).find('.'), std::string::npos)
              << name << " line " << line;
      }
      line_start = end + 2;
    }
  }
}

}  // namespace
}  // namespace torvisk::testing
