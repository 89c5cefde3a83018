/*
 * Answers the requests under the rankings prefix. The constructor reads the texts and flag
 * pictures and then builds the page drawer from them; Handle takes the path apart and passes the
 * request to the page, asset, flag or not-found reply. Page gathers the boards from the source
 * into a view and has it rendered. HTML replies go through Html, which builds on Asset, so
 * compression and the common headers are set in one place.
 */
#include "server/web/RankingsPages.h"

#include "client/tables/TextCodes.h"
#include "server/app/Log.h"
#include "server/app/ShippedFiles.h"
#include "server/http/Form.h"
#include "server/http/Gzip.h"
#include "server/http/StaticFiles.h"
#include "server/web/HtmlText.h"
#include "server/web/RankingsAssets.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

namespace pv::server
{
namespace
{
// With default-src 'none' each kind of content has to be allowed by name. Inline style and script
// stay blocked because 'unsafe-inline' is absent, "data:" lets the page's empty icon through, and
// connect-src lets the script fetch the page again. A new kind of resource on the page needs an
// entry here.
constexpr std::string_view kPagePolicy =
    "default-src 'none'; style-src 'self'; script-src 'self'; img-src 'self' data:; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

// The text must be empty or start with '/', which Handle's prefix test ensures. The segments are
// views into it and hold only as long as the request does.
std::vector<std::string_view> Segments(std::string_view rest)
{
    std::vector<std::string_view> segments;
    while (!rest.empty())
    {
        rest.remove_prefix(1); // the '/'
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // An empty piece at the very end is dropped, so "/challenge/" gives just "challenge" and
        // "/" gives nothing. An empty piece before another slash is kept, so "//challenge" gives
        // "" and "challenge" and ends as not found.
        if (!segment.empty() || slash != std::string_view::npos)
            segments.push_back(segment);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    return segments;
}

/// The query of a request target's parameters; none at all when it is malformed.
Form Query(const HttpRequest& request)
{
    const std::size_t mark = request.target.find('?');
    if (mark == std::string::npos)
        return {};
    return Form::Parse(std::string_view(request.target).substr(mark + 1)).value_or(Form{});
}

// A request without the header gets the plain bytes.
bool AcceptsGzip(const HttpRequest& request)
{
    const std::string* encoding = request.headers.Find("Accept-Encoding");
    return encoding && StaticFiles::AcceptsGzip(*encoding);
}

/// A file name "cc.png" of a two-letter lower-case code; the code, or "" for any other name.
std::string FlagCode(std::string_view name)
{
    // Six is two letters and ".png": "kr.png" gives "kr", while "KR.png" and "kor.png" give "".
    if (name.size() != 6 || !name.ends_with(".png"))
        return {};
    for (const char c : name.substr(0, 2))
        if (c < 'a' || c > 'z')
            return {};
    return std::string(name.substr(0, 2));
}

std::optional<std::string> ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The bytes are taken straight from the buffer, so reaching the end does not mark the stream
    // as failed. A file that did not open gives nullopt; an empty one gives an empty string.
    return in ? std::optional<std::string>(bytes.str()) : std::nullopt;
}
} // namespace

RankingsPages::RankingsPages(RankingsSource& source, const Clock& clock, RankingsPagesSettings settings)
    : m_source(source), m_clock(clock), m_settings(std::move(settings))
{
    const std::string table = m_settings.languageTable.empty()
                                  ? ShippedFiles::Locate("language_table.xml").string()
                                  : m_settings.languageTable;
    std::string error;
    // A table that cannot be read does not stop the server; the reason is logged and the pages are
    // served without their labels.
    if (m_texts.LoadFromFile(table, &error))
        Log::Write("rankings pages: texts in " + std::to_string(m_texts.LanguageCount()) +
                   " languages from " + table);
    else
        Log::Write("rankings pages: " + error + "; the pages show no texts");
    LoadFlags(m_settings.flagsDir);
    std::set<std::string> codes;
    for (const auto& [code, bytes] : m_flags)
        codes.insert(code);
    // Built last because the page takes its flag codes at construction; flags loaded later would
    // not be shown. It also refers to this object's m_texts.
    m_page.emplace(m_texts, std::move(codes));
}

void RankingsPages::LoadFlags(const std::string& folder)
{
    // With the error code a folder that cannot be opened does not throw: the loop has no entries,
    // and ec still holds the reason for the log line.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    {
        const std::string code = FlagCode(entry.path().filename().string());
        if (code.empty() || !entry.is_regular_file(ec))
            continue;
        // The pictures are kept in memory, so serving one reads no file. A file that cannot be
        // read is left out, and its country then shows no flag.
        if (std::optional<std::string> bytes = ReadFile(entry.path()))
            m_flags.emplace(code, std::move(*bytes));
    }
    Log::Write("rankings pages: " + std::to_string(m_flags.size()) + " flags from " + folder +
               (ec ? " (" + ec.message() + ")" : ""));
}

