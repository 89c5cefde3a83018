#include "server/rules/Utf8.h"

#include "client/tables/UnicodeText.h"

namespace pv::server
{

std::optional<std::u32string> Utf8::Decode(std::string_view text)
{
    // The table library's decoder turns each invalid or truncated sequence (overlong forms and surrogates
    // included) into U+FFFD; well-formed text, and only that, encodes back to the same bytes.
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
    {
        out.push_back(UnicodeText::DecodeUtf8(text, pos));
    }
    if (Encode(out) != text)
    {
        return std::nullopt;
    }
    return out;
}

std::string Utf8::Encode(std::u32string_view codePoints)
{
    std::string out;
    out.reserve(codePoints.size());
    for (const char32_t cp : codePoints)
    {
        UnicodeText::AppendUtf8(out, cp);
    }
    return out;
}

std::size_t Utf8::Utf16Length(std::u32string_view codePoints)
{
    std::size_t units = 0;
    for (const char32_t cp : codePoints)
        units += cp >= 0x10000 ? 2 : 1;
    return units;
}

} // namespace pv::server
