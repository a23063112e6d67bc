// envelope: a case's failure envelopes in a plane of two resultants about one
// of its load cases, as a table, JSON or CSV, and as a plot.
#include <stdexcept>

#include "cases/case_reader.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "mechanics/envelope.h"
#include "results/envelope.h"

namespace torvisk::cli {

namespace {

constexpr int kFewestRays = 4, kMostRays = 100000;

std::string resultant_list() {
  std::string list;
  for (int r = 0; r < mech::kResultants; ++r)
    list += (r ? ", " : "") + std::string(mech::name(static_cast<mech::Resultant>(r)));
  return list;
}

// "Nx,Ny": two different resultants by their exact names; else what is wrong.
std::string read_plane(const std::string& text, std::array<mech::Resultant, 2>& plane) {
  const std::string give = "give two of " + resultant_list() + ", as Nx,Ny";
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
    return "--plane " + text + ": " + give;
  const std::string names[2] = {text.substr(0, comma), text.substr(comma + 1)};
  for (int i = 0; i < 2; ++i) {
    const std::optional<mech::Resultant> r = mech::resultant_named(names[i]);
    if (!r) return "--plane " + text + ": unknown resultant '" + names[i] + "'; " + give;
    plane[i] = *r;
  }
  if (plane[0] == plane[1]) return "--plane " + text + ": names " + names[0] + " twice; " + give;
  return "";
}

// The criteria by key, each once, in the order of the table of criteria.
std::string read_criteria(const std::vector<std::string>& keys, std::vector<mech::Criterion>& out) {
  bool chosen[mech::kCriteria] = {};
  for (const std::string& key : keys) {
    const std::optional<mech::Criterion> c = mech::criterion_named(key);
    if (!c) return "--criterion " + key + ": unknown criterion";  // the option's check names them
    chosen[static_cast<int>(*c)] = true;
  }
  for (const mech::CriterionName& n : mech::kCriterionNames)
    if (chosen[static_cast<int>(n.criterion)]) out.push_back(n.criterion);
  return "";
}

// The load case by its number (from 1) or, failing that, its name.
std::string read_load_case(const std::string& wanted, const cases::Case& c, std::size_t& index) {
  if (wanted.empty()) {
    index = 0;
    return "";
  }
  if (wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() < 10) {
    const std::size_t n = std::stoul(wanted);
    if (n >= 1 && n <= c.loads.size()) {
      index = n - 1;
      return "";
    }
  }
  for (std::size_t k = 0; k < c.loads.size(); ++k)
    if (c.loads[k].name == wanted) {
      index = k;
      return "";
    }
  std::string names;
  for (std::size_t k = 0; k < c.loads.size(); ++k)
    names += (k ? ", " : "") + std::to_string(k + 1) + " \"" + c.loads[k].name + "\"";
  return "--load-case " + wanted + ": no such load case; the case has " + names;
}

}  // namespace

int envelope(const EnvelopeOptions& o) {
  auto usage = [](const std::string& problem) {
    complain("torvisk envelope: " + problem);
    return kUsage;
  };
  mech::EnvelopeOptions options;
  if (const std::string problem = read_plane(o.plane, options.plane); !problem.empty())
    return usage(problem);
  if (o.rays < kFewestRays || o.rays > kMostRays)
    return usage("--rays " + std::to_string(o.rays) + ": give from " + std::to_string(kFewestRays) +
                 " to " + std::to_string(kMostRays) + " rays");
  options.rays = o.rays;
  if (const std::string problem = read_criteria(o.criteria, options.criteria); !problem.empty())
    return usage(problem);
  const bool results_to_stdout = o.output.empty() || o.output == "-";
  if (o.plot == "-" && results_to_stdout)
    return usage("--plot - and the results would share standard output: give -o FILE for the results");

  cases::Case c;
  try {
    c = cases::read_case_file(o.case_file);
  } catch (const cases::CaseError& e) {
    complain(e.what());
    return kBadInput;
  }
  if (c.loads.empty()) {
    complain(o.case_file + ": an envelope needs a load case: its temperatures, moisture and fixed part");
    return kBadInput;
  }
  std::size_t index = 0;
  if (const std::string problem = read_load_case(o.load_case, c, index); !problem.empty())
    return usage(problem);
  const mech::LoadCase& load = c.loads[index];
  // As for analyse: the case's [failure] last_ply asks for it too, the option
  // choosing the discount over the case's.
  if (o.last_ply || c.last_ply) options.last_ply = o.last_ply ? *o.last_ply : *c.last_ply;
  options.matrix_retention = c.matrix_retention;

  // Every criterion judges a ply by its material's strengths: name those without.
  std::string bare;
  int bare_count = 0;
  for (const mech::Ply& ply : c.laminate.plies) {
    if (ply.core || ply.material < 0) continue;
    const mech::Material& m = c.laminate.materials.at(ply.material);
    const std::string quoted = "'" + m.name + "'";
    if (m.strengths || bare.find(quoted) != std::string::npos) continue;
    bare += (bare.empty() ? "" : ", ") + quoted;
    ++bare_count;
  }
  if (!bare.empty()) {
    complain(o.case_file + ": an envelope needs the strengths of every ply's material; " + bare +
             (bare_count > 1 ? " have" : " has") + " none (give Xt, Xc, Yt, Yc and S)");
    return kBadInput;
  }

  mech::Envelope e;
  try {
    e = mech::envelope(c.laminate, load, options);
  } catch (const mech::SingularLaminate& error) {
    complain(o.case_file + ": " + error.what());
    return kBadInput;
  } catch (const std::invalid_argument& error) {  // a material without strengths
    complain(o.case_file + ": " + error.what());
    return kBadInput;
  }

  // Opened only now, and put in place only once every byte is written: a
  // wrong case, or an output or plot that cannot be written, leaves an
  // earlier output as it was.
  Output output(o.output, "the results");
  Output svg(o.plot, "the plot");
  if (!output.open()) return kFailed;
  if (!o.plot.empty() && !svg.open()) return kFailed;
  const results::EnvelopeDocument doc{c.title, c.units, &load, &e};
  std::ostream& out = output.stream();
  if (o.format == "json") {
    results::write_envelope_json(out, doc);
  } else if (o.format == "csv") {
    results::write_envelope_csv(out, doc);
  } else {
    results::write_envelope_text(out, doc);
  }
  if (!finish_with_plot(output, svg, !o.plot.empty(),
                        [&](std::ostream& plot) { results::write_envelope_svg(plot, doc); }))
    return kFailed;
  return kOk;
}

}  // namespace torvisk::cli
