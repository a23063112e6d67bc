// LAMREAD and LAMWRIT: the laminate data file. The writer puts a label before
// every value; the reader skips the labels by column count and never looks at
// them. Records: flags, material count, ten records per material, ply count,
// core ply (or a blank record), two heading records, one record per ply
// (laminate_ply_record says which).
#include "record/record_io.h"
#include "laminate/laminate.h"
#include "laminate/limits.h"

namespace torvisk {

namespace {

// The labels of MATPROP(m, 1..10), 12 columns each.
constexpr const char* kPropertyLabel[kMaterialProperties] = {
    " :   Esub1=", " :   Esub2=", " :  Gsub12=", " : NUsub12=", " :  Alpha1=",
    " :  Alpha2=", " :   Beta1=", " :   Beta2=", " :   temp1=", " :   thick=",
};

}  // namespace

void LAMREAD(AnalysisState& s) {
  const Procedure here("LAMREAD");
  if (is_no(s, s.ANSFILE)) return;  // typed in: nothing to read
  write(console, "(/,A53,A10,/)", {" What is the name of the file which contains the lami", "nate data?"});
  read(console, "(A12)", {s.LAMFILE});
  open(s.LAMFILE);
  read_laminate_records(s);
  close();
}

void read_laminate_records(AnalysisState& s) {
  read(file, "(16X,A1,14X,A1)", {&s.ANSSYM, &s.ANSCORE});
  const bool core = has_core(s);
  if (core) {
    read(file, "(41X,I3)", {&s.NMAT});
  } else {
    read(file, "(25X,I3)", {&s.NMAT});
  }
  if (!within(s.NMAT, 1, kMaxMaterials)) refuse_record();
  for (int m = 1; m <= s.NMAT; ++m) {
    for (int j = 1; j <= kMaterialProperties; ++j) read(file, "(27X,E12.4)", {&s.MATPROP(m, j)});
  }

  read(file, "(22X,I3)", {&s.NPLY});
  if (!within(s.NPLY, 1, kMaxPlies)) refuse_record();
  // Without a core ICORE keeps its zero from program start.
  if (core) {
    read(file, "(16X,I3)", {&s.ICORE});
  } else {
    read(file, "(A1)", {});
  }
  read(file, "(1X)", {});
  read(file, "(1X)", {});

  // A symmetric laminate is stored in full: nothing is mirrored here. The
  // core ply's orientation is not stored; it keeps its zero.
  for (int k = 1; k <= s.NPLY; ++k) {
    if (is_core_ply(s, k)) {
      read(file, "(31X,E12.4,6X,I3)", {&s.THICK(k), &s.MATNO(k)});
    } else {
      read(file, "(16X,F8.2,7X,E12.4,6X,I3)", {&s.THETA(k), &s.THICK(k), &s.MATNO(k)});
    }
    if (!within(s.MATNO(k), 1, s.NMAT)) refuse_record();
  }
}

void read_laminate_file(AnalysisState& s, std::string_view path) {
  const Procedure here("LAMREAD");
  open_path(path);
  read_laminate_records(s);
  close();
}

void LAMWRIT(AnalysisState& s) {
  const Procedure here("LAMWRIT");
  if (!is_no(s, s.ANSFILE)) return;  // a laminate read from a file is not saved again
  write(console, "(/,A48)", {" Do you wish to save the laminate parameters for"});
  write(console, "(A48,/)", {" faster and easier input of data ? (Y/N)"});
  read(console, "(A1)", {&s.ANSSAVE});
  if (is_no(s, s.ANSSAVE)) return;
  write(console, "(/,A48,/)", {" What would you like to call the output file?"});
  read(console, "(A12)", {s.LAMFILE});
  open(s.LAMFILE, Contents::data);  // what the user typed: synced, read back as saved
  write_laminate_records(s);
  close();
}

void write_laminate_records(const AnalysisState& s) {
  const bool core = has_core(s);
  write(file, "(A16,A1,A14,A1)", {"   Symmetric? =", s.ANSSYM, "      Core? =", s.ANSCORE});
  if (core) {
    write(file, "(A41,I3)", {"   Number of Materials (includes core) =", s.NMAT});
  } else {
    write(file, "(A25,I3)", {"   Number of Materials =", s.NMAT});
  }
  for (int m = 1; m <= s.NMAT; ++m) {
    for (int j = 1; j <= kMaterialProperties; ++j) {
      if (core && m == s.NMAT) {
        write(file, "(A15,A12,E12.4)", {" Core Material", Text{kPropertyLabel[j - 1]}, s.MATPROP(m, j)});
      } else {
        write(file, "(A12,I3,A12,E12.4)", {" Material #", m, Text{kPropertyLabel[j - 1]}, s.MATPROP(m, j)});
      }
    }
  }

  write(file, "(A22,I3)", {"   Number of Plies  =", s.NPLY});
  if (core) {
    write(file, "(A16,I3)", {"    Core Ply  =", s.ICORE});
  } else {
    write(file, "(A1)", {" "});
  }
  write(file, "(A40,A15)", {"    Ply  #       Orientation", "       Material"});
  write(file, "(A40,A15)", {" (Top to Bot)     (Degrees)      Thickne", "ss      Number"});

  for (int k = 1; k <= s.NPLY; ++k) {
    if (is_core_ply(s, k)) {
      write(file, "(A5,I3,A23,E12.4,A6,I3)",
            {"     ", k, Text{"            CORE", 26}, s.THICK(k), "      ", s.MATNO(k)});
    } else {
      write(file, "(A5,I3,A8,F8.2,A7,E12.4,A6,I3)",
            {"     ", k, "        ", s.THETA(k), "       ", s.THICK(k), "      ", s.MATNO(k)});
    }
  }
}

void write_laminate_file(const AnalysisState& s, std::string_view path) {
  const Procedure here("LAMWRIT");
  open_path(path, Contents::data);
  write_laminate_records(s);
  close();
}

int laminate_ply_record(const AnalysisState& s, int k) { return 6 + 10 * s.NMAT + k; }

// After the answers (record 1) and NMAT (record 2), ten records a material.
int laminate_property_record(int m, int j) { return 2 + kMaterialProperties * (m - 1) + j; }

}  // namespace torvisk
