// The report file of a representative run (a symmetric [0/30/0] laminate
// under loads, heat and moisture), kept as a golden file by the screen-and-
// file transcript. Here its columns are checked against the page layouts, so
// a golden file edited by hand cannot drift from them.
#include <gtest/gtest.h>

#include "report/test_support.h"

namespace torvisk {
namespace {

std::vector<std::string> golden_lines() {
  const std::string bytes = testing::file_bytes(
      std::filesystem::path(TORVISK_SOURCE_DIR) / "tests/transcripts/report/screen_and_file/expect/rep1.out");
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "every record ends CR LF";
  return lines;
}

bool is_matrix_row(const std::string& line) {
  return line.size() == 75 && line.substr(37, 2) == " :" && line[0] == ' ';
}

TEST(ReportGolden, HeaderNamesTheDataFiles) {
  const auto lines = golden_lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], " Laminate data file = plate.lam   ");
  EXPECT_EQ(lines[1], " Loading data file  = hot.lod     ");
}

// Two pages of six matrix rows and a separator each, every colon in column 39.
TEST(ReportGolden, MatrixColonsInColumn39) {
  const auto lines = golden_lines();
  int rows = 0, separators = 0;
  for (const auto& line : lines) {
    if (is_matrix_row(line)) {
      ++rows;
      for (int value = 0; value < 6; ++value) {
        const std::size_t field = value < 3 ? 1 + 12 * value : 39 + 12 * (value - 3);
        EXPECT_EQ(line[field + 8], 'E') << line;  // every E12.4 field in its columns
      }
    }
    if (line.size() == 76 && line.find(':') == 38) {
      ++separators;
      EXPECT_EQ(line, " " + std::string(37, '-') + ":" + std::string(37, '-'));
    }
  }
  EXPECT_EQ(rows, 12);
  EXPECT_EQ(separators, 2);
}

// Ply header: "   Ply", the number right-justified in columns 8-9, the colon in
// column 10, the orientation in 21-26, "Thickness=" in 38-47, the thickness
// in 48-59, " units )" ending in column 67; every ply 1..3 listed.
TEST(ReportGolden, PlyHeaderColumns) {
  const auto lines = golden_lines();
  int ply = 0;
  for (const auto& line : lines) {
    if (line.rfind("   Ply", 0) != 0) continue;
    ++ply;
    SCOPED_TRACE(line);
    ASSERT_EQ(line.size(), 67u);
    EXPECT_EQ(line.substr(7, 2), " " + std::to_string(ply));
    EXPECT_EQ(line.substr(9, 11), ":  ( Theta=");
    EXPECT_EQ(line.substr(20, 6), ply == 2 ? " 30.00" : "  0.00");
    EXPECT_EQ(line.substr(37, 10), "Thickness=");
    EXPECT_EQ(line.substr(47, 12), "  0.1250E+00");
    EXPECT_EQ(line.substr(59), " units )");
  }
  EXPECT_EQ(ply, 3);
}

// Value rows of the ply blocks: 79 columns, 65 for the shear rows.
TEST(ReportGolden, PlyValueRows) {
  const auto lines = golden_lines();
  int full = 0, shear = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("  Strains:", 0) == 0 || lines[i].rfind(" Stresses:", 0) == 0) {
      ASSERT_LT(i + 1, lines.size());
      EXPECT_EQ(lines[i - 1].size(), 79u);
      EXPECT_EQ(lines[i].size(), 79u);
      EXPECT_EQ(lines[i + 1].size(), 65u);
      full += 2;
      ++shear;
    }
  }
  EXPECT_EQ(full, 12);
  EXPECT_EQ(shear, 6);
  EXPECT_EQ(lines.back().size(), 65u) << "the file ends with the last shear row";
}

}  // namespace
}  // namespace torvisk
