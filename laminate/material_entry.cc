// RDMACN: the eight lamina properties of every ply material, typed in when the
// library was declined. With several materials each question and most echoes
// name the material number; the expansion-coefficient echoes never do.
#include "record/record_io.h"
#include "laminate/laminate.h"
#include "laminate/limits.h"

namespace torvisk {

namespace {

// Asks the eight properties of ply material i and puts each answer straight into row i of MATPROP.
// The thickness, MTHICK, is not asked here, although a library entry fills it. The I1 fields have
// room for one digit, enough for the nine ply materials the limits allow.
void ask_properties_of(AnalysisState& s, int i) {
  write(console, "(/,/,A53)", {" What is the value of the elastic modulus in the"});
  // The text is 49 characters long in a field of 50, and the padding on its right becomes the
  // blank before the digit. A changed text needs its width changed with it.
  write(console, "(A50,I1,A1,/)", {" fiber direction, i.e. Esub1, for material number", i, "?"});
  // G20.10 takes the last ten digits of a number typed without a point as decimals: 21E6 is stored
  // as 0.0021, 21.E6 as 21000000. An empty line gives zero, and text that is no number ends the
  // run instead of asking again.
  read(console, "(G20.10)", {&s.MATPROP(i, E1)});
  // The echo shows the stored value, so a forgotten point can be noticed: 21.E6 comes back as
  // 0.2100E+08, 21E6 as 0.2100E-02.
  write(console, "(/,A16,E10.4,A21,I1,A1)",
        {"          Esub1=", s.MATPROP(i, E1), " for material number", i, "."});

  write(console, "(/,/,A53)", {" What is the value of the elastic modulus in the"});
  write(console, "(A50,I1,A1,/)", {" transverse direction, Esub2, for material number", i, "?"});
  read(console, "(G20.10)", {&s.MATPROP(i, E2)});
  write(console, "(/,A16,E10.4,A21,I1,A1)",
        {"          Esub2=", s.MATPROP(i, E2), " for material number", i, "."});

  write(console, "(/,/,A53)", {" What is the value of the shear modulus, Gsub12, for"});
  write(console, "(A17,I1,A1,/)", {" material number", i, "?"});
  read(console, "(G20.10)", {&s.MATPROP(i, G12)});
  write(console, "(/,A16,E10.4,A21,I1,A1)",
        {"         Gsub12=", s.MATPROP(i, G12), " for material number", i, "."});

  write(console, "(/,/,A53)", {" What is the value of the major Poisson ratio,"});
  write(console, "(A30,I1,A1,/)", {" NUsub12, for material number", i, "?"});
  read(console, "(G20.10)", {&s.MATPROP(i, NU12)});
  write(console, "(/,A16,E10.4,A21,I1,A1)",
        {"        NUsub12=", s.MATPROP(i, NU12), " for material number", i, "."});

  write(console, "(/,A51)", {" What is the thermal expansion coefficient in the"});
  write(console, "(A37,I1,A1,/)", {" fiber direction for material number", i, "?"});
  read(console, "(G20.10)", {&s.MATPROP(i, ALF1)});
  // A minus sign takes the column of the zero before the point: -0.5E-6 shows as -.5000E-06.
  write(console, "(/,A9,E10.4,A8)", {" Alpha1=", s.MATPROP(i, ALF1), " /degree"});

  write(console, "(/,A51)", {" What is the thermal expansion coefficient in the"});
  write(console, "(A38,I1,A1,/)", {" normal direction for material number", i, "?"});
  read(console, "(G20.10)", {&s.MATPROP(i, ALF2)});
  write(console, "(/,A9,E10.4,A8)", {" Alpha2=", s.MATPROP(i, ALF2), " /degree"});

  write(console, "(/,A51)", {" What is the swelling expansion coefficient in the"});
  write(console, "(A37,I1,A1,/)", {" fiber direction for material number", i, "?"});
  read(console, "(G20.10)", {&s.MATPROP(i, BET1)});
  write(console, "(/,A8,E10.4)", {" Beta1=", s.MATPROP(i, BET1)});

  write(console, "(/,A51)", {" What is the swelling expansion coefficient in the"});
  write(console, "(A38,I1,A1,/)", {" normal direction for material number", i, "?"});
  read(console, "(G20.10)", {&s.MATPROP(i, BET2)});
  write(console, "(/,A8,E10.4)", {" Beta2=", s.MATPROP(i, BET2)});
}

// The one-material texts speak of "the lamina" and echo the Poisson ratio as
// a plain decimal.
void ask_properties_of_the_material(AnalysisState& s) {
  // Every answer goes to row 1, the only ply material, whether or not a core follows it.
  write(console, "(/,/,A53)", {" What is the value of the elastic modulus in the"});
  write(console, "(A53,/)", {" fiber direction, i.e. Esub1?"});
  read(console, "(G20.10)", {&s.MATPROP(1, E1)});
  write(console, "(/,A16,E10.4)", {"          Esub1=", s.MATPROP(1, E1)});

  write(console, "(/,/,A53)", {" What is the value of the elastic modulus in the"});
  write(console, "(A53,/)", {" transverse direction, i.e. Esub2?"});
  read(console, "(G20.10)", {&s.MATPROP(1, E2)});
  write(console, "(/,A16,E10.4)", {"          Esub2=", s.MATPROP(1, E2)});

  write(console, "(/,A53,/)", {" What is the value of the shear modulus, Gsub12?"});
  read(console, "(G20.10)", {&s.MATPROP(1, G12)});
  write(console, "(/,A16,E10.4)", {"         Gsub12=", s.MATPROP(1, G12)});

  write(console, "(/,/,A53)", {" What is the value of the major Poisson ratio,"});
  write(console, "(A53,/)", {" i.e. NUsub12?"});
  read(console, "(G20.10)", {&s.MATPROP(1, NU12)});
  write(console, "(/,A16,F6.3)", {"        NUsub12=", s.MATPROP(1, NU12)});

  write(console, "(/,A51)", {" What is the thermal expansion coefficient of the"});
  write(console, "(A51,/)", {" lamina in the fiber direction?"});
  read(console, "(G20.10)", {&s.MATPROP(1, ALF1)});
  write(console, "(/,A9,E10.4,A8)", {" Alpha1=", s.MATPROP(1, ALF1), " /degree"});

  write(console, "(/,A51)", {" What is the thermal expansion coefficient in the"});
  write(console, "(A51,/)", {" direction normal to the fibers?"});
  read(console, "(G20.10)", {&s.MATPROP(1, ALF2)});
  write(console, "(/,A9,E10.4,A8)", {" Alpha2=", s.MATPROP(1, ALF2), " /degree"});

  write(console, "(/,A51)", {" What is the swelling expansion coefficient of the"});
  write(console, "(A51,/)", {" laminate in the fiber direction?"});
  read(console, "(G20.10)", {&s.MATPROP(1, BET1)});
  write(console, "(/,A8,E10.4)", {" Beta1=", s.MATPROP(1, BET1)});

  write(console, "(/,A51)", {" What is the swelling expansion coefficient in the"});
  write(console, "(A51,/)", {" direction normal to the fibers?"});
  read(console, "(G20.10)", {&s.MATPROP(1, BET2)});
  write(console, "(/,A8,E10.4)", {" Beta2=", s.MATPROP(1, BET2)});
}

}  // namespace

// Must run after MATERLS, which sets ANSLIB and leaves MATPROP alone when the library is declined.
// NMAT and the core answer must be known too, since npmat depends on them.
void RDMACN(AnalysisState& s) {
  const Procedure here("RDMACN");
  // Any answer but N or n counts as a yes, a blank included. MATERLS has then zeroed the core
  // itself.
  if (!is_no(s, s.ANSLIB)) return;  // the library supplied the materials
  // npmat leaves out the core: NMAT 3 with a core gives 2 and the numbered questions, NMAT 2 with
  // a core gives 1 and the texts without a number.
  if (npmat(s) >= 2) {
    for (int i = 1; i <= npmat(s); ++i) ask_properties_of(s, i);
  } else {
    ask_properties_of_the_material(s);
  }
  // With a core the questions stop one row short of NMAT, so whatever that row held before is
  // cleared here, its thickness included.
  zero_core_material(s);
}

}  // namespace torvisk
