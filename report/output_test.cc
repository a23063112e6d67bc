// OUTPUT: the destination menu, its invalid-response loop, the file-name
// prompt, the report file's header and the order of the pages.
#include <gtest/gtest.h>

#include "record/record_io.h"
#include "report/report.h"
#include "report/test_support.h"

namespace torvisk {
namespace {

using namespace torvisk::testing;
using Lines = std::vector<std::string>;

const Lines kMenu = records({empty(3),
                             {pad(" Output options:                 Enter:", 39)},
                             empty(1),
                             {pad("    Screen and File                1", 39),
                              pad("    Screen only                    2", 39),
                              pad("    File only                      3", 39)},
                             empty(1)});
const Lines kInvalid = {pad(" **** Invalid response ****", 39), ""};
const Lines kNamePrompt = {"", pad(" What would you like to call the output file?", 48), ""};

/// A small laminate state: nonsymmetric (no question on the constants page),
/// one ply, so the screen pages pause four times.
std::unique_ptr<AnalysisState> report_state() {
  auto s = fresh_state();
  s->ANSSYM = 'N';
  s->NPLY = 1;
  s->THETA(1) = 30.0f;
  s->THICK(1) = 0.125f;
  s->AMAT(1, 1) = 2.5e7f;
  s->EPS0(1) = 3.0e-4f;
  s->E12TT(1, 1) = 2.0e-4f;
  return s;
}
const std::string kPauseLines = "\n\n\n\n";

/// What the five screen pages show for this state, in their order.
std::string screen_pages(AnalysisState& s) {
  use_string_console(kPauseLines);
  SHOWMAT(s);
  SHOWINV(s);
  SHOWENG(s);
  SHSTXY(s);
  SHST12(s);
  return take_console_output();
}

/// What the five file pages write, in their order, after the header.
/// The string files must be in use; the pages' file leaves none behind.
std::string file_pages(const AnalysisState& s) {
  open(name12("pages.txt"));
  for (auto page : {WRITMAT, WRITINV, WRITENG, WRSTXY, WRST12}) page(s);
  close();
  return take_string_file("pages.txt");
}

TEST(ReportOutput, ScreenOnlyAsksNoNameAndWritesNoFile) {
  TestUnits units;
  auto s = report_state();
  const std::string pages = screen_pages(*s);
  use_string_console("2\n" + kPauseLines);
  OUTPUT(*s);
  EXPECT_EQ(take_console_output(), console_bytes(kMenu) + pages);
  EXPECT_TRUE(stored_names().empty());
}

// 0 and 4 are no option; an empty line and a blank first column read as 0.
TEST(ReportOutput, InvalidResponsesShowTheWholeMenuAgain) {
  TestUnits units;
  auto s = report_state();
  const std::string pages = screen_pages(*s);
  use_string_console("0\n4\n9\n\n 2\n2\n" + kPauseLines);
  OUTPUT(*s);
  Lines shown;
  for (int attempt = 0; attempt < 5; ++attempt) shown = records({shown, kMenu, kInvalid});
  EXPECT_EQ(take_console_output(), console_bytes(records({shown, kMenu})) + pages);
}

// Only the first column counts: 12 is option 1, 3x is option 3.
TEST(ReportOutput, ColumnsAfterTheFirstAreIgnored) {
  for (const char* typed : {"12\nrep.out\n", "3x\nrep.out\n", "1 9\nrep.out\n"}) {
    TestUnits units;
    auto s = report_state();
    use_string_console(typed + kPauseLines);
    OUTPUT(*s);
    take_console_output();
    EXPECT_EQ(stored_names(), Lines{"rep.out"}) << typed;
  }
}

// A letter, a point or a sign alone is not an invalid response but an input
// error: the fatal error report names OUTPUT as the running procedure.
TEST(ReportOutput, ALetterIsAnInputError) {
  for (const char* typed : {"a\n", "x2\n", ".\n", "-\n", "+\n"}) {
    TestUnits units;
    auto s = report_state();
    use_string_console(typed);
    const RecordError error = error_of([&] { OUTPUT(*s); });
    EXPECT_EQ(error.kind, RecordError::invalid_character) << typed;
    EXPECT_EQ(error.file, "STDIN");
    EXPECT_TRUE(error.is_console);
    ASSERT_FALSE(error.chain.empty());
    EXPECT_EQ(error.chain.front(), "OUTPUT");
    EXPECT_EQ(take_console_output(), console_bytes(kMenu));
  }
}

// A name never entered holds zero bytes; the header shows 12 blanks.
TEST(ReportOutput, FileOnlyWritesHeaderAndPagesAndShowsNoPage) {
  TestUnits units;
  auto s = report_state();
  s->LODFILE = name12("case1.lod");
  const std::string pages = file_pages(*s);
  use_string_console("3\nrep.out\n");
  OUTPUT(*s);
  EXPECT_EQ(take_console_output(), console_bytes(records({kMenu, kNamePrompt})));
  EXPECT_EQ(s->OUTFILE, name12("rep.out"));
  EXPECT_EQ(stored_names(), Lines{"rep.out"});
  EXPECT_EQ(stored("rep.out"),
            file_records({" Laminate data file =             ", " Loading data file  = case1.lod   "}) +
                pages);
}

TEST(ReportOutput, ScreenAndFileWritesTheFileBeforeTheFirstScreenPage) {
  TestUnits units;
  auto s = report_state();
  s->LAMFILE = name12("plate.lam");
  s->LODFILE = name12("hot.lod");
  const std::string file = file_pages(*s);
  const std::string screen = screen_pages(*s);
  use_string_console("1\nrep.out\n" + kPauseLines);
  OUTPUT(*s);
  EXPECT_EQ(take_console_output(), console_bytes(records({kMenu, kNamePrompt})) + screen);
  EXPECT_EQ(stored("rep.out"),
            file_records({" Laminate data file = plate.lam   ", " Loading data file  = hot.lod     "}) +
                file);
}

// With nothing typed for the first pause the run ends there, at the first
// screen page: by then the report file must already be complete and closed.
TEST(ReportOutput, ScreenAndFileReportIsCompleteAtTheFirstPause) {
  TestUnits units;
  auto s = report_state();
  s->LAMFILE = name12("plate.lam");
  const std::string file = file_pages(*s);
  use_string_console("1\nrep.out\n");
  const RecordError error = error_of([&] { OUTPUT(*s); });
  EXPECT_EQ(error.kind, RecordError::end_of_file);
  EXPECT_TRUE(error.is_console);
  const std::string shown = take_console_output();
  const std::string before_pages = console_bytes(records({kMenu, kNamePrompt}));
  ASSERT_GT(shown.size(), before_pages.size());
  EXPECT_EQ(shown.substr(0, before_pages.size()), before_pages);
  EXPECT_NE(shown.find("Press Enter to Continue."), std::string::npos);
  EXPECT_EQ(stored("rep.out"),
            file_records({" Laminate data file = plate.lam   ", " Loading data file  =             "}) +
                file);
}

// The name is the first word of the first 12 columns typed; a blank name is a
// temporary file that leaves nothing behind.
TEST(ReportOutput, FileNameRules) {
  const std::pair<const char*, Lines> cases[] = {
      {"averyverylongname.txt", {"averyverylon"}},
      {"  lead.out", {"lead.out"}},
      {"my report", {"my"}},
      {"", {}},
      {"     ", {}},
  };
  for (const auto& [typed, files] : cases) {
    TestUnits units;
    auto s = report_state();
    use_string_console("3\n" + std::string(typed) + "\n");
    OUTPUT(*s);
    EXPECT_EQ(stored_names(), files) << '"' << typed << '"';
  }
}

// A second report under the same name replaces the first whole.
TEST(ReportOutput, SameNameTwiceKeepsTheLaterReportOnly) {
  TestUnits units;
  auto s = report_state();
  s->NPLY = 3;
  use_string_console("3\nrep.out\n");
  OUTPUT(*s);
  s->NPLY = 1;
  s->EPS0(1) = -7.5e-4f;
  const std::string later = file_pages(*s);
  use_string_console("3\nrep.out\n");
  OUTPUT(*s);
  const std::string header =
      file_records({" Laminate data file =             ", " Loading data file  =             "});
  EXPECT_EQ(stored("rep.out"), header + later);
}

}  // namespace
}  // namespace torvisk
