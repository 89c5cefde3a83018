#include "client/tables/UnicodeText.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace UnicodeText
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// Lower-case mapping tables. A range maps by a fixed offset, or pairs up neighbours: in an EvenOdd range each
// even code point maps to the next odd one; in an OddEven range each odd one maps to the next even one.
enum class RangeKind : std::uint8_t
{
    Offset,
    EvenOdd,
    OddEven
};

struct CaseRange
{
    char32_t first;
    char32_t last;
    RangeKind kind;
    std::int32_t delta;
};

constexpr std::array<CaseRange, 31> kRanges = {{
    {0x0041, 0x005A, RangeKind::Offset, 32}, {0x00C0, 0x00D6, RangeKind::Offset, 32},
    {0x00D8, 0x00DE, RangeKind::Offset, 32}, {0x0100, 0x012F, RangeKind::EvenOdd, 0},
    {0x0132, 0x0137, RangeKind::EvenOdd, 0}, {0x0139, 0x0148, RangeKind::OddEven, 0},
    {0x014A, 0x0177, RangeKind::EvenOdd, 0}, {0x0179, 0x017E, RangeKind::OddEven, 0},
    {0x01CD, 0x01DC, RangeKind::OddEven, 0}, {0x01DE, 0x01EF, RangeKind::EvenOdd, 0},
    {0x01F8, 0x021F, RangeKind::EvenOdd, 0}, {0x0222, 0x0233, RangeKind::EvenOdd, 0},
    {0x0246, 0x024F, RangeKind::EvenOdd, 0}, {0x0388, 0x038A, RangeKind::Offset, 37},
    {0x0391, 0x03A1, RangeKind::Offset, 32}, {0x03A3, 0x03AB, RangeKind::Offset, 32},
    {0x03D8, 0x03EF, RangeKind::EvenOdd, 0}, {0x0400, 0x040F, RangeKind::Offset, 80},
    {0x0410, 0x042F, RangeKind::Offset, 32}, {0x0460, 0x0481, RangeKind::EvenOdd, 0},
    {0x048A, 0x04BF, RangeKind::EvenOdd, 0}, {0x04C1, 0x04CE, RangeKind::OddEven, 0},
    {0x04D0, 0x052F, RangeKind::EvenOdd, 0}, {0x0531, 0x0556, RangeKind::Offset, 48},
    {0x1E00, 0x1E95, RangeKind::EvenOdd, 0}, {0x1EA0, 0x1EFF, RangeKind::EvenOdd, 0},
    {0x2160, 0x216F, RangeKind::Offset, 16}, {0x24B6, 0x24CF, RangeKind::Offset, 26},
    {0xFF21, 0xFF3A, RangeKind::Offset, 32}, {0x0370, 0x0373, RangeKind::EvenOdd, 0},
    {0x0376, 0x0377, RangeKind::EvenOdd, 0},
}};

struct CasePair
{
    char32_t upper;
    char32_t lower;
};

// Irregular mappings, sorted by upper.
constexpr std::array<CasePair, 74> kPairs = {{
    {0x0130, 0x0069}, {0x0178, 0x00FF}, {0x0181, 0x0253}, {0x0182, 0x0183}, {0x0184, 0x0185},
    {0x0186, 0x0254}, {0x0187, 0x0188}, {0x0189, 0x0256}, {0x018A, 0x0257}, {0x018B, 0x018C},
    {0x018E, 0x01DD}, {0x018F, 0x0259}, {0x0190, 0x025B}, {0x0191, 0x0192}, {0x0193, 0x0260},
    {0x0194, 0x0263}, {0x0196, 0x0269}, {0x0197, 0x0268}, {0x0198, 0x0199}, {0x019C, 0x026F},
    {0x019D, 0x0272}, {0x019F, 0x0275}, {0x01A0, 0x01A1}, {0x01A2, 0x01A3}, {0x01A4, 0x01A5},
    {0x01A6, 0x0280}, {0x01A7, 0x01A8}, {0x01A9, 0x0283}, {0x01AC, 0x01AD}, {0x01AE, 0x0288},
    {0x01AF, 0x01B0}, {0x01B1, 0x028A}, {0x01B2, 0x028B}, {0x01B3, 0x01B4}, {0x01B5, 0x01B6},
    {0x01B7, 0x0292}, {0x01B8, 0x01B9}, {0x01BC, 0x01BD}, {0x01C4, 0x01C6}, {0x01C5, 0x01C6},
    {0x01C7, 0x01C9}, {0x01C8, 0x01C9}, {0x01CA, 0x01CC}, {0x01CB, 0x01CC}, {0x01F1, 0x01F3},
    {0x01F2, 0x01F3}, {0x01F4, 0x01F5}, {0x01F6, 0x0195}, {0x01F7, 0x01BF}, {0x0220, 0x019E},
    {0x023A, 0x2C65}, {0x023B, 0x023C}, {0x023D, 0x019A}, {0x023E, 0x2C66}, {0x0241, 0x0242},
    {0x0243, 0x0180}, {0x0244, 0x0289}, {0x0245, 0x028C}, {0x037F, 0x03F3}, {0x0386, 0x03AC},
    {0x038C, 0x03CC}, {0x038E, 0x03CD}, {0x038F, 0x03CE}, {0x03CF, 0x03D7}, {0x03F4, 0x03B8},
    {0x03F7, 0x03F8}, {0x03F9, 0x03F2}, {0x03FA, 0x03FB}, {0x03FD, 0x037B}, {0x03FE, 0x037C},
    {0x03FF, 0x037D}, {0x04C0, 0x04CF}, {0x1E9E, 0x00DF}, {0x2183, 0x2184},
}};

