// analyse: case files, the session's files, or the JSON Lines filter; every
// load case through the mechanics, then one writer of results.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "cases/case_reader.h"
#include "cases/session_files.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "mechanics/mechanics.h"
#include "results/results.h"

namespace torvisk::cli {

namespace {

struct Analysed {
  std::string source;  // the case file, for messages
  cases::Case c;
  std::vector<mech::Response> responses;  // one per load case
};

void analyse_loads(Analysed& a, const mech::Options& options) {
  a.responses.reserve(a.c.loads.size());
  for (const mech::LoadCase& load : a.c.loads) a.responses.push_back(mech::analyse(a.c.laminate, load, options));
}

results::Document document(const Analysed& a) {
  results::Document doc;
  doc.title = a.c.title;
  doc.units = a.c.units;
  doc.laminate = &a.c.laminate;
  doc.layup = a.c.layup;
  for (const mech::LoadCase& load : a.c.loads) doc.loads.push_back(&load);
  for (const mech::Response& r : a.responses) doc.responses.push_back(&r);
  return doc;
}

results::WriteOptions write_options(const AnalyseOptions& o) {
  results::WriteOptions w;
  w.faces = faces_in(o.faces);
  w.axes = o.axes == "12" ? results::Axes::a12 : o.axes == "xy" ? results::Axes::xy : results::Axes::both;
  w.summary = o.summary;
  w.plot_criterion = o.criterion;
  return w;
}

// The results stream: the output file, or standard output.
class Output {
 public:
  explicit Output(const std::string& path) {
    if (path.empty()) return;
    file_ = std::make_unique<std::ofstream>(path, std::ios::binary);
  }
  bool ok() const { return !file_ || file_->is_open(); }
  std::ostream& stream() { return file_ ? *file_ : std::cout; }

 private:
  std::unique_ptr<std::ofstream> file_;
};

// One JSON case per line in, one JSON result per line out, in order, each
// line flushed as it is done so a pipeline downstream never waits.
int filter(const AnalyseOptions& o, std::istream& in, std::ostream& out) {
  const results::WriteOptions w = write_options(o);
  mech::Options options;
  options.last_ply = o.last_ply;
  std::string line;
  bool bad = false;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;  // a blank line asks nothing
    std::string error;
    try {
      Analysed a{"-", cases::read_case_json(line, "-", number), {}};
      analyse_loads(a, options);
      results::write_json_line(out, document(a), w);
    } catch (const cases::CaseError& e) {
      error = e.message();
    } catch (const mech::SingularLaminate& e) {
      error = e.what();
    }
    if (!error.empty()) {
      nlohmann::ordered_json report;
      report["line"] = number;
      report["error"] = error;
      // The message may quote the line's own bytes, which need not be UTF-8:
      // those are written as U+FFFD, so the error line is JSON all the same.
      out << report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
      bad = true;
    }
    out.flush();
    // Results that cannot be written are lost, not a success: stop at once.
    if (!out) {
      complain("torvisk: cannot write " + (o.output.empty() ? std::string("the results") : o.output));
      return kFailed;
    }
  }
  return bad ? kBadInput : kOk;
}

std::string usage_problem(const AnalyseOptions& o) {
  const bool from_stdin = o.cases.size() == 1 && o.cases[0] == "-";
  if (o.cases.empty() && o.laminate.empty())
    return "give case files, --laminate F.lam --loading F.lod, or - to read JSON Lines";
  if (!o.cases.empty() && !o.laminate.empty()) return "give case files or --laminate, not both";
  if (!o.laminate.empty() && o.loadings.empty()) return "--laminate needs at least one --loading file";
  for (const std::string& c : o.cases)
    if (c == "-" && !from_stdin) return "'-' reads standard input and stands alone";
  // The session's files are no TOML; read as a case they would give a TOML
  // parser's complaint about their first line.
  for (const std::string& c : o.cases) {
    const std::string ext = std::filesystem::path(c).extension().string();
    if (ext == ".lam" || ext == ".LAM") return c + " is a session file: give --laminate " + c + " --loading F.lod";
    if (ext == ".lod" || ext == ".LOD") return c + " is a session file: give --laminate F.lam --loading " + c;
  }
  if (from_stdin && !o.plot.empty()) return "--plot draws case files, not the JSON Lines filter";
  if (o.cases.size() > 1 && !o.plot.empty()) return "--plot draws one case file at a time";
  // The filter writes JSON whatever --format says; a file asked for a summary
  // in text or CSV would otherwise get the whole result without a word.
  if (o.summary && !from_stdin && (o.format == "text" || o.format == "csv"))
    return "--summary writes JSON: give --format json or leave --format out";
  return "";
}

}  // namespace

