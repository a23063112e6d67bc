// design: the exhaustive stacking-sequence search over a case's loads, with
// the case's own layup analysed beside the designs as the baseline.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "cases/case_reader.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "design/search.h"
#include "results/design.h"
#include "results/format.h"

namespace torvisk::cli {

namespace {

constexpr const char* kRules[] = {"symmetric", "balanced", "contiguous", "ten-percent", "outer"};

bool whole_number(const std::string& text, int& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// "8..24", or "16" for one count; a message when it is not.
std::string read_plies(const std::string& text, int& min, int& max) {
  const std::size_t dots = text.find("..");
  const std::string low = dots == std::string::npos ? text : text.substr(0, dots);
  const std::string high = dots == std::string::npos ? text : text.substr(dots + 2);
  if (!whole_number(low, min) || !whole_number(high, max))
    return "--plies takes MIN..MAX, such as 8..24, got '" + text + "'";
  if (min < 1) return "--plies " + text + ": a laminate has at least 1 ply";
  if (min > max) return "--plies " + text + ": MIN exceeds MAX";
  if (max > design::kMaxPlies)
    return "--plies " + text + ": at most " + std::to_string(design::kMaxPlies) + " plies";
  return "";
}

// "0,45,-45,90"; a message when it is not a set of distinct angles in [-90, 90].
std::string read_angles(const std::string& text, std::vector<double>& angles) {
  if (text.find_first_not_of(" ,") == std::string::npos)
    return "--angles is empty: name at least one angle, such as 0,45,-45,90";
  std::size_t at = 0;
  while (true) {
    const std::size_t comma = text.find(',', at);
    const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    double angle = 0;
    const char* begin = item.data();
    if (!item.empty() && item[0] == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, item.data() + item.size(), angle);
    if (item.empty() || error != std::errc() || end != item.data() + item.size())
      return "--angles: '" + item + "' is not an angle in degrees";
    if (!(angle >= -90 && angle <= 90)) return "--angles: " + item + " is not between -90 and 90";
    for (double a : angles)
      if (a == angle) return "--angles: " + item + " is given twice";
    angles.push_back(angle == 0 ? 0.0 : angle);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (angles.size() > static_cast<std::size_t>(design::kMaxAngles))
    return "--angles: at most " + std::to_string(design::kMaxAngles) + " angles";
  return "";
}

// A progress line on standard error, when that is a terminal, once the
// search has run a second; rubbed out when it ends.
class ProgressLine {
 public:
  explicit ProgressLine(design::Progress& progress) : progress_(progress) {
    if (!isatty(STDERR_FILENO)) return;
    thread_ = std::thread([this] { run(); });
  }
  ~ProgressLine() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) return;
    std::size_t shown = 0;
    do {
      const std::string line = "torvisk design: " + std::to_string(progress_.plies.load()) + " plies, " +
                               std::to_string(progress_.examined.load()) + " sequences examined";
      std::cerr << '\r' << line << std::string(shown > line.size() ? shown - line.size() : 0, ' ')
                << std::flush;
      shown = line.size();
    } while (!wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return done_; }));
    std::cerr << '\r' << std::string(shown, ' ') << '\r' << std::flush;
  }

  design::Progress& progress_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
};

results::DesignRow row(const design::Problem& problem, const std::vector<double>& angles,
                       const mech::Laminate& laminate, std::string layup) {
  results::DesignRow r;
  r.angles = angles;
  r.layup = std::move(layup);
  r.critical = design::critical_margin(problem, laminate);
  r.buckling = design::check_buckling(problem, laminate).smallest;
  return r;
}

results::DesignRow row(const design::Problem& problem, const design::Candidate& c) {
  std::vector<double> angles;
  for (int a : c.stack) angles.push_back(problem.angles[a]);
  return row(problem, angles, design::laminate_of(problem, c.stack),
             design::layup_text(problem.angles, c.stack));
}

}  // namespace

std::string unknown_rule(const std::string& argument) {
  if (argument.rfind("--no-", 0) != 0) return "";
  const std::string rule = argument.substr(5, argument.find('=') == std::string::npos
                                                  ? std::string::npos
                                                  : argument.find('=') - 5);
  for (const char* known : kRules)
    if (rule == known) return "";
  std::string names;
  for (const char* known : kRules) names += std::string(names.empty() ? "" : ", ") + known;
  return "torvisk design: no rule '" + rule + "'; the rules are " + names + " (--no-RULE turns one off)";
}

