/*
 * Checks the language table on small XML texts held in memory. Most tests make their own
 * CLanguageControl, load a text, choose the current language with SetDefaultLang and then read
 * entries by code. Loading happens once per table, since a load after a successful one changes
 * nothing. Entry texts are cut to a size limit and cleaned of extra spaces, and Arabic ones also
 * have their letter runs reversed, which gives a display order beside the reading order. The
 * static helpers for cleaning, reversing and classifying characters are checked directly.
 */
#include "client/tables/CLanguageControl.h"

#include <gtest/gtest.h>

namespace
{
// Arabic words: "salam" (U+0633 U+0644 U+0627 U+0645) and "kitab" (U+0643 U+062A U+0627 U+0628).
const std::string kSalam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
// Each word is four letters in eight UTF-8 bytes, so a run position counted in bytes would differ
// from the ones the tests expect.
const std::string kKitab = "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8";

// Expected values are built with the class's own Reverse, which DefaultsFlagsAndReverse checks
// against fixed texts.
std::string Reversed(const std::string& word)
{
    return CLanguageControl::Reverse(word);
}

// Holds one entry for each loading rule: doubled spaces, an entry without text, one without a
// code, a repeated code, a repeated language element and an unknown element. In the raw string the
// \n of code 3 stays a backslash and an n, not a line break.
const char* kFixture = R"(<?xml version="1.0" encoding="utf-8"?>
<language_table>
  <code>
    <item code="en" language="0"/>
    <item code="ko" language="1"/>
    <item code="zh" language="3"/>
    <item code="zh-TW" language="9"/>
    <item code="ko" language="2"/>
    <item code="kr" language="1"/>
  </code>
  <kor>
    <t code="1" text="하나  둘"/>
    <t code="2"/>
    <t text="dropped: repeats code 2"/>
    <t code="1" text="second entry for 1"/>
    <t code="3" text="a\n   b"/>
  </kor>
  <eng>
    <t code="1" text="one"/>
    <t code="4" text="english only"/>
  </eng>
  <kor>
    <t code="1" text="a second kor element is ignored"/>
  </kor>
  <klingon>
    <t code="5" text="an unknown element counts as eng but eng is taken"/>
  </klingon>
  <arab>
    <t code="1" text="ARABIC"/>
  </arab>
</language_table>)";

// Puts the Arabic sample in place of the word ARABIC. The word must be present: otherwise find
// returns npos and replace throws std::out_of_range.
std::string WithArabic(std::string xml)
{
    const std::string text = kSalam + " " + kKitab + " 12";
    xml.replace(xml.find("ARABIC"), 6, text);
    return xml;
}

// A run of spaces shrinks to one, also at the end of the text, where that one stays. Spaces are
// dropped only after a backslash directly followed by n, so the space before the marker survives.
TEST(CLanguageControl, CleanUpShrinksSpacesAndDropsSpacesAfterBackslashN)
{
    EXPECT_EQ(CLanguageControl::CleanText("two  words"), "two words");
    EXPECT_EQ(CLanguageControl::CleanText("a     b  "), "a b ");
    EXPECT_EQ(CLanguageControl::CleanText("line\\n   next"), "line\\nnext");
    EXPECT_EQ(CLanguageControl::CleanText("x \\n y"), "x \\ny");
    EXPECT_EQ(CLanguageControl::CleanText("\\n"), "\\n");
    EXPECT_EQ(CLanguageControl::CleanText("\\ n"), "\\ n");
}

// The clean-up as the rule reads, one erase at a time (quadratic), against the one-pass version.
std::string CleanTextByErasing(std::string s)
{
    std::size_t i = 0;
    while (i < s.size())
    {
        // After an erase the index stays where it is, so the same place is tested again until the
        // whole run is gone. For a backslash, n, two spaces and x, both spaces are erased at index
        // 0.
        if (i + 1 < s.size() && s[i] == ' ' && s[i + 1] == ' ')
            s.erase(i, 1);
        else if (i + 2 < s.size() && s[i] == '\\' && s[i + 1] == 'n' && s[i + 2] == ' ')
            s.erase(i + 2, 1);
        else
            ++i;
    }
    return s;
}

