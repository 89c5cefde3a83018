/*
 * Judges whether a name could deceive readers and derives the forms under which names are
 * compared. Check goes from single characters to the whole name and returns the first problem it
 * meets, with ICU's spoof checker last. Key makes names equal that differ in case, compatibility
 * forms or outer spaces, while Skeleton makes names equal that look alike. Both build on
 * Normalize, which applies NFKC. ICU failures are thrown as std::runtime_error and never reported
 * as a Problem.
 */
#include "server/rules/NameSafety.h"

#include "client/tables/UnicodeText.h"

#include <algorithm>
#include <stdexcept>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>
#include <vector>

namespace pv::server
{
namespace
{
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kTextPresentation = 0xFE0E;
constexpr char32_t kEmojiPresentation = 0xFE0F;

bool Has(char32_t c, UProperty property)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), property);
}

/// A character an emoji joiner may follow: a pictograph, a skin tone, or a presentation selector.
bool EndsEmojiPart(char32_t c)
{
    // Of the two presentation selectors only U+FE0F counts, so a joiner after U+FE0E is not
    // accepted.
    return Has(c, UCHAR_EXTENDED_PICTOGRAPHIC) || Has(c, UCHAR_EMOJI_MODIFIER) || c == kEmojiPresentation;
}

/// Default-ignorable characters that belong to an emoji: a presentation selector after an emoji, a joiner
/// between two pictographs.
bool IsPartOfEmoji(const std::vector<char32_t>& text, std::size_t i)
{
    const char32_t c = text[i];
    // Digits, # and * have the Emoji property too, so the selector in a keycap such as 1, U+FE0F,
    // U+20E3 is accepted.
    if (c == kTextPresentation || c == kEmojiPresentation)
        return i > 0 && Has(text[i - 1], UCHAR_EMOJI);
    // In U+1F468 U+200D U+1F469 the joiner at index 1 has a pictograph on both sides and passes.
    // The index tests come first, so a joiner at either end of the name is refused without reading
    // outside the text.
    if (c == kZeroWidthJoiner)
        return i > 0 && i + 1 < text.size() && EndsEmojiPart(text[i - 1]) &&
               Has(text[i + 1], UCHAR_EXTENDED_PICTOGRAPHIC);
    return false;
}

/// Characters that show nothing although they are neither white space nor default-ignorable.
bool IsBlank(char32_t c)
{
    // U+2800 is the empty braille pattern, by category a symbol; the others are Hangul fillers, by
    // category letters. The category test in IsVisible alone would count them as seen.
    return c == 0x2800 || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
}

