#include "cli/cli.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cases/material_files.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "cli/output.h"
#include "version.h"
#include "record/record_io.h"

namespace torvisk::cli {

void complain(const std::string& message) {
  std::cerr << message << '\n';
  std::cerr.flush();
}

namespace {

using Run = std::function<int()>;

// --factor F, as analyse and design take it: every load case's factor of
// safety, over the case's own; a positive, finite number or a usage error.
void add_factor(CLI::App& cmd, std::optional<double>& factor) {
  cmd.add_option_function<double>(
         "--factor", [&factor](double f) { factor = f; },
         "The factor of safety of every load case (overrides the case's factor)")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            try {
              std::size_t used = 0;
              const double f = std::stod(text, &used);
              if (used == text.size() && std::isfinite(f) && f > 0) return "";
            } catch (const std::exception&) {
            }
            return "the factor of safety must be a positive number, got '" + text + "'";
          },
          ""))
      ->type_name("F");
}

// --faces and --axes, as analyse and plate take them: read once into their
// types, so nothing after the parse looks at the words.
void add_faces_and_axes(CLI::App& cmd, std::array<bool, 3>& faces, results::Axes& axes,
                        const std::string& faces_help) {
  cmd.add_option_function<std::string>(
         "--faces", [&faces](const std::string& list) { faces = faces_in(list); }, faces_help)
      ->check(faces_check())
      ->type_name("FACES");
  cmd.add_option_function<std::string>(
         "--axes",
         [&axes](const std::string& word) {
           axes = word == "12" ? results::Axes::a12 : word == "xy" ? results::Axes::xy : results::Axes::both;
         },
         "12, xy or both (default both)")
      ->check(CLI::IsMember({"12", "xy", "both"}))
      ->type_name("AXES");
}

// --last-ply[=total|mode], as analyse and envelope take it: a flag alone
// reads "true"; --last-ply=total and --last-ply=mode choose the discount.
std::shared_ptr<std::string> add_last_ply(CLI::App& cmd, const std::string& help) {
  auto how = std::make_shared<std::string>();
  cmd.add_flag("--last-ply", *how, help)
      ->check(CLI::Validator(
          [](std::string& word) -> std::string {
            if (word == "true" || word == "total" || word == "mode") return "";
            return word + " not in {total,mode}";
          },
          ""));
  return how;
}

// The discount a parsed --last-ply asks for; none when it was not given.
std::optional<mech::Discount> discount_of(const std::string& how) {
  if (how.empty()) return std::nullopt;
  return how == "mode" ? mech::Discount::mode : mech::Discount::total;
}

Run define_analyse(CLI::App& cmd) {
  auto a = std::make_shared<AnalyseOptions>();
  cmd.add_option("cases", a->cases, "Case files (.toml, .json); '-' reads one JSON case per line")
      ->type_name("CASE");
  CLI::Option* laminate = cmd.add_option("--laminate", a->laminate, "A session laminate data file")
      ->type_name("F.lam");
  // One file each time it is given, so a case file after it is not taken for
  // a loading file.
  cmd.add_option("--loading", a->loadings, "A session loading data file (one load case each)")
      ->allow_extra_args(false)
      ->needs(laminate)
      ->type_name("F.lod");
  cmd.add_option("--strengths", a->strengths, "Strengths of the session's materials: [materials.N] tables")
      ->needs(laminate)
      ->type_name("S.toml");
  cmd.add_option("--format", a->format, "text, json, jsonl or csv (default text)")
      ->check(CLI::IsMember({"text", "json", "jsonl", "csv"}))
      ->type_name("FORMAT");
  cmd.add_option("-o,--output", a->output, "Write the results to FILE ('-': standard output)")
      ->type_name("FILE");
  CLI::Option* plot =
      cmd.add_option("--plot", a->plot, "Draw the through-thickness stresses into FILE ('-': standard output)")
          ->type_name("FILE.svg");
  add_faces_and_axes(cmd, a->faces, a->axes, "Ply faces to report: top,middle,bottom (default top,bottom)");
  const auto last_ply = add_last_ply(
      cmd, "Last-ply failure by total ply discount; --last-ply=mode degrades plies by their failure mode");
  add_factor(cmd, a->factor);
  cmd.add_flag("--check", a->check, "Exit with status 5 when a critical margin of safety is negative");
  cmd.add_option_function<std::string>(
         "--criterion", [a](const std::string& key) { a->criterion = criterion_of(key); },
         std::string("The failure criterion of the plot's second panel (default ") +
             mech::name(a->criterion) + ")")
      ->check(criterion_check())
      ->needs(plot)  // it chooses nothing else: the results give every criterion
      ->type_name("NAME");
  cmd.add_flag("--summary", a->summary, "Only the constants and the failure verdicts, in any format");
  return [a, last_ply] {
    a->last_ply = discount_of(*last_ply);
    return analyse(*a);
  };
}

