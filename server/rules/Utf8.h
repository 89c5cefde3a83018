#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pv::server
{

/// UTF-8 helpers for names typed by players.
class Utf8
{
public:
    /// Code points of text; empty when it is not well-formed UTF-8 (overlong forms and surrogates refused).
    static std::optional<std::u32string> Decode(std::string_view text);
    /// UTF-8 form of code points.
    static std::string Encode(std::u32string_view codePoints);
    /// Length in UTF-16 code units.
    static std::size_t Utf16Length(std::u32string_view codePoints);
};

} // namespace pv::server
