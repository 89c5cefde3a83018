// The public rankings pages: the renderer on its own (escaping, texts, countdown) and the pages of a real
// server on loopback with players named in several scripts.
#include "server/web/RankingsPage.h"
#include "server/web/AcceptLanguage.h"
#include "server/web/HtmlText.h"
#include "server/web/PageTexts.h"
#include "tests/server/RawHttpConnection.h"
#include "tests/server/TestServer.h"

#include "client/tables/TextCodes.h"
#include "server/http/Gzip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace pv::server::test
{
namespace
{
// The moment every test here starts from: ViewOf uses it as the page's now, and RankingsServerTest
// gives it to each new server as its clock. The next reset is Sunday 27 December 23:00 UTC, 113
// hours later. Changing this date breaks the literal week=202652 links and the later dates that
// tests set to move one or two weeks on.
const Clock::TimePoint kWednesday = Utc(2026, 12, 23, 6, 0, 0); // ranking week 202652

// Loads the language table once, on the first call, and hands every test the same object by
// reference. A load failure is recorded against whichever test calls first; later callers get the
// same object without a second report.
const PageTexts& ShippedTexts()
{
    static const PageTexts texts = []
    {
        PageTexts t;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
        // return the texts.
        EXPECT_TRUE(t.LoadFromFile(std::string(PV_ASSETS_DIR) + "/language_table.xml", &error)) << error;
        return t;
    }();
    return texts;
}

/// Every piece of text between `open` and the next `close`, in order.
std::vector<std::string> Cells(const std::string& text, const std::string& open, const std::string& close)
{
    // An opening marker inside a cell stays part of that cell's text, so nested markers give one
    // entry, not two.
    std::vector<std::string> out;
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at))
    {
        at += open.size();
        const std::size_t end = text.find(close, at);
        // An opening marker with no closing one ends the search, and the unfinished piece is left
        // out.
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(at, end - at));
        // The search goes on from the closing marker itself, so an opening marker directly behind
        // it is still found: "<bdi>A</bdi><bdi>B</bdi>" gives A and B.
        at = end;
    }
    return out;
}

/// The text without its tags.
std::string Untagged(const std::string& html)
{
    std::string out;
    bool inTag = false;
    for (const char c : html)
    {
        // Both brackets are dropped and only switch the state, so "<span>2</span>" leaves "2".
        // Escaped brackets such as "&lt;" are plain characters here and stay as they are.
        if (c == '<' || c == '>')
            inTag = c == '<';
        else if (!inTag)
            out.push_back(c);
    }
    return out;
}

// The names come back as they stand in the page, still escaped, so a test has to expect
// "&lt;script&gt;" and not "<script>".
std::vector<std::string> Names(const std::string& html)
{
    return Cells(html, "<bdi>", "</bdi>");
}

// The search moves on one character after each hit, so overlapping hits count too. Passing an
// unclosed tag such as "<script" counts the tag whatever attributes follow.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------------------
// Escaping and the renderer
// ---------------------------------------------------------------------------------------------------------

TEST(HtmlTextTest, EscapesMarkupAndRepairsBrokenText)
{
    struct Case
    {
        std::string text;
        std::string escaped;
    };
    // The expected values hold two rules. Invalid UTF-8 gives one U+FFFD (EF BF BD) for each bad
    // byte, so the three-byte surrogate gives three. A control character that is validly encoded
    // gives one for the whole character, so C2 85 gives one and not two. Some literals are split
    // before "b" because a hex escape takes in every hex digit that follows, and "\xFFb" would be
    // read as a single escape.
    const Case cases[] = {
        {"<script>", "&lt;script&gt;"},
        {"a&b", "a&amp;b"},
        {"\"><img src=x>", "&quot;&gt;&lt;img src=x&gt;"},
        {"it's", "it&#39;s"},
        {"&lt;", "&amp;lt;"},
        {"김민준 محمد สมชาย", "김민준 محمد สมชาย"},
        {"Zoe\xCC\x88", "Zoe\xCC\x88"}, // a combining mark stays with its letter
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},                                                    // a stray byte
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // a cut sequence
        {"\xC0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // an overlong '<'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"a\nb\x7F\xC2\x85", "a\xEF\xBF\xBD"
                             "b\xEF\xBF\xBD\xEF\xBF\xBD"}, // controls, C1 included
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlText::Escape(c.text), c.escaped) << c.text;
}

