// VERILAM: the picture of the laminate, for the user to check before the
// loading is entered. Every record of the ply picture is 75 characters, the
// first of them the line-control blank.
#include "record/record_io.h"
#include "laminate/laminate.h"

namespace torvisk {

namespace {

void star_row() {
  write(console, "(A51,A24)", {" **************************************************",
                               "************************"});
}

void material_lines(const AnalysisState& s) {
  if (npmat(s) >= 2) {
    for (int i = 1; i <= npmat(s); ++i) {
      write(console, "(A8,I1,A9,E8.3,A8,E8.3,A9,E8.3,A10,F6.3)",
            {"  Matl #", i, ":  Esub1=", s.MATPROP(i, E1), "  Esub2=", s.MATPROP(i, E2),
             "  Gsub12=", s.MATPROP(i, G12), "  NUsub12=", s.MATPROP(i, NU12)});
    }
  } else {
    write(console, "(A18,E8.3,A8,E8.3,A9,E8.3,A10,F6.3)",
          {" Matl Prop: Esub1=", s.MATPROP(1, E1), "  Esub2=", s.MATPROP(1, E2),
           "  Gsub12=", s.MATPROP(1, G12), "  NUsub12=", s.MATPROP(1, NU12)});
  }
}

// Up to 8 plies: one framed line per ply, a star row under each.
void boxed_line(const AnalysisState& s, int k) {
  const bool several = npmat(s) >= 2;
  if (several && is_core_ply(s, k)) {
    write(console, "(A12,I2,A18,E12.4,A31)",
          {" *      Ply", k, ":       Core ply,", s.THICK(k), " units thick                  *"});
  } else if (several) {
    write(console, "(A7,I2,A10,I1,A12,E12.4,A14,F6.2,A11)",
          {" * Ply", k, ":   Matl #", s.MATNO(k), ", thickness=", s.THICK(k), " units, theta=",
           s.THETA(k), " degrees  *"});
  } else if (is_core_ply(s, k)) {
    write(console, "(A11,I2,A17,E12.4,A33)",
          {" *     Ply", k, Text{":       Core ply=, ", 19}, s.THICK(k),
           " units thick                    *"});
  } else {
    write(console, "(A11,I2,A17,E12.4,A17,F6.2,A10)",
          {" *     Ply", k, ":      thickness=", s.THICK(k), " units,    theta=", s.THETA(k),
           " degrees *"});
  }
}

// From 9 plies: two plies a pass, the odd ply's text at the left, the even
// ply's at the right, stars filling the rest.
void left_line(const AnalysisState& s, int k) {
  const bool several = npmat(s) >= 2;
  if (several && is_core_ply(s, k)) {
    write(console, "(A5,I2,A14,E12.4,A42)",
          {" Ply", k, ":   Core ply,", s.THICK(k), " units thick *****************************"});
  } else if (several) {
    write(console, "(A5,I2,A7,I1,A2,E12.4,A6,F6.2,A27,A7)",
          {" Ply", k, ": Mtl #", s.MATNO(k), ",", s.THICK(k), "units", s.THETA(k),
           "deg ***********************", Text{"******", 6}});
  } else if (is_core_ply(s, k)) {
    write(console, "(A10,I2,A15,E12.4,A36)",
          {" *    Ply", k, ":  Core   Ply,", s.THICK(k), " units *****************************"});
  } else {
    write(console, "(A9,I2,A4,E12.4,A7,F6.2,A35)",
          {" *   Ply", k, ":", s.THICK(k), "units,", s.THETA(k), "deg  ******************************"});
  }
}

void right_line(const AnalysisState& s, int k) {
  const bool several = npmat(s) >= 2;
  if (several && is_core_ply(s, k)) {
    write(console, "(A35,I2,A14,E12.4,A12)",
          {" ****************************  Ply", k, ":   Core ply,", s.THICK(k), " units thick"});
  } else if (several) {
    write(console, "(A34,I2,A7,I1,A2,E12.4,A7,F6.2,A4)",
          {" *****************************Ply", k, ": Mtl #", s.MATNO(k), ",", s.THICK(k), "units,",
           s.THETA(k), " deg"});
  } else if (is_core_ply(s, k)) {
    write(console, "(A40,I2,A15,E12.4,A6)",
          {" *******************************    Ply", k, ":    Core ply,", s.THICK(k), " units"});
  } else {
    write(console, "(A38,I2,A5,E12.4,A7,F6.2,A5)",
          {" ******************************   Ply", k, ":", s.THICK(k), "units,", s.THETA(k), "deg *"});
  }
}

}  // namespace

void VERILAM(const AnalysisState& s) {
  const Procedure here("VERILAM");
  write(console, "(/,/,/,/,/,/,/,/,/,/,/,/,/,A36,/)", {" The laminate should look like this:"});
  material_lines(s);
  star_row();
  if (s.NPLY <= 8) {
    for (int k = 1; k <= s.NPLY; ++k) {
      boxed_line(s, k);
      star_row();
    }
  } else {
    for (int k = 1; k <= s.NPLY; k += 2) {
      left_line(s, k);
      if (k + 1 <= s.NPLY) right_line(s, k + 1);
    }
    star_row();
  }
}

}  // namespace torvisk
