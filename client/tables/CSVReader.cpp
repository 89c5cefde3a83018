/*
 * Turns comma-separated text into rows of typed cells keyed by column name. Read loads a text
 * resource through the running engine and hands it to Parse, which cuts it into lines and each
 * line into raw pieces with SplitFields. The first line supplies the keys; pieces of later lines
 * go through ConvertCell, which tries ParseInt32, then ParseFloat, and otherwise keeps text.
 */
#include "client/tables/CSVReader.h"

#include "client/core/Regex.h"
#include "engine/core/Engine.h"
#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{
const Regex& LineSplitRegex()
{
    // Built on the first call and reused afterwards, so the expression is not rebuilt for each
    // table.
    static const Regex re(CSVReader::LINE_SPLIT_RE);
    return re;
}

// White space accepted around numbers: tab to carriage return and space.
bool IsNumberSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimNumberSpace(std::string_view text)
{
    while (!text.empty() && IsNumberSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsNumberSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsTrimChar(char c)
{
    for (const char t : CSVReader::TRIM_CHARS)
        if (c == t)
            return true;
    return false;
}
} // namespace

std::optional<std::int32_t> CSVReader::ParseInt32(std::string_view text)
{
    text = TrimNumberSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign is already removed, so a digit must come next: std::from_chars accepts a minus
    // itself and would let +-5 through.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // Read the magnitude as 64-bit so that -2147483648 is accepted and larger values are refused.
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Stopping before the end refuses 12a and 1.5; a magnitude beyond 64 bits is refused through
    // ec.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Copies the number into normal without group separators or a leading plus, then converts the
// copy: 1,234.5 is read as 1234.5.
std::optional<float> CSVReader::ParseFloat(std::string_view text)
{
    text = TrimNumberSpace(text);
    std::string normal;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        if (text[i] == '-')
            normal.push_back('-');
        ++i;
    }
    // Integer part: digits, with ',' group separators between or after digits.
    std::size_t digits = 0;
    for (; i < text.size(); ++i)
    {
        if (text[i] >= '0' && text[i] <= '9')
        {
            normal.push_back(text[i]);
            ++digits;
        }
        else if (text[i] == ',' && digits > 0)
            continue;
        else
            break;
    }
    if (i < text.size() && text[i] == '.')
    {
        normal.push_back('.');
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        {
            normal.push_back(text[i]);
            ++digits;
        }
    }
    // Integer and fraction digits count together, so .5 gets past this check while a lone sign or
    // point does not.
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent.push_back(text[j++]);
        const std::size_t firstDigit = j;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
            exponent.push_back(text[j]);
        if (j == firstDigit)
            return std::nullopt;
        normal += exponent;
        i = j;
    }
    if (i != text.size())
        return std::nullopt;

    float value = 0.0f;
    const auto [end, ec] = pv::FloatFromChars(normal.data(), normal.data() + normal.size(), value);
    if (ec == std::errc::result_out_of_range)
    {
        // Too large gives infinity, too small gives zero, keeping the sign.
        const bool negative = normal.front() == '-';
        // The wider type tells the two cases apart: 1e39 reads as a double above 1 and becomes
        // infinity, while 1e-60 reads below 1 and becomes zero.
        double wide = 0.0;
        pv::FloatFromChars(normal.data(), normal.data() + normal.size(), wide);
        const bool huge = std::abs(wide) > 1.0 || std::isinf(wide);
        value = huge ? std::numeric_limits<float>::infinity() : 0.0f;
        return negative ? -value : value;
    }
    if (ec != std::errc() || end != normal.data() + normal.size())
        return std::nullopt;
    return value;
}

// The integer is tried first because ParseFloat accepts whole numbers too. A cell "1,250" in
// quotes becomes the float 1250, since ParseInt32 refuses the comma; 3000000000 also becomes a
// float, being too large for 32 bits.
CSVValue CSVReader::ConvertCell(std::string_view piece)
{
    while (!piece.empty() && IsTrimChar(piece.front()))
        piece.remove_prefix(1);
    while (!piece.empty() && IsTrimChar(piece.back()))
        piece.remove_suffix(1);
    std::string value;
    value.reserve(piece.size());
    for (const char c : piece)
        if (c != '\\')
            value.push_back(c);
    if (const auto i = ParseInt32(value))
        return *i;
    if (const auto f = ParseFloat(value))
        return *f;
    return value;
}

std::vector<std::string> CSVReader::SplitFields(std::string_view line)
{
    // A comma splits when the rest of the line holds an even number of quotes: walk from the end keeping
    // that count's parity.
    std::vector<std::size_t> cuts;
    // In 1,"a,b",2 the last comma has no quotes after it and cuts, the one between a and b has one
    // and does not, and the first has two and cuts.
    bool evenQuotesAfter = true;
    for (std::size_t i = line.size(); i-- > 0;)
    {
        if (line[i] == '"')
            evenQuotesAfter = !evenQuotesAfter;
        else if (line[i] == ',' && evenQuotesAfter)
            cuts.push_back(i);
    }
    std::vector<std::string> pieces;
    pieces.reserve(cuts.size() + 1);
    std::size_t from = 0;
    // The cuts were collected from right to left, so reading them backwards gives the pieces in
    // line order. An empty line yields one empty piece.
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it)
    {
        pieces.emplace_back(line.substr(from, *it - from));
        from = *it + 1;
    }
    pieces.emplace_back(line.substr(from));
    return pieces;
}

std::vector<CSVRow> CSVReader::Read(const std::string& file)
{
    pv::Engine* engine = pv::Engine::Current();
    if (!engine)
    {
        pv::Log::Error("CSVReader::Read(\"" + file + "\"): no engine is running");
        return {};
    }
    const std::optional<std::string> text = engine->GetTexts().Load(file);
    if (!text)
    {
        pv::Log::Error("CSVReader::Read: no text resource \"" + file + "\"");
        return {};
    }
    return Parse(*text);
}

std::vector<CSVRow> CSVReader::Parse(std::string_view text)
{
    std::vector<CSVRow> rows;
    const std::vector<std::string> lines = LineSplitRegex().Split(text);
    if (lines.size() <= 1)
        return rows;
    const std::vector<std::string> header = SplitFields(lines[0]);
    for (std::size_t l = 1; l < lines.size(); ++l)
    {
        const std::vector<std::string> pieces = SplitFields(lines[l]);
        // Drops blank lines, including the one after a final line break. The test sees the raw
        // piece, so a first cell written as two quotes does not count as empty.
        if (pieces.empty() || pieces[0].empty())
            continue;
        CSVRow row;
        // Cells beyond the header are dropped, and a short line leaves its last columns absent.
        // When a column name repeats, the rightmost cell wins.
        const std::size_t count = std::min(header.size(), pieces.size());
        for (std::size_t c = 0; c < count; ++c)
            row.insert_or_assign(header[c], ConvertCell(pieces[c]));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::int32_t> CSVGetInt(const CSVRow& row, std::string_view column)
{
    const auto it = row.find(column);
    if (it == row.end())
        return std::nullopt;
    // No conversion takes place: a cell stored as a float, such as 5.0 or 1,250, gives nullopt.
    if (const auto* value = std::get_if<std::int32_t>(&it->second))
        return *value;
    return std::nullopt;
}
