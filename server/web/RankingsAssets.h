#pragma once

#include <string_view>

namespace pv::server
{

/// The style sheet and the script of the rankings page (server/web/rankings.css and rankings.js), built
/// into the server so that a page never meets a style or script of another version.
class RankingsAssets
{
public:
    /// The page's style sheet.
    static std::string_view Style();
    /// The page's script: the countdown and the refresh.
    static std::string_view Script();
};

} // namespace pv::server
