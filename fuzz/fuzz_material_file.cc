// A material file of arbitrary bytes: every mistake must be a CaseError with
// a message, never a crash, a hang or undefined behaviour; a file that reads
// is converted to every unit system, and a ply from each entry analysed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cases/case.h"
#include "cases/case_reader.h"
#include "cases/material_files.h"
#include "mechanics/mechanics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvisk;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    for (const cases::LibraryMaterial& entry : cases::read_material_file(text, "fuzz.toml")) {
      for (mech::UnitSystem u : {mech::UnitSystem::SI, mech::UnitSystem::N_mm, mech::UnitSystem::US}) {
        const cases::LibraryMaterial m = cases::converted(entry, u);
        mech::Laminate laminate;
        laminate.materials = {m.material};
        if (m.strengths.complete()) laminate.materials[0].strengths = cases::resolve(m.strengths, m.material);
        laminate.plies = {{0, m.ply_thickness.value_or(1), 0, false}, {90, m.ply_thickness.value_or(1), 0, false}};
        mech::LoadCase load;
        load.N = mech::Vec3(1, 0, 0);
        load.moisture = {0};
        try {
          mech::analyse(laminate, load);
        } catch (const mech::SingularLaminate&) {
        }
      }
    }
  } catch (const cases::CaseError&) {
  }
  return 0;
}