// Builds the smallest view the renderer tests need: a single board, Challenge for this week, with
// no own row. That board is boards[0], which a test may change afterwards. The default me of 0
// matches none of the rows used here, so no row is highlighted.
RankingsView ViewOf(std::vector<RankingsRow> rows, std::int64_t me = 0)
{
    RankingsView view;
    view.mode = 0;
    view.list = RankingsList::ThisWeek;
    view.me = me;
    view.now = kWednesday;
    view.nextReset = Utc(2026, 12, 27, 23, 0, 0);
    view.boards.push_back({.mode = 0, .list = RankingsList::ThisWeek, .rows = std::move(rows), .own = {}});
    return view;
}

// Only "kr" is passed as a known flag, so the first row, whose country is "KR", is the one that
// may produce an image. The other countries are markup, a broken code and an empty string, and
// none of them may reach the page as a tag or a flag address. The name "a&amp;b" has to come out
// as "a&amp;amp;b": names are taken as typed text, never as text that is already escaped.
TEST(RankingsPageTest, NamesAndCountriesFromOutsideNeverBecomeMarkup)
{
    const RankingsPage page(ShippedTexts(), {"kr"});
    const std::vector<RankingsRow> rows = {
        {1, 11, 900, "<script>", "KR"},
        {2, 12, 800, "</td><b>x", "\"><script>"},
        {3, 13, 700, "<img src=x>", "k\""},
        {4, 14, 600, "a&amp;b", ""},
    };
    const std::string html = page.Render(ViewOf(rows), LANG_ENG);
    EXPECT_EQ(Count(html, "<script"), 1u) << "only the page's own script";
    EXPECT_EQ(Count(html, "<img"), 1u) << "only the one real flag";
    EXPECT_EQ(Count(html, "<b>"), 0u);
    EXPECT_NE(html.find("<bdi>&lt;script&gt;</bdi>"), std::string::npos);
    EXPECT_NE(html.find("<bdi>&lt;/td&gt;&lt;b&gt;x</bdi>"), std::string::npos);
    EXPECT_NE(html.find("<bdi>a&amp;amp;b</bdi>"), std::string::npos);
    EXPECT_NE(html.find("src=\"/rankings/flags/kr.png\" alt=\"KR\""), std::string::npos);
    // The top ranks are wrapped in a medal span, so the tags are removed before the numbers are
    // compared.
    std::vector<std::string> ranks = Cells(html, "<td class=\"rank\">", "</td>");
    std::transform(ranks.begin(), ranks.end(), ranks.begin(), Untagged);
    EXPECT_EQ(ranks, (std::vector<std::string>{"1", "2", "3", "4"}));
}

