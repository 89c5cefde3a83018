/*
 * Filters pattern rows down to those the game can play. Read loads the table and passes it to
 * Checked, which asks RowProblem about each row, copies the accepted ones in their order and logs
 * the rest. An empty result is reported but still returned, so callers must cope with a table
 * without rows.
 */
#include "client/game/PatternTable.h"

#include "engine/core/Log.h"

#include <optional>

std::string PatternTable::RowProblem(const CSVRow& row)
{
    const std::optional<std::int32_t> number = CSVGetInt(row, "No");
    const std::optional<std::int32_t> enemies = CSVGetInt(row, "Enemies");
    const std::optional<std::int32_t> bricks = CSVGetInt(row, "Bricks");
    // A missing column and text that is not a number end up here alike, as an empty optional. Past
    // this point the three values can be dereferenced.
    if (!number || !enemies || !bricks)
        return "No, Enemies and Bricks must be whole numbers";
    // Each is checked before the sum, so the sum of two counts up to seven cannot overflow.
    if (*number < 1 || *enemies < 0 || *bricks < 0 || *enemies > kSlotsPerRow || *bricks > kSlotsPerRow ||
        *enemies + *bricks > kSlotsPerRow)
        return "No must be 1 or more and Enemies + Bricks 0 to 7";
    return {};
}

std::vector<CSVRow> PatternTable::Read(const std::string& name)
{
    return Checked(CSVReader::Read(name), name);
}

std::vector<CSVRow> PatternTable::Checked(const std::vector<CSVRow>& rows, std::string_view name)
{
    const std::string table = "pattern table \"" + std::string(name) + "\"";
    std::vector<CSVRow> playable;
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const std::string problem = RowProblem(rows[i]);
        if (problem.empty())
        {
            playable.push_back(rows[i]);
            continue;
        }
        // Data lines start on line 2 of the file (line 1 names the columns).
        if (++skipped <= kLoggedLines)
            pv::Log::Error(table + ": line " + std::to_string(i + 2) + " skipped: " + problem);
    }
    // Twelve bad lines give ten messages of their own and then this total of 12; ten or fewer give
    // no total.
    if (skipped > kLoggedLines)
        pv::Log::Error(table + ": " + std::to_string(skipped) + " lines skipped in all");
    if (playable.empty())
        pv::Log::Error(table + " has no row to play (it needs the columns No, Enemies and Bricks); the game "
                               "places no blocks");
    return playable;
}