std::optional<HttpReply> RankingsPages::Handle(const HttpRequest& request)
{
    const std::string_view prefix = RankingsPage::kPrefix;
    const std::string_view path = request.path;
    // The character after the prefix must be '/' or the end, so "/rankings" and
    // "/rankings/challenge" are taken but "/rankingsx" is not. An empty result tells the caller
    // that the address does not belong here.
    if (!path.starts_with(prefix) || (path.size() > prefix.size() && path[prefix.size()] != '/'))
        return std::nullopt;
    const std::string* acceptLanguage = request.headers.Find("Accept-Language");
    const E_LANG language = m_texts.Choose(acceptLanguage ? *acceptLanguage : std::string());
    if (request.method != "GET" && request.method != "HEAD")
    {
        HttpReply reply = Html("", 405, language, request);
        // HTTP requires a 405 reply to name the methods that are allowed.
        reply.headers.Set("Allow", "GET, HEAD");
        return reply;
    }
    const std::vector<std::string_view> segments = Segments(path.substr(prefix.size()));
    // The fixed names come before the modes, since the mode lookup below would answer them with
    // not found.
    if (segments.size() == 1 && segments[0] == "rankings.css")
        return Asset(RankingsAssets::Style(), "text/css; charset=utf-8", request);
    if (segments.size() == 1 && segments[0] == "rankings.js")
        return Asset(RankingsAssets::Script(), "text/javascript; charset=utf-8", request);
    if (segments.size() == 2 && segments[0] == "flags")
        return Flag(segments[1]);
    if (segments.empty())
        return Page(request, Target{}, language);
    const std::optional<int> mode = RankingsModeFromSlug(segments[0]);
    const std::optional<RankingsList> list =
        segments.size() == 2 ? RankingsListFromSlug(segments[1]) : std::optional<RankingsList>();
    // A missing list is fine, an unknown one is not, and both leave list empty; the segment count
    // tells them apart. "challenge" passes, "challenge/foo" and "challenge/this-week/x" do not.
    if (!mode || segments.size() > 2 || (segments.size() == 2 && !list))
        return NotFound(request, language);
    return Page(request, Target{.overview = false, .mode = *mode, .list = list}, language);
}

HttpReply RankingsPages::Page(const HttpRequest& request, const Target& target, E_LANG language)
{
    const Form query = Query(request);
    RankingsView view;
    view.overview = target.overview;
    view.mode = target.mode;
    // A missing or unacceptable number becomes 0, which the page reads as no player to highlight.
    view.me = query.Integer("me", 1, INT64_MAX).value_or(0);
    view.now = m_clock.Now();
    view.nextReset = m_source.NextReset();
    view.playLink = m_settings.playLink;
    if (target.overview)
    {
        for (const int mode : {0, 1})
            view.boards.push_back(
                m_source.Board(mode, RankingsList::ThisWeek, view.me, m_settings.overviewRows));
    }
    else
    {
        // A shared address names the week it was shared in; by now that week may be last week or older.
        const std::optional<std::int64_t> week = query.Integer("week", 1, INT32_MAX);
        // A list in the path wins over the week parameter, and this week is used when neither is
        // given. The upper limit on week lets the cast to 32 bits keep its value.
        view.list = target.list ? *target.list
                    : week      ? m_source.ListOfWeek(static_cast<std::int32_t>(*week))
                                : RankingsList::ThisWeek;
        view.boards.push_back(m_source.Board(target.mode, view.list, view.me, m_settings.rows));
    }
    HttpReply reply = Html(m_page->Render(view, language), 200, language, request);
    // Counts the rows of the boards shown; the visitor's own place below them is not included.
    for (const RankingsBoard& board : view.boards)
        reply.rows += static_cast<int>(board.rows.size());
    return reply;
}

