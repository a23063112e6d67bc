// The command line's commands: each takes its parsed options and returns the
// process's exit status. Results go to standard output or the output file,
// messages to standard error.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "mechanics/mechanics.h"
#include "results/results.h"

namespace torvisk::mech {
struct LoadCase;
struct PlateResponse;
}  // namespace torvisk::mech

namespace torvisk::cli {

/// Exit statuses.
enum Status {
  kOk = 0,
  kFailed = 1,    // anything else: an output that cannot be written, ...
  kUsage = 2,     // the command line itself is wrong
  kBadInput = 3,  // a case or data file is wrong: "file:line: message"
  kNegativeMargin = 5,  // with --check: a critical margin of safety is negative
};

struct AnalyseOptions {
  std::vector<std::string> cases;     // case files; "-" alone: the JSON Lines filter
  std::string laminate;               // or a session laminate file ...
  std::vector<std::string> loadings;  // ... with its loading files
  std::string strengths;              // strengths for the session's materials
  std::string format;                 // text | json | jsonl | csv; empty: text
  std::string output;                 // empty or "-": standard output
  std::string plot;                   // an SVG file to draw into; "-": standard output
  std::array<bool, 3> faces{true, false, true};  // by mech::Face: top and bottom
  results::Axes axes = results::Axes::both;
  std::optional<mech::Discount> last_ply;  // --last-ply[=total|mode]; none: as each case says
  mech::Criterion criterion = mech::Criterion::tsai_wu;  // the plot's failure panel
  std::optional<double> factor;       // --factor: every load case's factor of safety
  bool check = false;                 // --check: exit 5 when a critical margin is negative
  bool summary = false;
};
int analyse(const AnalyseOptions& options);

struct ReportOptions {
  std::string laminate, loading;
  std::string output;  // empty: standard output
};
int report(const ReportOptions& options);

struct MaterialsOptions {
  std::string name;    // one material in full; empty: the list
  bool all = false;    // the list includes materials shadowed by an earlier folder
  std::string units;   // SI | N-mm | US; empty: each file's own
  std::string format = "text";  // text | json | csv
};
int materials(const MaterialsOptions& options, std::ostream& out);

struct ConvertOptions {
  std::string laminate;
  std::vector<std::string> loadings;
  std::string output;  // empty: standard output
};
int convert(const ConvertOptions& options);

struct PlateOptions {
  std::string case_file;
  std::string format = "text";  // text | json
  std::string output;           // empty: standard output
  std::string plot;             // an SVG file of the deflection and the buckling modes
  std::array<bool, 3> faces{true, false, true};  // by mech::Face: top and bottom
  results::Axes axes = results::Axes::both;
};
int plate(const PlateOptions& options);

/// The first of the plate's results that is beyond double precision, in words
/// ("the buckling factor of load case 'x' ..."); empty when every one is finite.
std::string plate_overflow(const mech::PlateResponse& plate, const std::vector<mech::LoadCase>& loads);

struct CarpetOptions {
  std::string material;               // a library name
  std::string property = "Ex";        // Ex | Ey | Gxy | nuxy | FPF
  std::string plot;                   // an SVG file to draw into
  std::string criterion;              // FPF only; empty: tsai_wu
  bool compression = false;           // FPF only: under -Nx/h
  std::string units = "SI";           // SI | N-mm | US
};
int carpet(const CarpetOptions& options);

struct DesignOptions {
  std::string case_file;
  std::string plies;                  // MIN..MAX, or N
  std::string angles = "0,45,-45,90";
  int top = 10;
  bool symmetric = true, balanced = true, contiguous = true, ten_percent = true, outer = true;
  std::string format = "text";        // text | json
  std::string output;                 // empty or "-": standard output
  int threads = 0;                    // 0: every core
  std::optional<double> factor;       // --factor: every load case's, over the case's
};
int design_search(const DesignOptions& options);

/// The rule a --no-RULE option names is none of the design rules: the
/// message naming them, else empty.
std::string unknown_rule(const std::string& argument);

struct EnvelopeOptions {
  std::string case_file;
  std::string plane;                  // two of Nx, Ny, Nxy, Mx, My, Mxy: "Nx,Ny"
  std::string load_case;              // its number (from 1) or name; empty: the first
  int rays = 360;                     // 4 ... 100,000
  std::optional<mech::Discount> last_ply;  // --last-ply[=total|mode]; none: as the case says
  std::vector<std::string> criteria;  // the curves; empty: every criterion
  std::string format = "text";        // text | json | csv
  std::string output;                 // empty or "-": standard output
  std::string plot;                   // an SVG file to draw into ("-": standard output)
};
int envelope(const EnvelopeOptions& options);

/// Writes "torvisk: message" (or a located message as it is) to standard error.
void complain(const std::string& message);

}  // namespace torvisk::cli
