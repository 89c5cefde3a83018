/*
 * Loads an XML table of page texts in several languages, then picks a language for a request and
 * looks texts up by number. LoadFromFile hands the file's content to LoadFromText, which fills a
 * map from language codes to languages and one map of texts per language. Choose walks the ranges
 * from AcceptLanguage through the code map, which works because CodeKey brings table codes to the
 * same spelling. Text and Choose both fall back to English, so a table without English texts can
 * leave a lookup empty.
 */
#include "server/web/PageTexts.h"

#include "server/web/AcceptLanguage.h"

#include <pugixml.hpp>

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace pv::server
{
namespace
{
// A row of kLanguages. The row's index is cast to E_LANG and back, so moving a row changes which
// language its names stand for.
struct LanguageEntry
{
    std::string_view element; ///< element name in the table
    std::string_view tag;     ///< BCP 47 tag of the page
};

// In E_LANG order.
constexpr std::array<LanguageEntry, kLanguageCount> kLanguages = {{
    {"eng", "en"},
    {"kor", "ko"},
    {"jap", "ja"},
    {"chi", "zh-Hans"},
    {"tha", "th"},
    {"fra", "fr"},
    {"rus", "ru"},
    {"ger", "de"},
    {"indo", "id"},
    {"tai", "zh-Hant"},
    {"esp", "es"},
    {"por", "pt"},
    {"ita", "it"},
    {"vtn", "vi"},
    {"arab", "ar"},
}};

// Text returns a reference, so its "nothing found" result needs an object that outlives the call.
const std::string kNoText;

// Accepts a number only when it fills the whole text: "12a", " 12", "+12" and values beyond 32
// bits give nothing, while "-5" is accepted.
std::optional<std::int32_t> Decimal(std::string_view text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

/// A table code as Choose compares it: lower case, "-" between subtags.
std::string CodeKey(std::string_view code)
{
    std::string key;
    for (const char c : code)
        key.push_back(c == '_' ? '-' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    return key;
}

/// The language of a table element; as in the game, a name that is none of the fifteen counts as English.
E_LANG LanguageOfElement(std::string_view name)
{
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (kLanguages[i].element == name)
            return static_cast<E_LANG>(i);
    return LANG_ENG;
}

/// Runs of spaces shrink to one, as the game cleans its texts.
std::string CollapseSpaces(std::string_view text)
{
    // Only the space character is collapsed and the ends are not trimmed, so "  a   b" becomes " a
    // b".
    std::string out;
    for (const char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out.push_back(c);
    return out;
}

void ReadCodes(const pugi::xml_node element, std::map<std::string, E_LANG, std::less<>>& codes)
{
    for (const pugi::xml_node entry : element.children())
    {
        if (entry.type() != pugi::node_element)
            continue;
        // An entry without a language attribute reads as 0, the first row of kLanguages.
        const std::optional<std::int32_t> language = Decimal(entry.attribute("language").as_string("0"));
        // The range check matters later, as Choose uses the stored value as an index into m_texts.
        // The first entry of a code wins.
        if (language && *language >= 0 && *language < kLanguageCount)
            codes.try_emplace(CodeKey(entry.attribute("code").as_string()), static_cast<E_LANG>(*language));
    }
}

/// One language's entries: the first entry of a code wins; an entry without a code or a text repeats the
/// one before it, as the game reads them.
std::map<std::int32_t, std::string> ReadTexts(const pugi::xml_node element)
{
    std::map<std::int32_t, std::string> texts;
    // Code and text live outside the loop to carry over. Entries (code 5, "A"), ("B" without a
    // code) and (code 6 without a text) give 5 = "A", since the second finds 5 taken, and 6 = "B".
    std::int32_t code = 0;
    std::string text;
    for (const pugi::xml_node entry : element.children())
    {
        if (entry.type() != pugi::node_element)
            continue;
        if (const pugi::xml_attribute codeAttribute = entry.attribute("code"))
        {
            const std::optional<std::int32_t> parsed = Decimal(codeAttribute.as_string());
            // An entry with an unreadable code is skipped before its text is read, so it changes
            // neither carried value.
            if (!parsed)
                continue;
            code = *parsed;
        }
        if (const pugi::xml_attribute textAttribute = entry.attribute("text"))
            text = textAttribute.as_string();
        texts.try_emplace(code, CollapseSpaces(text));
    }
    return texts;
}
} // namespace

bool PageTexts::LoadFromText(std::string_view xml, std::string* error)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed || !document.document_element())
    {
        if (error)
            *error = parsed ? "no root element" : parsed.description();
        return false;
    }
    std::map<std::string, E_LANG, std::less<>> codes;
    std::array<std::map<std::int32_t, std::string>, kLanguageCount> texts;
    std::array<bool, kLanguageCount> seen{};
    for (const pugi::xml_node element : document.document_element().children())
    {
        if (element.type() != pugi::node_element)
            continue;
        if (std::string_view(element.name()) == "code")
        {
            ReadCodes(element, codes);
            continue;
        }
        // An element with an unknown name lands in the English slot, and holds it if it comes
        // before the "eng" element.
        const E_LANG language = LanguageOfElement(element.name());
        if (!seen[language]) // the first element of a language wins
            texts[language] = ReadTexts(element);
        // Set even when the element held no entries, so an empty first element still shuts out
        // later ones of its language.
        seen[language] = true;
    }
    // Both tables are replaced whole, so nothing of an earlier load remains; a failed parse has
    // returned above and left the old ones in place.
    m_codes = std::move(codes);
    m_texts = std::move(texts);
    return true;
}

bool PageTexts::LoadFromFile(const std::filesystem::path& file, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A failed open leaves the stream failed, so this one test after the copy covers it too.
    if (!in)
    {
        if (error)
            *error = "cannot read " + file.string();
        return false;
    }
    return LoadFromText(text.str(), error);
}

E_LANG PageTexts::Choose(std::string_view acceptLanguage) const
{
    for (std::string range : AcceptLanguage::Ranges(acceptLanguage))
    {
        // Drops subtags from the right until something matches: "zh-hant-tw", then "zh-hant", then
        // "zh". A range is used up this way before the next, less wanted one is tried.
        while (!range.empty())
        {
            // A code whose language has no texts loaded does not count as a match, and the search
            // goes on.
            if (const auto it = m_codes.find(range); it != m_codes.end() && !m_texts[it->second].empty())
                return it->second;
            const std::size_t dash = range.rfind('-');
            range.resize(dash == std::string::npos ? 0 : dash);
        }
    }
    return LANG_ENG;
}

// The reference points into the loaded table or at kNoText, so it must not be kept across another
// load.
const std::string& PageTexts::Text(E_LANG language, std::int32_t code) const
{
    // An empty text counts as missing, so the English one is used in its place.
    for (const E_LANG candidate : {language, LANG_ENG})
    {
        const auto& texts = m_texts[candidate];
        if (const auto it = texts.find(code); it != texts.end() && !it->second.empty())
            return it->second;
    }
    return kNoText;
}

std::size_t PageTexts::LanguageCount() const
{
    std::size_t count = 0;
    // Counts a language once it has an entry, even if that entry's text is empty.
    for (const auto& texts : m_texts)
        count += texts.empty() ? 0 : 1;
    return count;
}

std::string_view PageTexts::Tag(E_LANG language)
{
    // A value outside the table gets the English tag.
    return language >= 0 && language < kLanguageCount ? kLanguages[language].tag : kLanguages[LANG_ENG].tag;
}

} // namespace pv::server
