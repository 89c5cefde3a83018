#pragma once
// Every on-screen text of the game in fifteen languages, keyed by numeric text codes, read from the XML text
// resource "language_table"; the current language and the mapping of platform language codes.
//
// Texts are UTF-8. The Arabic display-order pass and Reverse work on UTF-16 units (Arabic lies in the BMP).
// The table keeps each text twice where the two differ: in display order (GetText, each Arabic run reversed
// for a renderer that draws left to right only) and in reading order (GetReadingText, as written in the
// table). Everything that shows or sends a text takes the reading order: the engine orders right-to-left
// runs itself.

#include "client/tables/DisplayOrderText.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pugi
{
class xml_node;
}

/// The fifteen languages of the table.
enum E_LANG : std::int32_t
{
    LANG_ENG = 0,
    LANG_KOR = 1,
    LANG_JAP = 2,
    LANG_CHI = 3, ///< simplified Chinese
    LANG_THA = 4,
    LANG_FRA = 5,
    LANG_RUS = 6,
    LANG_GER = 7,
    LANG_IND = 8,
    LANG_TAI = 9, ///< traditional Chinese
    LANG_ESP = 10,
    LANG_POR = 11,
    LANG_ITA = 12,
    LANG_VTN = 13,
    LANG_ARB = 14,
};

/// Number of E_LANG values.
inline constexpr int kLanguageCount = 15;

/// The device's system language, as far as the text table cares.
enum class SystemLanguage
{
    Unknown,
    Chinese, ///< Chinese without a script
    ChineseSimplified,
    ChineseTraditional,
    Other, ///< any language that is not Chinese
};

/// One run of Arabic characters in UTF-16 units: [iStart, iEnd).
struct cArab
{
    std::int32_t iStart = 0;
    std::int32_t iEnd = 0;
};

class CLanguageControl
{
public:
    /// Name of the table resource.
    static constexpr std::string_view kResourceName = "language_table";
    /// Longest text an entry may have, in UTF-8 bytes (the shipped texts are under 200); a longer one is cut
    /// there, at a character's start, with a load problem line.
    static constexpr std::size_t kMaxEntryBytes = 1024;
    /// Load problem lines kept one by one; the rest are counted in one last line.
    static constexpr std::size_t kMaxProblemLines = 20;

    CLanguageControl();

    /// Loads "language_table" from the engine's text resources once; later calls do nothing. A missing or
    /// malformed resource leaves the table empty (a debug-log line says why).
    void LoadFromFile();
    /// Loads the table from XML text once (later calls of either loader do nothing). Returns false, with the
    /// reason in *error when given, for malformed XML; the table then stays empty.
    bool LoadFromText(std::string_view xml, std::string* error = nullptr);

    /// The current language's text for the code in display order; "" when the language or the code is
    /// absent. Not for labels: see DisplayOrderText.
    DisplayOrderText GetText(std::int32_t iCode) const;
    /// The Korean text for the code, whatever the current language.
    const std::string& GetKorean(std::int32_t iCode) const;
    /// The English text for the code, whatever the current language.
    const std::string& GetEnglish(std::int32_t iCode) const;
    /// The text of a given language for the code in display order; "" when absent.
    DisplayOrderText GetTextOf(E_LANG eLang, std::int32_t iCode) const;

    /// The current language's text for the code in reading order, as the table has it: what labels show and
    /// what is sent or shared; "" when the language or the code is absent (no fallback to another language).
    const std::string& GetReadingText(std::int32_t iCode) const;
    /// The same for a given language.
    const std::string& GetReadingTextOf(E_LANG eLang, std::int32_t iCode) const;
    /// GetReadingText, or the English text given when the table has none for the code.
    std::string GetReadingTextOr(std::int32_t iCode, std::string_view english) const;

    /// The language of a platform code: LANG_ENG when the code is not in the table; otherwise LANG_CHI or
    /// LANG_TAI when the system language is (simplified / traditional) Chinese; otherwise the table's.
    E_LANG GetLanguageCode(const std::string& strCode) const;
    /// The first platform code of the table (in table order) mapped to eLang; "en" when there is none.
    std::string GetLanguageCode(E_LANG eLang) const;

    /// Sets the current language and the platform code text.
    void SetDefaultLang(E_LANG eLang, const std::string& strCode);
    E_LANG GetDefaultLang() const { return m_eLang; }
    const std::string& GetLanguageString() const { return m_strLanguageCode; }
    bool CheckFontSwitch() const { return m_bSwitch; }

