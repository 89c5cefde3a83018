/*
 * Cuts a locale name into a language and a region and turns each into a code, with a fixed
 * fallback for each. The two fall back separately: "ko" alone gives language "ko" and country
 * "US". The environment is read through a lookup function, so a caller can supply its own values.
 */
#include "client/platform/desktop/DesktopLocale.h"

#include <cctype>
#include <cstdlib>

namespace
{
struct LocaleParts
{
    std::string language;
    std::string region;
};

bool IsAsciiLetters(std::string_view text)
{
    // The cast matters: isalpha is undefined for a negative char, which bytes above 127 can be.
    for (const char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    return !text.empty();
}

// "ll_RR.codeset@modifier" (also "ll-RR"); parts that are not plain letters are dropped.
LocaleParts Split(std::string_view locale)
{
    // "ko_KR.UTF-8" is cut to "ko_KR" here, then at the separator. Without a match npos keeps the
    // whole text.
    const std::size_t end = locale.find_first_of(".@");
    const std::string_view head = locale.substr(0, end);
    const std::size_t sep = head.find_first_of("_-");
    LocaleParts parts;
    const std::string_view language = head.substr(0, sep);
    // The length limits turn away "C" and "POSIX", which leaves the language empty and leads
    // LanguageCode to "en".
    if (IsAsciiLetters(language) && language.size() >= 2 && language.size() <= 3)
        for (const char c : language)
            parts.language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (sep != std::string_view::npos)
    {
        const std::string_view region = head.substr(sep + 1);
        if (IsAsciiLetters(region) && region.size() == 2)
            for (const char c : region)
                parts.region += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return parts;
}
} // namespace

namespace DesktopLocale
{
std::string ProcessEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string LocaleName(const EnvLookup& env)
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        std::string value = env(name);
        if (!value.empty())
            return value;
    }
    return "C";
}

std::string LanguageCode(std::string_view locale)
{
    const LocaleParts parts = Split(locale);
    if (parts.language.empty())
        return "en";
    if (parts.language == "zh" && !parts.region.empty())
        return "zh-" + parts.region;
    return parts.language;
}

std::string CountryCode(std::string_view locale)
{
    const LocaleParts parts = Split(locale);
    return parts.region.empty() ? "US" : parts.region;
}
} // namespace DesktopLocale
