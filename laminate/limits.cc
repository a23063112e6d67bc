/*
 * Prints the refusal of an answer and zeroes the core's row of MATPROP, row NMAT.
 */
#include "laminate/limits.h"

#include "record/record_io.h"

namespace torvisk {

void invalid_response() { write(console, "(A39,/)", {kInvalidResponse}); }

void zero_core_material(AnalysisState& s) {
  if (!has_core(s)) return;
  for (int j = 1; j <= kMaterialProperties; ++j) s.MATPROP(s.NMAT, j) = 0.0f;
}

}  // namespace torvisk
