// analyse: case files, the session's files, or the JSON Lines filter; every
// load case through the mechanics, then one writer of results.
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include <nlohmann/json.hpp>

#include "cases/case_reader.h"
#include "cases/session_files.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "mechanics/margins.h"
#include "mechanics/mechanics.h"
#include "mechanics/plate.h"
#include "results/results.h"

namespace torvisk::cli {

namespace {

struct Analysed {
  std::string source;  // the case file, for messages
  cases::Case c;
  std::vector<mech::Response> responses;  // one per load case
  std::optional<mech::PlateResponse> plate;  // when the case has a [plate]
};

// A result beyond double precision, by where it first appears; empty when
// every value is finite. Only strength ratios may be infinite (no factor
// fails that face).
std::string overflow(const mech::Response& r) {
  // Element by element: Eigen's allFinite() compares x - x with itself
  // through a call per matrix, a tenth of a filtered case's instructions.
  auto finite = [](const auto& m) {
    for (Eigen::Index i = 0; i < m.size(); ++i)
      if (!std::isfinite(m.data()[i])) return false;
    return true;
  };
  if (!std::isfinite(r.thickness) || !finite(r.A) || !finite(r.B) || !finite(r.D))
    return "the stiffness [A], [B], [D] is beyond double precision (the moduli times the ply thicknesses)";
  if (!finite(r.Ap) || !finite(r.Bp) || !finite(r.Cp) || !finite(r.Dp))
    return "the compliance is beyond double precision (inverting a stiffness this large or small overflows)";
  const mech::Constants& k = r.constants;
  for (double x : {k.Ex, k.Ey, k.Gxy, k.nuxy, k.nuyx, k.Efx, k.Efy, k.Gfxy, k.nufxy, k.nufyx})
    if (!std::isfinite(x)) return "the engineering constants are beyond double precision";
  if (!finite(r.N_thermal) || !finite(r.M_thermal) || !finite(r.N_moisture) || !finite(r.M_moisture))
    return "the thermal or moisture resultants are beyond double precision (the temperatures or moistures)";
  for (const mech::Vec3* v : {&r.strain_mechanical, &r.strain_environmental, &r.strain_total,
                              &r.curvature_mechanical, &r.curvature_environmental, &r.curvature_total})
    if (!finite(*v)) return "the mid-plane strains are beyond double precision (the loads for this stiffness)";
  // Without a branch per value: x * 0 is 0 for every finite x and NaN for an
  // infinite or NaN one, so one sum per face tells whether it holds a value
  // beyond double precision.
  auto zeros = [](const mech::Vec3& v) { return v(0) * 0 + v(1) * 0 + v(2) * 0; };
  for (std::size_t p = 0; p < r.plies.size(); ++p) {
    for (const mech::FaceState& f : r.plies[p].faces) {
      double sum = f.z * 0 + zeros(f.measured_12) + zeros(f.measured_xy);
      for (const mech::Split* split : {&f.strain_12, &f.stress_12, &f.strain_xy, &f.stress_xy})
        sum += zeros(split->total) + zeros(split->mechanical) + zeros(split->residual) +
               zeros(split->environmental) + zeros(split->expansional);
      bool ok = true;
      if (f.failure)
        for (const mech::CriterionResult& c : *f.failure) {
          sum += c.FI * 0;
          ok &= !std::isnan(c.SR);
        }
      if (!ok || sum != 0) return "ply " + std::to_string(p + 1) + "'s strains or stresses are beyond double precision";
    }
  }
  return "";
}

// Every load case through the mechanics; a result that is not finite is an
// error naming the load case and where it overflows. The command line's
// choices stand over the case's own: --last-ply over [failure], --factor over
// every load case's factor. Responses kept from the case before (the
// filter's) are written over, their buffers reused.
void analyse_loads(Analysed& a, const AnalyseOptions& o) {
  mech::Options options;
  options.last_ply = o.last_ply || a.c.last_ply;
  options.discount = o.last_ply ? *o.last_ply : a.c.last_ply.value_or(mech::Discount::total);
  options.matrix_retention = a.c.matrix_retention;
  if (o.factor)
    for (mech::LoadCase& load : a.c.loads) load.factor = *o.factor;
  a.responses.resize(a.c.loads.size());
  for (std::size_t k = 0; k < a.c.loads.size(); ++k) {
    const mech::LoadCase& load = a.c.loads[k];
    mech::analyse(a.c.laminate, load, options, a.responses[k]);
    if (const std::string where = overflow(a.responses[k]); !where.empty())
      throw cases::CaseError(a.source, 0, "load case '" + load.name + "': " + where);
  }
  if (!a.c.plate) return;
  a.plate = mech::analyse_plate(a.c.laminate, a.c.loads, *a.c.plate, a.c.units);
  if (const std::string where = plate_overflow(*a.plate, a.c.loads); !where.empty())
    throw cases::CaseError(a.source, 0, where);
}

results::Document document(const Analysed& a) {
  results::Document doc;
  doc.title = a.c.title;
  doc.id = a.c.id;
  doc.id_is_number = a.c.id_is_number;
  doc.units = a.c.units;
  doc.laminate = &a.c.laminate;
  doc.layup = a.c.layup;
  for (const mech::LoadCase& load : a.c.loads) doc.loads.push_back(&load);
  for (const mech::Response& r : a.responses) doc.responses.push_back(&r);
  doc.sign_off = a.c.criteria;
  if (a.c.plate && a.plate) {
    doc.plate = &*a.c.plate;
    doc.plate_response = &*a.plate;
  }
  return doc;
}

// Whether a case's critical margin of safety is negative (a margin of exactly 0 passes).
bool fails_check(const results::Document& doc) {
  const std::optional<mech::CriticalMargin> c = mech::critical_margin(doc.loads, doc.responses, doc.sign_off);
  return c && c->MS < 0;
}

results::WriteOptions write_options(const AnalyseOptions& o) {
  results::WriteOptions w;
  w.faces = o.faces;
  w.axes = o.axes;
  w.summary = o.summary;
  w.plot_criterion = o.criterion;
  return w;
}

// Standard input, line by line, each line held only up to the most a case
// may take: the rest of a longer line is read and dropped, so a line of any
// length costs memory for the bound alone.
class Lines {
 public:
  enum Got { line, too_long, end, failed };
  // The next line, without its LF and a CR before it.
  Got next(std::string* text) {
    text->clear();
    bool begun = false;
    for (;;) {
      if (at_ == held_.size()) {
        const Got more = read_more();
        if (more == failed) return failed;
        if (more == end) return begun || skipping_ ? finish(text) : end;
      }
      const std::size_t lf = held_.find('\n', at_);
      const std::size_t stop = lf == std::string::npos ? held_.size() : lf;
      begun = true;
      if (!skipping_) text->append(held_, at_, stop - at_);
      at_ = lf == std::string::npos ? stop : lf + 1;
      if (lf != std::string::npos) return finish(text);
      if (!skipping_ && text->size() > cases::kMostCaseBytes) {
        // Said at once, so even endless input without a line end is answered.
        skipping_ = true;
        text->clear();
        return too_long;
      }
    }
  }
  const std::string& reason() const { return reason_; }

