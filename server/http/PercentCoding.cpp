/*
 * Turns percent-encoded text back into raw bytes in one pass from left to right, giving up at the
 * first malformed escape.
 */
#include "server/http/PercentCoding.h"

namespace pv::server
{
namespace
{
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<std::string> PercentCoding::Decode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '+' && plusIsSpace)
        {
            out.push_back(' ');
        }
        else if (c == '%')
        {
            // Both digits must exist: for "%4" the size is 2, so at i = 0 the test 2 >= 2 refuses
            // it before text[i + 2] is read.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            // "%2F" gives 2 * 16 + 15 = 47, a slash. Output is not scanned again, so "%2541"
            // becomes "%41".
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        }
        else
        {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace pv::server
