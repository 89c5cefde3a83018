// The server's building blocks on their own: week keys, gzip segments, form parsing, nickname rules and the
// order-statistic board.
#include "server/http/Form.h"
#include "server/http/Gzip.h"
#include "server/ranking/RankBoard.h"
#include "server/ranking/RankingCalendar.h"
#include "server/rules/NameSafety.h"
#include "server/rules/NicknamePolicy.h"
#include "server/rules/Utf8.h"
#include "server/storage/NameKeyPlan.h"
#include "server/storage/Storage.h"
#include "tests/server/TestServer.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace pv::server::test
{
namespace
{
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(RankingCalendarTest, WeekStartsWhenClockPlusOneHourPassesMonday)
{
    struct Case
    {
        const char* zone;
        Clock::TimePoint at;
        std::int32_t key;
    };
    const Case cases[] = {
        // UTC clock: the week turns at Sunday 23:00 UTC.
        {"UTC", Utc(2026, 12, 27, 22, 59, 59), 202652},
        {"UTC", Utc(2026, 12, 27, 23, 0, 0), 202653},
        {"UTC", Utc(2027, 1, 3, 22, 59, 59), 202653},
        {"UTC", Utc(2027, 1, 3, 23, 0, 0), 202701},
        // ISO years differ from calendar years at the edges.
        {"UTC", Utc(2021, 1, 1, 12, 0, 0), 202053},
        {"UTC", Utc(2024, 12, 30, 12, 0, 0), 202501},
        // A +09:00 clock turns at Sunday 14:00 UTC (Sunday 23:00 local).
        {"+09:00", Utc(2026, 12, 27, 13, 59, 59), 202652},
        {"+09:00", Utc(2026, 12, 27, 14, 0, 0), 202653},
        {"-05:00", Utc(2026, 12, 28, 3, 59, 59), 202652},
        {"-05:00", Utc(2026, 12, 28, 4, 0, 0), 202653},
    };
    for (const Case& c : cases)
    {
        const RankingCalendar calendar(*RankingCalendar::ParseZone(c.zone));
        EXPECT_EQ(calendar.WeekKeyAt(c.at), c.key) << c.zone << " " << calendar.WallClockText(c.at);
    }
}

TEST(RankingCalendarTest, PreviousWeekAndWallClock)
{
    const RankingCalendar utc;
    EXPECT_EQ(utc.PreviousWeekKeyAt(Utc(2027, 1, 3, 23, 0, 0)), 202653);
    EXPECT_EQ(utc.PreviousWeekKeyAt(Utc(2026, 12, 27, 23, 0, 0)), 202652);
    EXPECT_EQ(utc.WeekStartAt(Utc(2026, 12, 30, 8, 0, 0)), Utc(2026, 12, 27, 23, 0, 0));
    const RankingCalendar seoul(hours(9));
    EXPECT_EQ(seoul.WallClockText(Utc(2019, 3, 4, 5, 6, 7)), "2019-03-04 14:06:07");
    EXPECT_FALSE(RankingCalendar::ParseZone("Asia/Seoul"));
    EXPECT_FALSE(RankingCalendar::ParseZone("+25:00"));
    EXPECT_EQ(*RankingCalendar::ParseZone("-03:30"), -minutes(210));
}

TEST(GzipTest, JoinedSegmentsAreOneValidMember)
{
    const std::string head = std::string(3000, 'a') + "head";
    const std::string middle = "[{\"x\":\"1\"}]";
    const std::string tail = "tail" + std::string(100, 'z');
    const DeflateSegment a = Gzip::Deflate(head, false);
    const DeflateSegment b = Gzip::Deflate(middle, false);
    const DeflateSegment c = Gzip::Deflate(tail, true);
    const DeflateSegment* parts[] = {&a, &b, &c};
    const std::string joined = Gzip::Join(parts);
    ASSERT_GE(joined.size(), 18u);
    EXPECT_EQ(static_cast<unsigned char>(joined[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(joined[1]), 0x8b);
    EXPECT_EQ(Gzip::Decompress(joined).value_or("<invalid>"), head + middle + tail);

    std::string corrupt = joined;
    corrupt[corrupt.size() - 6] ^= 0x55; // CRC mismatch
    EXPECT_FALSE(Gzip::Decompress(corrupt));
    EXPECT_FALSE(Gzip::Decompress(joined.substr(0, joined.size() - 3)));
    EXPECT_FALSE(Gzip::Decompress("not gzip at all"));
}

TEST(FormTest, ParsesAndRefuses)
{
    const auto form = Form::Parse("cmd=nickname&userseq=12&nick=a+b%2Bc%EA%B0%80&empty=");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Text("cmd"), "nickname");
    EXPECT_EQ(form->Text("nick"), "a b+c\xEA\xB0\x80");
    EXPECT_EQ(form->Integer("userseq", 0, 100), 12);
    EXPECT_FALSE(form->Integer("userseq", 0, 10));
    EXPECT_FALSE(form->Integer("empty", 0, 10));
    EXPECT_FALSE(form->Integer("missing", 0, 10));
    EXPECT_EQ(form->Text("missing"), "");

    for (const char* bad : {"cmd=login&cmd=version", "cmd=%zz", "cmd=%4", "=x"})
        EXPECT_FALSE(Form::Parse(bad)) << bad;
    EXPECT_FALSE(Form::Parse("a=1&b=2&c=3", 2));
    for (const char* number : {"12abc", " 12", "1e3", "0x10", "99999999999999999999"})
        EXPECT_FALSE(Form::Parse(std::string("n=") + number)->Integer("n", -1000000, 1000000)) << number;
    EXPECT_EQ(Form::Parse("n=-5")->Integer("n", -10, 10), -5);
}

const std::string kEmoji = "\xF0\x9F\x98\x80";

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

TEST(Utf8Test, DecodesWellFormedTextOnly)
{
    struct Case
    {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"abc", true},
        {"\xed\x95\x9c\xea\xb8\x80", true}, // two Hangul syllables
        {"\xf0\x9f\x98\x80", true},         // outside the BMP
        {"\xef\xbf\xbd", true},             // a genuine replacement character
        {"\xc0\xaf", false},                // overlong '/'
        {"\xed\xa0\x80", false},            // a surrogate
        {"\xe0\x80", false},                // truncated
        {"a\xff", false},                   // not a lead byte
        {"\xf4\x90\x80\x80", false},        // above U+10FFFF
    };
    for (const Case& c : cases)
    {
        const auto decoded = pv::server::Utf8::Decode(c.text);
        EXPECT_EQ(decoded.has_value(), c.valid) << testing::PrintToString(c.text);
        if (decoded)
        {
            EXPECT_EQ(pv::server::Utf8::Encode(*decoded), c.text);
        }
    }
    EXPECT_EQ(pv::server::Utf8::Utf16Length(*pv::server::Utf8::Decode("a\xf0\x9f\x98\x80")), 3u);
}

TEST(NicknamePolicyTest, FilterLengthAndForbiddenWords)
{
    ForbiddenNames table;
    ASSERT_TRUE(table.LoadFromText("<r><data><w teamName=\"Bad\"/></data></r>"));
    const NicknamePolicy policy(table);
    struct Case
    {
        std::string nick;
        int expected;
    };
    const Case cases[] = {
        {"a", kNicknameInvalid},
        {"ab", kNicknameAccepted},
        {std::string(16, 'x'), kNicknameAccepted},
        {std::string(17, 'x'), kNicknameInvalid},
        {"a+b", kNicknameInvalid},
        {"a|b", kNicknameInvalid},
        {"a\\b", kNicknameInvalid},
        {"a'b", kNicknameInvalid},
        {"a\"b", kNicknameInvalid},
        {"a!b", kNicknameInvalid},
        {"a(b)", kNicknameInvalid},
        {"a,b", kNicknameAccepted},
        {"a-b", kNicknameAccepted},
        {"a.b", kNicknameAccepted},
        {"a b", kNicknameAccepted},
        {"  ", kNicknameLookAlike}, // blank: only white space
        {"a\nb", kNicknameInvalid},
        {std::string("a\0b", 3), kNicknameInvalid},
        {"\xFF\xFE", kNicknameInvalid},
        {"\xC0\xAF\x41", kNicknameInvalid},              // overlong '/'
        {"\xED\xA0\x80z", kNicknameInvalid},             // encoded surrogate
        {"\xEA\xB0\x80\xEB\x82\x98", kNicknameAccepted}, // two Hangul syllables
        {"\xF0\x9F\x98\x80", kNicknameAccepted},         // one emoji = two UTF-16 units
        {Repeat(kEmoji, 8), kNicknameAccepted},          // 16 units
        {"x" + Repeat(kEmoji, 8), kNicknameInvalid},     // 17 units
        {"Badger", kNicknameForbidden},
        {"xBADx", kNicknameForbidden},
        {"  bad  ", kNicknameForbidden},
        {"b ad", kNicknameAccepted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(policy.Check(c.nick), c.expected) << "'" << c.nick << "'";
    EXPECT_EQ(NicknamePolicy::UniqueKey("PlAyEr"), NicknamePolicy::UniqueKey("player"));
    EXPECT_EQ(NicknamePolicy::UniqueKey("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9"); // ÉTÉ -> été
    // A forbidden word in fullwidth letters shows once the name is normalised.
    EXPECT_EQ(policy.Check("x\xEF\xBD\x82\xEF\xBD\x81\xEF\xBD\x84y"), kNicknameForbidden); // xｂａｄy
}

TEST(NameSafetyTest, InvisibleBidirectionalAndMixedScriptNamesAreRefused)
{
    using Problem = NameSafety::Problem;
    const NameSafety safety;
    struct Case
    {
        const char* name;
        Problem problem;
    };
    const Case cases[] = {
        {"Bob", Problem::None},
        {"Bob ", Problem::None},                                         // visible; its key meets "Bob"
        {"\xEF\xBC\xA2\xEF\xBD\x8F\xEF\xBD\x82", Problem::None},         // fullwidth Ｂｏｂ
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", Problem::None},             // Иван: Cyrillic alone
        {"\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7", Problem::None},     // Ελένη: Greek alone
        {"\xEA\xB0\x80\xEB\x82\x98 Player", Problem::None},              // Hangul with Latin
        {"\xE3\x81\x9F\xE3\x82\x8D\xE3\x81\x86Taro", Problem::None},     // Hiragana with Latin
        {"\xE6\x9D\x8ELee", Problem::None},                              // Han with Latin
        {"\xE0\xB8\xAA\xE0\xB8\xA1GG", Problem::None},                   // Thai with Latin
        {"Bob\xF0\x9F\x98\x80", Problem::None},                          // an emoji
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", Problem::None}, // emoji joined by ZWJ
        {"\xE2\x9D\xA4\xEF\xB8\x8F"
         "Bob",
         Problem::None},                                       // heart with VS16
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDok", Problem::None}, // skin tone
        {"B\xE2\x80\x8Bob", Problem::Invisible},               // zero-width space
        {"Bo\xE2\x80\x8D"
         "b",
         Problem::Invisible}, // ZWJ between letters
        {"\xE2\x81\xA0"
         "Bob",
         Problem::Invisible},                // word joiner
        {"Bob\xC2\xAD", Problem::Invisible}, // soft hyphen
        {"B\xCD\x8F"
         "ob",
         Problem::Invisible},                             // combining grapheme joiner
        {"e\xCC\x81\xCC\x81x", Problem::Invisible},       // the same mark twice
        {"\xE3\x85\xA4\xE3\x85\xA4", Problem::Invisible}, // Hangul fillers
        {"   ", Problem::Invisible},                      // blank
        {"\xE2\x80\xAE"
         "boB",
         Problem::BidiControl},                    // right-to-left override
        {"Bob\xE2\x80\x8F", Problem::BidiControl}, // right-to-left mark
        {"a\xE2\x81\xA6"
         "b\xE2\x81\xA9",
         Problem::BidiControl}, // isolates
        {"B\xD0\xBE"
         "b",
         Problem::MixedScript},                  // Cyrillic o in Latin
        {"\xCE\x91lex", Problem::MixedScript},   // Greek Alpha in Latin
        {"p\xD0\xB0ypal", Problem::MixedScript}, // Cyrillic a
    };
    for (const Case& c : cases)
        EXPECT_EQ(safety.Check(c.name), c.problem) << testing::PrintToString(std::string(c.name));
}

TEST(NameSafetyTest, LookAlikesShareAKey)
{
    const std::string bob = NameSafety::Key("Bob");
    EXPECT_EQ(bob, "bob");
    for (const char* same :
         {"Bob ", " bob", "BOB", "\xEF\xBC\xA2\xEF\xBD\x8F\xEF\xBD\x82", "Bob\xE3\x80\x80"})
        EXPECT_EQ(NameSafety::Key(same), bob) << testing::PrintToString(std::string(same));
    EXPECT_EQ(NameSafety::Key("Be\xCC\x81"
                              "a"),
              NameSafety::Key("B\xC3\xA9"
                              "a"))
        << "decomposed and composed";
    EXPECT_EQ(NameSafety::Key("\xEF\xAC\x81sh"), NameSafety::Key("fish")) << "a ligature";
    EXPECT_EQ(NameSafety::Key("\xE2\x85\xA0V"), NameSafety::Key("iv")) << "Roman numeral one";
    EXPECT_NE(NameSafety::Key("B\xD0\xBE"
                              "b"),
              bob)
        << "other letters stay other letters";
    EXPECT_EQ(NameSafety::Key(" \xE3\x80\x80 "), "");
}

TEST(NameKeyPlanTest, TheOlderNameKeepsTheKey)
{
    const std::vector<NamedAccount> accounts = {
        {1, "Bob ", "bob "}, {2, "BOB", "bob"}, {3, "Ann", "ann"}, {4, "  ", "  "}, {5, "Zed", std::nullopt}};
    std::size_t collisions = 0;
    const auto changes = NameKeyPlan::Plan(accounts, &NameSafety::Key, collisions);
    ASSERT_EQ(changes.size(), 4u) << "Ann's key is right already";
    EXPECT_EQ(changes[0].userSeq, 1);
    EXPECT_EQ(changes[0].key, "bob");
    EXPECT_EQ(changes[1].userSeq, 2);
    EXPECT_FALSE(changes[1].key) << "a later look-alike keeps its name without a key";
    EXPECT_EQ(changes[2].userSeq, 4);
    EXPECT_FALSE(changes[2].key);
    EXPECT_EQ(changes[3].key, "zed");
    EXPECT_EQ(collisions, 2u);
}

TEST(RankBoardTest, RanksTiesAndTopRows)
{
    RankBoard board;
    const std::size_t top = 2;
    EXPECT_TRUE(board.Raise(10, 500, 1, top));
    EXPECT_TRUE(board.Raise(11, 500, 2, top)); // same score later: behind 10
    EXPECT_TRUE(board.Raise(12, 900, 3, top));
    EXPECT_FALSE(board.Raise(13, 100, 4, top)); // below the first two rows
    EXPECT_EQ(board.Find(12)->rank, 1);
    EXPECT_EQ(board.Find(10)->rank, 2);
    EXPECT_EQ(board.Find(11)->rank, 3);
    EXPECT_EQ(board.Find(13)->rank, 4);
    EXPECT_FALSE(board.Find(99));

    EXPECT_FALSE(board.Raise(12, 800, 5, top)); // not better: ignored
    EXPECT_EQ(board.Find(12)->score, 900);
    EXPECT_FALSE(board.WouldImprove(12, 900));
    EXPECT_TRUE(board.WouldImprove(12, 901));
    EXPECT_TRUE(board.Raise(13, 600, 6, top)); // from 4th to 2nd
    const auto rows = board.Top(10);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].userSeq, 12);
    EXPECT_EQ(rows[1].userSeq, 13);
    EXPECT_EQ(rows[2].userSeq, 10);
    EXPECT_EQ(rows[3].userSeq, 11);
    const auto version = board.TopVersion();
    EXPECT_TRUE(board.Remove(12, top));
    EXPECT_GT(board.TopVersion(), version);
    EXPECT_EQ(board.Find(13)->rank, 1);
    EXPECT_EQ(board.Size(), 3u);
}

TEST(RankBoardTest, RankMatchesSortedOrderOnRandomBoard)
{
    RankBoard board;
    std::vector<std::tuple<std::int32_t, std::int64_t, std::int64_t>> expected; // score, order, user
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (std::int64_t user = 1; user <= 2000; ++user)
    {
        const auto score = static_cast<std::int32_t>(next() % 300);
        board.Raise(user, score, user, 50);
        expected.emplace_back(score, user, user);
    }
    std::sort(expected.begin(), expected.end(),
              [](const auto& a, const auto& b)
              {
                  return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) > std::get<0>(b)
                                                          : std::get<1>(a) < std::get<1>(b);
              });
    for (std::size_t i = 0; i < expected.size(); i += 37)
        EXPECT_EQ(board.Find(std::get<2>(expected[i]))->rank, static_cast<int>(i) + 1);
}

TEST(OpenStorageTest, RefusedAddressIsNotEchoedWithItsPassword)
{
    try
    {
        OpenStorage("postgressql://player:s3cret@db.example/prism");
        ADD_FAILURE() << "an unknown scheme was accepted";
    }
    catch (const StorageError& e)
    {
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace pv::server::test

namespace pv::server::test
{
namespace
{
TEST(ForbiddenNamesTest, ShippedTableLoadsAndRefusesItsOwnWords)
{
    ForbiddenNames table;
    ServerApp::LoadForbiddenNames(table, ""); // the shipped assets/ForbiddenNames.xml
    ASSERT_FALSE(table.dtnrData().empty());
    // A plain word of the table, so that only the table can refuse the name around it.
    std::string word;
    for (const auto& [key, value] : table.dtnrData())
        if (key.size() <= 14 &&
            std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        {
            word = key;
            break;
        }
    ASSERT_FALSE(word.empty());
    const NicknamePolicy policy(table);
    std::string found;
    EXPECT_EQ(table.CheckForibbdenNames("x" + word + "x", found), 2);
    EXPECT_EQ(policy.Check("X" + word + "x"), kNicknameForbidden);
    EXPECT_EQ(policy.Check("Xq"), kNicknameAccepted);
}
} // namespace
} // namespace pv::server::test
