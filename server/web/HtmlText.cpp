/*
 * Escapes text for HTML in one pass, taking one UTF-8 sequence at a time. Escape asks
 * SequenceLength how far the next sequence reaches, puts U+FFFD for a bad byte or a control, the
 * result of Reference for a markup character, and copies anything else unchanged. SequenceLength
 * and IsControl read the first byte unchecked, so they must not be given empty text.
 */
#include "server/web/HtmlText.h"

namespace pv::server
{
namespace
{
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

/// Length of the well-formed UTF-8 sequence at the start of text (overlong forms and surrogates refused),
/// or 0 when there is none.
std::size_t SequenceLength(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // These bounds apply to the second byte only, where overlong forms (after E0 and F0),
    // surrogates (after ED) and values above U+10FFFF (after F4) show up.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    // Length is still 0 for a stray continuation byte or an impossible lead, and the size test
    // must precede the reads of byte(1).
    if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

/// C0 controls, DEL and the C1 controls (U+0080 to U+009F, two bytes C2 80 to C2 9F).
bool IsControl(std::string_view sequence)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1)
        return lead < 0x20 || lead == 0x7F;
    return sequence.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

std::string_view Reference(char c)
{
    switch (c)
    {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&#39;";
    default:
        return {};
    }
}

} // namespace

std::string HtmlText::Escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    while (!text.empty())
    {
        const std::size_t length = SequenceLength(text);
        // A bad byte is consumed alone, so the scan resumes right after it: E2 82 41 yields two
        // U+FFFD and then "A".
        const std::string_view sequence = text.substr(0, length == 0 ? 1 : length);
        text.remove_prefix(sequence.size());
        if (length == 0 || IsControl(sequence))
            out += kReplacement;
        else if (const std::string_view reference = Reference(sequence[0]); !reference.empty())
            out += reference;
        else
            out += sequence;
    }
    return out;
}
} // namespace pv::server
