/*
 * Turns text codes into texts of the current language and languages into font faces. The functions
 * hold no state: each asks the one shared CLanguageControl at the time of the call, so a change of
 * language shows in the next call. The desktop services are served by the same path through
 * lookups handed to DesktopTexts.
 */
#include "client/screens/ScreenText.h"

#include "client/core/CSingleton.h"
#include "client/platform/desktop/DesktopTexts.h"
#include "client/tables/TextCodes.h"

namespace
{
const CLanguageControl& Language()
{
    return CSingleton<CLanguageControl>::Instance();
}

std::int32_t CodeOf(DesktopText text)
{
    switch (text)
    {
    case DesktopText::SignedIn:
        return TextCode::kServiceSignedIn;
    case DesktopText::SignInFailed:
        return TextCode::kServiceSignInFailed;
    case DesktopText::AchievementUnlocked:
        return TextCode::kServiceAchievementUnlocked;
    case DesktopText::AchievementsTitle:
        return TextCode::kServiceAchievementsTitle;
    case DesktopText::NoAchievements:
        return TextCode::kServiceNoAchievements;
    case DesktopText::LeaderboardsTitle:
        return TextCode::kServiceLeaderboardsTitle;
    case DesktopText::NoScores:
        return TextCode::kServiceNoScores;
    case DesktopText::Close:
        return TextCode::kClose;
    }
    // Reached only for a value outside the cases; the caller then looks up code 0.
    return 0;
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
    // Every language without a case above lands here, and HasOwnFace relies on that to answer
    // false for it.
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
    return Language().GetReadingText(iCode);
}

std::string ScreenText::GetOr(std::int32_t iCode, std::string_view english)
{
    return Language().GetReadingTextOr(iCode, english);
}

// The lookups capture nothing and go through Get, so each call uses the language current at that
// moment.
void ScreenText::UseForDesktopServices()
{
    // The service's achievement names are the goals of the achievement table ("Bounce 10 lasers off the
    // bar").
    DesktopTexts::SetLookups([](DesktopText text) { return Get(CodeOf(text)); },
                             [](int type, int step) { return Get(TextCode::AchieveGoal(type, step)); });
}
