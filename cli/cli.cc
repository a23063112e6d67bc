#include "cli/cli.h"

#include <functional>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cases/material_files.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "version.h"

namespace torvisk::cli {

void complain(const std::string& message) {
  std::cerr << message << '\n';
  std::cerr.flush();
}

namespace {

using Run = std::function<int()>;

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
  cmd.add_option("--faces", a->faces, "Ply faces to report: top,middle,bottom (default top,bottom)")
      ->check(faces_check())
      ->type_name("FACES");
  cmd.add_option("--axes", a->axes, "12, xy or both (default both)")
      ->check(CLI::IsMember({"12", "xy", "both"}))
      ->type_name("AXES");
  cmd.add_flag("--last-ply", a->last_ply, "Last-ply failure by total ply discount");
  cmd.add_option_function<std::string>(
         "--criterion", [a](const std::string& key) { a->criterion = criterion_of(key); },
         std::string("The failure criterion of the plot's second panel (default ") +
             mech::name(a->criterion) + ")")
      ->check(criterion_check())
      ->needs(plot)  // it chooses nothing else: the results give every criterion
      ->type_name("NAME");
  cmd.add_flag("--summary", a->summary, "Only the constants and the failure verdicts, in any format");
  return [a] { return analyse(*a); };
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
  return [m] { return materials(*m, std::cout); };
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

// "analyse, report, materials or convert"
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
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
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

}  // namespace torvisk::cli
