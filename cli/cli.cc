#include "cli/cli.h"

#include <algorithm>
#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "version.h"

namespace torvisk::cli {

void complain(const std::string& message) {
  std::cerr << message << '\n';
  std::cerr.flush();
}

namespace {

// "top,bottom": any of the three faces, each at most once.
std::string check_faces(const std::string& list) {
  std::string rest = list;
  if (rest.empty()) return "name at least one face: top, middle, bottom";
  std::vector<std::string> seen;
  std::size_t at = 0;
  while (at <= rest.size()) {
    const std::size_t comma = rest.find(',', at);
    const std::string face = rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (face != "top" && face != "middle" && face != "bottom")
      return "unknown face '" + face + "': top, middle or bottom";
    if (std::find(seen.begin(), seen.end(), face) != seen.end()) return "face '" + face + "' given twice";
    seen.push_back(face);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return "";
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
  for (const char* lead : {"The following argument was not expected: ",
                           "The following arguments were not expected: "}) {
    if (what.rfind(lead, 0) != 0) continue;
    const std::string word = what.substr(std::string(lead).size(), what.find(' ', std::string(lead).size()) -
                                                                        std::string(lead).size());
    return (word.size() > 1 && word[0] == '-' ? "unknown option '" : "unexpected argument '") + word + "'";
  }
  if (what == "A subcommand is required") return "give a command: analyse, report, materials or convert";
  if (!what.empty() && what[0] >= 'A' && what[0] <= 'Z') what[0] = static_cast<char>(what[0] - 'A' + 'a');
  return what;
}

}  // namespace

int run(int argc, const char* const* argv) {
  // CLI11 would take an unknown word for a stray argument; name it instead.
  if (argc > 1 && argv[1][0] != '-') {
    const std::string command = argv[1];
    if (command != "analyse" && command != "analyze" && command != "report" && command != "materials" &&
        command != "convert") {
      complain("torvisk: unknown command '" + command + "'; the commands are analyse, report, materials, convert");
      complain("Run 'torvisk --help' for more.");
      return kUsage;
    }
  }
  // Before a command the only options are --help and --version; the library
  // would only say that a command is missing.
  if (argc > 1 && argv[1][0] == '-') {
    const std::string option = argv[1];
    if (option != "-h" && option != "--help" && option != "--version") {
      complain("torvisk: unknown option '" + option + "'; give a command first: analyse, report, materials or convert");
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

  AnalyseOptions a;
  CLI::App* analyse_cmd = app.add_subcommand(
      "analyse", "Analyse case files (TOML or JSON), the session's files, or JSON Lines from standard input");
  analyse_cmd->alias("analyze");
  analyse_cmd->add_option("cases", a.cases, "Case files (.toml, .json); '-' reads one JSON case per line")
      ->type_name("CASE");
  CLI::Option* laminate = analyse_cmd->add_option("--laminate", a.laminate, "A session laminate data file")
      ->type_name("F.lam");
  // One file each time it is given, so a case file after it is not taken for
  // a loading file.
  analyse_cmd->add_option("--loading", a.loadings, "A session loading data file (one load case each)")
      ->allow_extra_args(false)
      ->needs(laminate)
      ->type_name("F.lod");
  analyse_cmd->add_option("--strengths", a.strengths,
                          "Strengths of the session's materials: [materials.N] tables")
      ->needs(laminate)
      ->type_name("S.toml");
  analyse_cmd->add_option("--format", a.format,
                          "text, json, jsonl or csv (default text)")
      ->check(CLI::IsMember({"text", "json", "jsonl", "csv"}))
      ->type_name("FORMAT");
  analyse_cmd->add_option("-o,--output", a.output, "Write the results to FILE ('-': standard output)")
      ->type_name("FILE");
  CLI::Option* plot = analyse_cmd->add_option("--plot", a.plot, "Draw the through-thickness stresses into FILE ('-': standard output)")
      ->type_name("FILE.svg");
  analyse_cmd->add_option("--faces", a.faces, "Ply faces to report: top,middle,bottom (default top,bottom)")
      ->check(CLI::Validator(check_faces, ""))
      ->type_name("FACES");
  analyse_cmd->add_option("--axes", a.axes, "12, xy or both (default both)")
      ->check(CLI::IsMember({"12", "xy", "both"}))
      ->type_name("AXES");
  analyse_cmd->add_flag("--last-ply", a.last_ply, "Last-ply failure by total ply discount");
  analyse_cmd->add_option("--criterion", a.criterion,
                          "The failure criterion of the plot's second panel (default tsai_wu)")
      ->check(CLI::IsMember({"max_stress", "max_strain", "tsai_hill", "tsai_wu", "hashin"}))
      ->needs(plot)  // it chooses nothing else: the results give every criterion
      ->type_name("NAME");
  analyse_cmd->add_flag("--summary", a.summary, "Only the constants and the failure verdicts, in any format");

  ReportOptions r;
  CLI::App* report_cmd = app.add_subcommand(
      "report", "The session's report file for one load case, byte for byte");
  report_cmd->add_option("--laminate", r.laminate, "The session laminate data file")->required()->type_name("F.lam");
  report_cmd->add_option("--loading", r.loading, "The session loading data file")->required()->type_name("F.lod");
  report_cmd->add_option("-o,--output", r.output, "Write the report to FILE instead of standard output")
      ->type_name("FILE");

  MaterialsOptions m;
  CLI::App* materials_cmd = app.add_subcommand("materials", "The material library: names, properties, strengths");
  materials_cmd->add_option("--units", m.units, "SI or US (default SI)")->check(CLI::IsMember({"SI", "US"}))->type_name("UNITS");

  ConvertOptions c;
  std::vector<std::string> files;
  CLI::App* convert_cmd = app.add_subcommand("convert", "A session's laminate and loading files as a TOML case file");
  convert_cmd->add_option("files", files, "The laminate file, then loading files")->required()->type_name("F.lam [F.lod ...]");
  convert_cmd->add_option("-o,--output", c.output, "Write the case file to FILE instead of standard output")
      ->type_name("FILE");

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

  if (analyse_cmd->parsed()) return analyse(a);
  if (report_cmd->parsed()) return report(r);
  if (materials_cmd->parsed()) return materials(m, std::cout);
  if (convert_cmd->parsed()) {
    c.laminate = files.front();
    c.loadings.assign(files.begin() + 1, files.end());
    return convert(c);
  }
  return kUsage;
}

}  // namespace torvisk::cli