    /// The device's system language: the one set with SetSystemLanguage, else taken from the process locale
    /// (LC_ALL, then LC_MESSAGES, then LANG).
    SystemLanguage GetCurrentLanguage() const;
    /// Overrides the system language (a desktop option and tests); nullopt returns to the process locale.
    void SetSystemLanguage(std::optional<SystemLanguage> language) { m_systemLanguage = language; }
    /// The system language of a POSIX locale name or BCP 47 tag: zh_CN/zh-Hans/zh_SG -> simplified,
    /// zh_TW/zh_HK/zh_MO/zh-Hant -> traditional, zh -> Chinese, other languages -> Other, "" / C / POSIX ->
    /// Unknown.
    static SystemLanguage SystemLanguageFromLocale(std::string_view locale);

    /// Whether the upper-cased code is in the flag list ("" gives false).
    bool CheckFlag(const std::string& strCode) const;
    /// The 77 two-letter country codes that have a flag.
    const std::vector<std::string>& GetFlag() const { return m_lstFlag; }

    /// U+0600 to U+06FF.
    static bool IsArab(char32_t c) { return c >= 0x0600 && c <= 0x06FF; }
    /// U+4E00 to U+9FFF, U+3400 to U+4DB5, U+F900 to U+FAFF.
    static bool IsHanJa(char32_t c)
    {
        return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DB5) || (c >= 0xF900 && c <= 0xFAFF);
    }
    /// The text with its UTF-16 units in reverse order; a surrogate pair keeps its two units in order so the
    /// character survives.
    static std::string Reverse(const std::string& text);

    /// The load-time clean-up: runs of spaces shrink to one; spaces right after backslash-n are dropped.
    static std::string CleanText(std::string_view text);
    /// Finds the Arabic runs of text (kept in m_lstArab) and reverses each run's UTF-16 units.
    std::string ReverseArabicRuns(std::string_view text);
    /// The runs found by the latest ReverseArabicRuns.
    const std::vector<cArab>& ArabicRuns() const { return m_lstArab; }

    /// Entries the latest load could not read (a code or language that is not a decimal number) or had to
    /// cut, one line each up to kMaxProblemLines.
    const std::vector<std::string>& LoadProblems() const { return m_lstLoadProblem; }
    /// Whether a table has been loaded (or a load attempted).
    bool IsLoaded() const { return m_bLoadFromFile; }
    /// The codes held for a language, ascending (empty when the language is absent).
    std::vector<std::int32_t> CodesOf(E_LANG eLang) const;
    /// Whether the table holds a map for the language.
    bool HasLanguage(E_LANG eLang) const { return m_dicText.count(eLang) != 0; }
    /// The platform codes of the table in table order.
    const std::vector<std::pair<std::string, E_LANG>>& LanguageCodes() const { return m_lstLangCodeOrder; }

    /// The table element name of a language ("eng", "kor", ..., "arab").
    static std::string_view ElementName(E_LANG eLang);
    /// The language of a table element name; names not in the table give LANG_ENG.
    static E_LANG LanguageOfElement(std::string_view name);

    /// Current language; written directly by the account start-up after GetLanguageCode.
    E_LANG m_eLang = LANG_KOR;
    /// The platform's language code text, sent to the server.
    std::string m_strLanguageCode = "en";

private:
    std::map<std::string, E_LANG> m_dicLangCode;
    std::vector<std::pair<std::string, E_LANG>> m_lstLangCodeOrder;
    std::map<E_LANG, std::map<std::int32_t, std::string>> m_dicText;
    /// Reading order of the languages whose display order differs (Arabic).
    std::map<E_LANG, std::map<std::int32_t, std::string>> m_dicReadingText;
    bool m_bSwitch = false;
    std::vector<std::string> m_lstFlag;
    std::vector<cArab> m_lstArab;
    bool m_bLoadFromFile = false;
    std::optional<SystemLanguage> m_systemLanguage;
    /// Notes a problem of the load (bounded: see kMaxProblemLines).
    void AddLoadProblem(std::string line);
    /// An entry's text as loaded, in reading order: cut to kMaxEntryBytes (noted as a problem) and cleaned.
    std::string LoadedText(std::string_view text, std::string_view section, std::int32_t code);
    /// The <code> section: which language each platform code selects.
    void LoadCodeSection(const pugi::xml_node& section);
    /// A language's section: its texts by code (the first of a code wins).
    void LoadLanguageSection(const pugi::xml_node& section);
    /// One entry of a language's section, in display order into texts and, for Arabic, in reading order.
    void AddLoadedEntry(E_LANG eLang, std::string_view section, std::int32_t code, std::string_view text,
                        std::map<std::int32_t, std::string>& texts,
                        std::map<std::int32_t, std::string>& readingTexts);
    std::vector<std::string> m_lstLoadProblem;
    /// Problems of the latest load beyond kMaxProblemLines.
    std::size_t m_iMoreLoadProblems = 0;
};
