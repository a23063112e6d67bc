// Writers of the design room's results: a stacking-sequence search's list of
// designs (text, JSON) and a carpet plot's grid (CSV, SVG). They format what
// design/ found; nothing here searches or evaluates again.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "design/carpet.h"
#include "design/evaluation.h"
#include "design/search.h"
#include "mechanics/margins.h"
#include "mechanics/mechanics.h"

namespace torvisk::results {

/// One laminate of a search's list, or its baseline.
struct DesignRow {
  std::vector<double> angles;  // top to bottom
  std::string layup;           // the shorthand
  std::optional<mech::CriticalMargin> critical;  // none when no criterion has a margin
  std::optional<double> buckling;  // the smallest over the load cases; none without a plate
};

struct DesignDocument {
  std::string title;
  std::string material;
  double ply_thickness = 0;
  const char* length_unit = "m";
  std::vector<double> angle_set;
  int min_plies = 0, max_plies = 0;
  design::Rules rules;
  long long examined = 0;
  std::vector<std::string> load_cases;  // names, for the critical margin's load case
  std::vector<DesignRow> designs;
  std::optional<DesignRow> baseline;
};

/// The rules as the options name them: "symmetric, balanced, contiguous=4, ...".
std::string rules_text(const design::Rules& rules);

/// Where a critical margin falls, as the analysis words it:
/// `load case "gust", Tsai-Wu, ply 4 bottom, matrix tension` (in a table, without "load case").
std::string critical_text(const std::optional<mech::CriticalMargin>& critical, const std::vector<std::string>& loads,
                          bool in_table = false);

/// The list as a table, the baseline beside it; a buckling column when a plate gives one.
void write_design_text(std::ostream& out, const DesignDocument& doc);

/// {"torvisk", "title", "examined", "rules", "designs", "baseline"}, indented.
void write_design_json(std::ostream& out, const DesignDocument& doc);

/// A carpet's grid and what names its values.
struct CarpetDocument {
  std::string material;
  design::CarpetOptions options;
  std::string stress_unit;  // "Pa", "MPa", "psi"
  std::vector<design::CarpetPoint> points;
};

/// f0,f45,f90,property,value: fractions in integer percent, values to 17 significant digits.
void write_carpet_csv(std::ostream& out, const CarpetDocument& doc);

/// The classic carpet: the property against f45, one line per f0 (labelled),
/// thin lines of constant f90 across them. Plain SVG 1.1.
void write_carpet_svg(std::ostream& out, const CarpetDocument& doc);

}  // namespace torvisk::results
