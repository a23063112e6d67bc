#include "cli/cli.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <new>
#include <stdexcept>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/output.h"
#include "record/record_io.h"

namespace torvisk::cli {

void complain(const std::string& message) {
  std::cerr << message << '\n';
  std::cerr.flush();
}

namespace {

// "top,bottom": any of the three faces, each at most once, by mech::Face; a
// message instead when the list is wrong.
std::string read_faces(const std::string& list, std::array<bool, 3>* faces) {
  if (list.empty()) return "name at least one face: top, middle, bottom";
  std::array<bool, 3> chosen{false, false, false};
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = list.find(',', at);
    const std::string face = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    const auto known = std::find_if(mech::kFaces.begin(), mech::kFaces.end(),
                                    [&](mech::Face f) { return face == mech::name(f); });
    if (known == mech::kFaces.end()) return "unknown face '" + face + "': top, middle or bottom";
    chosen[std::size_t(known - mech::kFaces.begin())] = true;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (faces) *faces = chosen;
  return "";
}

std::vector<std::string> criterion_names() {
  std::vector<std::string> names;
  for (int k = 0; k < mech::kCriteria; ++k) names.push_back(mech::name(static_cast<mech::Criterion>(k)));
  return names;
}

mech::Criterion criterion_named(const std::string& name) {
  for (int k = 0; k < mech::kCriteria; ++k)
    if (name == mech::name(static_cast<mech::Criterion>(k))) return static_cast<mech::Criterion>(k);
  throw std::logic_error("--criterion admitted an unknown name: " + name);
}

// The last resort: what no command caught still ends with a message and a
// status, never an abort.
int run_caught(int argc, const char* const* argv);

// The help or the version, through the one output: a full disk is no success.
int help(const CLI::App& app, const CLI::Error& asked) {
  Output out("", "the help");
  out.open();
  app.exit(asked, out.stream(), out.stream());
  return out.finish() ? kOk : kFailed;
}

}  // namespace

int run(int argc, const char* const* argv) {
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
  if (argc > 1 && argv[1][0] != '-') {
    const std::string command = argv[1];
    if (command != "analyse" && command != "analyze" && command != "report" && command != "materials" &&
        command != "convert") {
      complain("torvisk: unknown command '" + command + "'; the commands are analyse, report, materials, convert");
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
  std::string faces = "top,bottom", axes = "both", criterion = "tsai_wu";
  analyse_cmd->add_option("--faces", faces, "Ply faces to report: top,middle,bottom (default top,bottom)")
      ->check(CLI::Validator([](const std::string& list) { return read_faces(list, nullptr); }, ""))
      ->type_name("FACES");
  analyse_cmd->add_option("--axes", axes, "12, xy or both (default both)")
      ->check(CLI::IsMember({"12", "xy", "both"}))
      ->type_name("AXES");
  analyse_cmd->add_flag("--last-ply", a.last_ply, "Last-ply failure by total ply discount");
  analyse_cmd->add_option("--criterion", criterion,
                          "The failure criterion of the plot's second panel (default tsai_wu)")
      ->check(CLI::IsMember(criterion_names()))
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

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return help(app, e);
  } catch (const CLI::CallForAllHelp& e) {
    return help(app, e);
  } catch (const CLI::CallForVersion& e) {
    return help(app, e);
  } catch (const CLI::ParseError& e) {
    complain(std::string("torvisk: ") + e.what());
    complain("Run 'torvisk --help' or 'torvisk COMMAND --help' for the options.");
    return kUsage;
  }

  if (analyse_cmd->parsed()) {
    // Read once into their types: nothing after this looks at the words.
    read_faces(faces, &a.faces);
    a.axes = axes == "12" ? results::Axes::a12 : axes == "xy" ? results::Axes::xy : results::Axes::both;
    a.criterion = criterion_named(criterion);
    return analyse(a);
  }
  if (report_cmd->parsed()) return report(r);
  if (materials_cmd->parsed()) {
    Output out("", "the library");
    out.open();
    const int status = materials(m, out.stream());
    return out.finish() ? status : kFailed;
  }
  if (convert_cmd->parsed()) {
    c.laminate = files.front();
    c.loadings.assign(files.begin() + 1, files.end());
    return convert(c);
  }
  return kUsage;
}

}  // namespace

}  // namespace torvisk::cli
