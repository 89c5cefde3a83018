#pragma once

#include "server/rules/ForbiddenNameTable.h"

namespace pv::server
{

/// The forbidden-name table the server checks nicknames against: anything with LoadFromText(xml) and
/// CheckForibbdenNames(name, found) returning 2 on a hit.
using ForbiddenNames = ForbiddenNameTable;

} // namespace pv::server
