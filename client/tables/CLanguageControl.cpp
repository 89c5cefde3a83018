/*
 * Loads the language table once from XML, then answers lookups of texts, language codes and flag
 * codes from memory. Loading walks from the root's sections to their entries, cleans and bounds
 * each text, and gathers bad entries as problem lines so that one of them does not stop the rest.
 * Arabic is kept twice, with its runs reversed for display and in reading order; other languages
 * have one text for both. GetText and GetReadingText use the current language, which
 * SetDefaultLang changes. Texts come back empty until the table is loaded.
 */
#include "client/tables/CLanguageControl.h"

#include "client/tables/UnicodeText.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

namespace
{
// The position of a name is the E_LANG value it stands for, so the order must match the enum:
// "kor" at index 1 is the language with value 1.
constexpr std::array<std::string_view, kLanguageCount> kElementNames = {"eng", "kor", "jap", "chi",  "tha",
                                                                        "fra", "rus", "ger", "indo", "tai",
                                                                        "esp", "por", "ita", "vtn",  "arab"};

// Upper case, because CheckFlag raises its argument to upper case before it compares.
constexpr std::array<std::string_view, 77> kFlags = {
    "AE", "AR", "AT", "AU", "BE", "BG", "BR", "CA", "CH", "CI", "CL", "CM", "CN", "CO", "CU", "CZ",
    "DE", "DK", "DZ", "EG", "ES", "FI", "FR", "GA", "GB", "GG", "GH", "GM", "GP", "GR", "GY", "HK",
    "HR", "HU", "ID", "IL", "IN", "IQ", "IR", "IS", "IT", "JM", "JP", "KR", "KW", "LB", "LI", "LU",
    "MA", "MC", "MX", "MY", "NG", "NL", "NO", "NZ", "PE", "PH", "PK", "PL", "PT", "PY", "QA", "RO",
    "RU", "SA", "SE", "SG", "TH", "TR", "TW", "UA", "US", "UY", "UZ", "VN", "ZA"};

// Lookups return references, so a miss needs a string that outlives the call.
const std::string kEmpty;

/// The text cut to the entry bound, at the start of a UTF-8 character.
std::string_view CutToEntryBound(std::string_view text)
{
    if (text.size() <= CLanguageControl::kMaxEntryBytes)
        return text;
    std::size_t cut = CLanguageControl::kMaxEntryBytes;
    // text[cut] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
    // would split a character, so it moves back to that character's first byte. If the bound falls
    // on the second byte of a three-byte character, the cut moves back by one and the whole
    // character goes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

/// A value from the table as a problem line quotes it: at most 40 bytes.
std::string Quoted(std::string_view text)
{
    return text.size() <= 40 ? std::string(text) : std::string(text.substr(0, 40)) + "...";
}

// Reads a whole text as a decimal number. Nothing is returned for an empty text, a number outside
// 32 bits or leftover characters: "12" gives 12, "12a" and " 12" give nothing.
std::optional<std::int32_t> ParseDecimal(std::string_view text)
{
    std::int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over
    // first.
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

// A character above U+FFFF takes two UTF-16 units, the high surrogate first: U+1F600 is D83D DE00.
bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
} // namespace

CLanguageControl::CLanguageControl() : m_lstFlag(kFlags.begin(), kFlags.end()) {}

std::string_view CLanguageControl::ElementName(E_LANG eLang)
{
    // A negative value becomes a huge index here, so the one comparison below catches values off
    // both ends and answers "eng".
    const auto index = static_cast<std::size_t>(eLang);
    return index < kElementNames.size() ? kElementNames[index] : kElementNames[0];
}

// An unknown name counts as English.
E_LANG CLanguageControl::LanguageOfElement(std::string_view name)
{
    for (std::size_t i = 0; i < kElementNames.size(); ++i)
        if (kElementNames[i] == name)
            return static_cast<E_LANG>(i);
    return LANG_ENG;
}

// ------------------------------------------------------------------------------------------------------------
// Loading
// ------------------------------------------------------------------------------------------------------------

void CLanguageControl::LoadFromFile()
{
    if (m_bLoadFromFile)
        return;
    pv::Engine* engine = pv::Engine::Current();
    const std::optional<std::string> text =
        engine ? engine->GetTexts().Load(kResourceName) : std::optional<std::string>();
    // A missing engine or resource also counts as loaded, so later calls neither try again nor
    // repeat the log line.
    if (!text)
    {
        m_bLoadFromFile = true;
        pv::Log::Error("CLanguageControl: no text resource \"" + std::string(kResourceName) + "\"");
        return;
    }
    std::string error;
    if (!LoadFromText(*text, &error))
        pv::Log::Error("CLanguageControl: language_table is not valid XML: " + error);
    // Empty after a failed parse, since problem lines come only from reading the sections.
    for (const std::string& problem : m_lstLoadProblem)
        pv::Log::Error("CLanguageControl: " + problem);
}

bool CLanguageControl::LoadFromText(std::string_view xml, std::string* error)
{
    // A repeated call reports success without looking at the new text or touching error.
    if (m_bLoadFromFile)
        return true;
    // Set before parsing, so a text that fails to parse uses up the one load as well.
    m_bLoadFromFile = true;
    m_lstLoadProblem.clear();
    m_iMoreLoadProblems = 0;

    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed || !doc.document_element())
    {
        if (error)
            *error = parsed ? "no root element" : parsed.description();
        return false;
    }

    for (const pugi::xml_node section : doc.document_element().children())
    {
        if (section.type() != pugi::node_element)
            continue;
        if (std::string_view(section.name()) == "code")
            LoadCodeSection(section);
        else
            LoadLanguageSection(section);
    }
    // Added directly, because AddLoadProblem would only count it: the list is already full here.
    // It can thus hold one line more than kMaxProblemLines.
    if (m_iMoreLoadProblems > 0)
        m_lstLoadProblem.push_back("language_table: " + std::to_string(m_iMoreLoadProblems) +
                                   " more problems");
    return true;
}

void CLanguageControl::LoadCodeSection(const pugi::xml_node& section)
{
    for (const pugi::xml_node entry : section.children())
    {
        if (entry.type() != pugi::node_element)
            continue;
        const std::string code = entry.attribute("code").as_string();
        // A row without a language attribute reads as "0", the first language; an attribute that
        // is present but empty is a problem line.
        const auto language = ParseDecimal(entry.attribute("language").as_string("0"));
        if (!language || *language < 0 || *language >= kLanguageCount)
        {
            AddLoadProblem("language_table: code \"" + Quoted(code) + "\" has language \"" +
                           Quoted(entry.attribute("language").as_string()) + "\"");
            continue;
        }
        const auto eLang = static_cast<E_LANG>(*language);
        // The first row of a code wins. The list grows only when the map took the row, so both
        // hold the same codes, and the list keeps the file order that the reverse lookup needs.
        if (m_dicLangCode.try_emplace(code, eLang).second)
            m_lstLangCodeOrder.emplace_back(code, eLang);
    }
}

void CLanguageControl::LoadLanguageSection(const pugi::xml_node& section)
{
    const E_LANG eLang = LanguageOfElement(section.name());
    std::map<std::int32_t, std::string> texts;
    std::map<std::int32_t, std::string> readingTexts;
    // An entry without a code or a text takes the previous entry's.
    std::string text;
    // Entries that come before any code are filed under 0.
    std::int32_t code = 0;
    for (const pugi::xml_node entry : section.children())
    {
        if (entry.type() != pugi::node_element)
            continue;
        if (const pugi::xml_attribute codeAttr = entry.attribute("code"))
        {
            const auto parsedCode = ParseDecimal(codeAttr.as_string());
            if (!parsedCode)
            {
                AddLoadProblem("language_table: <" + Quoted(section.name()) + "> entry with code \"" +
                               Quoted(codeAttr.as_string()) + "\"");
                // Leaves before the text is read, so the next entry inherits neither the code nor
                // the text of this one.
                continue;
            }
            code = *parsedCode;
        }
        if (const pugi::xml_attribute textAttr = entry.attribute("text"))
            text = textAttr.as_string();
        // The first entry of a code wins; a repeated one is not cleaned or measured, so it adds no
        // problem line.
        if (texts.count(code) == 0)
            AddLoadedEntry(eLang, section.name(), code, text, texts, readingTexts);
    }
    // The first section of a language wins. The reading texts are stored only when this section
    // was taken, so both orders of Arabic come from the same section.
    if (m_dicText.try_emplace(eLang, std::move(texts)).second && eLang == LANG_ARB)
        m_dicReadingText.emplace(eLang, std::move(readingTexts));
}

void CLanguageControl::AddLoadedEntry(E_LANG eLang, std::string_view section, std::int32_t code,
                                      std::string_view text, std::map<std::int32_t, std::string>& texts,
                                      std::map<std::int32_t, std::string>& readingTexts)
{
    // The cleaned text is in reading order. For Arabic it goes to readingTexts as it is, and its
    // reversed copy takes its place in texts.
    std::string cleaned = LoadedText(text, section, code);
    if (eLang == LANG_ARB)
    {
        // Bytes that are no UTF-8 come back as U+FFFD, three bytes each, so the text may grow: cut again.
        std::string displayed(CutToEntryBound(ReverseArabicRuns(cleaned)));
        readingTexts.emplace(code, std::move(cleaned));
        cleaned = std::move(displayed);
    }
    texts.emplace(code, std::move(cleaned));
}

// Keeps the first kMaxProblemLines lines and only counts the rest, so a badly broken table cannot
// flood the log.
void CLanguageControl::AddLoadProblem(std::string line)
{
    if (m_lstLoadProblem.size() < kMaxProblemLines)
        m_lstLoadProblem.push_back(std::move(line));
    else
        ++m_iMoreLoadProblems;
}

std::string CLanguageControl::LoadedText(std::string_view text, std::string_view section, std::int32_t code)
{
    // The length is measured before cleaning, so spaces that CleanText would drop count towards
    // the bound.
    if (text.size() > kMaxEntryBytes)
    {
        AddLoadProblem("language_table: <" + Quoted(section) + "> entry " + std::to_string(code) + " is " +
                       std::to_string(text.size()) + " bytes long; cut to " + std::to_string(kMaxEntryBytes));
        text = CutToEntryBound(text);
    }
    return CleanText(text);
}

std::string CLanguageControl::CleanText(std::string_view text)
{
    // Spaces and backslash-n are ASCII, so scanning UTF-8 bytes gives the same result as scanning UTF-16
    // units. One pass: a space is kept only when the kept text does not already end in a space (a run
    // shrinks to one) or in backslash-n (every space right after it goes).
    std::string s;
    s.reserve(text.size());
    for (const char c : text)
    {
        const bool afterSpace = !s.empty() && s.back() == ' ';
        // This is the two characters backslash and n as written in the table, not a line feed.
        // "a\n  b" becomes "a\nb", while a space in front of the backslash stays.
        const bool afterNewline = s.size() >= 2 && s[s.size() - 2] == '\\' && s.back() == 'n';
        if (c == ' ' && (afterSpace || afterNewline))
            continue;
        s.push_back(c);
    }
    return s;
}

// Finds the runs of Arabic units, then reverses each in place; everything outside a run keeps its
// position. With capitals for Arabic letters, "AB C x1" has one run, "AB C", and becomes "C BA
// x1". The runs stay in m_lstArab until the next call clears it.
std::string CLanguageControl::ReverseArabicRuns(std::string_view text)
{
    std::u16string units = UnicodeText::ToUtf16(text);
    m_lstArab.clear();
    const auto length = static_cast<std::int32_t>(units.size());
    bool inRun = false;
    for (std::int32_t i = 0; i < length; ++i)
    {
        const char16_t c = units[i];
        if (!inRun)
        {
            if (IsArab(c))
            {
                // The end is provisional: a run that reaches the end of the text is never closed
                // below and keeps length as its end.
                m_lstArab.push_back({i, length});
                inRun = true;
            }
            continue;
        }
        if (IsArab(c))
            continue;
        // A space stays in the run when an Arabic unit follows or the text ends, so the words of a
        // phrase swap places too. Before anything else it closes the run and stays outside.
        if (c == u' ' && (i + 1 == length || IsArab(units[i + 1])))
            continue;
        // iEnd is one past the last unit of the run, as std::reverse expects.
        m_lstArab.back().iEnd = i;
        inRun = false;
    }
    for (const cArab& run : m_lstArab)
        std::reverse(units.begin() + run.iStart, units.begin() + run.iEnd);
    return UnicodeText::ToUtf8(units);
}

// ------------------------------------------------------------------------------------------------------------
// Lookups
// ------------------------------------------------------------------------------------------------------------

namespace
{
const std::string& Lookup(const std::map<E_LANG, std::map<std::int32_t, std::string>>& texts, E_LANG eLang,
                          std::int32_t iCode)
{
    // Uses find rather than operator[], so a miss adds nothing to the table.
    const auto lang = texts.find(eLang);
    if (lang == texts.end())
        return kEmpty;
    const auto entry = lang->second.find(iCode);
    return entry == lang->second.end() ? kEmpty : entry->second;
}
} // namespace

DisplayOrderText CLanguageControl::GetTextOf(E_LANG eLang, std::int32_t iCode) const
{
    return DisplayOrderText(Lookup(m_dicText, eLang, iCode));
}

DisplayOrderText CLanguageControl::GetText(std::int32_t iCode) const
{
    return GetTextOf(m_eLang, iCode);
}

const std::string& CLanguageControl::GetReadingTextOf(E_LANG eLang, std::int32_t iCode) const
{
    // Only the languages whose two orders differ keep a reading order of their own.
    const bool own = m_dicReadingText.count(eLang) != 0;
    return Lookup(own ? m_dicReadingText : m_dicText, eLang, iCode);
}

const std::string& CLanguageControl::GetReadingText(std::int32_t iCode) const
{
    return GetReadingTextOf(m_eLang, iCode);
}

// An entry whose text is empty gets the English text too, just like a missing one.
std::string CLanguageControl::GetReadingTextOr(std::int32_t iCode, std::string_view english) const
{
    const std::string& text = GetReadingText(iCode);
    return text.empty() ? std::string(english) : text;
}

const std::string& CLanguageControl::GetKorean(std::int32_t iCode) const
{
    return GetReadingTextOf(LANG_KOR, iCode);
}

const std::string& CLanguageControl::GetEnglish(std::int32_t iCode) const
{
    return GetReadingTextOf(LANG_ENG, iCode);
}

// Codes come in ascending order, as the map sorts them; a language that was not loaded gives an
// empty list.
std::vector<std::int32_t> CLanguageControl::CodesOf(E_LANG eLang) const
{
    std::vector<std::int32_t> codes;
    const auto lang = m_dicText.find(eLang);
    if (lang != m_dicText.end())
        for (const auto& [code, text] : lang->second)
            codes.push_back(code);
    return codes;
}

E_LANG CLanguageControl::GetLanguageCode(const std::string& strCode) const
{
    const auto it = m_dicLangCode.find(strCode);
    // An unknown code gives English before the device language is looked at.
    if (it == m_dicLangCode.end())
        return LANG_ENG;
    // For a known code, a Chinese device language decides between the two written forms, whatever
    // language the row names; otherwise the row decides.
    switch (GetCurrentLanguage())
    {
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified:
        return LANG_CHI;
    case SystemLanguage::ChineseTraditional:
        return LANG_TAI;
    default:
        return it->second;
    }
}

std::string CLanguageControl::GetLanguageCode(E_LANG eLang) const
{
    // Several codes may share a language; the one that stands first in the file is returned.
    for (const auto& [code, language] : m_lstLangCodeOrder)
        if (language == eLang)
            return code;
    return "en";
}

void CLanguageControl::SetDefaultLang(E_LANG eLang, const std::string& strCode)
{
    m_eLang = eLang;
    m_strLanguageCode = strCode;
}

SystemLanguage CLanguageControl::SystemLanguageFromLocale(std::string_view locale)
{
    // Drop the encoding and modifier: "zh_TW.UTF-8@x" -> "zh_TW"; accept '-' as the separator too.
    locale = locale.substr(0, locale.find_first_of(".@:"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return SystemLanguage::Unknown;
    std::string tag;
    // Lower case and one separator let "zh-TW" and "zh_tw" take the same path.
    for (const char c : locale)
        tag.push_back(c == '-' ? '_' : static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c));
    const std::string language = tag.substr(0, tag.find('_'));
    if (language != "zh")
        return SystemLanguage::Other;
    // Skips "zh_" to reach script and region. "zh_Hant_HK" leaves "hant_hk" and is Traditional,
    // "zh_CN" leaves "cn" and is Simplified, and plain "zh" leaves nothing and stays Chinese.
    const std::string rest = tag.size() > 3 ? tag.substr(3) : std::string();
    if (rest.empty())
        return SystemLanguage::Chinese;
    if (rest.find("hant") != std::string::npos || rest == "tw" || rest == "hk" || rest == "mo")
        return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
}

SystemLanguage CLanguageControl::GetCurrentLanguage() const
{
    // A value set in m_systemLanguage overrides the environment.
    if (m_systemLanguage)
        return *m_systemLanguage;
    // The same variables, in the same order, as the desktop platform reads for the device's language code.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        // The first variable that is not empty decides, even when it yields Unknown: with LC_ALL
        // set to "C", LANG is not read.
        if (value && *value)
            return SystemLanguageFromLocale(value);
    }
    return SystemLanguage::Unknown;
}

bool CLanguageControl::CheckFlag(const std::string& strCode) const
{
    if (strCode.empty())
        return false;
    const std::string upper = UnicodeText::ToUpperAscii(strCode);
    return std::find(m_lstFlag.begin(), m_lstFlag.end(), upper) != m_lstFlag.end();
}

std::string CLanguageControl::Reverse(const std::string& text)
{
    if (text.empty())
        return text;
    std::u16string units = UnicodeText::ToUtf16(text);
    std::reverse(units.begin(), units.end());
    // Put each reversed surrogate pair back in order, or the character would be lost.
    for (std::size_t i = 0; i + 1 < units.size(); ++i)
        if (IsLowSurrogate(units[i]) && IsHighSurrogate(units[i + 1]))
        {
            std::swap(units[i], units[i + 1]);
            // Steps past the low half just put in place, so it is not taken for the start of
            // another pair.
            ++i;
        }
    return UnicodeText::ToUtf8(units);
}
