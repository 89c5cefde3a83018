#pragma once
// The stage mode's table, the text resource "stages" (assets/stages.csv): one line per row of a stage, with
// the columns "Stage" (the stage's number), "Interval" (its row interval in seconds), and the pattern layout
// "No", "Enemies", "Bricks". A stage's lines are contiguous and the stages come in rising order. A line that
// breaks these rules is logged and skipped; a stage whose lines disagree on the interval keeps its first
// line's.

#include "client/game/PatternTable.h"
#include "client/game/stStage.h"
#include "client/tables/CSVReader.h"

#include <cstdint>
#include <string_view>
#include <vector>

class StageTable
{
public:
    /// The table resource.
    static constexpr std::string_view kResourceName = "stages";
    /// Blocks a row may hold: the spawn grid's seven slots.
    static constexpr std::int32_t kSlotsPerRow = PatternTable::kSlotsPerRow;

    /// The table of the running engine's assets, read once per assets folder: the stages it holds are the
    /// stages there are.
    static const StageTable& Shipped();
    /// The stages of table rows (see the file comment).
    static StageTable FromRows(const std::vector<CSVRow>& rows);

    /// Every stage, in rising number order.
    const std::vector<stStage>& Stages() const { return m_stages; }
    /// The stage with the number, or nullptr.
    const stStage* Find(std::int32_t number) const;

private:
    void AddRow(const CSVRow& row, std::size_t line);

    std::vector<stStage> m_stages;
};
