/*
 * Turns the parsed CSV rows into a list of stages by gathering successive lines of one stage
 * number. AddRow makes all its checks before it touches the list, so a skipped line leaves no
 * trace and no stage exists without at least one row. Find hands out pointers into that list,
 * which hold only as long as the table itself stays in place.
 */
#include "client/game/StageTable.h"

#include "client/game/ShippedTable.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace
{
/// A cell that is a number, whole or not.
std::optional<float> NumberOf(const CSVRow& row, std::string_view column)
{
    const auto cell = row.find(column);
    if (cell == row.end())
        return std::nullopt;
    // The cell's variant may hold either type, so an interval stored as the whole number 2 counts
    // as 2.0 instead of being refused.
    if (const auto* whole = std::get_if<std::int32_t>(&cell->second))
        return static_cast<float>(*whole);
    if (const auto* fraction = std::get_if<float>(&cell->second))
        return *fraction;
    return std::nullopt;
}

void Skip(std::size_t line, const std::string& why)
{
    pv::Log::Error("StageTable: line " + std::to_string(line) + " skipped: " + why);
}
} // namespace

const StageTable& StageTable::Shipped()
{
    return ShippedTable<StageTable>(kResourceName);
}

StageTable StageTable::FromRows(const std::vector<CSVRow>& rows)
{
    StageTable table;
    // Data lines start on line 2 of the file (line 1 names the columns).
    for (std::size_t i = 0; i < rows.size(); ++i)
        table.AddRow(rows[i], i + 2);
    return table;
}

void StageTable::AddRow(const CSVRow& row, std::size_t line)
{
    const std::optional<std::int32_t> stage = CSVGetInt(row, "Stage");
    const std::optional<float> interval = NumberOf(row, "Interval");
    const std::optional<std::int32_t> number = CSVGetInt(row, "No");
    const std::optional<std::int32_t> enemies = CSVGetInt(row, "Enemies");
    const std::optional<std::int32_t> bricks = CSVGetInt(row, "Bricks");
    if (!stage || !interval || !number || !enemies || !bricks)
        return Skip(line, "Stage, No, Enemies and Bricks must be whole numbers and Interval a number");
    if (!std::isfinite(*interval) || *interval <= 0.0f)
        return Skip(line, "the interval must be above 0");
    // An empty text means the row passed; otherwise the text itself becomes the logged reason.
    if (const std::string problem = PatternTable::RowProblem(row); !problem.empty())
        return Skip(line, problem);
    // Only the last stage is compared, with 0 standing for none yet. After stage 2, another line
    // for 2 joins it, 4 opens a new stage although 3 is absent, and 1 is skipped.
    const std::int32_t current = m_stages.empty() ? 0 : m_stages.back().iNumber;
    if (*stage < 1 || *stage < current)
        return Skip(line, "stage " + std::to_string(*stage) + " after stage " + std::to_string(current) +
                              " (stages come in rising order)");
    if (*stage != current)
        m_stages.push_back({*stage, *interval, {}});
    // Taken after the push_back, since growing the vector can move its elements and leave an
    // earlier reference dangling.
    stStage& owner = m_stages.back();
    if (*interval != owner.fInterval)
        pv::Log::Warning("StageTable: line " + std::to_string(line) + ": stage " + std::to_string(*stage) +
                         " keeps the interval of its first line");
    // Rebuilt from the three pattern columns alone; the stage number and interval are kept once,
    // in the owning stage.
    owner.lstRows.push_back(CSVRow{{"No", *number}, {"Enemies", *enemies}, {"Bricks", *bricks}});
}

const stStage* StageTable::Find(std::int32_t number) const
{
    const auto found = std::find_if(m_stages.begin(), m_stages.end(),
                                    [number](const stStage& stage) { return stage.iNumber == number; });
    return found != m_stages.end() ? &*found : nullptr;
}
