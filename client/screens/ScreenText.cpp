/*
 * Fetches table texts for the current language and prepares them for drawing. CLanguageControl
 * supplies both the language and the texts; Get and GetOr return logical order, and only Arabic
 * has its stored runs turned back on the way. Display then reverses the left-to-right runs of a
 * right-to-left text, so it belongs last, after a screen has joined all its pieces. Nothing is
 * cached here, so each call follows the language set at that moment.
 */
#include "client/screens/ScreenText.h"

#include "client/core/CSingleton.h"
#include "client/tables/UnicodeText.h"
#include "engine/render/TextScript.h"
#include "engine/ui/UILabel.h"

#include <algorithm>
#include <vector>

namespace
{
CLanguageControl& Language()
{
    return CSingleton<CLanguageControl>::Instance();
}

bool IsRightToLeftLetter(char32_t c)
{
    return pv::IsRightToLeft(pv::ScriptOf(c));
}

/// Digits and letters of a left-to-right script: what starts and ends a left-to-right run.
bool IsLeftToRightStrong(char32_t c)
{
    // Digits are tested first so that they count as strong whatever script ScriptOf gives them.
    if (c >= '0' && c <= '9')
        return true;
    const pv::TextScript script = pv::ScriptOf(c);
    return script != pv::TextScript::Common && !pv::IsRightToLeft(script);
}
} // namespace

pv::FontFace ScreenText::FaceFor(E_LANG eLang)
{
    switch (eLang)
    {
    case LANG_KOR:
        return pv::FontFace::Korean;
    case LANG_JAP:
        return pv::FontFace::Japanese;
    case LANG_CHI:
    case LANG_TAI:
        return pv::FontFace::Chinese;
    case LANG_THA:
        return pv::FontFace::Thai;
    default:
        return pv::FontFace::Latin;
    }
}

pv::FontFace ScreenText::Face()
{
    return FaceFor(Language().GetDefaultLang());
}

bool ScreenText::HasOwnFace(E_LANG eLang)
{
    return FaceFor(eLang) != pv::FontFace::Latin;
}

std::string ScreenText::Get(std::int32_t iCode)
{
    CLanguageControl& language = Language();
    const std::string& text = language.GetText(iCode);
    return language.GetDefaultLang() == LANG_ARB ? LogicalArabic(text) : text;
}

std::string ScreenText::GetOr(std::int32_t iCode, std::string_view english)
{
    std::string text = Get(iCode);
    // An empty entry counts as missing, so a code whose text is empty also gives the English.
    return text.empty() ? std::string(english) : text;
}

std::string ScreenText::Display(std::string_view text)
{
    return TurnLeftToRightRuns(text);
}

void ScreenText::SetText(pv::UILabel& label, std::string_view text)
{
    // Expects logical text: one that already went through Display would have its runs turned back.
    label.SetText(Display(text));
}

std::string ScreenText::LogicalArabic(std::string_view tableText)
{
    // Reversing a run twice gives it back: the runs of a reversed text lie where the original's did.
    return Language().ReverseArabicRuns(tableText);
}

std::string ScreenText::TurnLeftToRightRuns(std::string_view text)
{
    if (!pv::IsRightToLeft(pv::DetectScript(text)))
    {
        return std::string(text);
    }
    std::vector<char32_t> points;
    for (std::size_t pos = 0; pos < text.size();)
    {
        points.push_back(UnicodeText::DecodeUtf8(text, pos));
    }
    for (std::size_t i = 0; i < points.size();)
    {
        if (!IsLeftToRightStrong(points[i]))
        {
            ++i;
            continue;
        }
        // The run goes on over neutral characters as long as another left-to-right character follows
        // before any right-to-left letter.
        std::size_t last = i;
        // In a right-to-left text, "12:30" starts a run at the 1; the colon leaves last alone and
        // the 3 moves it on, so the whole becomes "03:21". A trailing space stays outside the run
        // when no strong character follows it.
        for (std::size_t j = i + 1; j < points.size() && !IsRightToLeftLetter(points[j]); ++j)
        {
            if (IsLeftToRightStrong(points[j]))
                last = j;
        }
        std::reverse(points.begin() + static_cast<std::ptrdiff_t>(i),
                     points.begin() + static_cast<std::ptrdiff_t>(last + 1));
        i = last + 1;
    }
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : points)
    {
        UnicodeText::AppendUtf8(out, c);
    }
    return out;
}