/// A character that is seen on its own.
bool IsVisible(char32_t c)
{
    const auto ch = static_cast<UChar32>(c);
    if (IsBlank(c) || u_isUWhiteSpace(ch) || Has(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return false;
    const std::int32_t mask = U_GET_GC_MASK(ch);
    // Letters, numbers, punctuation and symbols count. Combining marks do not, so a name made of
    // marks alone has nothing visible.
    return (mask & (U_GC_L_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK)) != 0;
}

std::vector<char32_t> CodePoints(std::string_view utf8)
{
    std::vector<char32_t> out;
    // The loop has no step of its own: it relies on DecodeUtf8 to move pos forward.
    for (std::size_t pos = 0; pos < utf8.size();)
        out.push_back(UnicodeText::DecodeUtf8(utf8, pos));
    return out;
}

std::string Normalize(std::string_view utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance; it must not be deleted.
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU NFKC: ") + u_errorName(status));
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    const icu::UnicodeString normalized = nfkc->normalize(input, status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU NFKC: ") + u_errorName(status));
    std::string out;
    normalized.toUTF8String(out);
    return out;
}
} // namespace

void NameSafety::CloseChecker::operator()(USpoofChecker* checker) const
{
    uspoof_close(checker);
}

NameSafety::NameSafety()
{
    UErrorCode status = U_ZERO_ERROR;
    m_checker.reset(uspoof_open(&status));
    // Replaces the checker's default set of checks with these two. Each step runs only if the one
    // before succeeded, so the single test at the end covers all three.
    if (U_SUCCESS(status))
        uspoof_setChecks(m_checker.get(), USPOOF_RESTRICTION_LEVEL | USPOOF_INVISIBLE, &status);
    // This level allows Latin beside one other script, but not beside Cyrillic or Greek: "Bob"
    // with a Cyrillic "о" fails.
    if (U_SUCCESS(status))
        uspoof_setRestrictionLevel(m_checker.get(), USPOOF_MODERATELY_RESTRICTIVE);
    if (U_FAILURE(status) || !m_checker)
        throw std::runtime_error(std::string("ICU spoof checker: ") + u_errorName(status));
}

NameSafety::~NameSafety() = default;

NameSafety::Problem NameSafety::Check(std::string_view name) const
{
    const std::vector<char32_t> text = CodePoints(name);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Tested first because bidi controls are default-ignorable as well and would otherwise be
        // reported as Invisible.
        if (Has(text[i], UCHAR_BIDI_CONTROL))
            return Problem::BidiControl;
        if (Has(text[i], UCHAR_DEFAULT_IGNORABLE_CODE_POINT) && !IsPartOfEmoji(text, i))
            return Problem::Invisible;
    }
    // Catches what the loop lets through: an empty name, one of spaces only, or one of U+2800
    // only.
    if (Key(name).empty() || !HasVisibleCharacter(name))
        return Problem::Invisible;
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t failed =
        uspoof_check2UTF8(m_checker.get(), name.data(), static_cast<int32_t>(name.size()), nullptr, &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("ICU spoof check: ") + u_errorName(status));
    // failed is a bit set, so both bits may be set and Invisible wins. ICU sets this bit also for
    // a repeated combining mark, which the loop above does not look for.
    if (failed & USPOOF_INVISIBLE)
        return Problem::Invisible;
    if (failed & USPOOF_RESTRICTION_LEVEL)
        return Problem::MixedScript;
    return Problem::None;
}

bool NameSafety::HasVisibleCharacter(std::string_view name)
{
    const std::vector<char32_t> text = CodePoints(name);
    return std::any_of(text.begin(), text.end(), IsVisible);
}

std::string NameSafety::Skeleton(std::string_view name) const
{
    // Upper case first: "BOB" and Cyrillic "ВОВ" meet, and so do "Bob" and "ВОВ", which the key makes one
    // name with "BOB".
    icu::UnicodeString upper = icu::UnicodeString::fromUTF8(UnicodeText::Trim(Normalize(name)));
    // The root locale keeps the result the same on every machine; under Turkish rules "i" would
    // become a dotted capital.
    upper.toUpper(icu::Locale::getRoot());
    std::string form;
    upper.toUTF8String(form);
    UErrorCode status = U_ZERO_ERROR;
    // With no buffer this call only measures: it returns the length needed and sets the overflow
    // status, which is expected here.
    const std::int32_t size = uspoof_getSkeletonUTF8(m_checker.get(), 0, form.data(),
                                                     static_cast<int32_t>(form.size()), nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        throw std::runtime_error(std::string("ICU skeleton: ") + u_errorName(status));
    std::string skeleton(static_cast<std::size_t>(size), '\0');
    status = U_ZERO_ERROR;
    // The buffer has exactly size bytes, with no room for ICU's terminator, hence the warning
    // tolerated below.
    uspoof_getSkeletonUTF8(m_checker.get(), 0, form.data(), static_cast<int32_t>(form.size()),
                           skeleton.data(), size, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        throw std::runtime_error(std::string("ICU skeleton: ") + u_errorName(status));
    return skeleton;
}

std::string NameSafety::Nfkc(std::string_view name)
{
    return Normalize(name);
}

std::string NameSafety::Key(std::string_view name)
{
    // Normalized again because folding can leave text that is not in NFKC. Trimmed last because
    // NFKC can itself yield outer spaces: U+00A0 becomes a plain space.
    return std::string(UnicodeText::Trim(Normalize(UnicodeText::FoldCase(Normalize(name)))));
}

} // namespace pv::server
