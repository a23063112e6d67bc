// A case file of arbitrary bytes, read as TOML and as JSON, and the layup
// shorthand alone: every mistake must be a CaseError (or LayupError) with a
// message, never a crash, a hang or undefined behaviour; a case that reads
// is analysed, where a singular laminate is the only other way out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cases/case_reader.h"
#include "cases/layup.h"
#include "mechanics/mechanics.h"

namespace {

void analyse_all(const torvisk::cases::Case& c) {
  if (c.laminate.plies.size() > 200) return;  // the shorthand's counts make large stacks: keep runs short
  for (const torvisk::mech::LoadCase& load : c.loads) {
    try {
      torvisk::mech::analyse(c.laminate, load);
    } catch (const torvisk::mech::SingularLaminate&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    torvisk::cases::parse_layup(text);
  } catch (const torvisk::cases::LayupError&) {
  }
  for (bool json : {false, true}) {
    try {
      const torvisk::cases::Case c = json ? torvisk::cases::read_case_json(text, "fuzz.json")
                                          : torvisk::cases::read_case_toml(text, "fuzz.toml");
      analyse_all(c);
    } catch (const torvisk::cases::CaseError&) {
    }
  }
  return 0;
}
