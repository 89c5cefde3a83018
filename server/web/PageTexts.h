#pragma once

#include "client/tables/CLanguageControl.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace pv::server
{

/// The texts of the public pages in the game's fifteen languages, read from the game's own language table
/// (assets/language_table.xml) in logical order (the browser lays out right-to-left text itself), and the
/// choice of a language for a visitor from the Accept-Language header with the table's language codes.
/// Read-only after loading, so any thread may use it.
class PageTexts
{
public:
    /// Reads the table from XML text; false, with the reason in *error when given, for malformed XML (the
    /// texts then stay as they were).
    bool LoadFromText(std::string_view xml, std::string* error = nullptr);
    /// Reads the table from a file; false with the reason as above.
    bool LoadFromFile(const std::filesystem::path& file, std::string* error = nullptr);

    /// The language for a visitor: the first range of the header (by weight) that the table's code list
    /// knows, tried as sent and then without its last subtags ("zh-Hant-TW", "zh-Hant", "zh"); English
    /// when none is known.
    E_LANG Choose(std::string_view acceptLanguage) const;
    /// The text of a code in a language; the English text when the language lacks it; "" when neither has
    /// it.
    const std::string& Text(E_LANG language, std::int32_t code) const;
    /// Number of languages that hold at least one text.
    std::size_t LanguageCount() const;

    /// The BCP 47 tag of a language for the page's lang attribute ("en", "zh-Hant", "ar", ...).
    static std::string_view Tag(E_LANG language);
    /// Whether a language is written right to left.
    static bool RightToLeft(E_LANG language) { return language == LANG_ARB; }

private:
    std::map<std::string, E_LANG, std::less<>> m_codes; ///< lower case, "-" between subtags
    std::array<std::map<std::int32_t, std::string>, kLanguageCount> m_texts;
};

} // namespace pv::server