// Letter-like symbols that lower-case to ordinary letters (Ohm, Kelvin, Angstrom, turned F).
constexpr std::array<CasePair, 4> kLetterlike = {{
    {0x2126, 0x03C9},
    {0x212A, 0x006B},
    {0x212B, 0x00E5},
    {0x2132, 0x214E},
}};

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
} // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80)
    {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        ++pos;
        return kReplacement;
    }
    if (pos + length > text.size())
    {
        ++pos;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k)
    {
        const unsigned char b = byte(pos + k);
        if ((b & 0xC0) != 0x80)
        {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80)
        out.push_back(static_cast<char>(cp));
    else if (cp < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u16string ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size())
    {
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (cp < 0x10000)
            out.push_back(static_cast<char16_t>(cp));
        else
        {
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::string ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i)
    {
        const char16_t u = utf16[i];
        if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1]))
        {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        }
        else
            AppendUtf8(out, (IsHighSurrogate(u) || IsLowSurrogate(u)) ? kReplacement : u);
    }
    return out;
}

bool IsWellFormed(std::u16string_view utf16)
{
    for (std::size_t i = 0; i < utf16.size(); ++i)
    {
        if (IsHighSurrogate(utf16[i]))
        {
            if (i + 1 >= utf16.size() || !IsLowSurrogate(utf16[i + 1]))
                return false;
            ++i;
        }
        else if (IsLowSurrogate(utf16[i]))
            return false;
    }
    return true;
}

char32_t ToLowerCodePoint(char32_t c)
{
    if (c < 0x41)
        return c;
    for (const CaseRange& r : kRanges)
    {
        if (c < r.first || c > r.last)
            continue;
        switch (r.kind)
        {
        case RangeKind::Offset:
            return c + r.delta;
        case RangeKind::EvenOdd:
            return (c % 2 == 0) ? c + 1 : c;
        case RangeKind::OddEven:
            return (c % 2 == 1) ? c + 1 : c;
        }
    }
    const auto it = std::lower_bound(kPairs.begin(), kPairs.end(), c,
                                     [](const CasePair& p, char32_t v) { return p.upper < v; });
    if (it != kPairs.end() && it->upper == c)
        return it->lower;
    for (const CasePair& p : kLetterlike)
        if (p.upper == c)
            return p.lower;
    return c;
}

std::string ToLower(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size())
    {
        const unsigned char b = static_cast<unsigned char>(utf8[pos]);
        if (b < 0x80)
        {
            out.push_back((b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : static_cast<char>(b));
            ++pos;
            continue;
        }
        AppendUtf8(out, ToLowerCodePoint(DecodeUtf8(utf8, pos)));
    }
    return out;
}

std::string ToUpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
    return out;
}

bool IsWhiteSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view Trim(std::string_view utf8)
{
    std::size_t begin = 0;
    while (begin < utf8.size())
    {
        std::size_t next = begin;
        if (!IsWhiteSpace(DecodeUtf8(utf8, next)))
            break;
        begin = next;
    }
    std::size_t end = begin;
    std::size_t pos = begin;
    while (pos < utf8.size())
    {
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (!IsWhiteSpace(cp))
            end = pos;
    }
    return utf8.substr(begin, end - begin);
}
} // namespace UnicodeText
