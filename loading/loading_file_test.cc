// The loading data file: the records LODWRIT writes, column for column, and
// what LODREAD takes back from them, with the save and file-name dialogue.
#include <filesystem>
#include <string>

#include "loading/loading.h"
#include "loading/test_support.h"

namespace torvisk::testing {
namespace {

const std::string kSaveQuestion =
    kEmpty + row(" Do you wish to save the loading parameters for", 48) +
    row(" faster and easier input of data ? (Y/N)", 48) + kEmpty;
const std::string kSaveNamePrompt =
    kEmpty + row(" What would you like to call the output file?", 48) + kEmpty;
const std::string kReadNamePrompt =
    kEmpty + "\r\nWhat is the name of the file which contains the loading data ? " + kEmpty;

// The typed example: loads 1000., 0., 0., 0., 0., 0.; 20. and 120. degrees;
// moisture 0.5 for the one ply material of a laminate without core.
void typed_example(AnalysisState& s) {
  s.ANSFILE = 'n';
  s.ANSSTRN = 'N';
  s.ANSLOAD = 'Y';
  s.NMECH(1) = 1000.0f;
  s.TSERV = 20.0f;
  s.TCURE = 120.0f;
  s.MOIST(1) = 0.5f;
}

// Thirteen records: labels in front of every value, CR LF after each.
const std::string kExampleFile =
    " Strain input? N  Load input? Y\r\n"
    " Mechanical Loading:   \r\n"
    "     Nsubxx =   0.1000E+04\r\n"
    "     Nsubyy =   0.0000E+00\r\n"
    "     Nsubxy =   0.0000E+00\r\n"
    "     Msubxx =   0.0000E+00\r\n"
    "     Msubyy =   0.0000E+00\r\n"
    "     Msubxy =   0.0000E+00\r\n"
    " Environmental Loading:\r\n"
    "      Tserv =   20.00\r\n"
    "      Tcure =  120.00\r\n"
    "    Number of Materials =   1\r\n"
    "    Material #  1:  Equil. Moisture Content =   0.50 % by weight\r\n";

using LoadingWriterTest = LoadingTest;
using LoadingReaderTest = LoadingTest;

TEST_F(LoadingWriterTest, ExampleWritesThirteenRecordsColumnForColumn) {
  typed_example(s);
  use_string_console("y\nexample.lod\n");
  LODWRIT(s);
  EXPECT_EQ(take_console_output(), kSaveQuestion + kSaveNamePrompt);
  EXPECT_EQ(s.ANSSAVE, 'y');
  EXPECT_EQ(s.LODFILE, name12("example.lod"));
  EXPECT_EQ(stored("example.lod"), kExampleFile);
}

// A core material has no moisture record; the count says so.
TEST_F(LoadingWriterTest, CoreAndTwoPlyMaterialsWriteTwoMoistureRecords) {
  typed_example(s);
  laminate(3, 'y');
  s.ANSLOAD = ' ';
  s.NMECH(1) = -150.0f;
  s.MMECH(2) = 0.15625f;
  s.TSERV = -15.25f;
  s.MOIST(2) = 1.25f;
  s.MOIST(3) = 7.0f;
  use_string_console("\n  core.lod  x\n");
  LODWRIT(s);
  EXPECT_EQ(take_console_output(), kSaveQuestion + kSaveNamePrompt);
  EXPECT_EQ(stored("core.lod"),
            " Strain input? N  Load input?  \r\n"
            " Mechanical Loading:   \r\n"
            "     Nsubxx =  -0.1500E+03\r\n"
            "     Nsubyy =   0.0000E+00\r\n"
            "     Nsubxy =   0.0000E+00\r\n"
            "     Msubxx =   0.0000E+00\r\n"
            "     Msubyy =   0.1563E+00\r\n"
            "     Msubxy =   0.0000E+00\r\n"
            " Environmental Loading:\r\n"
            "      Tserv =  -15.25\r\n"
            "      Tcure =  120.00\r\n"
            "    Number of Materials =   2\r\n"
            "    Material #  1:  Equil. Moisture Content =   0.50 % by weight\r\n"
            "    Material #  2:  Equil. Moisture Content =   1.25 % by weight\r\n");
}

TEST_F(LoadingWriterTest, NoSaveWritesNothing) {
  typed_example(s);
  for (const char* answer : {"n\n", "N\n", "no\n"}) {
    use_string_console(answer);
    LODWRIT(s);
    EXPECT_EQ(take_console_output(), kSaveQuestion);
  }
  EXPECT_EQ(files(), "");
}

// An all-blank name saves to a temporary file that is gone once closed.
TEST_F(LoadingWriterTest, BlankNameSavesNothing) {
  typed_example(s);
  use_string_console("y\n\n");
  LODWRIT(s);
  EXPECT_EQ(take_console_output(), kSaveQuestion + kSaveNamePrompt);
  EXPECT_EQ(s.LODFILE, name12(""));
  EXPECT_EQ(files(), "");
}

// A loading read from a file is never offered for saving.
TEST_F(LoadingWriterTest, StoredLoadingIsNotOfferedForSaving) {
  typed_example(s);
  s.ANSFILE = ' ';
  use_string_console("");
  LODWRIT(s);
  EXPECT_EQ(take_console_output(), "");
  EXPECT_EQ(files(), "");
}

TEST_F(LoadingWriterTest, SavingOverALongerFileLeavesOnlyTheNewRecords) {
  typed_example(s);
  store("old.lod", kExampleFile + kExampleFile + "tail\r\n");
  use_string_console("y\nold.lod\n");
  LODWRIT(s);
  EXPECT_EQ(stored("old.lod"), kExampleFile);
}

// Typed loads become four significant digits, temperatures and moisture
// hundredths; the flags come back as the very characters stored.
TEST_F(LoadingReaderTest, ReadsBackWhatWasSaved) {
  typed_example(s);
  laminate(2, 'n');
  s.ANSLOAD = ' ';
  s.NMECH(2) = 123.456f;
  s.NMECH(3) = -0.00015627f;
  s.MMECH(1) = 1.0e6f;
  s.MMECH(3) = -150.0f;
  s.TCURE = 120.006f;
  s.MOIST(2) = 1.234f;
  use_string_console("y\nsaved.lod\n");
  LODWRIT(s);

  // A later load case on the same laminate, every loading value spoilt first.
  for (int i = 1; i <= 3; ++i) s.NMECH(i) = s.MMECH(i) = 99.0f;
  s.TSERV = s.TCURE = s.MOIST(1) = s.MOIST(2) = 99.0f;
  s.ANSSTRN = s.ANSLOAD = 'x';
  s.ANSFILE = 'y';
  use_string_console("saved.lod\n");
  LODREAD(s);
  EXPECT_EQ(take_console_output(), kReadNamePrompt);
  EXPECT_EQ(s.LODFILE, name12("saved.lod"));
  EXPECT_EQ(s.ANSSTRN, 'N');
  EXPECT_EQ(s.ANSLOAD, ' ');
  EXPECT_EQ(s.NMECH(1), 1000.0f);
  EXPECT_EQ(s.NMECH(2), 123.5f);
  EXPECT_EQ(s.NMECH(3), -0.0001563f);
  EXPECT_EQ(s.MMECH(1), 1.0e6f);
  EXPECT_EQ(s.MMECH(2), 0.0f);
  EXPECT_EQ(s.MMECH(3), -150.0f);
  EXPECT_EQ(s.TSERV, 20.0f);
  EXPECT_EQ(s.TCURE, 120.01f);
  EXPECT_EQ(s.MOIST(1), 0.5f);
  EXPECT_EQ(s.MOIST(2), 1.23f);
  EXPECT_EQ(files(), "saved.lod\n");
}

// A core laminate: two moisture records written and read back, the core
// material's moisture untouched by both.
TEST_F(LoadingReaderTest, CoreLaminateReadsBackTwoMoistureRecords) {
  typed_example(s);
  laminate(3, 'Y');
  s.MOIST(2) = 1.25f;
  s.MOIST(3) = 7.0f;
  use_string_console("y\ncore.lod\n");
  LODWRIT(s);
  s.MOIST(1) = s.MOIST(2) = 99.0f;
  s.MOIST(3) = 8.0f;
  s.ANSFILE = 'y';
  use_string_console("core.lod\n");
  LODREAD(s);
  EXPECT_EQ(s.MOIST(1), 0.5f);
  EXPECT_EQ(s.MOIST(2), 1.25f);
  EXPECT_EQ(s.MOIST(3), 8.0f);
}

// F7.2 holds four integer digits: a save whose value would show as asterisks
// could never be read back, so it is refused before anything is written,
// naming the record and the last column of the first field that does not
// fit; a file already under that name is untouched.
TEST_F(LoadingReaderTest, ValueBeyondF7_2RefusesTheSaveAndKeepsTheOldFile) {
  struct Row {
    const char* name;
    float* value;
    long record;
    int position;
  };
  const Row rows[] = {
      {"service temperature", &s.TSERV, 10, 21},  // "      Tserv =" and F7.2
      {"cure temperature", &s.TCURE, 11, 21},
      {"moisture", &s.MOIST(1), 13, 52},  // "    Material #", I3, 28 columns, F7.2
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    typed_example(s);
    *row.value = 12345.0f;
    store("hot.lod", "older loading\r\n");
    use_string_console("y\nhot.lod\n");
    const RecordError error = error_of([&] { LODWRIT(s); });
    EXPECT_EQ(fatal_report(error), "\r\nNumber out of range,\r\n File=hot.lod, Unit=10, Record=" +
                                       std::to_string(row.record) + ", Position=" +
                                       std::to_string(row.position) + "\r\n in LODWRIT\r\n");
    close_all();
    EXPECT_EQ(stored("hot.lod"), "older loading\r\n");
  }
}

TEST_F(LoadingReaderTest, TypedLoadingReadsNothing) {
  s.ANSFILE = 'N';
  s.TSERV = 5.0f;
  use_string_console("");
  LODREAD(s);
  EXPECT_EQ(take_console_output(), "");
  EXPECT_EQ(s.TSERV, 5.0f);
}

// Only a hand-edited file holds another strain flag; it is taken as stored.
// Labels and the stored material count are never looked at; the core
// material's moisture keeps its value.
TEST_F(LoadingReaderTest, TakesValuesByColumnOnlyForTheCurrentPlyMaterials) {
  laminate(2, 'Y');
  s.ANSFILE = 'y';
  s.MOIST(2) = 3.0f;
  store("hand.lod",
           "xxxxxxxxxxxxxxxYxxxxxxxxxxxxxxy\r\n"
           "\r\n"
           "              1.5-3\r\n"
           "abcdefghijklmn  2.\r\n"
           "\r\n"
           "              -7.\r\n"
           "              0.1000E+01\r\n"
           "                   0.25D+1\r\n"
           "anything\r\n"
           "      Tserv = -3.25\r\n"
           "      Tcure = 100.   \r\n"
           "    Number of Materials =   7\r\n"
           "    Material #  1:  Equil. Moisture Content =1.25   % by weight\r\n"
           "    Material #  2:  Equil. Moisture Content =   2.00 % by weight\r\n");
  use_string_console("hand.lod\n");
  LODREAD(s);
  EXPECT_EQ(s.ANSSTRN, 'Y');
  EXPECT_EQ(s.ANSLOAD, 'y');
  EXPECT_EQ(s.NMECH(1), 1.5e-3f);
  EXPECT_EQ(s.NMECH(2), 2.0f);
  EXPECT_EQ(s.NMECH(3), 0.0f);
  EXPECT_EQ(s.MMECH(1), -7.0f);
  EXPECT_EQ(s.MMECH(2), 1.0f);
  EXPECT_EQ(s.MMECH(3), 2.5f);
  EXPECT_EQ(s.TSERV, -3.25f);
  EXPECT_EQ(s.TCURE, 100.0f);
  EXPECT_EQ(s.MOIST(1), 1.25f);
  EXPECT_EQ(s.MOIST(2), 3.0f);
}

TEST_F(LoadingReaderTest, FewerMoistureRecordsThanPlyMaterialsIsFatal) {
  laminate(3, 'n');
  s.ANSFILE = 'y';
  store("short.lod", kExampleFile);
  use_string_console("short.lod\n");
  const RecordError error = error_of([&] { LODREAD(s); });
  EXPECT_EQ(error.kind, RecordError::end_of_file);
  EXPECT_EQ(error.file, "short.lod");
  EXPECT_FALSE(error.is_console);
  ASSERT_FALSE(error.chain.empty());
  EXPECT_EQ(error.chain[0], "LODREAD");
  EXPECT_EQ(s.MOIST(1), 0.5f);  // read before the file ended
  EXPECT_EQ(stored("short.lod"), kExampleFile);
}

// Read-only: a missing loading file is fatal and nothing is created.
TEST_F(LoadingReaderTest, MissingFileIsFatalAndCreatesNothing) {
  s.ANSFILE = 'y';
  use_string_console("none.lod\n");
  const RecordError error = error_of([&] { LODREAD(s); });
  EXPECT_EQ(error.kind, RecordError::open_failed);
  ASSERT_FALSE(error.chain.empty());
  EXPECT_EQ(error.chain[0], "LODREAD");
  close_all();
  EXPECT_EQ(files(), "");
}

// A file saved for more ply materials: the first NPMAT values, the rest ignored.
TEST_F(LoadingReaderTest, ExtraMoistureRecordsAreIgnored) {
  laminate(1, 'N');
  s.ANSFILE = 'Y';
  store("more.lod",
           kExampleFile +
               "    Material #  2:  Equil. Moisture Content = garbage % by weight\r\n");
  use_string_console("more.lod\n");
  LODREAD(s);
  EXPECT_EQ(s.MOIST(1), 0.5f);
  EXPECT_EQ(s.MOIST(2), 0.0f);
}

}  // namespace
}  // namespace torvisk::testing