Run define_report(CLI::App& cmd) {
  auto r = std::make_shared<ReportOptions>();
  cmd.add_option("--laminate", r->laminate, "The session laminate data file")->required()->type_name("F.lam");
  cmd.add_option("--loading", r->loading, "The session loading data file")->required()->type_name("F.lod");
  cmd.add_option("-o,--output", r->output, "Write the report to FILE instead of standard output")
      ->type_name("FILE");
  return [r] { return report(*r); };
}

Run define_materials(CLI::App& cmd) {
  auto m = std::make_shared<MaterialsOptions>();
  cmd.add_option("name", m->name, "One material, in full")->type_name("NAME");
  cmd.add_flag("--all", m->all, "Also the materials an earlier folder shadows");
  cmd.add_option("--units", m->units, "SI, N-mm or US: convert the values (default: each file's own)")
      ->check(CLI::IsMember({"SI", "N-mm", "US"}))
      ->type_name("UNITS");
  cmd.add_option("--format", m->format, "text, json or csv (default text)")
      ->check(CLI::IsMember({"text", "json", "csv"}))
      ->type_name("FORMAT");
  return [m] {
    Output out("", "the material list");
    out.open();
    const int status = materials(*m, out.stream());
    return out.finish() || status != kOk ? status : kFailed;
  };
}

Run define_convert(CLI::App& cmd) {
  auto c = std::make_shared<ConvertOptions>();
  auto files = std::make_shared<std::vector<std::string>>();
  cmd.add_option("files", *files, "The laminate file, then loading files; or one case file")
      ->required()
      ->type_name("F.lam [F.lod ...] | CASE.toml");
  cmd.add_option("-o,--output", c->output,
                 "The case file (default '-': standard output); of a case, NAME.lam, NAME.lod")
      ->type_name("FILE");
  return [c, files] {
    c->laminate = files->front();
    c->loadings.assign(files->begin() + 1, files->end());
    return convert(*c);
  };
}

Run define_plate(CLI::App& cmd) {
  auto p = std::make_shared<PlateOptions>();
  cmd.add_option("case", p->case_file, "The case file (.toml, .json) with its [plate]")
      ->required()
      ->type_name("CASE");
  cmd.add_option("--format", p->format, "text or json (default text)")
      ->check(CLI::IsMember({"text", "json"}))
      ->type_name("FORMAT");
  cmd.add_option("-o,--output", p->output, "Write the results to FILE instead of standard output")
      ->type_name("FILE");
  cmd.add_option("--plot", p->plot, "Draw the deflection and the buckling modes into FILE.svg")
      ->type_name("FILE.svg");
  add_faces_and_axes(cmd, p->faces, p->axes, "Ply faces of the bending point to report (default top,bottom)");
  return [p] { return plate(*p); };
}

Run define_carpet(CLI::App& cmd) {
  auto o = std::make_shared<CarpetOptions>();
  cmd.add_option("material", o->material, "A library material, such as T300/5208")
      ->required()
      ->type_name("MATERIAL");
  cmd.add_option("--property", o->property, "Ex, Ey, Gxy, nuxy or FPF (default Ex)")
      ->check(CLI::IsMember({"Ex", "Ey", "Gxy", "nuxy", "FPF"}))
      ->type_name("PROPERTY");
  cmd.add_option("--plot", o->plot, "Draw the carpet plot into FILE.svg")->type_name("FILE.svg");
  cmd.add_option("--criterion", o->criterion, "FPF's failure criterion (default tsai_wu)")
      ->check(criterion_check())
      ->type_name("NAME");
  cmd.add_flag("--compression", o->compression, "FPF under uniaxial compression -Nx/h");
  cmd.add_option("--units", o->units, "SI, N-mm or US (default SI)")
      ->check(CLI::IsMember({"SI", "N-mm", "US"}))
      ->type_name("UNITS");
  return [o] { return carpet(*o); };
}

