// MATERLS: the material library. The whole library file is read before the
// list is shown; each ply material then takes the ten values of one entry.
#include <array>
#include <filesystem>
#include <string>

#include "record/record_io.h"
#include "laminate/laminate.h"
#include "laminate/limits.h"

#ifndef TORVISK_DATA_DIR
#define TORVISK_DATA_DIR "/usr/local/share/torvisk"
#endif

namespace torvisk {

namespace {

// The library table, private to MATERLS and filled afresh on every call.
struct Library {
  int NLIB = 0;                                         // entries in the file
  std::array<std::array<char, 60>, kMaxLibraryEntries> LIBDESC{};  // descriptions
  float LIBPROP[kMaxLibraryEntries][kMaterialProperties] = {};  // (entry, property)
};

std::string name_of(const Name12& name) {
  std::string text(name.begin(), name.end());
  return text.substr(0, text.find(' '));
}

void read_library(AnalysisState& s, Library& lib) {
  open_path(library_path(name_of(s.MATFILE)));
  for (int header = 1; header <= 5; ++header) read(file, "(A1)", {});
  read(file, "(21X,I2)", {&lib.NLIB});
  if (!within(lib.NLIB, 1, kMaxLibraryEntries)) refuse_record();
  for (int k = 1; k <= lib.NLIB; ++k) {
    float* p = lib.LIBPROP[k - 1];
    read(file, "(A60)", {lib.LIBDESC[k - 1]});
    read(file, "(5E12.4)", {&p[0], &p[1], &p[2], &p[3], &p[4]});
    read(file, "(5E12.4)", {&p[5], &p[6], &p[7], &p[8], &p[9]});
  }
  close();
}

// Only the first 50 columns of a description are listed, the first of them
// serving as the line control of the console.
void show_list(const Library& lib) {
  write(console, "(/,A50,A10,/)", {"        Material Description", "ID Number"});
  for (int k = 1; k <= lib.NLIB; ++k) {
    // Read from a file: on a terminal its control bytes are shown as '?', so
    // no escape sequence in a library file reaches the screen.
    const std::array<char, 60>& description = lib.LIBDESC[k - 1];
    const std::string shown = shown_from_file({description.data(), description.size()});
    write(console, "(A50,A4,I2,A4)", {Text{shown, 60}, "    ", k, "    "});
  }
}

void copy_entry(AnalysisState& s, const Library& lib, int material, int id) {
  for (int j = 1; j <= kMaterialProperties; ++j) s.MATPROP(material, j) = lib.LIBPROP[id - 1][j - 1];
}

}  // namespace

// The working folder first, then the data folder the build installs to, then
// that folder beside the running program (bin/../share/torvisk): an
// installation unpacked under another root than its prefix still finds its
// own library.
std::string library_path(const std::string& name) {
  if (file_exists(name)) return name;
  const std::string installed = std::string(TORVISK_DATA_DIR) + "/" + name;
  if (file_exists(installed)) return installed;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::string beside = (program.parent_path().parent_path() / "share" / "torvisk" / name).string();
    if (file_exists(beside)) return beside;
  }
  return name;
}

void MATERLS(AnalysisState& s) {
  const Procedure here("MATERLS");
  write(console, "(/,A50)", {" Will your laminate be constructed of common ply"});
  write(console, "(A50)", {" materials?  ( i.e. can the mechanical property"});
  write(console, "(A50)", {" data be found in the accompanying data files"});
  write(console, "(A50,/)", {" MATLDATA.MKS or MATLDATA.ENG ? )"});
  read(console, "(A1)", {&s.ANSLIB});
  if (is_no(s, s.ANSLIB)) return;

  write(console, "(/,A50)", {" Are you using MKS units (i.e. Newton-meters) ?"});
  write(console, "(A50,/)", {" (For English units, i.e. inch-pounds, enter \"N\") "});
  read(console, "(A1)", {&s.ANSMKS});
  const char* library = is_no(s, s.ANSMKS) ? "MATLDATA.ENG" : "MATLDATA.MKS";
  for (int c = 0; c < 12; ++c) s.MATFILE[c] = library[c];

  Library lib;
  read_library(s, lib);

  int LIBSEL[kMaxMaterials] = {};  // the entry chosen for each ply material
  if (npmat(s) >= 2) {
    for (int i = 1; i <= npmat(s); ++i) {
      for (;;) {
        show_list(lib);
        write(console, "(/,/,A42,I2,A2,/)", {" Which material will be called \"Material #", i, "?\""});
        read(console, "(BN,I2)", {&LIBSEL[i - 1]});
        if (within(LIBSEL[i - 1], 1, lib.NLIB)) break;
        invalid_response();
      }
      copy_entry(s, lib, i, LIBSEL[i - 1]);
    }
  } else {
    for (;;) {
      show_list(lib);
      write(console, "(/,A50)", {" Which material is your laminate made from?"});
      read(console, "(BN,I2)", {&LIBSEL[0]});
      if (within(LIBSEL[0], 1, lib.NLIB)) break;
      invalid_response();
    }
    copy_entry(s, lib, 1, LIBSEL[0]);
  }

  zero_core_material(s);
}

}  // namespace torvisk