TEST(CLanguageControl, OnePassCleanUpMatchesTheRuleOnEveryShortText)
{
    // Every text of up to eight characters from the four that matter.
    const char alphabet[] = {' ', '\\', 'n', 'x'};
    for (int length = 0; length <= 8; ++length)
    {
        // There are 4 to the power of length texts: 1 for length 0, the empty text, and 65536 for
        // length 8.
        int count = 1;
        for (int i = 0; i < length; ++i)
            count *= 4;
        for (int n = 0; n < count; ++n)
        {
            std::string text;
            // Reads n as a number in base 4, lowest digit first, each digit picking a character.
            // For length 3 and n = 6 the digits are 2, 1, 0, giving n, backslash, space.
            for (int i = 0, rest = n; i < length; ++i, rest /= 4)
                text.push_back(alphabet[rest % 4]);
            ASSERT_EQ(CLanguageControl::CleanText(text), CleanTextByErasing(text)) << "\"" << text << "\"";
        }
    }
}

TEST(CLanguageControl, ALongEntryIsCutAtACharacterAndManyProblemsStayFewLines)
{
    // 200 KB of text (two-byte characters and spaces) in one entry, and 5000 entries with bad codes.
    std::string huge;
    // Each round adds four bytes, which cleaning shrinks to three. A text cut at the limit and
    // then cleaned therefore keeps about three quarters of it, well above the half checked below.
    while (huge.size() < 200 * 1024)
        huge += "\xC3\xA9  ";
    std::string xml = "<t><eng><e code=\"1\" text=\"" + huge + "\"/><e code=\"2\" text=\"short\"/>";
    for (int i = 0; i < 5000; ++i)
        xml += "<e code=\"x" + std::to_string(i) + "\" text=\"bad\"/>";
    xml += "</eng></t>";
    CLanguageControl table;
    ASSERT_TRUE(table.LoadFromText(xml));
    table.SetDefaultLang(LANG_ENG, "en");
    const std::string& text = table.GetText(1).DisplayOrder();
    EXPECT_LE(text.size(), CLanguageControl::kMaxEntryBytes);
    EXPECT_GT(text.size(), CLanguageControl::kMaxEntryBytes / 2) << "cut, then cleaned";
    EXPECT_EQ(text.find("  "), std::string::npos);
    // The byte C3 only starts a character here, so a text ending in it would have been cut in the
    // middle of one.
    EXPECT_TRUE(text.starts_with("\xC3\xA9 ") && !text.ends_with("\xC3")) << "cut at a character's start";
    EXPECT_EQ(table.GetText(2).DisplayOrder(), "short");
    const std::vector<std::string>& problems = table.LoadProblems();
    // The one line beyond the limit is the closing line that sums up the problems not listed.
    EXPECT_LE(problems.size(), CLanguageControl::kMaxProblemLines + 1);
    ASSERT_FALSE(problems.empty());
    // The long entry stands before the 5000 bad codes in the XML, so its problem is reported
    // first.
    EXPECT_NE(problems.front().find("entry 1 is"), std::string::npos) << problems.front();
    EXPECT_NE(problems.back().find("more problems"), std::string::npos) << problems.back();

    // An Arabic text of bytes that are no UTF-8 comes back from the run reversal as U+FFFD, three bytes
    // each: the bound holds after it too.
    CLanguageControl arabic;
    ASSERT_TRUE(arabic.LoadFromText("<t><arab><e code=\"1\" text=\"" + std::string(1000, '\xFF') +
                                    "\"/></arab></t>"));
    arabic.SetDefaultLang(LANG_ARB, "ar");
    EXPECT_LE(arabic.GetText(1).DisplayOrder().size(), CLanguageControl::kMaxEntryBytes);
    EXPECT_LE(arabic.GetReadingText(1).size(), CLanguageControl::kMaxEntryBytes);
}

