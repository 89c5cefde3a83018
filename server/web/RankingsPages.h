#pragma once

#include "server/http/HttpReply.h"
#include "server/http/HttpRequest.h"
#include "server/web/PageTexts.h"
#include "server/web/RankingsPage.h"
#include "server/web/RankingsPagesSettings.h"
#include "server/web/RankingsSource.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pv::server
{

/// The public rankings pages at /rankings, for GET and HEAD:
///   /rankings                          this week of both modes
///   /rankings/MODE                     a mode's list of the week named by ?week= (this week without it)
///   /rankings/MODE/LIST                one list: MODE challenge | time-attack, LIST this-week |
///                                      last-week | all-time
///   ?me=USERSEQ                        the row of that player is highlighted (and shown below the list
///                                      when it is not among the first rows)
///   /rankings/rankings.css, .js        the page's style and script
///   /rankings/flags/CC.png             a country's flag
/// The language follows Accept-Language. A page forbids inline script and any other origin
/// (Content-Security-Policy). Thread-safe.
class RankingsPages
{
public:
    /// Reads the language table and the flags; a table that cannot be read leaves a log line and pages
    /// without texts (the rows still show).
    RankingsPages(RankingsSource& source, const Clock& clock, RankingsPagesSettings settings);

    /// The reply for a request whose path lies under /rankings; empty for any other path.
    std::optional<HttpReply> Handle(const HttpRequest& request);

    /// The page texts in use.
    const PageTexts& Texts() const { return m_texts; }

private:
    struct Target
    {
        bool overview = true;
        int mode = 0;
        std::optional<RankingsList> list;
    };

    HttpReply Page(const HttpRequest& request, const Target& target, E_LANG language);
    HttpReply NotFound(const HttpRequest& request, E_LANG language) const;
    HttpReply Flag(std::string_view name) const;
    static HttpReply Asset(std::string_view body, std::string_view type, const HttpRequest& request);
    static HttpReply Html(std::string body, int status, E_LANG language, const HttpRequest& request);
    void LoadFlags(const std::string& folder);

    RankingsSource& m_source;
    const Clock& m_clock;
    RankingsPagesSettings m_settings;
    PageTexts m_texts;
    std::map<std::string, std::string, std::less<>> m_flags; ///< lower-case code -> PNG bytes
    std::optional<RankingsPage> m_page;
};

} // namespace pv::server