// Covers both places where the visitor can appear. Player 22 is in the list, so their row there is
// marked. Player 77 is not, so the row given as the board's own is shown under a "My Rank"
// heading. The row values are rank, player number, score, name and country, in that order.
TEST(RankingsPageTest, HighlightsThePlayerAndShowsTheirPlaceBelowTheList)
{
    const RankingsPage page(ShippedTexts(), {});
    RankingsView view = ViewOf({{1, 21, 500, "Ann", "US"}, {2, 22, 400, "", "US"}}, 22);
    const std::string html = page.Render(view, LANG_ENG);
    // Exactly one marked row: a player who is already in the list must not be repeated below it.
    EXPECT_EQ(Count(html, "aria-current=\"true\""), 1u);
    EXPECT_NE(
        html.find("<tr class=\"me\" aria-current=\"true\"><td class=\"rank\"><span class=\"medal m2\">2"),
        std::string::npos);
    EXPECT_NE(html.find("<bdi>Player22</bdi>"), std::string::npos) << "a player without a nickname";
    EXPECT_NE(html.find("href=\"/rankings/challenge/last-week?me=22\""), std::string::npos) << "tabs keep me";

    view.me = 77;
    // Rank 73 is expected as a bare number in its cell, while rank 2 above sits in a medal span.
    view.boards[0].own = RankingsRow{73, 77, 120, "Me", "FR"};
    const std::string below = page.Render(view, LANG_ENG);
    EXPECT_NE(below.find("<h3 class=\"own\">My Rank</h3>"), std::string::npos);
    EXPECT_NE(below.find("<tr class=\"me\" aria-current=\"true\"><td class=\"rank\">73</td>"),
              std::string::npos);
}

TEST(RankingsPageTest, ArabicPagesAreRightToLeftAndEveryLanguageHasTheTexts)
{
    const PageTexts& texts = ShippedTexts();
    EXPECT_EQ(texts.LanguageCount(), std::size_t(kLanguageCount));
    // The texts that each language must supply. A code added here is checked for being present and
    // for differing from English in every language.
    const std::int32_t codes[] = {
        TextCode::kGameTitle,          TextCode::kGameSubtitle,          TextCode::kLobbyChallenge,
        TextCode::kLobbyTimeAttack,    TextCode::kRankingTitleChallenge, TextCode::kRankingTitleTimeAttack,
        TextCode::kRankingTabThisWeek, TextCode::kRankingTabLastWeek,    TextCode::kRankingTabAllTime,
        TextCode::kRankingResetPrefix, TextCode::kRankingResetHours,     TextCode::kRankingResetSeconds,
        TextCode::kRankingMyRank,      TextCode::kRankingColumnRank,     TextCode::kRankingColumnName,
        TextCode::kRankingColumnScore, TextCode::kRankingColumnCountry,  TextCode::kRankingEmpty,
        TextCode::kRankingWeeklyNote,  TextCode::kLobbyRanking};
    const RankingsPage page(texts, {});
    for (int l = 0; l < kLanguageCount; ++l)
    {
        // The loop relies on the language values running from 0 to kLanguageCount - 1 without
        // gaps.
        const auto language = static_cast<E_LANG>(l);
        // Rendered without rows so that the message for an empty list appears and can be checked
        // below.
        const std::string html = page.Render(ViewOf({}), language);
        for (const std::int32_t code : codes)
        {
            const std::string& text = texts.Text(language, code);
            EXPECT_FALSE(text.empty()) << PageTexts::Tag(language) << " " << code;
            // A text equal to the English one is taken as a sign of a missing translation. The
            // game title and the reset prefix are let through, as they may be the same in several
            // languages. Another text that is rightly identical to English would need the same
            // exception.
            EXPECT_TRUE(l == LANG_ENG || code == TextCode::kGameTitle || text != texts.Text(LANG_ENG, code) ||
                        code == TextCode::kRankingResetPrefix)
                << PageTexts::Tag(language) << " " << code << " falls back to English";
        }
        EXPECT_NE(html.find(std::string("<html lang=\"") + std::string(PageTexts::Tag(language)) +
                            "\" dir=\"" + (language == LANG_ARB ? "rtl" : "ltr") + "\">"),
                  std::string::npos);
        EXPECT_NE(html.find(HtmlText::Escape(texts.Text(language, TextCode::kRankingEmpty))),
                  std::string::npos);
    }
    // Arabic stays in logical order: the browser lays it out (the game reverses its runs for its own labels).
    EXPECT_EQ(texts.Text(LANG_ARB, TextCode::kRankingTabThisWeek), "هذا الأسبوع");
}

