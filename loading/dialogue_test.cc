// The loading dialogue, run on the string console: every prompt and echo
// byte for byte, the values stored, and the moisture question variants.
#include <string>
#include <vector>

#include "loading/loading.h"
#include "loading/test_support.h"

namespace torvisk::testing {
namespace {

const std::string kStoredQuestion =
    kEmpty + row(" Has the loading configuration been stored in a", 53) +
    row(" TORVISK-generated ASCII datafile?", 53) + kEmpty;

const std::string kTypedNotice =
    kEmpty + row("   ** Answer the questions below to record the   **", 53) +
    row("   ** loading configuration.                     **", 53) + kEmpty +
    kEmpty + row(" Do you wish to consider mechanical loads?", 53) + kEmpty;

std::string two_line_load_prompt(const char* first, const char* second) {
  return kEmpty + row(first, 52) + row(second, 52) + kEmpty;
}

const std::string kLoadPrompts =
    two_line_load_prompt(" What is the applied load in the x-direction?",
                         " (i.e. P-x, load per unit length)") +
    two_line_load_prompt(" What is the applied load in the y-direction?",
                         " (i.e. P-y, load per unit length)") +
    kEmpty + row(" What is the applied shear, P-xy (per unit length) ?", 52) + kEmpty +
    two_line_load_prompt(" What is the applied bending moment Mxx ?", " (per unit length)") +
    two_line_load_prompt(" What is the applied bending moment Myy ?", " (per unit length)") +
    two_line_load_prompt(" What is the applied twisting moment Mxy ?", " (per unit length)");

/// The temperature questions, each with its echo line as shown.
std::string temperatures(const std::string& service_echo, const std::string& cure_echo) {
  return kEmpty + row(" What will be the service temperature (Celsius) ?", 51) + kEmpty +
         kEmpty + "\r\n" + service_echo +
         kEmpty + row(" What was the cure temperature of the laminate?", 51) + kEmpty +
         kEmpty + "\r\n" + cure_echo;
}

const std::string kMoisturePromptStart =
    kEmpty + row(" What will be the final moisture concentration (in", 51);

std::string laminate_moisture(const std::string& echo) {
  return kMoisturePromptStart + row(" percent) for the laminate ?", 28) + kEmpty +
         kEmpty + "\r\n" + echo;
}

std::string material_moisture(int m, const std::string& echo) {
  return kMoisturePromptStart + "\r\npercent) for material number " + std::to_string(m) + "?" +
         kEmpty + "\r\n" + echo;
}

const std::string kTemperatures20And120 =
    temperatures("The ambient service temperature is 0.2000E+02 degrees.",
                 "The composite cure temperature was 0.1200E+03 degrees.");

using LoadingDialogueTest = LoadingTest;

// Any answer but N or n means stored: nothing else is asked or set here.
TEST_F(LoadingDialogueTest, StoredLoadingAsksNothingMore) {
  for (const std::string answer : {"y", "Y", "", " n", "x", "yes"}) {
    SCOPED_TRACE("answer '" + answer + "'");
    s.NMECH(1) = 7.0f;
    use_string_console(answer + "\n");
    LODQUIZ(s);
    EXPECT_EQ(take_console_output(), kStoredQuestion);
    EXPECT_EQ(s.ANSFILE, answer.empty() ? ' ' : answer[0]);
    EXPECT_EQ(s.ANSSTRN, '\0');
    EXPECT_EQ(s.NMECH(1), 7.0f);
  }
}

TEST_F(LoadingDialogueTest, TypedLoadsAndEnvironmentOnePlyMaterial) {
  s.ANSSTRN = 'Y';  // as an earlier load case from a hand-edited file left it
  use_string_console("n\ny\n1000.\n0.\n2.5E3\n0.\n0.\n-150.\n20.\n120.\n.5\n");
  LODQUIZ(s);
  EXPECT_EQ(take_console_output(),
            kStoredQuestion + kTypedNotice + kLoadPrompts + kTemperatures20And120 +
                laminate_moisture("The moisture content is    0.50%."));
  EXPECT_EQ(s.ANSFILE, 'n');
  EXPECT_EQ(s.ANSSTRN, 'N');
  EXPECT_EQ(s.ANSLOAD, 'y');
  EXPECT_EQ(s.NMECH(1), 1000.0f);
  EXPECT_EQ(s.NMECH(2), 0.0f);
  EXPECT_EQ(s.NMECH(3), 2500.0f);
  EXPECT_EQ(s.MMECH(1), 0.0f);
  EXPECT_EQ(s.MMECH(2), 0.0f);
  EXPECT_EQ(s.MMECH(3), -150.0f);
  EXPECT_EQ(s.TSERV, 20.0f);
  EXPECT_EQ(s.TCURE, 120.0f);
  EXPECT_EQ(s.MOIST(1), 0.5f);
}

// Loads of an earlier load case do not survive a case without loads.
TEST_F(LoadingDialogueTest, NoMechanicalLoadsSkipsPromptsAndZeroesLoads) {
  for (int i = 1; i <= 3; ++i) {
    s.NMECH(i) = 10.0f * i;
    s.MMECH(i) = -5.0f * i;
  }
  use_string_console("N\nn\n20.\n120.\n.5\n");
  LODQUIZ(s);
  EXPECT_EQ(take_console_output(), kStoredQuestion + kTypedNotice + kTemperatures20And120 +
                                       laminate_moisture("The moisture content is    0.50%."));
  EXPECT_EQ(s.ANSLOAD, 'n');
  EXPECT_EQ(s.ANSSTRN, 'N');
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(s.NMECH(i), 0.0f);
    EXPECT_EQ(s.MMECH(i), 0.0f);
  }
}

// An empty line at the loads question is a yes, stored as a blank.
TEST_F(LoadingDialogueTest, EmptyLoadsAnswerAsksTheLoads) {
  use_string_console("n\n\n1.\n2.\n3.\n4.\n5.\n6.\n0.\n0.\n0.\n");
  LODQUIZ(s);
  EXPECT_EQ(s.ANSLOAD, ' ');
  EXPECT_EQ(s.NMECH(3), 3.0f);
  EXPECT_EQ(s.MMECH(3), 6.0f);
}

// Reals are read under G20.10: without a point the last ten digits are decimals.
TEST_F(LoadingDialogueTest, LoadsWithoutPointHaveTenImpliedDecimals) {
  use_string_console("n\ny\n100\n100.\n\n5E3\n.5\n-2.5E3\n0.\n0.\n0.\n");
  LODQUIZ(s);
  EXPECT_EQ(s.NMECH(1), 1.0e-8f);
  EXPECT_EQ(s.NMECH(2), 100.0f);
  EXPECT_EQ(s.NMECH(3), 0.0f);
  EXPECT_EQ(s.MMECH(1), 5.0e-7f);
  EXPECT_EQ(s.MMECH(2), 0.5f);
  EXPECT_EQ(s.MMECH(3), -2500.0f);
}

TEST_F(LoadingDialogueTest, TemperatureEchoesUnderE10_4) {
  use_string_console("n\nn\n-15.\n0.\n0.\n");
  LODQUIZ(s);
  EXPECT_EQ(take_console_output(),
            kStoredQuestion + kTypedNotice +
                temperatures("The ambient service temperature is -.1500E+02 degrees.",
                             "The composite cure temperature was 0.0000E+00 degrees.") +
                laminate_moisture("The moisture content is    0.00%."));
}

// One question per ply material exactly when there are two or more of them;
// the core material (material NMAT) is never asked and keeps its value.
struct MoistureCase {
  int nmat;
  char core;
  const char* typed;                // the moisture answers
  std::vector<float> moist;         // MOIST(1..3) afterwards; 9 is the value kept
  const char* expected_questions;   // "L" for the laminate, else one digit per material
};

TEST_F(LoadingDialogueTest, MoistureQuestionsFollowThePlyMaterialCount) {
  const MoistureCase cases[] = {
      {1, 'N', ".5\n", {0.5f, 9.0f, 9.0f}, "L"},
      {2, 'Y', ".5\n", {0.5f, 9.0f, 9.0f}, "L"},
      {0, 'n', ".5\n", {0.5f, 9.0f, 9.0f}, "L"},
      {2, 'N', ".5\n1.25\n", {0.5f, 1.25f, 9.0f}, "12"},
      {3, 'Y', ".5\n1.25\n", {0.5f, 1.25f, 9.0f}, "12"},
      {3, ' ', ".5\n1.25\n", {0.5f, 1.25f, 9.0f}, "12"},
      {3, 'n', ".5\n1.25\n2.\n", {0.5f, 1.25f, 2.0f}, "123"},
  };
  const char* echoes[] = {"   0.50", "   1.25", "   2.00"};
  for (const MoistureCase& c : cases) {
    SCOPED_TRACE("NMAT " + std::to_string(c.nmat) + " core '" + c.core + "'");
    laminate(c.nmat, c.core);
    for (int m = 1; m <= kMaxMaterials; ++m) s.MOIST(m) = 9.0f;
    use_string_console(std::string("n\nn\n20.\n120.\n") + c.typed);
    LODQUIZ(s);
    std::string moisture;
    if (c.expected_questions[0] == 'L') {
      moisture = laminate_moisture("The moisture content is    0.50%.");
    } else {
      for (int m = 1; c.expected_questions[m - 1]; ++m)
        moisture += material_moisture(m, "The moisture content of material " +
                                             std::to_string(m) + " is " + echoes[m - 1] + "%.");
    }
    EXPECT_EQ(take_console_output(),
              kStoredQuestion + kTypedNotice + kTemperatures20And120 + moisture);
    for (int m = 1; m <= 3; ++m) EXPECT_EQ(s.MOIST(m), c.moist[m - 1]) << "MOIST(" << m << ")";
  }
}

void expect_fatal(const std::string& typed, RecordError::Kind kind,
                  const std::vector<std::string>& chain_start, AnalysisState& s) {
  use_string_console(typed);
  const RecordError error = error_of([&] { LODQUIZ(s); });
  EXPECT_EQ(error.kind, kind);
  EXPECT_TRUE(error.is_console);
  EXPECT_EQ(error.file, "STDIN");
  ASSERT_GE(error.chain.size(), chain_start.size());
  for (std::size_t i = 0; i < chain_start.size(); ++i) EXPECT_EQ(error.chain[i], chain_start[i]);
}

// A typed, unsaved load case leaves the loading file name of an earlier
// case: the next report header still names that file.
TEST_F(LoadingDialogueTest, TypedUnsavedCaseKeepsTheEarlierLoadingFileName) {
  s.LODFILE = name12("hot.lod");
  use_string_console("n\nn\n20.\n120.\n.5\nn\n");
  LODQUIZ(s);
  LODREAD(s);
  LODWRIT(s);
  EXPECT_EQ(s.ANSSAVE, 'n');
  EXPECT_EQ(s.LODFILE, name12("hot.lod"));
}

// A bad number is fatal; the report names the asking procedure and its caller.
TEST_F(LoadingDialogueTest, InvalidLoadNamesRDMELDCalledByLODQUIZ) {
  expect_fatal("n\ny\nabc\n", RecordError::invalid_character, {"RDMELD", "LODQUIZ"}, s);
}

TEST_F(LoadingDialogueTest, InvalidTemperatureNamesRDENLDCalledByLODQUIZ) {
  expect_fatal("n\nn\n1..5\n", RecordError::invalid_character, {"RDENLD", "LODQUIZ"}, s);
}

}  // namespace
}  // namespace torvisk::testing