int design_search(const DesignOptions& o) {
  design::SearchOptions search;
  std::vector<double> angles;
  std::string problem_text = read_plies(o.plies, search.min_plies, search.max_plies);
  if (problem_text.empty()) problem_text = read_angles(o.angles, angles);
  if (problem_text.empty() && (o.top < 1 || o.top > design::kMaxTop))
    problem_text = "--top counts 1 to " + std::to_string(design::kMaxTop) + " designs";
  if (problem_text.empty() && o.threads < 0) problem_text = "--threads counts 1 or more threads";
  if (!problem_text.empty()) {
    complain("torvisk design: " + problem_text);
    return kUsage;
  }
  search.top = o.top;
  search.rules = {o.symmetric, o.balanced, o.contiguous, o.ten_percent, o.outer};
  search.threads = o.threads > 0 ? o.threads : std::max(1u, std::thread::hardware_concurrency());

  cases::Case c;
  try {
    c = cases::read_design_case_file(o.case_file);
  } catch (const cases::CaseError& e) {
    complain(e.what());
    return kBadInput;
  }
  const std::string at = o.case_file + ":" + std::to_string(c.laminate_line) + ": ";
  if (c.material < 0) {
    std::string names;
    for (const mech::Material& m : c.laminate.materials) names += (names.empty() ? "" : ", ") + m.name;
    complain(at + "which material do the designs use? give [laminate] material = \"...\"" +
             (names.empty() ? std::string(" (the case defines none)") : " (the case defines " + names + ")"));
    return kBadInput;
  }
  const mech::Material& material = c.laminate.materials[c.material];
  if (!c.ply_thickness) {
    complain(at + "which ply thickness? give [laminate] ply_thickness (material '" + material.name +
             "' has none of its own)");
    return kBadInput;
  }
  if (!material.strengths) {
    complain(at + "material '" + material.name + "' has no strengths: a design must meet its loads by them");
    return kBadInput;
  }

  // --factor stands over every load case's own, for the designs and the baseline alike.
  if (o.factor)
    for (mech::LoadCase& load : c.loads) load.factor = *o.factor;

  design::Problem problem;
  problem.material = material;
  problem.ply_thickness = *c.ply_thickness;
  problem.angles = angles;
  problem.criteria = c.criteria;
  for (mech::LoadCase load : c.loads) {
    const double moisture =
        static_cast<std::size_t>(c.material) < load.moisture.size() ? load.moisture[c.material] : 0.0;
    load.moisture = {moisture};
    problem.loads.push_back(load);
  }
  // With a [plate], every candidate must also stand its loads without buckling.
  if (c.plate) problem.buckling = design::plate_buckling_of(*c.plate);

  design::Progress progress;
  design::SearchResult found;
  {
    ProgressLine line(progress);
    try {
      found = design::search(problem, search, &progress);
    } catch (const std::invalid_argument& e) {
      complain(std::string("torvisk design: ") + e.what());
      return kUsage;
    }
  }

  results::DesignDocument doc;
  doc.title = c.title;
  doc.material = material.name;
  doc.ply_thickness = problem.ply_thickness;
  doc.length_unit = results::unit_names(c.units).length;
  doc.angle_set = angles;
  doc.min_plies = search.min_plies;
  doc.max_plies = search.max_plies;
  doc.rules = search.rules;
  doc.examined = found.examined;
  for (const mech::LoadCase& load : c.loads) doc.load_cases.push_back(load.name);

  if (found.designs.empty()) {
    const std::string range = std::to_string(search.min_plies) + " to " + std::to_string(search.max_plies);
    if (!found.best) {
      complain("torvisk design: no sequence of " + range + " plies of " + o.angles + " obeys the rules (" +
               results::rules_text(search.rules) + ")");
    } else {
      const results::DesignRow best = row(problem, *found.best);
      char margin[32];
      std::snprintf(margin, sizeof margin, "%.4f", best.critical ? best.critical->MS : found.best->margin);
      complain("torvisk design: no design of " + range + " plies meets every load case; the best margin found is " +
               margin + " (" + best.layup + ", " + results::critical_text(best.critical, doc.load_cases) +
               (!problem.buckling     ? std::string()
                : best.buckling      ? "; buckling factor " + results::four_digits(*best.buckling)
                                     : std::string("; it does not buckle")) +
               ")");
    }
    return kFailed;
  }
  try {
    for (const design::Candidate& d : found.designs) doc.designs.push_back(row(problem, d));
    if (!c.laminate.plies.empty()) {
      std::vector<double> baseline_angles;
      for (const mech::Ply& p : c.laminate.plies)
        if (!p.core) baseline_angles.push_back(p.angle);
      // The baseline keeps the case's own materials and their moisture.
      design::Problem own = problem;
      own.loads = c.loads;
      doc.baseline = row(own, baseline_angles, c.laminate, c.layup.empty() ? "(its plies)" : c.layup);
    }
  } catch (const mech::SingularLaminate& e) {
    complain(o.case_file + ": the baseline layup: " + e.what());
    return kBadInput;
  }

  // Opened only once the search is done, so a wrong case or a search that
  // finds nothing leaves an earlier output as it was.
  Output output(o.output, "the results");
  if (!output.open()) return kFailed;
  if (o.format == "json") results::write_design_json(output.stream(), doc);
  else results::write_design_text(output.stream(), doc);
  if (!output.finish()) return kFailed;
  return kOk;
}

}  // namespace torvisk::cli
