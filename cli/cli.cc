#include "cli/cli.h"

#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/commands.h"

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
  std::size_t at = 0;
  while (at <= rest.size()) {
    const std::size_t comma = rest.find(',', at);
    const std::string face = rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (face != "top" && face != "middle" && face != "bottom")
      return "unknown face '" + face + "': top, middle or bottom";
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return "";
}

}  // namespace

int run(int argc, const char* const* argv) {
  // CLI11 would take an unknown word for a stray argument; name it instead.
  if (argc > 1 && argv[1][0] != '-') {
    const std::string command = argv[1];
    if (command != "analyse" && command != "analyze" && command != "report" && command != "materials" &&
        command != "convert" && command != "envelope") {
      complain("torvisk: unknown command '" + command +
               "'; the commands are analyse, report, materials, convert, envelope");
      complain("Run 'torvisk --help' for more.");
      return kUsage;
    }
  }
  CLI::App app("TORVISK: classical laminate theory for flat laminated plates.\n"
               "Without arguments, the question-and-answer session.",
               "torvisk");
  app.set_version_flag("--version", kVersionText, "Print the version and exit");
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
  analyse_cmd->add_option("--format", a.format, "text, json or csv (default text)")
      ->check(CLI::IsMember({"text", "json", "csv"}))
      ->type_name("FORMAT");
  analyse_cmd->add_option("-o,--output", a.output, "Write the results to FILE instead of standard output")
      ->type_name("FILE");
  CLI::Option* plot = analyse_cmd->add_option("--plot", a.plot, "Draw the through-thickness stresses into FILE.svg")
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
  analyse_cmd->add_flag("--summary", a.summary, "JSON: only the constants and the failure load factors");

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

  EnvelopeOptions e;
  CLI::App* envelope_cmd = app.add_subcommand(
      "envelope", "Failure envelopes of a case in a plane of two resultants");
  envelope_cmd->add_option("case", e.case_file, "The case file (.toml, .json)")->required()->type_name("CASE");
  envelope_cmd->add_option("--plane", e.plane, "Two of Nx, Ny, Nxy, Mx, My, Mxy, as Nx,Ny")
      ->required()
      ->type_name("A,B");
  envelope_cmd->add_option("--load-case", e.load_case,
                           "The load case about which (its number or name; default the first)")
      ->type_name("N|NAME");
  envelope_cmd->add_option("--rays", e.rays, "Rays from the origin, 4 to 100000 (default 360)")
      ->type_name("N");
  // --last-ply alone is the total ply discount.
  envelope_cmd->add_flag("--last-ply{total}", e.last_ply, "Last-ply failure (total ply discount), not first-ply")
      ->check(CLI::IsMember({"total"}));
  envelope_cmd->add_option("--criterion", e.criteria,
                           "A criterion to draw (again, or NAME,NAME, for more; default all)")
      ->allow_extra_args(false)
      ->delimiter(',')
      ->type_name("NAME");
  envelope_cmd->add_option("--format", e.format, "text, json or csv (default text)")
      ->check(CLI::IsMember({"text", "json", "csv"}))
      ->type_name("FORMAT");
  envelope_cmd->add_option("-o,--output", e.output, "Write the results to FILE instead of standard output")
      ->type_name("FILE");
  envelope_cmd->add_option("--plot", e.plot, "Draw the envelopes into FILE.svg")->type_name("FILE.svg");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    complain(std::string("torvisk: ") + e.what());
    complain("Run 'torvisk --help' or 'torvisk COMMAND --help' for the options.");
    return kUsage;
  }

  if (analyse_cmd->parsed()) return analyse(a);
  if (report_cmd->parsed()) return report(r);
  if (materials_cmd->parsed()) return materials(m, std::cout);
  if (envelope_cmd->parsed()) return envelope(e);
  if (convert_cmd->parsed()) {
    c.laminate = files.front();
    c.loadings.assign(files.begin() + 1, files.end());
    return convert(c);
  }
  return kUsage;
}

}  // namespace torvisk::cli
