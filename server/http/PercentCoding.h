#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pv::server
{

/// Percent-decoding of URL parts.
class PercentCoding
{
public:
    /// Decodes %XX escapes (and "+" as a space when plusIsSpace, as forms write it); empty on a malformed
    /// escape.
    static std::optional<std::string> Decode(std::string_view text, bool plusIsSpace);
};

} // namespace pv::server
