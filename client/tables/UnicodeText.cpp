/*
 * Converts text between UTF-8 and UTF-16, and folds, trims and checks it one code point at a time.
 * ToUtf16, FoldCase and Trim read through DecodeUtf8 with a cursor that it moves by at least one
 * byte per call, which is what ends their loops. ToUtf8 and FoldCase write through AppendUtf8.
 * Malformed input to the conversions turns into U+FFFD instead of an error, and no state is kept
 * between calls.
 */
#include "client/tables/UnicodeText.h"

#include <unicode/uchar.h>

namespace UnicodeText
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
} // namespace

// The caller must pass pos below text.size(), since the lead byte is read without a check.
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
    // Smallest code point that needs this many bytes; a lower result means an overlong form.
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
    // Tested before the loop so that byte(pos + k) stays inside the text.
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
            // Skips only the lead, so the byte that broke the sequence is decoded afresh: E2 41 42
            // gives U+FFFD, then A and B.
            ++pos;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // The bits can be well formed and still name no valid code point: C0 80 decodes to 0, below
    // 0x80. Its second byte then fails as a lead, so the pair yields two U+FFFD.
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
    // Enough for any input: a UTF-8 byte never yields more than one unit, and four bytes yield
    // two.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size())
    {
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (cp < 0x10000)
            out.push_back(static_cast<char16_t>(cp));
        else
        {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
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
    // Only a starting size, as one unit can take three bytes.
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

char32_t FoldCaseCodePoint(char32_t c)
{
    const UChar32 lower = u_tolower(static_cast<UChar32>(c));
    return static_cast<char32_t>(u_foldCase(lower, U_FOLD_CASE_DEFAULT));
}

std::string FoldCase(std::string_view utf8)
{
    std::string out;
    // Folding can change the length: an invalid byte grows to three, the Kelvin sign shrinks from
    // three to one.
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
        AppendUtf8(out, FoldCaseCodePoint(DecodeUtf8(utf8, pos)));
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

// The result points into the caller's text and must not outlive it. Text of white space alone
// gives an empty view.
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
        // Decoding only runs forward, so the end is the position after the last visible character
        // so far: " a b " gives begin 1 and end 4.
        if (!IsWhiteSpace(cp))
            end = pos;
    }
    return utf8.substr(begin, end - begin);
}
} // namespace UnicodeText
