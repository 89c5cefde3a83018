/*
 * Turns an Accept-Language header into normalised language ranges sorted by weight. Ranges cuts
 * the header at commas, hands the part after an item's first semicolon to Weight and the part
 * before it to Normalised, and keeps the item only when both accept it and the weight is above
 * zero. A malformed item is dropped without affecting its neighbours, and no state outlives a
 * call.
 */
#include "server/web/AcceptLanguage.h"

#include <algorithm>
#include <optional>

namespace pv::server
{
namespace
{
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

/// A weight "q=0.8" in thousandths; empty when malformed (RFC 9110: 0 to 1 with up to three decimals).
std::optional<int> Weight(std::string_view parameter)
{
    parameter = Trim(parameter);
    // The size check comes first so that both index reads are valid and at least one character is
    // left for the value.
    if (parameter.size() < 3 || (parameter[0] != 'q' && parameter[0] != 'Q') || parameter[1] != '=')
        return std::nullopt;
    const std::string_view value = parameter.substr(2);
    if (value.empty() || (value[0] != '0' && value[0] != '1') || value.size() > 5)
        return std::nullopt;
    int thousandths = (value[0] - '0') * 1000;
    if (value.size() > 1)
    {
        if (value[1] != '.')
            return std::nullopt;
        // "0.85" adds 8 * 100 and 5 * 10 to get 850; the five-character limit above allows three
        // decimals at most, so scale is still 1 for the last one.
        int scale = 100;
        for (const char c : value.substr(2))
        {
            if (c < '0' || c > '9')
                return std::nullopt;
            thousandths += (c - '0') * scale;
            scale /= 10;
        }
    }
    // "1.001" passes every digit check but adds up to 1001, so it is refused only here.
    return thousandths <= 1000 ? std::optional<int>(thousandths) : std::nullopt;
}

/// The range in lower case with "-" between subtags; empty when it is not letters, digits and "-".
std::optional<std::string> Normalised(std::string_view range)
{
    range = Trim(range);
    if (range.empty() || range.size() > AcceptLanguage::kMaxRangeLength)
        return std::nullopt;
    std::string out;
    for (const char c : range)
    {
        if (c >= 'A' && c <= 'Z')
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out.push_back(c);
        else if (c == '-' || c == '_')
            out.push_back('-');
        else
            return std::nullopt;
    }
    return out;
}
} // namespace

std::vector<std::string> AcceptLanguage::Ranges(std::string_view header)
{
    struct Weighted
    {
        std::string range;
        int weight;
    };
    std::vector<Weighted> ranges;
    // The limit counts kept ranges in header order, before sorting, so a seventeenth valid range
    // is lost whatever its weight.
    while (!header.empty() && ranges.size() < kMaxRanges)
    {
        const std::size_t comma = header.find(',');
        const std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const std::size_t semicolon = item.find(';');
        const std::optional<int> weight = semicolon == std::string_view::npos
                                              ? std::optional<int>(1000)
                                              : Weight(item.substr(semicolon + 1));
        std::optional<std::string> range = Normalised(item.substr(0, semicolon));
        if (weight && *weight > 0 && range)
            ranges.push_back({std::move(*range), *weight});
    }
    // The sort must be stable: "da, fr;q=0.7, en;q=0.8, de;q=0.8" gives da, en, de, fr.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const Weighted& a, const Weighted& b) { return a.weight > b.weight; });
    std::vector<std::string> out;
    for (Weighted& r : ranges)
        out.push_back(std::move(r.range));
    return out;
}

} // namespace pv::server