int analyse(const AnalyseOptions& o) {
  if (const std::string problem = usage_problem(o); !problem.empty()) {
    complain("torvisk analyse: " + problem);
    return kUsage;
  }
  if (o.cases.size() == 1 && o.cases[0] == "-") {
    Output output(o.output);
    if (!output.ok()) {
      complain("torvisk: cannot write " + o.output);
      return kFailed;
    }
    std::ios::sync_with_stdio(false);
    return filter(o, std::cin, output.stream());
  }

  mech::Options options;
  options.last_ply = o.last_ply;
  // Every case is read and analysed before anything is written, so a wrong
  // file leaves no half-written results behind; every wrong file is named.
  std::vector<Analysed> analysed;
  bool bad = false;
  auto attempt = [&](const std::string& source, auto read) {
    try {
      Analysed a{source, read(), {}};
      analyse_loads(a, options);
      analysed.push_back(std::move(a));
    } catch (const cases::CaseError& e) {
      complain(e.what());
      bad = true;
    } catch (const mech::SingularLaminate& e) {
      complain(source + ": " + e.what());
      bad = true;
    }
  };
  if (!o.laminate.empty()) {
    attempt(o.laminate, [&] {
      std::unique_ptr<cases::StrengthsFile> strengths;
      if (!o.strengths.empty())
        strengths = std::make_unique<cases::StrengthsFile>(cases::read_strengths_file(o.strengths));
      return cases::import_session_files(o.laminate, o.loadings, strengths.get());
    });
  }
  for (const std::string& path : o.cases) attempt(path, [&] { return cases::read_case_file(path); });
  if (bad) return kBadInput;

  results::WriteOptions w = write_options(o);
  // One header stands over every case's rows, so their columns must agree: a
  // case in other units, or with failure columns the first lacks, would be
  // read under the wrong heading.
  if (o.format == "csv" && !o.summary) {
    const std::string first = results::csv_header(document(analysed.front()), w);
    for (std::size_t k = 1; k < analysed.size(); ++k) {
      if (results::csv_header(document(analysed[k]), w) == first) continue;
      complain(analysed[k].source + ": its CSV columns are not those of " + analysed.front().source +
               " (other units, or failure columns in one only): give it a CSV of its own");
      bad = true;
    }
    if (bad) return kBadInput;
  }

  // Opened only now: opening truncates, and a wrong case must leave an earlier
  // output (or the case file itself, given as -o) as it was. The plot is
  // opened before any result is written, so a plot that cannot be written
  // leaves no results behind either.
  Output output(o.output);
  if (!output.ok()) {
    complain("torvisk: cannot write " + o.output);
    return kFailed;
  }
  std::ofstream svg;
  if (!o.plot.empty()) {
    svg.open(o.plot, std::ios::binary);
    if (!svg) {
      complain("torvisk: cannot write " + o.plot);
      return kFailed;
    }
  }
  std::ostream& out = output.stream();
  const std::string format = o.summary ? "json" : o.format;
  for (std::size_t k = 0; k < analysed.size(); ++k) {
    const results::Document doc = document(analysed[k]);
    if (format == "json") {
      results::write_json(out, doc, w);
    } else if (format == "csv") {
      w.csv_header = k == 0;  // one header over the rows of every case
      results::write_csv(out, doc, w);
    } else {
      if (k > 0) out << '\n';
      results::write_text(out, doc, w);
    }
  }
  out.flush();
  if (!out) {
    complain("torvisk: cannot write " + (o.output.empty() ? std::string("the results") : o.output));
    return kFailed;
  }
  if (!o.plot.empty()) {
    results::write_svg(svg, document(analysed.front()), w);
    if (!svg.flush()) {
      complain("torvisk: cannot write " + o.plot);
      return kFailed;
    }
  }
  return kOk;
}

}  // namespace torvisk::cli
