#include "client/tables/CTableForbiddenNames.h"
#include "client/tables/UnicodeText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace
{
Table::CTableForbiddenNames Loaded(const std::string& xml)
{
    Table::CTableForbiddenNames table;
    std::string error;
    EXPECT_TRUE(table.LoadFromText(xml, &error)) << error;
    return table;
}

std::int32_t Check(const Table::CTableForbiddenNames& table, const std::string& name,
                   std::string* found = nullptr)
{
    std::string word = "stale";
    const std::int32_t result = table.CheckForibbdenNames(name, word);
    if (result == 0)
        EXPECT_EQ(word, "") << "an empty text is passed out on no hit";
    if (found)
        *found = word;
    return result;
}

TEST(CTableForbiddenNames, EveryPieceOfTwoOrMoreCharactersIsTried)
{
    const auto table = Loaded(R"(<root><data><w teamName="bad"/><w teamName="x"/></data></root>)");
    std::string found;
    EXPECT_EQ(Check(table, "Badger", &found), 2);
    EXPECT_EQ(found, "bad");
    EXPECT_EQ(Check(table, "xBADx"), 2);
    EXPECT_EQ(Check(table, "  bad \t"), 2) << "white space at the ends is removed";
    EXPECT_EQ(Check(table, "b ad"), 0);
    EXPECT_EQ(Check(table, "x"), 0) << "a one-character word never matches";
    EXPECT_EQ(Check(table, "xx"), 0);
    EXPECT_EQ(Check(table, ""), 0);
}

TEST(CTableForbiddenNames, ShortestPieceOfTheLeftmostStartIsReported)
{
    const auto table =
        Loaded(R"(<root><data><w teamName="cdef"/><w teamName="bcd"/><w teamName="bc"/></data></root>)");
    std::string found;
    EXPECT_EQ(Check(table, "abcdef", &found), 2);
    EXPECT_EQ(found, "bc");
}

TEST(CTableForbiddenNames, LowerCasingCoversMoreThanAscii)
{
    const auto table = Loaded(R"(<root><data>
        <w teamName="BaD"/><w teamName="bad"/>
        <w teamName="ДУРАК"/><w teamName="ΒΛΑΚΑΣ"/><w teamName="ŞEREFSİZ"/><w teamName="ĐỒ NGỐC"/>
      </data></root>)");
    EXPECT_EQ(table.dtnrData().size(), 5u) << "the same word in another case is one word";
    EXPECT_EQ(table.dtnrData().count("bad"), 1u);
    EXPECT_EQ(Check(table, "ТыДурак"), 2);
    EXPECT_EQ(Check(table, "oΒλακασ"), 2);
    EXPECT_EQ(Check(table, "ＢＡＤ"), 0) << "fullwidth letters lower-case to fullwidth, not to ASCII";
    EXPECT_EQ(Check(table, "đồ ngốc!"), 2);
    EXPECT_EQ(Check(table, "şerefsiz"), 2) << "dotted capital I lower-cases to i";
}

TEST(CTableForbiddenNames, PiecesNeverSplitACharacterOutsideTheBmp)
{
    // U+1F595 is two UTF-16 units: as a word it is "two characters" long and can match.
    const auto table = Loaded(R"(<root><data><w teamName="&#x1F595;"/></data></root>)");
    EXPECT_EQ(Check(table, "hi\xF0\x9F\x96\x95"), 2);
    EXPECT_EQ(Check(table, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), 0);
}

TEST(CTableForbiddenNames, ReadyMadeNamesAreNumberedPerSection)
{
    const auto table = Loaded(R"(<root>
        <data2><n NickName="Alpha"/><n NickName=""/><n other="x"/><n NickName="Beta"/></data2>
        <data2><n NickName="Gamma"/></data2>
        <ignored><n NickName="Delta"/></ignored>
      </root>)");
    EXPECT_EQ(table.GetPVPNameCount(), 2);
    EXPECT_EQ(table.GetPVPName(0), "Alpha");
    EXPECT_EQ(table.GetPVPName(1), "Beta");
    EXPECT_EQ(table.GetPVPName(2), "") << "a second data2 adds nothing while number 0 is taken";
    EXPECT_TRUE(table.CompleteLoad());
}

TEST(CTableForbiddenNames, MalformedXmlLeavesTheTableEmptyAndNotLoaded)
{
    Table::CTableForbiddenNames table;
    std::string error;
    EXPECT_FALSE(table.LoadFromText("<root><data><w teamName=\"bad\"/></data>", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(table.CompleteLoad());
    EXPECT_TRUE(table.dtnrData().empty());
    EXPECT_EQ(Check(table, "bad"), 0);
    EXPECT_FALSE(table.LoadFromText(""));
    ASSERT_TRUE(table.LoadFromText(R"(<root><data><w teamName="bad"/></data></root>)"))
        << "a later load may succeed";
    EXPECT_EQ(Check(table, "bad"), 2);
    EXPECT_TRUE(table.LoadFromText(R"(<root><data><w teamName="other"/></data></root>)"));
    EXPECT_EQ(Check(table, "other"), 0) << "once loaded, later loads do nothing";
}

TEST(UnicodeText, LowerCaseTableAgreesWithTheCLibraryOnItsBlocks)
{
    locale_t c = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (c == static_cast<locale_t>(0))
        GTEST_SKIP() << "C.UTF-8 locale not available";
    const std::pair<char32_t, char32_t> blocks[] = {{0x0000, 0x024F}, {0x0370, 0x03FF}, {0x0400, 0x052F},
                                                    {0x0531, 0x058F}, {0x1E00, 0x1EFF}, {0x2100, 0x218F},
                                                    {0x2460, 0x24FF}, {0xFF00, 0xFFEF}};
    int differences = 0;
    for (const auto& [first, last] : blocks)
        for (char32_t cp = first; cp <= last; ++cp)
        {
            const auto expected = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), c));
            if (UnicodeText::ToLowerCodePoint(cp) != expected && differences++ < 10)
                ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(cp) << ": ours "
                              << static_cast<unsigned>(UnicodeText::ToLowerCodePoint(cp)) << ", C library "
                              << static_cast<unsigned>(expected);
        }
    freelocale(c);
    EXPECT_EQ(differences, 0);
}

TEST(UnicodeText, ConversionsAndTrim)
{
    EXPECT_EQ(UnicodeText::ToUtf16("a\xEA\xB0\x80\xF0\x9F\x98\x80").size(), 4u);
    EXPECT_EQ(UnicodeText::ToUtf8(UnicodeText::ToUtf16("a\xEA\xB0\x80\xF0\x9F\x98\x80")),
              "a\xEA\xB0\x80\xF0\x9F\x98\x80");
    EXPECT_EQ(UnicodeText::ToUtf16("\xFF"
                                   "a"),
              (std::u16string{0xFFFD, u'a'}))
        << "invalid bytes";
    EXPECT_EQ(UnicodeText::ToUtf16("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD})) << "overlong form";
    EXPECT_EQ(UnicodeText::ToUtf8(std::u16string{0xD800, u'a'}), "\xEF\xBF\xBD"
                                                                 "a")
        << "lone surrogate";
    EXPECT_EQ(UnicodeText::Trim("\xE3\x80\x80 name\xC2\xA0\n"), "name") << "ideographic and no-break spaces";
    EXPECT_EQ(UnicodeText::Trim("   "), "");
    EXPECT_EQ(UnicodeText::Trim("a b"), "a b");
    EXPECT_EQ(UnicodeText::ToLower("ÀÉÎ ΣΑΣ Ωmega ǅ"), "àéî σασ ωmega ǆ");
}
} // namespace