TEST(CLanguageControl, ArabicRunCoversWordsAndInnerSpaceButNotTheDigits)
{
    CLanguageControl table;
    const std::string text = kSalam + " " + kKitab + " 12";
    const std::string result = table.ReverseArabicRuns(text);
    ASSERT_EQ(table.ArabicRuns().size(), 1u);
    // Positions count UTF-16 units, with the end just past the run. ArabicRuns describes the
    // latest ReverseArabicRuns call, so it is read after that call.
    EXPECT_EQ(table.ArabicRuns()[0].iStart, 0);
    EXPECT_EQ(table.ArabicRuns()[0].iEnd, 9) << "4 + space + 4 units; the space before the digits stays out";
    EXPECT_EQ(result, Reversed(kSalam + " " + kKitab) + " 12");
}

TEST(CLanguageControl, ArabicRunsCloseAtOtherCharactersAndRunToTheEnd)
{
    CLanguageControl table;
    // The x is at 0, the first word at 1 to 4, the hyphen at 5, the second word at 6 to 9 and the
    // space at 10. The runs are therefore 1 to 5 and 6 to 11, ends excluded.
    const std::string result = table.ReverseArabicRuns("x" + kSalam + "-" + kKitab + " ");
    ASSERT_EQ(table.ArabicRuns().size(), 2u);
    EXPECT_EQ(table.ArabicRuns()[0].iStart, 1);
    EXPECT_EQ(table.ArabicRuns()[0].iEnd, 5);
    EXPECT_EQ(table.ArabicRuns()[1].iStart, 6);
    EXPECT_EQ(table.ArabicRuns()[1].iEnd, 11) << "a trailing space continues the run";
    EXPECT_EQ(result, "x" + Reversed(kSalam) + "-" + Reversed(kKitab + " "));
    // A text without Arabic comes back unchanged, and the call clears the runs of the one before.
    EXPECT_EQ(table.ReverseArabicRuns("plain"), "plain");
    EXPECT_TRUE(table.ArabicRuns().empty());
}

