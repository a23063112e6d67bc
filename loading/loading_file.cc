// The loading data file: LODWRIT saves a typed load case, LODREAD reads one
// back. The writer labels every value; the reader skips the labels by column
// count and never looks at them.
#include "record/record_io.h"
#include "loading/loading.h"

namespace torvisk {

namespace {

// Labels of the six load records, in NMECH(1..3), MMECH(1..3) order.
constexpr const char* kLoadLabels[6] = {
    "     Nsubxx =", "     Nsubyy =", "     Nsubxy =",
    "     Msubxx =", "     Msubyy =", "     Msubxy =",
};

float& load(AnalysisState& s, int i) { return i <= 3 ? s.NMECH(i) : s.MMECH(i - 3); }
float load(const AnalysisState& s, int i) { return i <= 3 ? s.NMECH(i) : s.MMECH(i - 3); }

}  // namespace

void LODWRIT(AnalysisState& s) {
  const Procedure here("LODWRIT");
  if (!is_no(s, s.ANSFILE)) return;  // a loading read from a file is not saved again
  write(console, "(/,A48)", {" Do you wish to save the loading parameters for"});
  write(console, "(A48,/)", {" faster and easier input of data ? (Y/N)"});
  read(console, "(A1)", {&s.ANSSAVE});
  if (is_no(s, s.ANSSAVE)) return;
  // The prompt says output file: it is the loading data file.
  write(console, "(/,A48,/)", {" What would you like to call the output file?"});
  read(console, "(A12)", {s.LODFILE});

  open(s.LODFILE, Contents::data);  // what the user typed: synced, read back as saved
  write_loading_records(s);
  close();
}

void write_loading_records(const AnalysisState& s) {
  write(file, "(A15,A1,A14,A1)", {" Strain input?", s.ANSSTRN, "  Load input?", s.ANSLOAD});
  write(file, "(A23)", {" Mechanical Loading:"});
  for (int i = 1; i <= 6; ++i) write(file, "(A14,E12.4)", {Text{kLoadLabels[i - 1]}, load(s, i)});
  write(file, "(A23)", {" Environmental Loading:"});
  write(file, "(A14,F7.2)", {"      Tserv =", s.TSERV});
  write(file, "(A14,F7.2)", {"      Tcure =", s.TCURE});
  // The count is for the eye; the reader takes NPMAT from its own laminate.
  const int ply_materials = npmat(s);
  write(file, "(A26,I3)", {"    Number of Materials =", ply_materials});
  for (int m = 1; m <= ply_materials; ++m) {
    write(file, "(A14,I3,A28,F7.2,A12)",
          {"    Material #", m, ":  Equil. Moisture Content =", s.MOIST(m), " % by weight"});
  }
}

void write_loading_file(const AnalysisState& s, std::string_view path) {
  const Procedure here("LODWRIT");
  open_path(path, Contents::data);
  write_loading_records(s);
  close();
}

void LODREAD(AnalysisState& s) {
  const Procedure here("LODREAD");
  if (is_no(s, s.ANSFILE)) return;  // typed in the dialogue
  write(console, "(/,A53,A11,/)",
        {" What is the name of the file which contains the load", "ing data ?"});
  read(console, "(A12)", {s.LODFILE});

  open(s.LODFILE);
  read_loading_records(s);
  close();
}

void read_loading_records(AnalysisState& s) {
  read(file, "(15X,A1,14X,A1)", {&s.ANSSTRN, &s.ANSLOAD});
  read(file, "(1X)", {});  // " Mechanical Loading:"
  for (int i = 1; i <= 6; ++i) read(file, "(14X,E12.4)", {&load(s, i)});
  read(file, "(1X)", {});  // " Environmental Loading:"
  read(file, "(14X,F7.2)", {&s.TSERV});
  read(file, "(14X,F7.2)", {&s.TCURE});
  // The stored material count is not trusted: the current laminate decides
  // how many moisture records there are; the core material keeps its value.
  read(file, "(1X)", {});
  const int ply_materials = npmat(s);
  for (int m = 1; m <= ply_materials; ++m) read(file, "(45X,F7.2,12X)", {&s.MOIST(m)});
}

void read_loading_file(AnalysisState& s, std::string_view path) {
  const Procedure here("LODREAD");
  open_path(path);
  read_loading_records(s);
  close();
}

}  // namespace torvisk