Run define_design(CLI::App& cmd) {
  auto o = std::make_shared<DesignOptions>();
  cmd.add_option("case", o->case_file, "The case file: materials, [laminate] material and ply_thickness, loads")
      ->required()
      ->type_name("CASE");
  cmd.add_option("--plies", o->plies, "The ply counts to search, MIN..MAX (at most 64)")
      ->required()
      ->type_name("MIN..MAX");
  cmd.add_option("--angles", o->angles, "The angle set, degrees (default 0,45,-45,90)")->type_name("LIST");
  cmd.add_option("--top", o->top, "How many designs to list (default 10)")->type_name("N");
  cmd.add_flag("!--no-symmetric", o->symmetric, "Allow unsymmetric sequences");
  cmd.add_flag("!--no-balanced", o->balanced, "Allow unequal counts of +theta and -theta");
  cmd.add_flag("!--no-contiguous", o->contiguous, "Allow more than 4 adjacent plies of one angle");
  cmd.add_flag("!--no-ten-percent", o->ten_percent, "Allow a family of 0, +-45, 90 under 10 % of the plies");
  cmd.add_flag("!--no-outer", o->outer, "Allow other than +45 or -45 as the outer plies");
  cmd.add_option("--format", o->format, "text or json (default text)")
      ->check(CLI::IsMember({"text", "json"}))
      ->type_name("FORMAT");
  cmd.add_option("-o,--output", o->output, "Write the results to FILE ('-': standard output)")
      ->type_name("FILE");
  cmd.add_option("--threads", o->threads, "Threads to search on (default every core)")->type_name("N");
  add_factor(cmd, o->factor);
  return [o] { return design_search(*o); };
}

Run define_envelope(CLI::App& cmd) {
  auto e = std::make_shared<EnvelopeOptions>();
  cmd.add_option("case", e->case_file, "The case file (.toml, .json)")->required()->type_name("CASE");
  cmd.add_option("--plane", e->plane, "Two of Nx, Ny, Nxy, Mx, My, Mxy, as Nx,Ny")
      ->required()
      ->type_name("A,B");
  cmd.add_option("--load-case", e->load_case, "The load case about which (its number or name; default the first)")
      ->type_name("N|NAME");
  cmd.add_option("--rays", e->rays, "Rays from the origin, 4 to 100000 (default 360)")->type_name("N");
  const auto last_ply =
      add_last_ply(cmd, "Last-ply failure, not first-ply; --last-ply=mode degrades plies by their failure mode");
  // One name each time it is given (or a list), so the case file after it is not taken for one.
  cmd.add_option("--criterion", e->criteria, "A criterion to draw (again, or NAME,NAME, for more; default all)")
      ->allow_extra_args(false)
      ->delimiter(',')
      ->check(criterion_check())
      ->type_name("NAME");
  cmd.add_option("--format", e->format, "text, json or csv (default text)")
      ->check(CLI::IsMember({"text", "json", "csv"}))
      ->type_name("FORMAT");
  cmd.add_option("-o,--output", e->output, "Write the results to FILE instead of standard output")
      ->type_name("FILE");
  cmd.add_option("--plot", e->plot, "Draw the envelopes into FILE.svg")->type_name("FILE.svg");
  return [e, last_ply] {
    e->last_ply = discount_of(*last_ply);
    return envelope(*e);
  };
}

// The one table of commands: dispatch, the help's list and the message for an
// unknown command are built from it. define() adds the command's options to
// its parser and gives the run to call once they are parsed.
struct Command {
  const char* name;
  const char* alias;  // another spelling, or empty
  const char* help;
  Run (*define)(CLI::App& command);
};

const Command kCommands[] = {
    {"analyse", "analyze",
     "Analyse case files (TOML or JSON), the session's files, or JSON Lines from standard input",
     define_analyse},
    {"report", "", "The session's report file for one load case, byte for byte", define_report},
    {"materials", "", "The material files found: every material, its file and units", define_materials},
    {"convert", "", "A session's files as a TOML case file, or a case as the session's files",
     define_convert},
    {"plate", "", "Buckling, vibration and bending of the simply supported plate of a case's [plate]",
     define_plate},
    {"carpet", "", "Carpet plots of [0/±45/90] laminates: constants, first-ply failure",
     define_carpet},
    {"design", "", "Exhaustive stacking-sequence search for a case's loads",
     define_design},
    {"envelope", "", "Failure envelopes of a case in a plane of two resultants", define_envelope},
};

bool is_command(const std::string& word) {
  for (const Command& c : kCommands)
    if (word == c.name || word == c.alias) return true;
  return false;
}

std::string unknown_command(const std::string& word) {
  std::string names;
  std::vector<std::string> all;
  for (const Command& c : kCommands) {
    names += (names.empty() ? "" : ", ") + std::string(c.name);
    all.emplace_back(c.name);
  }
  return "torvisk: unknown command '" + word + "'; the commands are " + names + did_you_mean(word, all);
}

