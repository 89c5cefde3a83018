/*
 * Exercises a forbidden-word lookup and the Unicode helpers on in-memory strings. Loaded builds a
 * table from an XML literal, and Check runs a name through it, so a case needs only a literal,
 * some names and the expected codes: 2 for a hit, 0 for none. Words to refuse come from teamName
 * attributes under data, ready-made names from NickName attributes under data2. A table takes its
 * contents from one successful load, so cases that need other contents build a new one.
 */
#include "client/tables/CTableForbiddenNames.h"
#include "client/tables/UnicodeText.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// Uses EXPECT and not ASSERT because gtest's ASSERT macros only work in functions that return
// void. When a load fails, the parser's message is reported and the test goes on with the table as
// it stands.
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
    // Starts with a text no lookup would report, so a call that finds nothing and forgets to clear
    // its out parameter shows up below.
    std::string word = "stale";
    const std::int32_t result = table.CheckForibbdenNames(name, word);
    if (result == 0)
    {
        EXPECT_EQ(word, "") << "an empty text is passed out on no hit";
    }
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
    // Only the ends are trimmed, so the inner space stays: the pieces "b ", "b a", "b ad", " a", "
    // ad" and "ad" are tried and none equals "bad".
    EXPECT_EQ(Check(table, "b ad"), 0);
    EXPECT_EQ(Check(table, "x"), 0) << "a one-character word never matches";
    // The only piece of two characters is "xx" itself, which differs from the listed "x".
    EXPECT_EQ(Check(table, "xx"), 0);
    EXPECT_EQ(Check(table, ""), 0);
}

TEST(CTableForbiddenNames, ShortestPieceOfTheLeftmostStartIsReported)
{
    const auto table =
        Loaded(R"(<root><data><w teamName="cdef"/><w teamName="bcd"/><w teamName="bc"/></data></root>)");
    std::string found;
    // From the start a, no piece from "ab" to "abcdef" is listed. From b, "bc" hits before the
    // longer "bcd" is reached, and "cdef" starts further right. The words are listed longest
    // first, so the order in the XML does not give this result.
    EXPECT_EQ(Check(table, "abcdef", &found), 2);
    EXPECT_EQ(found, "bc");
}

TEST(CTableForbiddenNames, CaseFoldingCoversMoreThanAscii)
{
    const auto table = Loaded(R"(<root><data>
        <w teamName="BaD"/><w teamName="bad"/>
        <w teamName="ДУРАК"/><w teamName="ΒΛΑΚΑΣ"/><w teamName="ŞEREFSİZ"/><w teamName="ĐỒ NGỐC"/>
      </data></root>)");
    // Six entries go in and "BaD" and "bad" fold to one key, which leaves five. The keys are
    // stored folded, as the next count shows.
    EXPECT_EQ(table.dtnrData().size(), 5u) << "the same word in another case is one word";
    EXPECT_EQ(table.dtnrData().count("bad"), 1u);
    EXPECT_EQ(Check(table, "ТыДурак"), 2);
    EXPECT_EQ(Check(table, "oΒλακασ"), 2);
    EXPECT_EQ(Check(table, "ＢＡＤ"), 0) << "fullwidth letters lower-case to fullwidth, not to ASCII";
    EXPECT_EQ(Check(table, "đồ ngốc!"), 2);
    EXPECT_EQ(Check(table, "şerefsiz"), 2) << "dotted capital I folds to i";
    EXPECT_EQ(Check(table, "βλακας"), 2) << "final sigma folds to sigma";
}