 private:
  Got finish(std::string* text) {
    if (skipping_) {
      skipping_ = false;
      text->clear();
      return next(text);  // the end of a line already answered
    }
    if (!text->empty() && text->back() == '\r') text->pop_back();
    if (text->size() > cases::kMostCaseBytes) {
      text->clear();
      return too_long;
    }
    return line;
  }
  Got read_more() {
    held_.resize(65536);
    at_ = 0;
    for (;;) {
      const ssize_t n = ::read(0, held_.data(), held_.size());
      if (n > 0) {
        held_.resize(std::size_t(n));
        return line;
      }
      if (n < 0 && errno == EINTR) continue;
      held_.clear();
      if (n == 0) return end;
      reason_ = std::strerror(errno);
      return failed;
    }
  }

  std::string held_;
  std::size_t at_ = 0;
  bool skipping_ = false;  // in a line too long, already answered
  std::string reason_;
};

// A case's buffers are freed at its end and asked for again by the next: by
// default glibc gives the top of the heap back to the system each time (and
// maps large blocks afresh), so every case paid for system calls and page
// faults that grow with the plies. The filter keeps what it has had.
void keep_the_heap() {
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

// One JSON case per line in, one JSON result per line out, in order, each
// line flushed as it is done so a pipeline downstream never waits.
int filter(const AnalyseOptions& o, Output& output) {
  keep_the_heap();
  const results::WriteOptions w = write_options(o);
  std::ostream& out = output.stream();
  Lines lines;
  std::string line;
  bool bad = false, negative = false;
  Analysed a{"-", {}, {}, {}};  // one for every line: its responses' buffers serve case after case
  for (int number = 1;; ++number) {
    const Lines::Got got = lines.next(&line);
    if (got == Lines::end) break;
    if (got == Lines::failed) {
      // Input that fails is no end of input: the cases after it are lost,
      // and an output file keeps its older results.
      complain("torvisk: cannot read standard input: " + lines.reason());
      return kFailed;
    }
    if (got == Lines::line && line.find_first_not_of(" \t") == std::string::npos) continue;  // a blank line asks nothing
    std::string error;
    int column = 0;
    try {
      if (got == Lines::too_long)
        throw cases::CaseError("-", number, "the line is longer than " + std::to_string(cases::kMostCaseBytes) +
                                                " bytes, the most a case may be");
      a.c = cases::read_case_json(line, "-", number);
      a.plate.reset();  // a line without [plate] shows none of an earlier line's
      analyse_loads(a, o);
      const results::Document doc = document(a);
      results::write_json_line(out, doc, w);
      negative = negative || (o.check && fails_check(doc));
    } catch (const cases::CaseError& e) {
      error = e.message();
      column = e.column();
    } catch (const mech::SingularLaminate& e) {
      error = e.what();
    } catch (const std::bad_alloc&) {
      error = "not enough memory for this case";
    }
    if (!error.empty()) {
      nlohmann::ordered_json report;
      report["line"] = number;
      if (column > 0) report["column"] = column;
      // The line's own id, when its JSON parsed: the line number counts within one
      // chunk of a sweep split across jobs, the id within the whole sweep.
      if (got == Lines::line) {
        const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        if (parsed.is_object()) {
          const auto id = parsed.find("id");
          if (id != parsed.end() && (id->is_string() || id->is_number())) report["id"] = *id;
        }
      }
      report["error"] = error;
      // The message may quote the line's own bytes, which need not be UTF-8:
      // those are written as U+FFFD, so the error line is JSON all the same.
      out << report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
      bad = true;
    }
    // Results that cannot be written are lost, not a success: stop at once.
    if (!output.flush()) return kFailed;
  }
  if (!output.finish()) return kFailed;
  // A wrong line says more than a negative margin: the sweep is not complete.
  return bad ? kBadInput : negative ? kNegativeMargin : kOk;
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
  if (o.plot == "-" && (o.output.empty() || o.output == "-"))
    return "--plot - and the results would share standard output: give -o FILE for the results";
  return "";
}

}  // namespace

int analyse(const AnalyseOptions& o) {
  if (const std::string problem = usage_problem(o); !problem.empty()) {
    complain("torvisk analyse: " + problem);
    return kUsage;
  }
  if (o.cases.size() == 1 && o.cases[0] == "-") {
    Output output(o.output, "the results");
    if (!output.open()) return kFailed;
    return filter(o, output);
  }

  // Every case is read and analysed before anything is written, so a wrong
  // file leaves no half-written results behind; every wrong file is named.
  std::vector<Analysed> analysed;
  bool bad = false;
  auto attempt = [&](const std::string& source, auto read) {
    try {
      Analysed a{source, read(), {}, {}};
      analyse_loads(a, o);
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
  if (o.format == "csv") {
    const std::string first = results::csv_header(document(analysed.front()), w);
    for (std::size_t k = 1; k < analysed.size(); ++k) {
      if (results::csv_header(document(analysed[k]), w) == first) continue;
      complain(analysed[k].source + ": its CSV columns are not those of " + analysed.front().source +
               " (other units, or failure columns in one only): give it a CSV of its own");
      bad = true;
    }
    if (bad) return kBadInput;
  }

  // Opened only now, and put in place only once every byte is written: a
  // wrong case, or an output or plot that cannot be written, leaves an
  // earlier output (or the case file itself, given as -o) as it was.
  Output output(o.output, "the results");
  Output svg(o.plot, "the plot");
  if (!output.open()) return kFailed;
  if (!o.plot.empty() && !svg.open()) return kFailed;
  std::ostream& out = output.stream();
  // Several case files make one JSON document: an array of their objects.
  if (o.format == "json" && analysed.size() > 1) {
    std::vector<results::Document> docs;
    for (const Analysed& a : analysed) docs.push_back(document(a));
    results::write_json_array(out, docs, w);
  }
  for (std::size_t k = 0; k < analysed.size(); ++k) {
    const results::Document doc = document(analysed[k]);
    if (o.format == "json") {
      if (analysed.size() == 1) results::write_json(out, doc, w);
    } else if (o.format == "jsonl") {
      results::write_json_line(out, doc, w);
    } else if (o.format == "csv") {
      w.csv_header = k == 0;  // one header over the rows of every case
      results::write_csv(out, doc, w);
    } else {
      if (k > 0) out << '\n';
      results::write_text(out, doc, w);
    }
    if (!output.flush()) return kFailed;
  }
  if (!finish_with_plot(output, svg, !o.plot.empty(), [&](std::ostream& plot) {
        results::write_svg(plot, document(analysed.front()), w);
      }))
    return kFailed;
  // Only now, with every result written, may a negative margin fail the run.
  if (o.check)
    for (const Analysed& a : analysed)
      if (fails_check(document(a))) return kNegativeMargin;
  return kOk;
}

}  // namespace torvisk::cli
