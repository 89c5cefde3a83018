/*
 * Takes each text from lookups kept for the whole process and falls back to the caller's English
 * when a lookup is unset or returns an empty string.
 */
#include "client/platform/desktop/DesktopTexts.h"

#include <utility>

namespace
{
constexpr std::string_view kPlaceholder = "{0}";

DesktopTexts::Lookup& Texts()
{
    // Built on the first call, so the lookups exist however early another file's static
    // initialisation asks for them.
    static DesktopTexts::Lookup lookup;
    return lookup;
}

DesktopTexts::NameLookup& Names()
{
    static DesktopTexts::NameLookup lookup;
    return lookup;
}
} // namespace

void DesktopTexts::SetLookups(Lookup texts, NameLookup names)
{
    Texts() = std::move(texts);
    Names() = std::move(names);
}

std::string DesktopTexts::Get(DesktopText text, std::string_view english, std::string_view value)
{
    std::string shown = Texts() ? Texts()(text) : std::string();
    if (shown.empty())
        shown = english;
    const std::size_t at = shown.find(kPlaceholder);
    // Replaces the first "{0}" alone, so a "{0}" inside value stays as it is.
    if (at != std::string::npos)
        shown.replace(at, kPlaceholder.size(), value);
    return shown;
}

std::string DesktopTexts::AchievementName(int type, int step, std::string_view english)
{
    std::string name = Names() ? Names()(type, step) : std::string();
    return name.empty() ? std::string(english) : name;
}
