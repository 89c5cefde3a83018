/*
 * Builds the HTML text of a rankings page out of a RankingsView that the caller has already
 * filled. Render writes the document top to bottom and hands each part to a helper, which returns
 * a finished piece of markup. Text lookups and names stay raw until the point where they enter the
 * markup, so each is escaped there once. The helpers share only the text table and the set of flag
 * codes, and none of them changes either. The player number in view.me travels through the links
 * between the pages, so the highlighted row survives a change of mode or list.
 */
#include "server/web/RankingsPage.h"

#include "client/tables/TextCodes.h"
#include "server/web/HtmlText.h"

#include <array>

namespace pv::server
{
namespace
{
using std::chrono::duration_cast;
using std::chrono::milliseconds;

std::string Escaped(std::string_view text)
{
    return HtmlText::Escape(text);
}

// Counts from the Unix epoch in the unit JavaScript dates use, so the page's script can take the
// numbers as they are.
std::int64_t UnixMilliseconds(std::chrono::system_clock::time_point t)
{
    return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

// Gives the code of a label, not the label itself; Navigation, Board and Head look it up in the
// visitor's language.
std::int32_t ListText(RankingsList list)
{
    switch (list)
    {
    case RankingsList::ThisWeek:
        return TextCode::kRankingTabThisWeek;
    case RankingsList::LastWeek:
        return TextCode::kRankingTabLastWeek;
    case RankingsList::AllTime:
        return TextCode::kRankingTabAllTime;
    }
    // Reached only by a value outside the enum; it falls back to this week, as RankingsListSlug
    // does.
    return TextCode::kRankingTabThisWeek;
}

/// A link of a navigation bar; the current page's is marked for the eye and for screen readers.
std::string Tab(const std::string& address, const std::string& label, bool current)
{
    return std::string("<a href=\"") + Escaped(address) + "\"" + (current ? " aria-current=\"page\"" : "") +
           ">" + Escaped(label) + "</a>";
}

/// A two-letter country code in lower case, or "" when the text is not one.
std::string CountryCode(std::string_view country)
{
    // The size is in bytes, so one two-byte UTF-8 letter passes here and is turned down by the
    // letter test below.
    if (country.size() != 2)
        return {};
    std::string code;
    for (const char c : country)
    {
        // Compares plain ASCII ranges, so the server's locale has no say: "KR" and "kr" both give
        // "kr", "K1" gives "". As only a to z can come out, Row puts the code into an address and
        // attributes without escaping.
        if (c >= 'A' && c <= 'Z')
            code.push_back(static_cast<char>(c - 'A' + 'a'));
        else if (c >= 'a' && c <= 'z')
            code.push_back(c);
        else
            return {};
    }
    return code;
}

std::string UpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}
} // namespace

// The page keeps a reference to the texts, so they must outlive it; the flag codes become its own.
RankingsPage::RankingsPage(const PageTexts& texts, std::set<std::string> flags)
    : m_texts(texts), m_flags(std::move(flags))
{
}

// ---------------------------------------------------------------------------------------------------------
// Addresses and names
// ---------------------------------------------------------------------------------------------------------

std::string RankingsPage::Address(std::optional<int> mode, std::optional<RankingsList> list, std::int64_t me)
{
    // With mode 1, LastWeek and me 42 the result is "/rankings/time-attack/last-week?me=42". A
    // list without a mode is ignored, since a list's segment has meaning only after a mode's.
    std::string address = kPrefix;
    if (mode)
    {
        address += "/" + std::string(RankingsModeSlug(*mode));
        if (list)
            address += "/" + std::string(RankingsListSlug(*list));
    }
    if (me > 0)
        address += "?me=" + std::to_string(me);
    return address;
}

// The result is raw text, nickname included; whoever writes it into markup must escape it, as Row
// does.
std::string RankingsPage::ShownName(const RankingsRow& row)
{
    return row.nick.empty() ? "Player" + std::to_string(row.userSeq) : row.nick;
}

std::string RankingsPage::ResetText(std::chrono::seconds remaining, E_LANG language) const
{
    // A reset that has already passed counts as 0, so no negative number follows the prefix.
    const std::int64_t seconds = std::max<std::int64_t>(0, remaining.count());
    // Exactly 3600 seconds still reads as seconds. From 3601 on the division rounds down, so 7199
    // seconds show as 1 hour and 7200 as 2.
    const bool hours = seconds > 3600;
    return Text(language, TextCode::kRankingResetPrefix) + std::to_string(hours ? seconds / 3600 : seconds) +
           Text(language, hours ? TextCode::kRankingResetHours : TextCode::kRankingResetSeconds);
}

// ---------------------------------------------------------------------------------------------------------
// The page
// ---------------------------------------------------------------------------------------------------------

std::string RankingsPage::Render(const RankingsView& view, E_LANG language) const
{
    std::string page = "<!doctype html>\n<html lang=\"" + std::string(PageTexts::Tag(language)) +
                       "\" dir=\"" + (PageTexts::RightToLeft(language) ? "rtl" : "ltr") + "\">\n";
    page += Head(view, language);
    page += "<body>\n<header class=\"top\">\n<h1><a href=\"" + Escaped(Address({}, {}, view.me)) + "\">" +
            Escaped(Text(language, TextCode::kGameTitle)) + "</a></h1>\n<p class=\"subtitle\">" +
            Escaped(Text(language, TextCode::kGameSubtitle)) + "</p>\n";
    page += Navigation(view, language);
    page += Countdown(view, language);
    page += "</header>\n<main id=\"boards\" class=\"" + std::string(view.overview ? "overview" : "single") +
            "\">\n";
    // The boards appear in the order the view holds them; nothing here sorts or filters.
    for (const RankingsBoard& board : view.boards)
        page += Board(view, board, language);
    page += "</main>\n";
    page += Footer(view, language);
    page += "</body>\n</html>\n";
    return page;
}

std::string RankingsPage::Head(const RankingsView& view, E_LANG language) const
{
    // The test for no boards guards front(), which must not be called on an empty vector. A single
    // page is titled by its first board and the chosen list. The parts are joined raw and escaped
    // together below.
    const std::string title =
        view.overview || view.boards.empty()
            ? Text(language, TextCode::kLobbyRanking)
            : BoardTitle(view.boards.front(), language) + " · " + Text(language, ListText(view.list));
    // The "data:," icon is an empty picture given in place, which keeps browsers from asking for
    // /favicon.ico. With defer the script runs after the document has been parsed, so it can find
    // the elements it works on.
    return "<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, viewport-fit=cover\">\n"
           "<meta name=\"theme-color\" content=\"#05060f\">\n<link rel=\"icon\" href=\"data:,\">\n"
           "<title>" +
           Escaped(title + " · " + Text(language, TextCode::kGameTitle)) +
           "</title>\n"
           "<link rel=\"stylesheet\" href=\"" +
           std::string(kPrefix) + "/rankings.css\">\n<script src=\"" + kPrefix +
           "/rankings.js\" defer></script>\n</head>\n";
}

std::string RankingsPage::Navigation(const RankingsView& view, E_LANG language) const
{
    std::string nav = "<nav class=\"modes\">";
    for (const int mode : {0, 1})
    {
        // On a single page the mode links keep the list: from Challenge, last week, the other tab
        // leads to Time Attack, last week. The overview has no list to keep, so its links name the
        // mode alone.
        const std::optional<RankingsList> list =
            view.overview ? std::nullopt : std::optional<RankingsList>(view.list);
        const std::int32_t label = mode == 0 ? TextCode::kLobbyChallenge : TextCode::kLobbyTimeAttack;
        // On the overview neither mode is marked current, whatever view.mode holds.
        nav += Tab(Address(mode, list, view.me), Text(language, label), !view.overview && view.mode == mode);
    }
    nav += "</nav>\n";
    if (view.overview)
        return nav;
    nav += "<nav class=\"lists\">";
    for (const RankingsList list : {RankingsList::ThisWeek, RankingsList::LastWeek, RankingsList::AllTime})
        nav += Tab(Address(view.mode, list, view.me), Text(language, ListText(list)), view.list == list);
    return nav + "</nav>\n";
}

std::string RankingsPage::Countdown(const RankingsView& view, E_LANG language) const
{
    // The cast drops the fraction of a second, and the result is negative when now is past the
    // reset; ResetText takes care of that.
    const auto remaining = std::chrono::duration_cast<std::chrono::seconds>(view.nextReset - view.now);
    // The span already holds the finished wording, so it reads correctly without script. The
    // attributes carry the same three texts and both times; with the server's own time beside the
    // reset, the time left can be worked out without trusting the visitor's clock.
    return "<p class=\"reset\"><span id=\"reset\" data-reset-at=\"" +
           std::to_string(UnixMilliseconds(view.nextReset)) + "\" data-now=\"" +
           std::to_string(UnixMilliseconds(view.now)) + "\" data-prefix=\"" +
           Escaped(Text(language, TextCode::kRankingResetPrefix)) + "\" data-hours=\"" +
           Escaped(Text(language, TextCode::kRankingResetHours)) + "\" data-seconds=\"" +
           Escaped(Text(language, TextCode::kRankingResetSeconds)) + "\">" +
           Escaped(ResetText(remaining, language)) + "</span></p>\n";
}

std::string RankingsPage::BoardTitle(const RankingsBoard& board, E_LANG language) const
{
    // Every mode other than 0 takes the Time Attack title, the same split as in RankingsModeSlug.
    return Text(language,
                board.mode == 0 ? TextCode::kRankingTitleChallenge : TextCode::kRankingTitleTimeAttack);
}

std::string RankingsPage::Board(const RankingsView& view, const RankingsBoard& board, E_LANG language) const
{
    // The id ties the section to its heading for screen readers. It is built from the mode alone,
    // so it stays unique only while a view holds at most one board per mode.
    const std::string id = "board-" + std::string(RankingsModeSlug(board.mode));
    // Escaped here once; both branches below insert it as it is.
    const std::string title = Escaped(BoardTitle(board, language));
    std::string html = "<section class=\"board\" aria-labelledby=\"" + id + "\">\n<h2 id=\"" + id + "\">";
    html += view.overview ? "<a href=\"" + Escaped(Address(board.mode, {}, view.me)) + "\">" + title + "</a>"
                          : title;
    html += " <span class=\"list\">" + Escaped(Text(language, ListText(board.list))) + "</span></h2>\n";
    if (board.rows.empty())
    {
        html += "<p class=\"empty\">" + Escaped(Text(language, TextCode::kRankingEmpty)) + "</p>\n";
    }
    else
    {
        html += "<table class=\"rows\">\n<thead><tr><th scope=\"col\" class=\"rank\">" +
                Escaped(Text(language, TextCode::kRankingColumnRank)) +
                "</th><th scope=\"col\" class=\"flag\"><span class=\"hidden\">" +
                Escaped(Text(language, TextCode::kRankingColumnCountry)) +
                "</span></th><th scope=\"col\" class=\"name\">" +
                Escaped(Text(language, TextCode::kRankingColumnName)) +
                "</th><th scope=\"col\" class=\"score\">" +
                Escaped(Text(language, TextCode::kRankingColumnScore)) + "</th></tr></thead>\n<tbody>\n";
        for (const RankingsRow& row : board.rows)
            html += Row(row, view.me);
        html += "</tbody>\n</table>\n";
    }
    // Drawn whether or not the board has rows. It is a table of its own without a heading row, and
    // goes through Row, so the cells match those above.
    if (board.own)
    {
        html += "<h3 class=\"own\">" + Escaped(Text(language, TextCode::kRankingMyRank)) +
                "</h3>\n<table class=\"rows own\">\n<tbody>\n" + Row(*board.own, view.me) +
                "</tbody>\n</table>\n";
    }
    return html + "</section>\n";
}

std::string RankingsPage::Row(const RankingsRow& row, std::int64_t me) const
{
    // Without the test for me above 0, a visitor who named no player would match a row whose
    // userSeq is 0.
    const bool mine = me > 0 && row.userSeq == me;
    std::string html = mine ? "<tr class=\"me\" aria-current=\"true\">" : "<tr>";
    const std::string rank = std::to_string(row.rank);
    // Places 1 to 3 get a medal with a class of their own, "m1" to "m3"; other ranks are plain
    // numbers.
    html += row.rank >= 1 && row.rank <= 3
                ? "<td class=\"rank\"><span class=\"medal m" + rank + "\">" + rank + "</span></td>"
                : "<td class=\"rank\">" + rank + "</td>";
    const std::string code = CountryCode(row.country);
    // A picture is linked only for a code in m_flags, so an unknown country causes no failing
    // request. The empty cell in the other case keeps name and score under their headings.
    if (!code.empty() && m_flags.count(code) != 0)
        html += "<td class=\"flag\"><img src=\"" + std::string(kPrefix) + "/flags/" + code + ".png\" alt=\"" +
                UpperCase(code) + "\" title=\"" + UpperCase(code) + "\" width=\"16\" height=\"11\"></td>";
    else
        html += "<td class=\"flag\"></td>";
    html += "<td class=\"name\"><bdi>" + Escaped(ShownName(row)) + "</bdi></td><td class=\"score\">" +
            std::to_string(row.score) + "</td></tr>\n";
    return html;
}

std::string RankingsPage::Footer(const RankingsView& view, E_LANG language) const
{
    std::string footer = "<footer>\n<p>" + Escaped(Text(language, TextCode::kRankingWeeklyNote)) + "</p>\n";
    if (view.playLink)
        footer += "<p><a class=\"play\" href=\"/\">" + Escaped(Text(language, TextCode::kBombOfferPlay)) +
                  "</a></p>\n";
    return footer + "</footer>\n";
}

} // namespace pv::server
