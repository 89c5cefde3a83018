#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pv::server
{

/// The language ranges of an Accept-Language header, most wanted first.
class AcceptLanguage
{
public:
    /// Ranges of the header in order of their weight (q), equal weights in header order; ranges of weight
    /// 0, malformed ones and "*" are left out. Lower case, "_" read as "-". A header of any length gives at
    /// most kMaxRanges ranges.
    static std::vector<std::string> Ranges(std::string_view header);

    static constexpr std::size_t kMaxRanges = 16;      ///< ranges looked at, at most
    static constexpr std::size_t kMaxRangeLength = 35; ///< longer ranges are malformed
};

} // namespace pv::server
