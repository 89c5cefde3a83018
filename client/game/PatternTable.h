#pragma once
// The pattern tables of the two endless modes ("pattern" for Challenge, "tam_pattern" for Time Attack): one
// row of blocks per line, with the whole-number columns "No" (the row's number and its bricks' hit count),
// "Enemies" and "Bricks". A row holds at most the spawn grid's seven blocks. A line that breaks these rules
// is logged and skipped, as the stage table does; a table with no row left says so in the log, and its
// game places no blocks.

#include "client/tables/CSVReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class PatternTable
{
public:
    /// Blocks a row may hold: the spawn grid's seven slots.
    static constexpr std::int32_t kSlotsPerRow = 7;
    /// Skipped lines named one by one in the log; the rest are counted.
    static constexpr std::size_t kLoggedLines = 10;

    /// Why the row's "No", "Enemies" and "Bricks" cannot be played ("" when they can).
    static std::string RowProblem(const CSVRow& row);
    /// The playable rows of the table resource `name`, in file order (see the file comment).
    static std::vector<CSVRow> Read(const std::string& name);
    /// The playable rows among rows read from the table `name`; what is skipped is logged.
    static std::vector<CSVRow> Checked(const std::vector<CSVRow>& rows, std::string_view name);
};
