// Table-driven tests of the record layer's statements: console line control,
// the pause, console input, the file unit, interrupts and the fatal error
// report. Expected texts are worked out by hand from the rules.
#include "record/record_io.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "record/test_support.h"

// Every allocation of this test program, so that one can be refused: the
// next one after refuse_next_allocation is set fails, once.
namespace {
std::atomic<bool> refuse_next_allocation{false};
}  // namespace

// GCC takes free() after an inlined operator new for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (refuse_next_allocation.exchange(false)) throw std::bad_alloc();
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace torvisk {
namespace {

using std::string;

using testing::error_of;
using testing::file_bytes;
using testing::name12;
using testing::put_file;
using testing::TestUnits;

// The file unit on the disk itself: each file test runs in a fresh directory
// of its own, which is also TMPDIR, so the temporary file can be seen there.
class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/record_io_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir) old_tmpdir_ = tmpdir;
    had_tmpdir_ = tmpdir != nullptr;
    setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    close_all();
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
    if (had_tmpdir_)
      setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  std::size_t files_in_dir() const {
    return std::size_t(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }
  TestUnits units_{TestUnits::disk};
  string dir_;
  std::filesystem::path old_dir_;
  string old_tmpdir_;
  bool had_tmpdir_ = false;
};

// ---------------------------------------------------------------------------
// Console output: first-character line control

TEST(ConsoleOutput, LineControlBytes) {
  struct Row {
    const char* format;
    const char* text;
    const char* bytes;
  };
  const Row rows[] = {
      // The first character is not shown; it chooses the advance before.
      {"(A5)", " abcd", "\r\nabcd"},
      {"(A5)", "0abcd", "\r\n\nabcd"},
      {"(A5)", "1abcd", "\r\n\fabcd"},
      {"(A5)", "+abcd", "\rabcd"},
      // A digit 2 to 9: CR and that digit plus one line feeds.
      {"(A5)", "2abcd", "\r\n\n\nabcd"},
      {"(A5)", "3abcd", "\r\n\n\n\nabcd"},
      {"(A5)", "4abcd", "\r\n\n\n\n\nabcd"},
      {"(A5)", "5abcd", "\r\n\n\n\n\n\nabcd"},
      {"(A5)", "6abcd", "\r\n\n\n\n\n\n\nabcd"},
      {"(A5)", "7abcd", "\r\n\n\n\n\n\n\n\nabcd"},
      {"(A5)", "8abcd", "\r\n\n\n\n\n\n\n\n\nabcd"},
      {"(A5)", "9abcd", "\r\n\n\n\n\n\n\n\n\n\nabcd"},
      {"(A5)", "&abcd", "abcd"},
      // Any other character acts as a blank (a library description's first letter).
      {"(A5)", "Xabcd", "\r\nabcd"},
      // Trailing blanks of the declared length are shown; nothing ends the record.
      {"(A8)", " abc", "\r\nabc    "},
      // An empty record is CR LF at its end; a leading / gives one advance.
      {"(/,A34)", " Do you wish to continue? (Y or N)",
       "\r\n\r\nDo you wish to continue? (Y or N)"},
      {"(A6,/)", " Name:", "\r\nName:\r\n"},
      {"(/,/,A3)", " ab", "\r\n\r\n\r\nab"},
      {"(/)", nullptr, "\r\n\r\n"},
      {"(/,/,/,/)", nullptr, "\r\n\r\n\r\n\r\n\r\n"},
      {"(A1)", nullptr, "\r\n"},
      // 1X begins the record with a blank; nX at the end writes nothing.
      {"(1X)", nullptr, "\r\n"},
      {"(A3,5X)", " ab", "\r\nab"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(string(row.format) + " " + (row.text ? row.text : "(no items)"));
    use_string_console("");
    if (row.text)
      write(console, row.format, {Text{row.text}});
    else
      write(console, row.format, {});
    EXPECT_EQ(take_console_output(), row.bytes);
  }
  use_process_console();
}

TEST(ConsoleOutput, FieldsShareTheRecordAndItemsRestartTheList) {
  use_string_console("");
  // A prompt split over two constants is one record.
  write(console, "(A4,A3)", {" abc", "def"});
  EXPECT_EQ(take_console_output(), "\r\nabcdef");
  write(console, "(1X,I3,F7.2,E12.4)", {5, 3.14159f, -123.456f});
  EXPECT_EQ(take_console_output(), "\r\n  5   3.14 -0.1235E+03");
  write(console, "(A5,I3,A8,F8.2,A7,E12.4,A6,I3)",
        {" Ply ", 12, "  Angle ", -45.0f, "  Thk  ", 0.000125f, "  Mat ", 3});
  EXPECT_EQ(take_console_output(), "\r\nPly  12  Angle   -45.00  Thk    0.1250E-03  Mat   3");
  // Variables are written as their values.
  int plies = 12;
  float angle = -45.0f;
  write(console, "(1X,I2,F7.2)", {&plies, &angle});
  EXPECT_EQ(take_console_output(), "\r\n12 -45.00");
  // Columns skipped by nX become blanks once a later item follows them.
  write(console, "(A3,3X,A3)", {" ab", "cde"});
  EXPECT_EQ(take_console_output(), "\r\nab   cde");
  // Items left at the end of the list: the record ends, the list starts again.
  write(console, "(1X,I2)", {1, 2, 3});
  EXPECT_EQ(take_console_output(), "\r\n 1\r\n 2\r\n 3");
  // A / just before the end leaves an empty record, which the restart ends.
  write(console, "(1X,I2,/)", {1, 2});
  EXPECT_EQ(take_console_output(), "\r\n 1\r\n\r\n 2\r\n");
  // Items used up: processing goes on through / and stops at a data descriptor.
  write(console, "(A3,/,A3,/)", {" ab"});
  EXPECT_EQ(take_console_output(), "\r\nab\r\n");
  use_process_console();
}

TEST(ConsoleOutput, PauseBytes) {
  use_string_console("\njunk typed before Enter\n\n5\n");
  // After a text record the pause first ends the line.
  write(console, "(A5)", {" abcd"});
  pause();
  EXPECT_EQ(take_console_output(), "\r\nabcd\r\n\n\rPress Enter to Continue.");
  // The line has been advanced by the pause: a second pause adds no CR LF.
  pause();
  EXPECT_EQ(take_console_output(), "\n\rPress Enter to Continue.");
  // Empty records still leave the line to advance; the next record has its own.
  write(console, "(/,/,/,/)", {});
  pause();
  write(console, "(A3)", {" ok"});
  EXPECT_EQ(take_console_output(),
            "\r\n\r\n\r\n\r\n\r\n\r\n\n\rPress Enter to Continue.\r\nok");
  // The typed lines were discarded: the next read gets the following line.
  float value = 0;
  read(console, "(G20.10)", {&value});
  EXPECT_EQ(value, 5.0E-10f);
  // A read does not advance the line in this sense; only a pause does.
  use_string_console("answer\n\n");
  write(console, "(/,A5)", {" abcd"});
  char answer = 0;
  read(console, "(A1)", {&answer});
  pause();
  EXPECT_EQ(take_console_output(), "\r\n\r\nabcd\r\n\n\rPress Enter to Continue.");
  use_process_console();
}

TEST(ConsoleOutput, BoxBytesPassThroughAPipe) {
  use_string_console("");
  write(console, "(A6)", {" \xDA\xBF\xB3\xC0\xD9"});
  EXPECT_EQ(take_console_output(), "\r\n\xDA\xBF\xB3\xC0\xD9");
  use_process_console();
}

// On a terminal that shows UTF-8 the box bytes become Unicode box characters.
TEST(ConsoleOutput, BoxBytesOnAUtf8Terminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal on this machine";
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  termios raw;
  tcgetattr(terminal, &raw);
  cfmakeraw(&raw);  // the bytes as sent, without the terminal's own CR insertion
  tcsetattr(terminal, TCSANOW, &raw);
  const char* old_locale = std::getenv("LC_ALL");
  const string saved_locale = old_locale ? old_locale : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  std::fflush(stdout);
  const int saved = dup(1);
  dup2(terminal, 1);
  use_process_console();
  write(console, "(A6)", {" \xDA\xBF\xB3\xC0\xD9"});
  dup2(saved, 1);
  ::close(saved);
  if (old_locale)
    setenv("LC_ALL", saved_locale.c_str(), 1);
  else
    unsetenv("LC_ALL");
  char shown[64];
  const ssize_t n = ::read(master, shown, sizeof shown);
  ::close(terminal);
  ::close(master);
  use_process_console();
  ASSERT_GT(n, 0);
  EXPECT_EQ(string(shown, std::size_t(n)), "\r\n\u250C\u2510\u2502\u2514\u2518");
}

// ---------------------------------------------------------------------------
// Console input

// What one read of `format` stores when `typed` is all the console holds;
// `value` starts as a mark that a read which stores nothing leaves in place.
template <class T>
T typed_value(const string& typed, const char* format, T value) {
  use_string_console(typed);
  if constexpr (std::is_same_v<T, std::array<char, 12>>)
    read(console, format, {value});
  else
    read(console, format, {&value});
  return value;
}

TEST(ConsoleInput, RecordsFieldsAndPadding) {
  struct Row {
    const char* typed;
    const char* format;
    float real;
  };
  const Row rows[] = {
      // G20.10: ten implied decimals; an empty line gives 0.
      {"5\n", "(G20.10)", 5.0E-10f},
      {"5.\n", "(G20.10)", 5.0f},
      {"5.0E3\n", "(G20.10)", 5000.0f},
      {"\n", "(G20.10)", 0.0f},
      // A CR before the LF is part of the line end, not of the answer.
      {"38.6E9\r\n", "(G20.10)", 38.6E9f},
      // A last line without LF is still a line.
      {"2.5", "(G20.10)", 2.5f},
      // Only the field's columns are read.
      {"1.5                 9", "(G20.10)", 1.5f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(string(row.format) + " typed \"" + row.typed + "\"");
    EXPECT_EQ(typed_value(row.typed, row.format, -1.0f), row.real);
  }
  use_process_console();
}

TEST(ConsoleInput, IntegerColumns) {
  struct Row {
    const char* typed;
    const char* format;
    int value;
  };
  const Row rows[] = {
      // Only the field's columns count: a blank first column under I1 is 0.
      {"3\n", "(BN,I1)", 3},
      {" 3\n", "(BN,I1)", 0},
      {"12\n", "(BN,I1)", 1},
      {"12\n", "(BN,I2)", 12},
      {" 7\n", "(BN,I2)", 7},
      {"7\n", "(BN,I2)", 7},
      {"\n", "(BN,I2)", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(string(row.format) + " typed \"" + row.typed + "\"");
    EXPECT_EQ(typed_value(row.typed, row.format, -1), row.value);
  }
  use_process_console();
}

TEST(ConsoleInput, CharacterVariables) {
  // (A1) gives the first column: the yes/no answer as typed.
  struct AnswerRow {
    const char* typed;
    char answer;
  };
  const AnswerRow answers[] = {
      {"y\n", 'y'}, {"Y\n", 'Y'}, {"x\n", 'x'}, {"\n", ' '},
      {" n\n", ' '}, {"n\n", 'n'}, {"N\n", 'N'}, {"no\n", 'n'},
  };
  for (const AnswerRow& row : answers) {
    SCOPED_TRACE(string("typed \"") + row.typed + "\"");
    EXPECT_EQ(typed_value(row.typed, "(A1)", char(0)), row.answer);
  }
  // (A12): a longer line is cut to 12 columns, a shorter one padded; CR LF ends it.
  struct NameRow {
    const char* typed;
    const char* name;
  };
  const NameRow names[] = {
      {"data.lam\n", "data.lam    "},
      {"data.lam\r\n", "data.lam    "},
      {"  data.lod\n", "  data.lod  "},
      {"averyverylongname.lam\n", "averyverylon"},
      {"\n", "            "},
  };
  for (const NameRow& row : names) {
    SCOPED_TRACE(string("typed \"") + row.typed + "\"");
    std::array<char, 12> unread;
    unread.fill('?');
    const std::array<char, 12> name = typed_value(row.typed, "(A12)", unread);
    EXPECT_EQ(string(name.data(), 12), row.name);
  }
  // Aw with w > L skips w - L columns; w < L fills the rest with blanks.
  use_string_console("abc\nabcd\n");
  char last = 0;
  read(console, "(A3)", {&last});
  EXPECT_EQ(last, 'c');
  std::array<char, 4> four;
  read(console, "(A2)", {four});
  EXPECT_EQ(string(four.data(), 4), "ab  ");
  use_process_console();
}

TEST(ConsoleInput, StatementsAndRecords) {
  // Every read begins with a new record and drops the rest of its last one.
  use_string_console("ab\ncd\n");
  char a = 0, c = 0;
  read(console, "(A1)", {&a});
  read(console, "(A1)", {&c});
  EXPECT_EQ(a, 'a');
  EXPECT_EQ(c, 'c');
  // (1X) and (A1) without items skip exactly one line.
  use_string_console("skipped\nalso skipped\n7\n");
  read(console, "(1X)", {});
  read(console, "(A1)", {});
  int seven = 0;
  read(console, "(I1)", {&seven});
  EXPECT_EQ(seven, 7);
  // A / takes the next record; items left start the list on a new record.
  use_string_console("a\nb\n1\n2\n");
  read(console, "(A1,/,A1)", {&a, &c});
  EXPECT_EQ(a, 'a');
  EXPECT_EQ(c, 'b');
  int one = 0, two = 0;
  read(console, "(I1)", {&one, &two});
  EXPECT_EQ(one, 1);
  EXPECT_EQ(two, 2);
  // Short records read as blanks; a comma ends a field and the next one follows it.
  use_string_console("5\n1.,2.\n");
  int five = 0, blank = -1;
  read(console, "(I1,I1)", {&five, &blank});
  EXPECT_EQ(five, 5);
  EXPECT_EQ(blank, 0);
  float first = 0, second = 0;
  read(console, "(G20.10,G20.10)", {&first, &second});
  EXPECT_EQ(first, 1.0f);
  EXPECT_EQ(second, 2.0f);
  // nX skips columns on input; past the end of the record only blanks are left.
  use_string_console("12345\n12\nab\n");
  int skipped = -1;
  read(console, "(3X,I2)", {&skipped});
  EXPECT_EQ(skipped, 45);
  read(console, "(3X,I2)", {&skipped});
  EXPECT_EQ(skipped, 0);
  std::array<char, 2> beyond;
  read(console, "(3X,A2)", {beyond});
  EXPECT_EQ(string(beyond.data(), 2), "  ");
  use_process_console();
}

// ---------------------------------------------------------------------------
// Console errors

RecordError read_error(const string& typed, const char* format, int reads = 1) {
  use_string_console(typed);
  float value;
  int count;
  const RecordError error = error_of([&] {
    for (int k = 0; k < reads; ++k) {
      if (string(format).find('I') != string::npos)
        read(console, format, {&count});
      else
        read(console, format, {&value});
    }
  });
  use_process_console();
  return error;
}

TEST(ConsoleErrors, KindRecordAndPosition) {
  struct Row {
    const char* typed;
    const char* format;
    int reads;
    RecordError::Kind kind;
    long record;
    int position;
  };
  const Row rows[] = {
      // A bad field: the record it is in, the last column of the field.
      {"abc\n", "(G20.10)", 1, RecordError::invalid_character, 1, 20},
      {"1.\n2.\nx\n", "(G20.10)", 3, RecordError::invalid_character, 3, 20},
      {"3.0\n", "(BN,I2)", 1, RecordError::invalid_character, 1, 2},
      {"1.5E\n", "(G20.10)", 1, RecordError::invalid_character, 1, 20},
      // A comma ends the field at its own column.
      {"x,\n", "(G20.10)", 1, RecordError::invalid_character, 1, 2},
      // A real beyond single precision.
      {"1E50\n", "(G20.10)", 1, RecordError::out_of_range, 1, 20},
      // End of input: the missing record, no column.
      {"", "(G20.10)", 1, RecordError::end_of_file, 1, 0},
      {"1.\n", "(G20.10)", 2, RecordError::end_of_file, 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(string(row.format) + " typed \"" + row.typed + "\"");
    const RecordError error = read_error(row.typed, row.format, row.reads);
    EXPECT_EQ(error.kind, row.kind);
    EXPECT_TRUE(error.has_unit);
    EXPECT_EQ(error.file, "STDIN");
    EXPECT_TRUE(error.is_console);
    EXPECT_EQ(error.record, row.record);
    EXPECT_EQ(error.position, row.position);
  }
}

TEST(ConsoleErrors, EndOfInputAtAPause) {
  use_string_console("");
  const RecordError error = error_of([&] { pause(); });
  EXPECT_EQ(error.kind, RecordError::end_of_file);
  EXPECT_EQ(error.file, "STDIN");
  use_process_console();
}

TEST(ConsoleErrors, CallChainIsTheRunningProcedures) {
  const Procedure main_program("_MAIN");
  const Procedure dialogue("LODQUIZ");
  RecordError error;
  {
    const Procedure prompt("RDMELD");
    error = read_error("abc\n", "(G20.10)");
  }
  EXPECT_EQ(error.chain, (std::vector<string>{"RDMELD", "LODQUIZ", "_MAIN"}));
}

// ---------------------------------------------------------------------------
// The fatal error report

TEST(FatalReport, ExactBytes) {
  RecordError typed;
  typed.kind = RecordError::invalid_character;
  typed.file = "STDIN";
  typed.is_console = true;
  typed.record = 7;
  typed.position = 20;
  typed.chain = {"RDMELD", "LODQUIZ", "_MAIN"};
  EXPECT_EQ(fatal_report(typed),
            "\r\nInvalid character in numeric field,\r\n"
            " File=STDIN, Unit=*, Record=7, Position=20\r\n"
            " in RDMELD\r\nCalled by LODQUIZ\r\nCalled by _MAIN\r\n");

  RecordError truncated;
  truncated.kind = RecordError::end_of_file;
  truncated.file = "data.lam";
  truncated.record = 4;
  truncated.chain = {"LAMREAD", "_MAIN"};
  EXPECT_EQ(fatal_report(truncated),
            "\r\nEnd of file encountered,\r\n"
            " File=data.lam, Unit=10, Record=4, Position=0\r\n"
            " in LAMREAD\r\nCalled by _MAIN\r\n");

  RecordError unconnected;
  unconnected.kind = RecordError::not_connected;
  unconnected.has_unit = false;
  unconnected.chain = {"LODWRIT", "_MAIN"};
  EXPECT_EQ(fatal_report(unconnected),
            "\r\nFile not connected\r\n in LODWRIT\r\nCalled by _MAIN\r\n");

  RecordError refused;
  refused.kind = RecordError::write_refused;
  refused.file = "report.out";
  refused.record = 12;
  refused.position = 63;
  refused.chain = {"WRITMAT", "OUTPUT", "_MAIN"};
  EXPECT_EQ(fatal_report(refused),
            "\r\nWrite refused by the device,\r\n"
            " File=report.out, Unit=10, Record=12, Position=63\r\n"
            " in WRITMAT\r\nCalled by OUTPUT\r\nCalled by _MAIN\r\n");
}

// ---------------------------------------------------------------------------
// The file unit

TEST_F(RecordFiles, RecordsEndWithCrLf) {
  struct Row {
    const char* format;
    std::initializer_list<Item> items;
    string bytes;
  };
  std::array<char, 12> name = name12("data.lam");
  std::array<char, 60> description;
  description.fill(' ');
  const string text60 = "T300/5208 graphite-epoxy, 0.005 in plies, cured at 350 F 12";
  std::copy(text60.begin(), text60.end(), description.begin());
  const std::array<char, 12> never_typed{};
  char answer = 'Y';
  const Row rows[] = {
      // Every character, the first included; every record ends CR LF.
      {"(A12,I3,A12,E12.4)", {" Material  ", 3, " E1        ", 181.0E9f},
       " Material     3 E1           0.1810E+12\r\n"},
      {"(1X,3E12.4)", {1.0f, -2.0f, 0.0f}, "   0.1000E+01 -0.2000E+01  0.0000E+00\r\n"},
      // Empty records are CR LF too.
      {"(/)", {}, "\r\n\r\n"},
      {"(A3,/)", {" ab"}, " ab\r\n\r\n"},
      // A text constant is padded to its declared length, the A width.
      {"(A5)", {"ab"}, "ab   \r\n"},
      {"(A)", {"ab"}, "ab\r\n"},
      // w > L right-aligns; w <= L keeps the first w characters.
      {"(A5)", {Text{"ab", 3}}, "  ab \r\n"},
      {"(A2)", {Text{"abcd", 4}}, "ab\r\n"},
      {"(A22)", {name}, "          data.lam    \r\n"},
      {"(A10)", {description}, "T300/5208 \r\n"},
      {"(A1)", {&answer}, "Y\r\n"},
      // A name never typed is twelve zero bytes, written as they are.
      {"(A12)", {never_typed}, string(12, '\0') + "\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    open(name12("out.dat"));
    write(file, row.format, row.items);
    close();
    EXPECT_EQ(file_bytes("out.dat"), row.bytes);
  }
}

TEST_F(RecordFiles, WritingReplacesTheWholeFile) {
  put_file("data.lod", string(500, 'x') + "\r\n");
  open(name12("  data.lod"));
  write(file, "(A3)", {" ok"});
  close();
  EXPECT_EQ(file_bytes("data.lod"), " ok\r\n");
}

TEST_F(RecordFiles, NameIsTheFirstWord) {
  struct Row {
    const char* typed;
    const char* opened;
  };
  const Row rows[] = {
      {"data.lam", "data.lam"},
      {"  data.lod", "data.lod"},
      {"my file", "my"},
      {"twelve.chars", "twelve.chars"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    open(name12(row.typed));
    write(file, "(A1)", {"x"});
    close();
    EXPECT_EQ(file_bytes(row.opened), "x\r\n");
    std::filesystem::remove(row.opened);
  }
}

TEST_F(RecordFiles, InputRecords) {
  struct Row {
    const char* what;
    string bytes;
    std::vector<string> records;
  };
  const Row rows[] = {
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF lines of a Linux editor", "one\ntwo\n", {"one", "two"}},
      {"mixed", "one\r\ntwo\nthree\r\n", {"one", "two", "three"}},
      {"empty lines", "\r\n\nx\r\n", {"", "", "x"}},
      {"last line without CR LF", "one\r\ntwo", {"one", "two"}},
      {"the byte after a CR is skipped", "one\rXtwo\r\n", {"one", "two"}},
      {"Ctrl-Z ends the file", "one\r\n\x1Atwo\r\n", {"one"}},
      {"Ctrl-Z within a line", "one\r\ntw\x1Ao\r\n", {"one", "tw"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    put_file("in.dat", row.bytes);
    open(name12("in.dat"));
    for (const string& expected : row.records) {
      std::array<char, 5> line;
      read(file, "(A5)", {line});
      EXPECT_EQ(string(line.data(), 5), (expected + "     ").substr(0, 5));
    }
    const RecordError error = error_of([&] { read(file, "(1X)", {}); });
    EXPECT_EQ(error.kind, RecordError::end_of_file);
    EXPECT_EQ(error.file, "in.dat");
    EXPECT_FALSE(error.is_console);
    EXPECT_EQ(error.record, long(row.records.size()) + 1);
    EXPECT_EQ(error.position, 0);
    close();
  }
}

TEST_F(RecordFiles, ReadsFixedColumns) {
  put_file("data.lam", " Number of plies:  12\r\n E1 of material 1 =  0.1810E+12\r\n");
  open(name12("data.lam"));
  int plies = 0;
  float e1 = 0;
  read(file, "(19X,I3)", {&plies});
  read(file, "(20X,E12.4)", {&e1});
  close();
  EXPECT_EQ(plies, 12);
  EXPECT_EQ(e1, 0.1810E+12f);
}

TEST_F(RecordFiles, BadFieldNamesFileRecordAndColumn) {
  put_file("data.lam", "line one\r\nline two\r\n              0.12x4E+02\r\n");
  open(name12("data.lam"));
  read(file, "(1X)", {});
  read(file, "(1X)", {});
  float value;
  const RecordError error = error_of([&] { read(file, "(14X,E12.4)", {&value}); });
  EXPECT_EQ(error.kind, RecordError::invalid_character);
  EXPECT_EQ(fatal_report(error),
            "\r\nInvalid character in numeric field,\r\n"
            " File=data.lam, Unit=10, Record=3, Position=26\r\n");
}

TEST_F(RecordFiles, MissingFileIsNotCreatedByReading) {
  open(name12("absent.lam"));
  char answer;
  const RecordError error = error_of([&] { read(file, "(A1)", {&answer}); });
  EXPECT_EQ(error.kind, RecordError::open_failed);
  EXPECT_EQ(error.file, "absent.lam");
  EXPECT_FALSE(error.is_console);
  close();
  EXPECT_FALSE(std::filesystem::exists("absent.lam"));
  EXPECT_EQ(files_in_dir(), 0u);
}

TEST_F(RecordFiles, ReadOnlyFileCanBeRead) {
  put_file("MATLDATA.MKS", "header\r\n");
  chmod("MATLDATA.MKS", 0444);
  open(name12("MATLDATA.MKS"));
  std::array<char, 6> line;
  read(file, "(A6)", {line});
  close();
  EXPECT_EQ(string(line.data(), 6), "header");
  // The superuser may open a 0444 file for writing too; the running test
  // program may be opened for reading only, by anyone.
  ASSERT_EQ(symlink("/proc/self/exe", "running.exe"), 0);
  open(name12("running.exe"));
  std::array<char, 4> magic;
  read(file, "(A4)", {magic});
  close();
  EXPECT_EQ(string(magic.data(), 4), "\x7F" "ELF");
}

TEST_F(RecordFiles, TemporaryFileForABlankName) {
  // Reading it meets the end of file at once.
  open(name12(""));
  EXPECT_EQ(files_in_dir(), 1u);
  const RecordError error = error_of([&] { read(file, "(1X)", {}); });
  EXPECT_EQ(error.kind, RecordError::end_of_file);
  EXPECT_EQ(error.record, 1);
  close();
  EXPECT_EQ(files_in_dir(), 0u);
  // Writing to it is lost at close.
  open(name12(""));
  write(file, "(A3)", {" ab"});
  close();
  EXPECT_EQ(files_in_dir(), 0u);
  // Twelve zero bytes, a name never typed, count as blank.
  open(std::array<char, 12>{});
  write(file, "(A3)", {" ab"});
  EXPECT_EQ(files_in_dir(), 1u);
  close();
  EXPECT_EQ(files_in_dir(), 0u);
}

TEST_F(RecordFiles, UnconnectedUnitHasNoFileLine) {
  close();  // closing an unconnected unit does nothing
  for (bool writing : {true, false}) {
    SCOPED_TRACE(writing ? "write" : "read");
    const RecordError error = error_of([&] {
        const Procedure here("LODWRIT");
        if (writing)
          write(file, "(A3)", {" ab"});
        else
          read(file, "(1X)", {});
    });
    EXPECT_EQ(error.kind, RecordError::not_connected);
    EXPECT_FALSE(error.has_unit);
    EXPECT_EQ(fatal_report(error), "\r\nFile not connected\r\n in LODWRIT\r\n");
  }
}

// A writer whose file cannot be written (no such folder; an existing file
// that may not be written, which the superuser may write all the same)
// leaves the unit unconnected: the write fails without the file and record
// lines, and nothing is made.
TEST_F(RecordFiles, WriterThatCannotWriteItsFileFindsTheUnitUnconnected) {
  put_file("locked.dat", "kept\r\n");
  std::filesystem::permissions("locked.dat", std::filesystem::perms::owner_read);
  std::vector<const char*> names = {"nodir/x.dat"};
  if (::geteuid() != 0) names.push_back("locked.dat");
  for (const char* typed : names) {
    SCOPED_TRACE(typed);
    open(name12(typed));
    const RecordError error = error_of([&] {
        const Procedure here("LAMWRIT");
        write(file, "(A3)", {" ab"});
    });
    EXPECT_EQ(error.kind, RecordError::not_connected);
    EXPECT_FALSE(error.has_unit);
    EXPECT_EQ(fatal_report(error), "\r\nFile not connected\r\n in LAMWRIT\r\n");
    close();
  }
  EXPECT_FALSE(std::filesystem::exists("nodir"));
  EXPECT_EQ(file_bytes("locked.dat"), "kept\r\n");
  EXPECT_EQ(files_in_dir(), 1u);
}

// The records of a file go out in one write at close; a device that refuses
// it is reported there, naming the record of the first byte not written.
TEST_F(RecordFiles, RefusedWriteIsReportedAtCloseForItsRecord) {
  open(name12("/dev/full"));
  write(file, "(A3)", {" ab"});
  write(file, "(A5)", {" cdef"});
  const RecordError error = error_of([&] { close(); });
  EXPECT_EQ(error.kind, RecordError::write_refused);
  EXPECT_EQ(fatal_report(error),
            "\r\nWrite refused by the device,\r\n"
            " File=/dev/full, Unit=10, Record=1, Position=3\r\n");
}

// The console on a device that refuses: standard output is /dev/full, not a
// terminal, so the output is held back; the refusal comes when it goes out at
// the end of the run, and names the statement whose bytes were refused.
TEST(ConsoleErrors, RefusedConsoleWriteNamesItsStatement) {
  std::fflush(stdout);
  const int saved = dup(1);
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  dup2(full, 1);
  use_process_console();
  const RecordError caught = error_of([] {
    {
      const Procedure here("SHOWLAM");
      write(console, "(A5)", {" abcd"});
    }
    write(console, "(A3)", {" ef"});
    finish();
  });
  dup2(saved, 1);
  ::close(saved);
  ::close(full);
  use_process_console();
  EXPECT_EQ(caught.kind, RecordError::write_refused);
  EXPECT_EQ(caught.file, "STDOUT");
  EXPECT_TRUE(caught.is_console);
  EXPECT_EQ(caught.record, 1);
  EXPECT_EQ(caught.position, 5);
  EXPECT_EQ(caught.chain, std::vector<string>{"SHOWLAM"});
}

// ---------------------------------------------------------------------------
// Console output held while standard output is not a terminal

// What a pipe's reading end holds now, waiting at most `wait_ms` for a first byte.
string pipe_bytes(int fd, int wait_ms) {
  string bytes;
  for (int wait = wait_ms;; wait = 0) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, wait) <= 0) return bytes;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return bytes;
    bytes.append(buffer, std::size_t(n));
  }
}

// Standard input and output replaced by pipes for one test, in this process.
class PipedConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    std::fflush(stdout);
    ASSERT_EQ(pipe(typed_), 0);
    ASSERT_EQ(pipe(shown_), 0);
    saved_in_ = dup(0);
    saved_out_ = dup(1);
    dup2(typed_[0], 0);
    dup2(shown_[1], 1);
    use_process_console();
  }
  void TearDown() override {
    close_all();
    dup2(saved_in_, 0);
    dup2(saved_out_, 1);
    for (int fd : {saved_in_, saved_out_, typed_[0], typed_[1], shown_[0], shown_[1]})
      ::close(fd);
    use_process_console();
  }
  void type(const string& lines) {
    ASSERT_EQ(::write(typed_[1], lines.data(), lines.size()), ssize_t(lines.size()));
  }
  string shown() { return pipe_bytes(shown_[0], 0); }
  int typed_[2], shown_[2], saved_in_ = -1, saved_out_ = -1;
};

// Answers already typed: reading them does not wait, so nothing goes out
// until the pause, which shows its prompt and what came before it.
TEST_F(PipedConsole, HeldWhileTheAnswersAreAlreadyThere) {
  type("y\n\n");
  char answer = 0;
  write(console, "(A4)", {" one"});
  read(console, "(A1)", {&answer});
  write(console, "(A4)", {" two"});
  EXPECT_EQ(shown(), "");
  pause();
  EXPECT_EQ(shown(), "\r\none\r\ntwo\r\n\n\rPress Enter to Continue.");
  write(console, "(A6)", {" three"});
  EXPECT_EQ(shown(), "");
  finish();
  EXPECT_EQ(shown(), "\r\nthree");
}

// The file unit on standard output (a report that is not a file): its records
// go out whole at close, with their CR LF, after the console output held
// before them; nothing goes out before close, and it cannot be read.
TEST_F(PipedConsole, FileUnitOnStandardOutputFollowsTheHeldConsole) {
  write(console, "(A3)", {" ab"});
  open_standard_output();
  write(file, "(A3)", {" cd"});
  write(file, "(A2)", {"ef"});
  EXPECT_EQ(shown(), "");
  close();
  EXPECT_EQ(shown(), "\r\nab cd\r\nef\r\n");
  open_standard_output();
  float value = 0;
  const RecordError error = error_of([&] { read(file, "(F5.0)", {&value}); });
  EXPECT_EQ(error.kind, RecordError::open_failed);
  EXPECT_EQ(error.file, "STDOUT");
}

// A read that has to wait for the next answer first shows the question: the
// session runs in a child whose standard input is a pipe typed into only
// once the question has been seen.
TEST(ConsoleOutput, ShownBeforeAReadThatWouldWait) {
  int typed[2], shown[2];
  ASSERT_EQ(pipe(typed), 0);
  ASSERT_EQ(pipe(shown), 0);
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(typed[0], 0);
    dup2(shown[1], 1);
    ::close(typed[1]);
    ::close(shown[0]);
    use_process_console();
    char answer = 0;
    write(console, "(A9)", {" question"});
    read(console, "(A1)", {&answer});
    write(console, "(A1,A1)", {" ", answer});
    finish();
    _exit(0);
  }
  ::close(typed[0]);
  ::close(shown[1]);
  EXPECT_EQ(pipe_bytes(shown[0], 10000), "\r\nquestion");
  ASSERT_EQ(::write(typed[1], "y\n", 2), 2);
  EXPECT_EQ(pipe_bytes(shown[0], 10000), "\r\ny");
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(typed[1]);
  ::close(shown[0]);
}

// A signal that ends the run still shows the held output: an interrupt
// before its ^C (exit status 1), a termination or hang-up before the signal
// ends the run as it would have.
TEST(ConsoleOutput, HeldOutputIsShownWhenASignalEndsTheRun) {
  struct Case {
    int signal;
    const char* shown;
  };
  for (const Case& c : {Case{SIGINT, "\r\none^C"}, Case{SIGTERM, "\r\none"},
                        Case{SIGHUP, "\r\none"}}) {
    SCOPED_TRACE(c.signal);
    int shown[2];
    ASSERT_EQ(pipe(shown), 0);
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dup2(shown[1], 1);
      ::close(shown[0]);
      use_process_console();
      install_interrupt_handler();
      write(console, "(A4)", {" one"});
      raise(c.signal);
      _exit(0);
    }
    ::close(shown[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(pipe_bytes(shown[0], 1000), c.shown);
    ::close(shown[0]);
    if (c.signal == SIGINT) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
  }
}

// A keyboard interrupt shows ^C, removes the temporary file and exits with 1.
TEST_F(RecordFiles, InterruptShowsCaretCAndRemovesTheTemporaryFile) {
  int shown[2];
  ASSERT_EQ(pipe(shown), 0);
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(shown[1], 1);
    install_interrupt_handler();
    open(name12(""));
    write(file, "(A3)", {" ab"});
    if (files_in_dir() != 1) _exit(98);  // the temporary file must be there to remove
    raise(SIGINT);
    _exit(99);  // not reached
  }
  ::close(shown[1]);
  char bytes[16];
  const ssize_t n = ::read(shown[0], bytes, sizeof bytes);
  ::close(shown[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(string(bytes, std::size_t(std::max<ssize_t>(n, 0))), "^C");
  EXPECT_EQ(files_in_dir(), 0u);
}

// An interrupt that comes while the temporary file is being made or removed
// must still leave no file behind. The child makes and removes temporary files
// as fast as it can; the interrupt lands at a different moment each time,
// mostly inside a system call, where a signal is taken the moment it returns.
TEST_F(RecordFiles, InterruptWhileTheTemporaryFileComesAndGoesLeavesNone) {
  unsigned seed = 12345;
  int left_behind = 0;
  for (int trial = 0; trial < 60; ++trial) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int quiet = ::open("/dev/null", O_WRONLY);
      dup2(quiet, 1);  // the ^C of each trial
      install_interrupt_handler();
      const ssize_t sent = ::write(ready[1], "r", 1);
      (void)sent;
      for (;;) {
        open(name12(""));
        write(file, "(A3)", {" ab"});
        close();
      }
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    seed = seed * 1103515245u + 12345u;
    usleep(100 + (seed >> 16) % 1500);
    kill(child, SIGINT);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    if (files_in_dir() != 0) {
      ++left_behind;
      for (const auto& entry : std::filesystem::directory_iterator(dir_))
        std::filesystem::remove(entry.path());
    }
  }
  EXPECT_EQ(left_behind, 0);
}

// Ctrl-C typed at a terminal that echoes control characters: the terminal
// shows ^C itself, so the program must not show it a second time.
TEST(Interrupt, TypedAtAnEchoingTerminalShowsOneCaret) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal on this machine";
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const string terminal_name = ptsname(master);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();  // the terminal becomes the child's controlling terminal
    const int terminal = ::open(terminal_name.c_str(), O_RDWR);
    if (terminal < 0) _exit(97);
    termios settings;
    tcgetattr(terminal, &settings);
    settings.c_lflag |= ISIG | ECHO | ECHOCTL;
    tcsetattr(terminal, TCSANOW, &settings);
    dup2(terminal, 0);
    dup2(terminal, 1);
    install_interrupt_handler();
    if (::write(ready[1], "r", 1) != 1) _exit(96);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char go;
  ASSERT_EQ(::read(ready[0], &go, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(::write(master, "\x03", 1), 1);  // Ctrl-C typed
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  string shown;
  char bytes[64];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) break;
    const ssize_t n = ::read(master, bytes, sizeof bytes);
    if (n <= 0) break;
    shown.append(bytes, std::size_t(n));
  }
  ::close(master);
  EXPECT_EQ(shown, "^C");
}

// Only a regular file is a data file: a folder or a pipe gets the report of a
// file that cannot be opened, at once (a pipe nobody writes to never holds
// the run).
TEST_F(RecordFiles, NotARegularFileCannotBeOpened) {
  std::filesystem::create_directory("folder.lam");
  ASSERT_EQ(mkfifo("pipe.lam", 0600), 0);
  for (const char* typed : {"folder.lam", "pipe.lam", "/dev/zero"}) {
    SCOPED_TRACE(typed);
    open(name12(typed));
    const RecordError error = error_of([&] { read(file, "(1X)", {}); });
    EXPECT_EQ(fatal_report(error), string("\r\nCannot open file,\r\n File=") + typed +
                                       ", Unit=10, Record=1, Position=0\r\n");
    close();
  }
}

// A record longer than any format reads is read through and only its first
// columns kept; the next record follows as usual. So is a console line.
TEST_F(RecordFiles, LongRecordsAreReadThroughKeepingTheirFirstColumns) {
  const string long_record = "abcde" + string(3 << 20, 'x');
  put_file("long.dat", long_record + "\r\nnext\r\n");
  open(name12("long.dat"));
  std::array<char, 5> first, second;
  read(file, "(A5)", {first});
  read(file, "(A5)", {second});
  close();
  EXPECT_EQ(string(first.data(), 5), "abcde");
  EXPECT_EQ(string(second.data(), 5), "next ");
  use_string_console(long_record + "\nnext\n");
  read(console, "(A5)", {first});
  read(console, "(A5)", {second});
  EXPECT_EQ(string(first.data(), 5), "abcde");
  EXPECT_EQ(string(second.data(), 5), "next ");
}

// A save goes to a new file beside the old one; the old file is whole until
// the close puts the new one in its place, with the old one's permissions.
TEST_F(RecordFiles, SaveReplacesTheOldFileOnlyAtClose) {
  put_file("plate.lam", "old\r\n");
  chmod("plate.lam", 0640);
  open(name12("plate.lam"));
  write(file, "(A4)", {" new"});
  EXPECT_EQ(file_bytes("plate.lam"), "old\r\n");
  EXPECT_EQ(files_in_dir(), 2u);
  close();
  EXPECT_EQ(file_bytes("plate.lam"), " new\r\n");
  EXPECT_EQ(files_in_dir(), 1u);
  struct stat info;
  ASSERT_EQ(::stat("plate.lam", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // Abandoned (the fatal report's close_all): the old file stays.
  open(name12("plate.lam"));
  write(file, "(A6)", {" newer"});
  close_all();
  EXPECT_EQ(file_bytes("plate.lam"), " new\r\n");
  EXPECT_EQ(files_in_dir(), 1u);
}

// A data file refuses a value its field can only show as asterisks, naming
// the record and the field's last column; a report keeps the asterisks.
TEST_F(RecordFiles, AsterisksRefuseADataFileOnly) {
  open(name12("hot.lod"), Contents::data);
  write(file, "(A4)", {" one"});
  const RecordError error = error_of([&] { write(file, "(A3,F7.2)", {" ab", 12345.0f}); });
  EXPECT_EQ(fatal_report(error),
            "\r\nNumber out of range,\r\n File=hot.lod, Unit=10, Record=2, Position=10\r\n");
  close_all();
  EXPECT_EQ(files_in_dir(), 0u);
  open(name12("hot.out"));
  write(file, "(A3,F7.2)", {" ab", 12345.0f});
  close();
  EXPECT_EQ(file_bytes("hot.out"), " ab*******\r\n");
}

// A blank name's file is reported as the user gave it, by its blanks.
TEST_F(RecordFiles, BlankNameIsReportedByItsBlanks) {
  open(name12(""));
  const RecordError error = error_of([&] { read(file, "(1X)", {}); });
  EXPECT_EQ(fatal_report(error),
            "\r\nEnd of file encountered,\r\n File=            , Unit=10, Record=1, Position=0\r\n");
}

// An allocation refused inside a statement is the fatal report on its unit.
TEST(ConsoleErrors, RefusedAllocationIsTheFatalReport) {
  TestUnits units;
  use_string_console("an answer longer than a string holds in itself\n");
  char answer;
  refuse_next_allocation = true;
  const RecordError error = error_of([&] { read(console, "(A1)", {&answer}); });
  refuse_next_allocation = false;
  EXPECT_EQ(fatal_report(error),
            "\r\nInsufficient memory,\r\n File=STDIN, Unit=*, Record=1, Position=0\r\n");
}

TEST_F(RecordFiles, FinishClosesTheFile) {
  open(name12(""));
  EXPECT_EQ(files_in_dir(), 1u);
  finish();
  EXPECT_EQ(files_in_dir(), 0u);
}

}  // namespace
}  // namespace torvisk
