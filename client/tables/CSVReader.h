#pragma once
// Comma-separated tables (the pattern tables) as lists of rows keyed by column name.
//
// Lines are split before fields, so a quoted value cannot hold a line break. A comma splits only outside
// double quotes (SPLIT_RE: a comma followed, up to the end of the line, by whole pairs of quotes only).
// Each cell loses its leading and trailing quotes and every backslash, then becomes a 32-bit integer, else a
// 32-bit float (read with '.' as the decimal point whatever the process locale), else text.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// One cell: a 32-bit signed integer, a 32-bit float or a text.
using CSVValue = std::variant<std::int32_t, float, std::string>;
/// One data line: column name to cell. Columns missing from the line are absent.
using CSVRow = std::map<std::string, CSVValue, std::less<>>;

class CSVReader
{
public:
    /// A comma outside double quotes.
    static constexpr std::string_view SPLIT_RE = R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))";
    /// One line break: CR LF, LF CR, LF or CR.
    static constexpr std::string_view LINE_SPLIT_RE = "\r\n|\n\r|\n|\r";
    /// Characters cut from both ends of each cell.
    static constexpr char TRIM_CHARS[] = {'"'};

    /// The rows of the engine text resource `file` (name without extension, e.g. "pattern"). A missing
    /// resource gives an empty list and a debug-log line.
    static std::vector<CSVRow> Read(const std::string& file);
    /// The rows of CSV text: the first line names the columns; lines whose first cell is empty are skipped.
    static std::vector<CSVRow> Parse(std::string_view text);
    /// The pieces of one line split at every comma that SPLIT_RE matches: a comma followed, up to the end of
    /// the line, by an even number of double quotes. Linear time (the expression itself takes quadratic time
    /// on long lines because its lookahead runs to the end of the line for every comma).
    static std::vector<std::string> SplitFields(std::string_view line);
    /// The typed value of one raw cell (quotes at both ends and backslashes removed first).
    static CSVValue ConvertCell(std::string_view piece);

    /// A decimal 32-bit integer with optional sign and surrounding white space; nullopt otherwise.
    static std::optional<std::int32_t> ParseInt32(std::string_view text);
    /// A decimal floating-point number (sign, digit grouping with ',', fraction, exponent, surrounding white
    /// space); values beyond the float range give +-infinity. nullopt when the text is not such a number.
    static std::optional<float> ParseFloat(std::string_view text);
};

/// The cell as an integer when it is one, else nullopt (also when the column is absent).
std::optional<std::int32_t> CSVGetInt(const CSVRow& row, std::string_view column);