// Written out by hand because Render needs a filled view. The title is escaped once and used
// twice, and the heading links back to the overview without the player number.
HttpReply RankingsPages::NotFound(const HttpRequest& request, E_LANG language) const
{
    const std::string title = HtmlText::Escape(m_texts.Text(language, TextCode::kLobbyRanking));
    const std::string body = "<!doctype html>\n<html lang=\"" + std::string(PageTexts::Tag(language)) +
                             "\" dir=\"" + (PageTexts::RightToLeft(language) ? "rtl" : "ltr") +
                             "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" "
                             "content=\"width=device-width, initial-scale=1\">\n<title>" +
                             title + "</title>\n<link rel=\"stylesheet\" href=\"" + RankingsPage::kPrefix +
                             "/rankings.css\">\n</head>\n<body>\n<header class=\"top\"><h1><a href=\"" +
                             RankingsPage::kPrefix + "\">" + title + "</a></h1></header>\n</body>\n</html>\n";
    return Html(body, 404, language, request);
}

HttpReply RankingsPages::Flag(std::string_view name) const
{
    HttpReply reply;
    reply.command = "rankings";
    // The asked name is only a key into the loaded pictures and never becomes a file path. A
    // malformed name gives "", which LoadFlags never stores, so it ends in the 404 below.
    const auto it = m_flags.find(FlagCode(name));
    if (it == m_flags.end())
    {
        reply.status = 404;
        reply.headers.Set("Content-Type", "text/plain; charset=utf-8");
        reply.body = "no such flag\n";
        return reply;
    }
    reply.headers.Set("Content-Type", "image/png");
    // 604800 seconds are seven days; a changed picture can take that long to reach a browser that
    // holds the old one.
    reply.headers.Set("Cache-Control", "public, max-age=604800");
    reply.headers.Set("X-Content-Type-Options", "nosniff");
    reply.body = it->second;
    return reply;
}

HttpReply RankingsPages::Asset(std::string_view body, std::string_view type, const HttpRequest& request)
{
    HttpReply reply;
    reply.command = "rankings";
    reply.headers.Set("Content-Type", std::string(type));
    // Caches may keep a copy but must ask the server again before using it, so a new style or
    // script is picked up on the next load.
    reply.headers.Set("Cache-Control", "no-cache");
    reply.headers.Set("X-Content-Type-Options", "nosniff");
    // Set for plain replies too, so that a shared cache does not hand a gzip body to a client that
    // cannot read it.
    reply.headers.Set("Vary", "Accept-Encoding");
    if (AcceptsGzip(request))
    {
        reply.headers.Set("Content-Encoding", "gzip");
        reply.body = Gzip::Compress(body, 6);
    }
    else
    {
        reply.body = std::string(body);
    }
    return reply;
}

HttpReply RankingsPages::Html(std::string body, int status, E_LANG language, const HttpRequest& request)
{
    HttpReply reply = Asset(body, "text/html; charset=utf-8", request);
    reply.status = status;
    reply.headers.Set("Content-Language", std::string(PageTexts::Tag(language)));
    // Names both headers, because the language choice changes an HTML body as well as the encoding
    // does; Asset names only the encoding.
    reply.headers.Set("Vary", "Accept-Language, Accept-Encoding");
    reply.headers.Set("Content-Security-Policy", std::string(kPagePolicy));
    reply.headers.Set("Referrer-Policy", "same-origin");
    return reply;
}

} // namespace pv::server
