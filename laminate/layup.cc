// RDLAYS and RDGEOM: the ply layup, top to bottom. A symmetric laminate is
// asked for its upper half only; RDGEOM generates the lower half as its mirror.
#include "record/record_io.h"
#include "laminate/laminate.h"
#include "laminate/limits.h"

namespace torvisk {

namespace {

// Without a core the upper half holds at most half of the 50 plies; with one,
// the core takes the middle place and the halves hold 24 each.
constexpr int kMaxHalfWithoutCore = kMaxPlies / 2;
constexpr int kMaxHalfWithCore = (kMaxPlies - 1) / 2;

void layers_without_core(AnalysisState& s) {
  for (;;) {
    write(console, "(/,/,A53,/)", {" How many layers (or plies) are in the laminate?"});
    read(console, "(BN,I2)", {&s.NPLY});
    if (within(s.NPLY, 1, kMaxPlies)) break;
    invalid_response();
  }
  write(console, "(/,A11,I2,A34)", {" There are", s.NPLY, Text{" plies.  (no core, not sym.)", 33}});
  s.ICORE = 0;
}

void layers_with_core(AnalysisState& s) {
  for (;;) {
    write(console, "(/,/,A53)", {" How many plies are there in the laminate, counting"});
    write(console, "(A53,/)", {" the core ply ?"});
    read(console, "(BN,I2)", {&s.NPLY});
    if (within(s.NPLY, 1, kMaxPlies)) break;
    invalid_response();
  }
  write(console, "(/,A11,I2,A34)", {" There are", s.NPLY, Text{" plies.  (inc. core, not sym.)", 33}});
  for (;;) {
    write(console, "(/,/,A53,/)", {" Which ply is the core, counting down from the top ?"});
    read(console, "(BN,I2)", {&s.ICORE});
    if (within(s.ICORE, 1, s.NPLY)) break;
    invalid_response();
  }
  write(console, "(/,A7,I2,A33)", {" Layer", s.ICORE, " is the nonstructural core ply."});
}

void half_about_core(AnalysisState& s) {
  int half_count = 0;
  for (;;) {
    write(console, "(/,/,A53)", {" How many plies are there in the upper half of the"});
    write(console, "(A53)", {" laminate? (Do not count the core ply.)"});
    read(console, "(BN,I2)", {&half_count});
    if (within(half_count, 0, kMaxHalfWithCore)) break;
    invalid_response();
  }
  write(console, "(/,A11,I2,A34)", {" There are", half_count, Text{" plies symmetric about the core.", 33}});
  s.NPLY = 2 * half_count + 1;
  s.ICORE = half_count + 1;
}

void half_about_midplane(AnalysisState& s) {
  int half_count = 0;
  for (;;) {
    write(console, "(/,/,A53)", {" How many plies are there in the upper half of the"});
    write(console, "(A53)", {" laminate? (Note that there must be an even number of"});
    write(console, "(A53)", {" plies total. If the center ply straddles the mid-"});
    write(console, "(A53)", {" plane, break it into two plies each with half the"});
    write(console, "(A53,/)", {" thickness of the original.)"});
    read(console, "(BN,I2)", {&half_count});
    if (within(half_count, 1, kMaxHalfWithoutCore)) break;
    invalid_response();
  }
  write(console, "(/,A11,I2,A34)", {" There are", half_count, Text{" plies. (symmetric)", 33}});
  s.NPLY = 2 * half_count;
  s.ICORE = 0;
}

void core_block(AnalysisState& s) {
  write(console, "(/,A12,I2,A17)", {" Ply number", s.ICORE, " is the core ply."});
  write(console, "(/,A41,/)", {" What is the thickness of the core ply ?"});
  read(console, "(G20.10)", {&s.THICK(s.ICORE)});
  write(console, "(/,A17,E12.4,A13)", {" The core ply is", s.THICK(s.ICORE), " units thick."});
  s.THETA(s.ICORE) = 0.0f;
  s.MATNO(s.ICORE) = s.NMAT;
}

void ask_material_number(AnalysisState& s, int k) {
  for (;;) {
    write(console, "(/,/,A44,I2,A1,/)", {" What is the material number for ply number", k, "?"});
    read(console, "(BN,I1)", {&s.MATNO(k)});
    if (within(s.MATNO(k), 1, npmat(s))) break;
    invalid_response();
  }
  write(console, "(/,A5,I2,A13,I1,A1)", {" Ply", k, " is material", s.MATNO(k), "."});
}

void ask_ply(AnalysisState& s, int k) {
  write(console, "(/,/,A39,I2,A2,/)", {" What is the orientation of ply number", k, " ?"});
  read(console, "(G20.10)", {&s.THETA(k)});
  write(console, "(/,A24,I2,A4,F6.2,A9)", {" The orientation of ply", k, " is", s.THETA(k), " degrees."});
  // Every typed orientation is nudged by a millionth of a degree, after the echo.
  s.THETA(k) = s.THETA(k) + 1.0E-6f;

  if (npmat(s) >= 2) {
    ask_material_number(s, k);
  } else {
    s.MATNO(k) = 1;
  }

  if (is_no(s, s.ANSLIB)) {
    write(console, "(/,/,A37,I2,A2,/)", {" What is the thickness of ply number", k, " ?"});
    read(console, "(G20.10)", {&s.THICK(k)});
    write(console, "(/,A22,I2,A4,E12.4,A22)",
          {" The thickness of ply", k, " is", s.THICK(k), Text{" (appropriate units).", 21}});
  } else {
    s.THICK(k) = s.MATPROP(s.MATNO(k), MTHICK);  // the library entry's ply thickness
  }
}

}  // namespace

void RDLAYS(AnalysisState& s) {
  const Procedure here("RDLAYS");
  const bool symmetric = !is_no(s, s.ANSSYM);
  const bool core = has_core(s);
  if (!symmetric && !core) layers_without_core(s);
  if (!symmetric && core) layers_with_core(s);
  if (symmetric && core) half_about_core(s);
  if (symmetric && !core) half_about_midplane(s);
}

void RDGEOM(AnalysisState& s) {
  const Procedure here("RDGEOM");
  const bool symmetric = !is_no(s, s.ANSSYM);
  const bool core = has_core(s);

  // Plies to ask: all of them, or the upper half (the halving as a real
  // division truncated toward zero).
  int asked = s.NPLY;
  if (symmetric) {
    asked = core ? int(float(s.NPLY - 1) / 2.0f) : int(float(s.NPLY) / 2.0f);
  }

  for (int k = 1; k <= asked; ++k) {
    // Only a nonsymmetric core ply lies among the plies asked; a symmetric
    // one (ICORE beyond them) comes after the upper half.
    if (k == s.ICORE) {
      core_block(s);
      continue;
    }
    ask_ply(s, k);
  }
  if (symmetric && core) core_block(s);

  if (symmetric) {
    // Mirror the upper half: about the core ply, or about the mid-plane, where
    // ply asked + 1 repeats ply asked.
    const int middle = asked + 1;
    for (int l = 1; l <= asked; ++l) {
      const int from = middle - l;
      const int to = core ? middle + l : middle + l - 1;
      s.THICK(to) = s.THICK(from);
      s.THETA(to) = s.THETA(from);
      s.MATNO(to) = s.MATNO(from);
    }
  }
}

}  // namespace torvisk
