#include <sstream>

#include <gtest/gtest.h>

#include "results/results.h"
#include "results/test_document.h"

namespace torvisk::results {
namespace {

// Splits a row at its commas, keeping a quoted field whole.
std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (c == '"') {
      if (quoted && i + 1 < row.size() && row[i + 1] == '"') {
        out.back() += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::string at(size_t row, const std::string& column) const {
    for (size_t c = 0; c < header.size(); ++c)
      if (header[c] == column) return rows.at(row).at(c);
    ADD_FAILURE() << "no column " << column;
    return {};
  }
};

Table table_of(const Document& doc, const WriteOptions& options = {}) {
  std::ostringstream out;
  write_csv(out, doc, options);
  std::istringstream in(out.str());
  Table t;
  std::string line;
  std::getline(in, line);
  t.header = fields(line);
  while (std::getline(in, line)) t.rows.push_back(fields(line));
  return t;
}

TEST(Csv, HeaderNamesEachColumnAndItsUnit) {
  const testing::WorkedCase w = testing::worked_case();
  const Table t = table_of(w.document());
  // 8 identifying columns, per axes 18 strains and 15 stresses, 4 per criterion.
  EXPECT_EQ(t.header.size(), 8u + 2 * 33 + 7 * 4);
  const std::vector<std::string> first(t.header.begin(), t.header.begin() + 10);
  EXPECT_EQ(first, (std::vector<std::string>{"title", "load_case", "ply", "angle [deg]", "material",
                                             "core", "face", "z [m]", "strain_12.total.1 [m/m]",
                                             "strain_12.total.2 [m/m]"}));
  EXPECT_EQ(t.header[8 + 15], "strain_12.measured.1 [m/m]");
  EXPECT_EQ(t.header[8 + 18], "stress_12.total.1 [Pa]");
  EXPECT_EQ(t.header[8 + 33], "strain_xy.total.x [m/m]");
  EXPECT_EQ(t.header[8 + 33 + 32], "stress_xy.expansional.xy [Pa]");
  EXPECT_EQ(t.header[8 + 66], "max_stress.FI");
  EXPECT_EQ(t.header[8 + 66 + 4 * 4], "hoffman.FI");
  EXPECT_EQ(t.header.back(), "puck.mode");
}

TEST(Csv, OneRowPerChosenFaceOfEachPly) {
  const testing::WorkedCase w = testing::worked_case();
  const Table t = table_of(w.document());
  ASSERT_EQ(t.rows.size(), 4u);
  for (const auto& row : t.rows) EXPECT_EQ(row.size(), t.header.size());
  const char* expected[][3] = {{"1", "0", "top"}, {"1", "0", "bottom"},
                               {"2", "90", "top"}, {"2", "90", "bottom"}};
  for (size_t r = 0; r < 4; ++r) {
    EXPECT_EQ(t.at(r, "ply"), expected[r][0]);
    EXPECT_EQ(t.at(r, "angle [deg]"), expected[r][1]);
    EXPECT_EQ(t.at(r, "face"), expected[r][2]);
    EXPECT_EQ(t.at(r, "title"), "cross-ply, tension after cure");  // quoted for its comma
    EXPECT_EQ(t.at(r, "load_case"), "tension");
  }
  EXPECT_EQ(t.at(0, "z [m]"), "0.000125");
  EXPECT_EQ(t.at(0, "stress_12.total.1 [Pa]"), "1e+07");
  EXPECT_EQ(t.at(3, "stress_12.residual.12 [Pa]"), "7.2e+07");  // 3 * (22 + 2) MPa
  EXPECT_EQ(t.at(1, "strain_xy.measured.y [m/m]"), "-8e-04");
  EXPECT_EQ(t.at(2, "tsai_wu.SR"), "1.111");
  EXPECT_EQ(t.at(2, "max_stress.LF"), "0");
  EXPECT_EQ(t.at(2, "hashin.mode"), "matrix tension");
  EXPECT_EQ(t.at(2, "hoffman.SR"), "1.053");
  EXPECT_EQ(t.at(3, "puck.LF"), "2");
  EXPECT_EQ(t.at(3, "puck.mode"), "shear");
  // No load factor and an infinite strength ratio are empty fields.
  EXPECT_EQ(t.at(1, "max_strain.SR"), "");
  EXPECT_EQ(t.at(1, "max_strain.LF"), "");
  EXPECT_EQ(t.at(1, "max_strain.FI"), "0");
}

TEST(Csv, OneAxisSystemAndTheMiddleFaceWithoutFailureColumns) {
  testing::WorkedCase w = testing::worked_case();
  w.response.has_failure = false;
  WriteOptions options;
  options.axes = Axes::xy;
  options.faces = {false, true, false};
  const Table t = table_of(w.document(), options);
  EXPECT_EQ(t.header.size(), 8u + 33);
  EXPECT_EQ(t.header[8], "strain_xy.total.x [m/m]");
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.at(1, "face"), "middle");
  EXPECT_EQ(t.at(1, "stress_xy.total.y [Pa]"), "-4.2e+07");
}

TEST(Csv, HeaderLeftOutToAppendAnotherCase) {
  const testing::WorkedCase w = testing::worked_case();
  WriteOptions options;
  options.csv_header = false;
  std::ostringstream out;
  write_csv(out, w.document(), options);
  EXPECT_EQ(out.str().rfind("\"cross-ply, tension after cure\",tension,1,0,cf,false,top,0.000125,", 0),
            0u);
}

}  // namespace
}  // namespace torvisk::results

namespace torvisk::results {
namespace {

// The summary: one row per load case, the constants, then each criterion's first-ply load
// factor and margin (and with --last-ply its last-ply ones), MS = LF / 1.25 - 1 here.
TEST(Csv, SummaryIsOneRowPerLoadCase) {
  const testing::WorkedCase w = testing::worked_case();
  WriteOptions options;
  options.summary = true;
  Document doc = w.document();
  doc.id = "7";
  doc.id_is_number = true;
  std::ostringstream out;
  write_csv(out, doc, options);
  std::istringstream in(out.str());
  std::string header, row, extra;
  std::getline(in, header);
  std::getline(in, row);
  EXPECT_FALSE(std::getline(in, extra));
  const std::vector<std::string> h = fields(header), r = fields(row);
  ASSERT_EQ(h.size(), r.size());
  ASSERT_EQ(h.size(), 3u + 10 + 1 + 7 * 4);
  EXPECT_EQ(h[0], "id");
  EXPECT_EQ(r[0], "7");
  EXPECT_EQ(h[3], "Ex [Pa]");
  EXPECT_EQ(h[14], "max_stress.LF");
  EXPECT_EQ(h[15], "max_stress.MS");
  EXPECT_EQ(h[16], "max_stress.LPF");
  EXPECT_EQ(h[17], "max_stress.LPF_MS");
  EXPECT_EQ(r[14], "0");     // residual stresses alone: LF 0 ...
  EXPECT_EQ(r[15], "-1");    // ... MS = 0 / 1.25 - 1
  EXPECT_EQ(r[16], "4.5");   // LPF
  EXPECT_EQ(r[17], "2.6");   // 4.5 / 1.25 - 1
  EXPECT_EQ(h[34], "hashin.LF");
  EXPECT_EQ(r[34], "");      // no factor fails a ply: no load factor, no margin
  EXPECT_EQ(r[35], "");
}

}  // namespace
}  // namespace torvisk::results