TEST(CLanguageControl, LoadsFixtureByTheFirstWinsRules)
{
    CLanguageControl table;
    std::string error;
    ASSERT_TRUE(table.LoadFromText(WithArabic(kFixture), &error)) << error;
    // Repeated codes, missing attributes and unknown elements are settled by the rules without
    // being reported as problems.
    EXPECT_TRUE(table.LoadProblems().empty());
    table.SetDefaultLang(LANG_KOR, "ko");
    EXPECT_EQ(table.GetText(1).DisplayOrder(), "하나 둘");
    EXPECT_EQ(table.GetText(2).DisplayOrder(), "하나 둘")
        << "an entry without text repeats the text before it";
    EXPECT_EQ(table.GetText(3).DisplayOrder(), "a\\nb");
    EXPECT_EQ(table.GetText(4).DisplayOrder(), "") << "no fallback to English";
    // GetEnglish and GetKorean read their own language whatever the current one is.
    EXPECT_EQ(table.GetEnglish(4), "english only");
    EXPECT_EQ(table.GetKorean(1), "하나 둘");
    EXPECT_EQ(table.GetTextOf(LANG_ENG, 5).DisplayOrder(), "") << "the first element for a language wins";
    // Code 1 appears once although the element has two entries for it, and the entry without a
    // code adds none.
    EXPECT_EQ(table.CodesOf(LANG_KOR), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(table.GetTextOf(LANG_ARB, 1).DisplayOrder(), Reversed(kSalam + " " + kKitab) + " 12");
    EXPECT_EQ(table.GetReadingTextOf(LANG_ARB, 1), kSalam + " " + kKitab + " 12")
        << "the reading order is the text as written";
    EXPECT_EQ(table.GetReadingTextOf(LANG_KOR, 1), "하나 둘");
    EXPECT_FALSE(table.HasLanguage(LANG_JAP));
    table.SetDefaultLang(LANG_JAP, "ja");
    EXPECT_EQ(table.GetText(1).DisplayOrder(), "") << "absent language";
    // Later loads do nothing.
    EXPECT_TRUE(table.LoadFromText("<language_table><eng><t code=\"9\" text=\"x\"/></eng></language_table>"));
    // The second load returned true but read nothing, so its code 9 is absent.
    EXPECT_EQ(table.GetEnglish(9), "");
}

TEST(CLanguageControl, ReadingOrderIsTheTextAsWrittenAlsoWhereRereversingWouldLoseIt)
{
    // A run that ends in a space at the end of the text: reversed, the space leads the run, so reversing
    // the display order again would not give the text back. The table keeps the text as written.
    const std::string written = "x " + kSalam + " ";
    const std::string xml = "<language_table><arab><t code=\"1\" text=\"" + written +
                            "\"/></arab><eng><t code=\"1\" text=\"one\"/></eng></language_table>";
    CLanguageControl table;
    ASSERT_TRUE(table.LoadFromText(xml));
    table.SetDefaultLang(LANG_ARB, "ar");
    // The display order has two spaces in a row, one before the run and one moved to its front.
    // They stay because the clean-up is not applied again after the reversal.
    EXPECT_EQ(table.GetText(1).DisplayOrder(), "x " + Reversed(kSalam + " "));
    EXPECT_EQ(table.GetReadingText(1), written);
    // A run starts at an Arabic letter, so the space now leading the word is left out of it.
    // Reversing again gives x, two spaces and the word, with no space at the end.
    EXPECT_NE(table.ReverseArabicRuns(table.GetText(1).DisplayOrder()), written);
    EXPECT_EQ(table.GetReadingTextOr(2, "fallback"), "fallback");
    table.SetDefaultLang(LANG_ENG, "en");
    EXPECT_EQ(table.GetReadingText(1), "one");
}

TEST(CLanguageControl, PlatformCodesMapWithTheChineseOverride)
{
    CLanguageControl table;
    ASSERT_TRUE(table.LoadFromText(WithArabic(kFixture)));
    table.SetSystemLanguage(SystemLanguage::Other);
    // The fixture lists ko twice, for languages 1 and 2.
    EXPECT_EQ(table.GetLanguageCode(std::string("ko")), LANG_KOR) << "the first entry for a code wins";
    EXPECT_EQ(table.GetLanguageCode(std::string("zh-TW")), LANG_TAI);
    EXPECT_EQ(table.GetLanguageCode(std::string("xx")), LANG_ENG);
    table.SetSystemLanguage(SystemLanguage::ChineseTraditional);
    // The Chinese override replaces the result only after the code is found in the table. That is
    // why ko gives Taiwanese Chinese here while the unknown xx still falls back to English.
    EXPECT_EQ(table.GetLanguageCode(std::string("ko")), LANG_TAI) << "whatever the table maps the code to";
    EXPECT_EQ(table.GetLanguageCode(std::string("xx")), LANG_ENG) << "a code absent from the table";
    table.SetSystemLanguage(SystemLanguage::ChineseSimplified);
    EXPECT_EQ(table.GetLanguageCode(std::string("zh-TW")), LANG_CHI);
    table.SetSystemLanguage(SystemLanguage::Chinese);
    EXPECT_EQ(table.GetLanguageCode(std::string("en")), LANG_CHI);

    // This overload goes the other way, from language to code. Both ko and kr map to Korean, and
    // ko comes first.
    EXPECT_EQ(table.GetLanguageCode(LANG_KOR), "ko") << "first code in table order";
    EXPECT_EQ(table.GetLanguageCode(LANG_ITA), "en") << "none maps to Italian";

    CLanguageControl empty;
    empty.SetSystemLanguage(SystemLanguage::ChineseTraditional);
    // With no codes loaded the lookup fails before the override can apply.
    EXPECT_EQ(empty.GetLanguageCode(std::string("zh-TW")), LANG_ENG) << "a table not loaded yet";
}

TEST(CLanguageControl, SystemLanguageFromLocaleNames)
{
    using S = SystemLanguage;
    // A script tag or a region decides between the two Chinese forms, with hyphen or underscore
    // and with or without an encoding suffix. Plain zh stays undecided, another language is Other,
    // and names that state no language are Unknown.
    const std::pair<const char*, S> cases[] = {
        {"zh_TW.UTF-8", S::ChineseTraditional},
        {"zh-Hant-HK", S::ChineseTraditional},
        {"zh_HK", S::ChineseTraditional},
        {"zh_CN.UTF-8", S::ChineseSimplified},
        {"zh-Hans", S::ChineseSimplified},
        {"zh", S::Chinese},
        {"ko_KR.UTF-8", S::Other},
        {"C.UTF-8", S::Unknown},
        {"", S::Unknown},
        {"POSIX", S::Unknown},
    };
    for (const auto& [locale, expected] : cases)
        EXPECT_EQ(CLanguageControl::SystemLanguageFromLocale(locale), expected) << locale;
}

TEST(CLanguageControl, DefaultsFlagsAndReverse)
{
    CLanguageControl table;
    EXPECT_EQ(table.GetDefaultLang(), LANG_KOR);
    // The language and its code string are separate values until SetDefaultLang sets both, so a
    // new table pairs Korean with en.
    EXPECT_EQ(table.GetLanguageString(), "en");
    EXPECT_FALSE(table.CheckFontSwitch());
    ASSERT_EQ(table.GetFlag().size(), 77u);
    EXPECT_EQ(table.GetFlag().front(), "AE");
    EXPECT_EQ(table.GetFlag().back(), "ZA");
    // Flags are stored in capitals, but the lookup ignores case.
    EXPECT_TRUE(table.CheckFlag("kr"));
    EXPECT_TRUE(table.CheckFlag("Tw"));
    EXPECT_FALSE(table.CheckFlag("XX"));
    EXPECT_FALSE(table.CheckFlag(""));

    EXPECT_EQ(CLanguageControl::Reverse("abc"), "cba");
    EXPECT_EQ(CLanguageControl::Reverse(""), "");
    // The first character takes three bytes, which must keep their order while the characters swap
    // places.
    EXPECT_EQ(CLanguageControl::Reverse("\xEA\xB0\x80z"), "z\xEA\xB0\x80");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \x80 escape. The character is a surrogate pair in UTF-16, so reversing single units would
    // break it.
    EXPECT_EQ(CLanguageControl::Reverse("a\xF0\x9F\x98\x80"
                                        "b"),
              "b\xF0\x9F\x98\x80"
              "a")
        << "a character outside the BMP survives";

    EXPECT_TRUE(CLanguageControl::IsArab(0x0600));
    EXPECT_FALSE(CLanguageControl::IsArab(0x0700));
    EXPECT_TRUE(CLanguageControl::IsHanJa(0x4E00));
    // 4DB5 and 4DB6 sit on either side of the end of an accepted range.
    EXPECT_TRUE(CLanguageControl::IsHanJa(0x4DB5));
    EXPECT_FALSE(CLanguageControl::IsHanJa(0x4DB6));
    EXPECT_TRUE(CLanguageControl::IsHanJa(0xFAFF));
}

// The t element is never closed, so the load must fail, fill in the error text and keep nothing of
// the entry already seen.
TEST(CLanguageControl, MalformedXmlLeavesTheTableEmpty)
{
    CLanguageControl table;
    std::string error;
    EXPECT_FALSE(
        table.LoadFromText("<language_table><eng><t code=\"1\" text=\"x\"></language_table>", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(table.GetEnglish(1), "");
}

TEST(CLanguageControl, BadNumbersAreReportedAndSkipped)
{
    CLanguageControl table;
    ASSERT_TRUE(
        table.LoadFromText("<r><code><c code=\"en\" language=\"x\"/><c code=\"ko\" language=\"99\"/></code>"
                           "<eng><t code=\"12a\" text=\"bad\"/><t code=\"7\" text=\"good\"/></eng></r>"));
    // The three problems are the language that is no number, the language 99 that is out of range,
    // and the code 12a, which is refused whole and not read as 12. None of them makes the load
    // fail.
    EXPECT_EQ(table.LoadProblems().size(), 3u);
    EXPECT_EQ(table.GetEnglish(7), "good");
    EXPECT_TRUE(table.LanguageCodes().empty());
}
} // namespace
