// LAMQUIZ: the laminate-wide questions, then the material and layup steps.
#include "record/record_io.h"
#include "laminate/laminate.h"
#include "laminate/limits.h"

namespace torvisk {

namespace {

// The count typed is of ply materials only; the core, when there is one, is
// added afterwards as the last material.
void ask_material_count(AnalysisState& s) {
  for (;;) {
    write(console, "(/,A53)", {" How many different ply materials, e.g. carbon/epoxy"});
    if (!has_core(s)) {
      write(console, "(A53,/)", {" or fiberglass (up to 10 max) are in the laminate?"});
    } else {
      write(console, "(A53)", {" or fiberglass (up to 10 max) are in the laminate?"});
      write(console, "(A53,/)", {" (Do not include the core material.)"});
    }
    read(console, "(BN,I1)", {&s.NMAT});
    if (within(s.NMAT, 1, kMaxPlyMaterials)) return;
    invalid_response();
  }
}

}  // namespace

void LAMQUIZ(AnalysisState& s) {
  const Procedure here("LAMQUIZ");
  write(console, "(/,A53)", {" Has this laminate configuration been stored in a"});
  write(console, "(A53,/)", {" TORVISK-generated ASCII datafile?"});
  read(console, "(A1)", {&s.ANSFILE});
  if (!is_no(s, s.ANSFILE)) return;  // LAMREAD takes it from here

  write(console, "(/,A53)", {"   ** Answer the questions below to record the   **"});
  write(console, "(A53)", {"   ** geometry of the laminate.  Plies should be **"});
  write(console, "(A53,/)", {"   ** numbered from top to bottom.               **"});

  write(console, "(/,A53,/)", {" Is this laminate symmetric about the midplane? (Y/N)"});
  read(console, "(A1)", {&s.ANSSYM});
  write(console, "(/,A53,/)", {is_no(s, s.ANSSYM) ? Item(" The laminate is not symmetric.")
                                                   : Item(" The laminate is symmetric.")});

  write(console, "(/,A53,/)", {" Does the laminate have a nonstructural core ply ?"});
  read(console, "(A1)", {&s.ANSCORE});
  write(console, "(/,A53,/)", {!has_core(s) ? Item(" The laminate does not have a core ply.")
                                              : Item(" The laminate has a core ply.")});

  ask_material_count(s);
  write(console, "(/,/,A18,I1,A25,/)", {" The laminate has", s.NMAT, " different ply materials."});
  if (has_core(s)) s.NMAT = s.NMAT + 1;

  MATERLS(s);
  RDMACN(s);
  RDLAYS(s);
  RDGEOM(s);
}

}  // namespace torvisk