// The help or the version, through the one output: a full disk is no success.
int help(const CLI::App& app, const CLI::Error& asked) {
  Output out("", "the help");
  out.open();
  app.exit(asked, out.stream(), out.stream());
  return out.finish() ? kOk : kFailed;
}

int run_caught(int argc, const char* const* argv);

// "analyse, report, ... or design"
std::string command_list() {
  std::string names;
  for (std::size_t k = 0; k < std::size(kCommands); ++k)
    names += (k == 0 ? "" : k + 1 == std::size(kCommands) ? " or " : ", ") + std::string(kCommands[k].name);
  return names;
}

// What --version prints, in the form GNU programs print it.
std::string version_text() {
  return std::string("torvisk ") + kVersion + "\n" + kCopyright +
         "\n"
         "License MIT: the file copyright beside the program's documentation.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.";
}

// The argument library's complaint in this program's words: lower case after
// "torvisk: ", an unexpected word named for what it is.
std::string usage_message(const CLI::ParseError& e) {
  std::string what = e.what();
  for (const std::string lead : {"The following argument was not expected: ",
                                 "The following arguments were not expected: "}) {
    if (what.rfind(lead, 0) != 0) continue;
    const std::string word = what.substr(lead.size(), what.find(' ', lead.size()) - lead.size());
    return (word.size() > 1 && word[0] == '-' ? "unknown option '" : "unexpected argument '") + word + "'";
  }
  if (what == "A subcommand is required") return "give a command: " + command_list();
  if (!what.empty() && what[0] >= 'A' && what[0] <= 'Z') what[0] = static_cast<char>(what[0] - 'A' + 'a');
  return what;
}

}  // namespace

int run(int argc, const char* const* argv) {
  // The last resort: what no command caught still ends with a message and a
  // status, never an abort.
  try {
    return run_caught(argc, argv);
  } catch (const std::bad_alloc&) {
    complain("torvisk: out of memory");
  } catch (const std::exception& e) {
    complain(std::string("torvisk: internal error: ") + e.what());
  } catch (...) {
    complain("torvisk: internal error");
  }
  return kFailed;
}

namespace {

int run_caught(int argc, const char* const* argv) {
  // What is being written is removed by TERM, HUP, QUIT and INT, which then
  // end the run.
  install_ending_signal_handler();
  // CLI11 would take an unknown word for a stray argument; name it instead.
  if (argc > 1 && argv[1][0] != '-' && !is_command(argv[1])) {
    complain(unknown_command(argv[1]));
    complain("Run 'torvisk --help' for more.");
    return kUsage;
  }
  // Before a command the only options are --help and --version; the library
  // would only say that a command is missing.
  if (argc > 1 && argv[1][0] == '-') {
    const std::string option = argv[1];
    if (option != "-h" && option != "--help" && option != "--version") {
      complain("torvisk: unknown option '" + option + "'; give a command first: " + command_list());
      complain("Run 'torvisk --help' for more.");
      return kUsage;
    }
  }
  // A misspelt --no-RULE names the rules rather than leaving CLI11 to call it
  // an unexpected argument.
  if (argc > 1 && std::string(argv[1]) == "design")
    for (int k = 2; k < argc; ++k)
      if (const std::string problem = unknown_rule(argv[k]); !problem.empty()) {
        complain(problem);
        return kUsage;
      }
  CLI::App app("TORVISK: classical laminate theory for flat laminated plates.\n"
               "Without arguments, the question-and-answer session.",
               "torvisk");
  app.set_version_flag("--version", version_text(), "Print the version and exit");
  app.require_subcommand(1);
  app.fallthrough(false);

  std::vector<std::pair<CLI::App*, Run>> runs;
  for (const Command& c : kCommands) {
    CLI::App* sub = app.add_subcommand(c.name, c.help);
    if (*c.alias) sub->alias(c.alias);
    runs.emplace_back(sub, c.define(*sub));
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return help(app, e);
  } catch (const CLI::CallForAllHelp& e) {
    return help(app, e);
  } catch (const CLI::CallForVersion& e) {
    return help(app, e);
  } catch (const CLI::ParseError& e) {
    complain("torvisk: " + usage_message(e));
    complain("Run 'torvisk --help' or 'torvisk COMMAND --help' for the options.");
    return kUsage;
  }

  // An unreadable folder on the material search path is skipped, and said.
  cases::MaterialLibrary::standard().on_warning([](const std::string& warning) { complain("torvisk: " + warning); });
  for (const auto& [sub, command] : runs)
    if (sub->parsed()) return command();
  return kUsage;
}

}  // namespace

}  // namespace torvisk::cli