// Hours are shown only above 3600 seconds and are rounded down: 3601 gives 1 hour, and 158 * 3600
// + 59 gives 158. Exactly 3600 is still shown in seconds. A reset that has already passed is held
// at 0, so -5 does not turn into a positive count behind the minus sign.
TEST(RankingsPageTest, CountdownCountsHoursThenSecondsAsTheGameDoes)
{
    const RankingsPage page(ShippedTexts(), {});
    struct Case
    {
        std::int64_t seconds;
        E_LANG language;
        std::string text;
    };
    const Case cases[] = {
        {158 * 3600 + 59, LANG_ENG, "Reset : -158 HOURS"},
        {3601, LANG_ENG, "Reset : -1 HOURS"},
        {3600, LANG_ENG, "Reset : -3600 SECOND(S)"},
        {1800, LANG_ENG, "Reset : -1800 SECOND(S)"},
        {-5, LANG_ENG, "Reset : -0 SECOND(S)"},
        {7200, LANG_ARB, "إعادة الضبط : -2 ساعة"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page.ResetText(std::chrono::seconds(c.seconds), c.language), c.text) << c.seconds;
}

TEST(PageTextsTest, ChoosesTheVisitorsLanguage)
{
    struct Case
    {
        std::string header;
        E_LANG language;
    };
    // The cases fix how ranges compete. Weight goes before position, so "de-CH;q=0.1, fr;q=0.9"
    // gives French. A weight of 0 rules a language out, so "en;q=0, ja;q=0.5" gives Japanese.
    // Unknown languages are passed over for the next known one, and English is the answer when
    // nothing matches. For Chinese, the region or script decides between the two tables, and plain
    // "zh" gives the LANG_CHI one.
    const Case cases[] = {
        {"", LANG_ENG},
        {"ko-KR,ko;q=0.9,en-US;q=0.8", LANG_KOR},
        {"zh-TW", LANG_TAI},
        {"zh-Hant-HK", LANG_TAI},
        {"zh-CN,zh;q=0.9", LANG_CHI},
        {"zh", LANG_CHI},
        {"ar-SA", LANG_ARB},
        {"ar-MA", LANG_ARB},
        {"th", LANG_THA},
        {"pt-BR", LANG_POR},
        {"de-CH;q=0.1, fr;q=0.9", LANG_FRA},
        {"en;q=0, ja;q=0.5", LANG_JAP},
        {"xx-YY, *", LANG_ENG},
        {"ja;q=abc, vi", LANG_VTN}, // a malformed weight drops its range
        {"JA_jp", LANG_JAP},        // case and underscores as some clients send them
        {"sr-Latn-RS, it;q=0.2", LANG_ITA},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShippedTexts().Choose(c.header), c.language) << c.header;

    // A thousand unknown ranges at 0.9 come before "ko", which has the default weight of 1 and
    // would win if it were read. English as the result shows that the list is cut by position
    // before weights are compared.
    std::string flood;
    for (int i = 0; i < 1000; ++i)
        flood += "xx-" + std::to_string(i) + ";q=0.9,";
    EXPECT_EQ(AcceptLanguage::Ranges(flood + "ko").size(), AcceptLanguage::kMaxRanges);
    EXPECT_EQ(ShippedTexts().Choose(flood + "ko"), LANG_ENG) << "only the first ranges count";
}

// ---------------------------------------------------------------------------------------------------------
// The pages of a running server
// ---------------------------------------------------------------------------------------------------------

RawResponse Fetch(int port, const std::string& path, const std::string& fields = "",
                  const std::string& method = "GET")
{
    // The blank line that ends the header is added here, so each field passed in must bring its
    // own "\r\n".
    const std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
    RawHttpConnection connection(port);
    // A reply to HEAD announces the length of a body that is never sent, so the reader is told not
    // to wait for one.
    const auto response =
        connection.Send(request) ? connection.Read(method != "HEAD") : std::optional<RawResponse>();
    EXPECT_TRUE(response) << request;
    // After a failed exchange the caller gets a default response and the failure is already
    // recorded, so tests can use the result without checking it.
    return response.value_or(RawResponse{});
}

// The first four members are a test's input. The player number stays 0 until Seed has logged the
// player in.
struct Player
{
    std::string device;
    std::string country;
    std::string nick;
    std::int32_t score;
    std::int64_t userSeq = 0;
};

// Gives each test its own server on SQLite, with the clock at kWednesday. Tests fill it through
// Seed, move time through the server's clock and read the result back as pages through Fetch.
class RankingsServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServerConfig config = TestServer::Defaults();
        // Short enough that a sixth player falls outside the list and has to be shown below it.
        config.ranking.topN = 5;
        m_server = std::make_unique<TestServer>("sqlite", kWednesday, config);
    }

    /// Logs each player in, names them and submits their score for this week in Challenge.
    void Seed(std::vector<Player>& players)
    {
        // The players are taken by reference so that the test can read the assigned numbers
        // afterwards, for links and for the names of unnamed players.
        for (Player& p : players)
        {
            p.userSeq = m_server->Login(p.device, p.country);
            const std::string seq = std::to_string(p.userSeq);
            // An empty nickname is not sent at all, which leaves the player unnamed and lets a
            // test check the "Player" plus number form.
            if (!p.nick.empty())
            {
                const Exchange named =
                    m_server->Post({{"cmd", "nickname"}, {"userseq", seq}, {"nick", p.nick}});
                // ASSERT leaves only Seed, not the calling test. Players after the failed one then
                // have neither a number nor a score.
                ASSERT_EQ(named.One("NICKNAME")["iResultCode"], "1") << p.nick;
            }
            // The score goes to the week that is current at the time of the call, so Seed has to
            // run before a test moves the clock if the scores are to belong to week 202652.
            m_server->InputRank(p.userSeq, 0, p.score, m_server->App().Ranking().CurrentWeekKey());
        }
    }

    int Port() const { return m_server->Port(); }

    std::unique_ptr<TestServer> m_server;
};

