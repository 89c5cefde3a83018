#pragma once

#include "client/tables/CTableForbiddenNames.h"

namespace pv::server
{

/// The forbidden-name table the server checks nicknames against: the client's own table and data, so a
/// name the game's popup refuses is refused here too. Anything with LoadFromText(xml) and
/// CheckForibbdenNames(name, found) returning 2 on a hit would do.
using ForbiddenNames = Table::CTableForbiddenNames;

} // namespace pv::server
