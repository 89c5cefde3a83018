// A pattern table's text through the CSV reader and the pattern check a play scene applies: any bytes give
// rows or none, and every row the check keeps is one the game can place.
#include "client/game/PatternTable.h"
#include "client/tables/CSVReader.h"
#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = []
    {
        pv::Log::SetEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<CSVRow> rows = CSVReader::Parse(text);
    for (const CSVRow& row : PatternTable::Checked(rows, "pattern"))
    {
        const std::int32_t enemies = CSVGetInt(row, "Enemies").value_or(-1);
        const std::int32_t bricks = CSVGetInt(row, "Bricks").value_or(-1);
        if (enemies < 0 || bricks < 0 || enemies + bricks > PatternTable::kSlotsPerRow ||
            CSVGetInt(row, "No").value_or(0) < 1)
            std::abort();
    }
    return 0;
}