TEST_F(RankingsServerTest, RowsInOrderNamesInEveryScriptEscapedRightToLeftForArabic)
{
    // Listed from best to worst score, so a player's rank is their index plus one, and players[5]
    // below is rank 6, the one just outside the list of five.
    std::vector<Player> players = {
        {"d-ar", "SA", "محمد علي", 9100},  {"d-th", "TH", "สมชาย", 8800},
        {"d-zh", "CN", "王小明", 8700},    {"d-ko", "KR", "김민준", 8600},
        {"d-xss", "US", "<script>", 8500}, {"d-mark", "FR", "Zoe\xCC\x88", 100},
    };
    Seed(players);
    const RawResponse page =
        Fetch(Port(), "/rankings/challenge/this-week", "Accept-Language: ar-SA,ar;q=0.9\r\n");
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.Field("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page.Field("Content-Language"), "ar");
    EXPECT_NE(page.Field("Content-Security-Policy").find("script-src 'self'"), std::string::npos);
    EXPECT_NE(page.body.find("<html lang=\"ar\" dir=\"rtl\">"), std::string::npos);
    EXPECT_EQ(Names(page.body),
              (std::vector<std::string>{"محمد علي", "สมชาย", "王小明", "김민준", "&lt;script&gt;"}))
        << "the first five (--top), best first";
    EXPECT_EQ(Cells(page.body, "<td class=\"score\">", "</td>"),
              (std::vector<std::string>{"9100", "8800", "8700", "8600", "8500"}));
    EXPECT_EQ(Count(page.body, "<script"), 1u);
    EXPECT_NE(page.body.find("/rankings/flags/sa.png"), std::string::npos);

    // The sixth player opens the page from the game's share: their row is shown below the list.
    const std::string mine = "/rankings/challenge?week=202652&me=" + std::to_string(players[5].userSeq);
    const RawResponse own = Fetch(Port(), mine, "Accept-Language: fr-FR\r\n");
    EXPECT_NE(own.body.find("<tr class=\"me\" aria-current=\"true\"><td class=\"rank\">6</td>"),
              std::string::npos);
    EXPECT_NE(own.body.find("<bdi>Zoe\xCC\x88</bdi>"), std::string::npos);
    EXPECT_NE(own.body.find("<html lang=\"fr\" dir=\"ltr\">"), std::string::npos);
}

TEST_F(RankingsServerTest, ASharedWeekFindsItsListOnceTheWeekHasPassed)
{
    std::vector<Player> players = {{"d-1", "KR", "Alpha", 500}, {"d-2", "KR", "Beta", 400}};
    Seed(players);
    // The link is for Time Attack although Seed only submits Challenge scores. That is enough
    // here, as this part looks at which tab is selected and not at the rows.
    const std::string shared = "/rankings/time-attack?week=202652&me=" + std::to_string(players[0].userSeq);
    // Returns the list name of the tab marked as the current page, or an empty string if there is
    // none. Each cell starts right after "/rankings/time-attack/", so it begins with the list
    // name, and cutting at the first "?" or quote removes the query and the rest of the tag:
    // "last-week?me=1" becomes "last-week".
    const auto selectedList = [&](const std::string& path)
    {
        const std::vector<std::string> nav =
            Cells(Fetch(Port(), path).body, "<nav class=\"lists\">", "</nav>");
        const std::string link = "<a href=\"/rankings/time-attack/";
        for (const std::string& tab : nav.empty() ? std::vector<std::string>() : Cells(nav[0], link, "</a>"))
            if (tab.find("aria-current=\"page\"") != std::string::npos)
                return tab.substr(0, tab.find_first_of("?\""));
        return std::string();
    };
    EXPECT_EQ(selectedList(shared), "this-week");
    m_server->ClockRef().Set(Utc(2026, 12, 30, 6, 0, 0)); // week 202701
    EXPECT_EQ(selectedList(shared), "last-week");
    // Two weeks on, neither weekly list covers week 202652 any more, so the link falls back to the
    // all-time list.
    m_server->ClockRef().Set(Utc(2027, 1, 6, 6, 0, 0));
    EXPECT_EQ(selectedList(shared), "all-time");
    // A week that is not a number is ignored and the default list is shown.
    EXPECT_EQ(selectedList("/rankings/time-attack?week=banana"), "this-week");

    // Challenge scores of the first week: on last week's list once the week has moved on.
    m_server->ClockRef().Set(Utc(2026, 12, 30, 6, 0, 0));
    const RawResponse last = Fetch(Port(), "/rankings/challenge/last-week");
    EXPECT_EQ(Names(last.body), (std::vector<std::string>{"Alpha", "Beta"}));
    const RawResponse now = Fetch(Port(), "/rankings/challenge/this-week");
    EXPECT_TRUE(Names(now.body).empty());
    EXPECT_NE(now.body.find("<p class=\"empty\">No records yet</p>"), std::string::npos);
}

TEST_F(RankingsServerTest, ANewBestShowsAtOnceANewNameWithinSeconds)
{
    std::vector<Player> players = {{"d-1", "KR", "Alpha", 500}, {"d-2", "KR", "", 400}};
    Seed(players);
    // Each call fetches the page anew, so every comparison below sees the server's state at that
    // moment.
    const auto names = [&] { return Names(Fetch(Port(), "/rankings/challenge").body); };
    const std::string unnamed = "Player" + std::to_string(players[1].userSeq);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", unnamed}));
    m_server->InputRank(players[1].userSeq, 0, 600, m_server->App().Ranking().CurrentWeekKey());
    EXPECT_EQ(names(), (std::vector<std::string>{unnamed, "Alpha"})) << "the boards are read at every page";
    const Exchange named = m_server->Post(
        {{"cmd", "nickname"}, {"userseq", std::to_string(players[1].userSeq)}, {"nick", "Gamma"}});
    ASSERT_EQ(named.One("NICKNAME")["iResultCode"], "1");
    // A new name may take a while to appear, so the page is polled for up to 10 seconds of real
    // time, independent of the clock that tests set on the server. If the time runs out, the
    // comparison after the loop reports the names that were found.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (names().front() != "Gamma" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(names(), (std::vector<std::string>{"Gamma", "Alpha"}));
}

TEST_F(RankingsServerTest, CountdownIsTheServersTimeToTheReset)
{
    // Half an hour before the reset is below the one-hour limit, so the text has to count in
    // seconds: 30 * 60 = 1800.
    m_server->ClockRef().Set(Utc(2026, 12, 27, 22, 30, 0)); // 23:30 on the game's reset clock
    const RawResponse page = Fetch(Port(), "/rankings");
    // The page carries the reset as milliseconds since the epoch, an absolute time, next to the
    // text that the server has already worked out.
    const std::int64_t reset =
        std::chrono::duration_cast<std::chrono::milliseconds>(Utc(2026, 12, 27, 23, 0, 0).time_since_epoch())
            .count();
    EXPECT_NE(page.body.find("data-reset-at=\"" + std::to_string(reset) + "\""), std::string::npos);
    EXPECT_NE(page.body.find(">Reset : -1800 SECOND(S)</span>"), std::string::npos);
    EXPECT_EQ(Count(page.body, "<section class=\"board\""), 2u) << "the overview shows both modes";
}

TEST_F(RankingsServerTest, AnswersEveryRequestUnderItsPrefix)
{
    struct Case
    {
        std::string method;
        std::string path;
        int status;
        std::string type;
    };
    // The content type shows which part answered: unknown pages get an HTML 404, unknown flags a
    // plain text one, and a path that merely starts with the same letters gets the server's JSON
    // reply. The encoded slash in "..%2Fkr.png" must not lead to the existing kr.png.
    const Case cases[] = {
        {"GET", "/rankings", 200, "text/html; charset=utf-8"},
        {"GET", "/rankings/", 200, "text/html; charset=utf-8"},
        {"GET", "/rankings/time-attack/", 200, "text/html; charset=utf-8"},
        {"HEAD", "/rankings/challenge/all-time", 200, "text/html; charset=utf-8"},
        {"GET", "/rankings/rankings.css", 200, "text/css; charset=utf-8"},
        {"GET", "/rankings/rankings.js", 200, "text/javascript; charset=utf-8"},
        {"GET", "/rankings/flags/kr.png", 200, "image/png"},
        {"GET", "/rankings/flags/zz.png", 404, "text/plain; charset=utf-8"},
        {"GET", "/rankings/flags/..%2Fkr.png", 404, "text/plain; charset=utf-8"},
        {"GET", "/rankings/chess", 404, "text/html; charset=utf-8"},
        {"GET", "/rankings/challenge/next-week", 404, "text/html; charset=utf-8"},
        {"GET", "/rankings/challenge/this-week/x", 404, "text/html; charset=utf-8"},
        {"POST", "/rankings", 405, "text/html; charset=utf-8"},
        {"GET", "/rankingsx", 404, "application/json"}, // not ours: the server's own not-found reply
    };
    for (const Case& c : cases)
    {
        const RawResponse reply =
            Fetch(Port(), c.path, c.method == "POST" ? "Content-Length: 0\r\n" : "", c.method);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(reply.Field("Content-Type"), c.type) << c.path;
    }
    const RawResponse zipped = Fetch(Port(), "/rankings?me=1&me=2", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(zipped.Field("Content-Encoding"), "gzip");
    const std::optional<std::string> text = Gzip::Decompress(zipped.body);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("</html>"), std::string::npos) << "a repeated parameter is ignored, not refused";
    // The first byte of a PNG file is not a letter; the three after it spell "PNG".
    EXPECT_EQ(Fetch(Port(), "/rankings/flags/kr.png").body.substr(1, 3), "PNG");
}

} // namespace
} // namespace pv::server::test
