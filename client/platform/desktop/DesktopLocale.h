#pragma once
// The user's locale as the desktop reports it (LC_ALL, LC_MESSAGES, LANG), turned into the language and
// country codes a phone would give: "ko_KR.UTF-8" gives language "ko" and country "KR"; Chinese keeps its
// region ("zh_TW" gives "zh-TW") so that simplified and traditional can be told apart.

#include <functional>
#include <string>
#include <string_view>

namespace DesktopLocale
{
/// Looks up one environment variable; empty when unset.
using EnvLookup = std::function<std::string(const char* name)>;

/// Reads the process environment.
std::string ProcessEnv(const char* name);

/// The first non-empty of LC_ALL, LC_MESSAGES and LANG; "C" when none is set.
std::string LocaleName(const EnvLookup& env = ProcessEnv);

/// Language code of a locale name: lower-case language, "zh-" plus the region for Chinese, "en" for the C and
/// POSIX locales or a name without a language.
std::string LanguageCode(std::string_view locale);

/// Two-letter upper-case country of a locale name, "US" when it names none (the C locale is US English).
std::string CountryCode(std::string_view locale);
} // namespace DesktopLocale
