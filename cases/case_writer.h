// A case written back as a TOML case file (the convert command): every value
// written so it reads back as the same double, the layup as shorthand when
// every ply shares one material and thickness, else as ply tables.
#pragma once

#include <ostream>
#include <string>

#include "cases/case.h"

namespace torvisk::cases {

/// Writes `c` as a TOML case file; `comment` (if any) opens it as a # line.
void write_case_toml(std::ostream& out, const Case& c, const std::string& comment = "");

}  // namespace torvisk::cases