TEST(CTableForbiddenNames, PiecesNeverSplitACharacterOutsideTheBmp)
{
    // U+1F595 is two UTF-16 units: as a word it is "two characters" long and can match.
    const auto table = Loaded(R"(<root><data><w teamName="&#x1F595;"/></data></root>)");
    EXPECT_EQ(Check(table, "hi\xF0\x9F\x96\x95"), 2);
    // U+1F600 is the pair D83D DE00 and the listed U+1F595 is D83D DD95. They share the first
    // unit, so a match must compare whole pairs, and a piece such as DE00 D83D across two
    // characters must not count.
    EXPECT_EQ(Check(table, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), 0);
}

TEST(CTableForbiddenNames, ReadyMadeNamesAreNumberedPerSection)
{
    const auto table = Loaded(R"(<root>
        <data2><n NickName="Alpha"/><n NickName=""/><n other="x"/><n NickName="Beta"/></data2>
        <data2><n NickName="Gamma"/></data2>
        <ignored><n NickName="Delta"/></ignored>
      </root>)");
    // The empty NickName and the entry without one use up no number, so Beta is 1 and not 3.
    EXPECT_EQ(table.GetPVPNameCount(), 2);
    EXPECT_EQ(table.GetPVPName(0), "Alpha");
    EXPECT_EQ(table.GetPVPName(1), "Beta");
    EXPECT_EQ(table.GetPVPName(2), "") << "a second data2 adds nothing while number 0 is taken";
    // A file without any data section still counts as loaded; only the names were given here.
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
    // The error text is optional, and an empty document is a failure like a malformed one.
    EXPECT_FALSE(table.LoadFromText(""));
    ASSERT_TRUE(table.LoadFromText(R"(<root><data><w teamName="bad"/></data></root>)"))
        << "a later load may succeed";
    EXPECT_EQ(Check(table, "bad"), 2);
    // The return value is true even though nothing is taken over, so a caller cannot tell from it
    // that the new contents were ignored.
    EXPECT_TRUE(table.LoadFromText(R"(<root><data><w teamName="other"/></data></root>)"));
    EXPECT_EQ(Check(table, "other"), 0) << "once loaded, later loads do nothing";
}

// One code point must give exactly one code point. Full Unicode folding would turn U+1E9E into
// "ss"; here it becomes the single U+00DF.
TEST(UnicodeText, CaseFoldingIsOneToOneForEveryScript)
{
    const std::pair<char32_t, char32_t> cases[] = {
        {U'A', U'a'},
        {U'\u00C9', U'\u00E9'}, // É
        {U'\u03A3', U'\u03C3'},
        {U'\u03C2', U'\u03C3'}, // capital and final sigma
        {U'\u0130', U'i'},
        {U'\u0131', U'\u0131'}, // Turkish dotted capital I; dotless i stays
        {U'\u212A', U'k'},
        {U'\u1E9E', U'\u00DF'}, // Kelvin sign; capital sharp s, one to one
        {U'\uFF22', U'\uFF42'},
        {U'\u0416', U'\u0436'}, // fullwidth stays fullwidth; Cyrillic
        {U'\uAB70', U'\u13A0'},
        {U'\u1C90', U'\u10D0'}, // Cherokee small folds to capital; Georgian
        {U'\U00010400', U'\U00010428'},
        {U'\U0001E900', U'\U0001E922'}, // Deseret, Adlam
        {U'\uAC00', U'\uAC00'},
        {U'7', U'7'}, // no case
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(UnicodeText::FoldCaseCodePoint(from)),
                  static_cast<std::uint32_t>(to))
            << std::hex << "U+" << static_cast<std::uint32_t>(from);
    // The last sigma of the Greek word folds to the ordinary small sigma, not the final form,
    // whatever its place in the word. U+01C5, a titlecase letter, goes to U+01C6.
    EXPECT_EQ(
        UnicodeText::FoldCase("\xC3\x80\xC3\x89\xC3\x8E \xCE\xA3\xCE\x91\xCE\xA3 \xCE\xA9mega \xC7\x85"),
        "\xC3\xA0\xC3\xA9\xC3\xAE \xCF\x83\xCE\xB1\xCF\x83 \xCF\x89mega \xC7\x86");
    // The literal is split because a hex escape takes in as many hex digits as follow, and b is
    // one of them.
    EXPECT_EQ(UnicodeText::FoldCase("a\xFF"
                                    "b"),
              "a\xEF\xBF\xBD"
              "b")
        << "an invalid byte";
}

TEST(UnicodeText, ConversionsAndTrim)
{
    // One unit for a, one for U+AC00 and two for U+1F600 make four.
    EXPECT_EQ(UnicodeText::ToUtf16("a\xEA\xB0\x80\xF0\x9F\x98\x80").size(), 4u);
    EXPECT_EQ(UnicodeText::ToUtf8(UnicodeText::ToUtf16("a\xEA\xB0\x80\xF0\x9F\x98\x80")),
              "a\xEA\xB0\x80\xF0\x9F\x98\x80");
    EXPECT_EQ(UnicodeText::ToUtf16("\xFF"
                                   "a"),
              (std::u16string{0xFFFD, u'a'}))
        << "invalid bytes";
    // Two bytes that would spell a slash in a form UTF-8 forbids; each byte is replaced by itself,
    // so no slash comes out.
    EXPECT_EQ(UnicodeText::ToUtf16("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD})) << "overlong form";
    // A high surrogate with no low one after it becomes U+FFFD, and the letter that follows is
    // kept.
    EXPECT_EQ(UnicodeText::ToUtf8(std::u16string{0xD800, u'a'}), "\xEF\xBF\xBD"
                                                                 "a")
        << "lone surrogate";
    EXPECT_EQ(UnicodeText::Trim("\xE3\x80\x80 name\xC2\xA0\n"), "name") << "ideographic and no-break spaces";
    EXPECT_EQ(UnicodeText::Trim("   "), "");
    EXPECT_EQ(UnicodeText::Trim("a b"), "a b");
}
} // namespace
