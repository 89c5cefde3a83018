#pragma once

#include "server/web/PageTexts.h"
#include "server/web/RankingsView.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>

namespace pv::server
{

/// Design note: the public rankings page, drawn by the server so that it works without script. It takes
/// the rows of the boards it shows (RankingsView) and writes one HTML document in the visitor's language:
/// every text from outside (names, countries) goes through HtmlText::Escape, names are isolated from the
/// text around them (<bdi>) so a right-to-left name cannot reorder a row, and an Arabic page is laid out
/// right to left. Style and script are separate files (RankingsAssets) so the page can forbid inline
/// script altogether. The script only counts the reset down and fetches the same page again.
class RankingsPage
{
public:
    /// Where the pages live.
    static constexpr const char* kPrefix = "/rankings";

    /// flags: the lower-case country codes that have a flag picture under kPrefix/flags/.
    RankingsPage(const PageTexts& texts, std::set<std::string> flags);

    /// The whole page for a visitor of that language.
    std::string Render(const RankingsView& view, E_LANG language) const;

    /// The countdown to the reset as the game's ranking popup words it: whole hours while more than an
    /// hour is left, whole seconds from then on ("Reset : -158 HOURS", "Reset : -1800 SECOND(S)").
    std::string ResetText(std::chrono::seconds remaining, E_LANG language) const;

    /// The address of a page: the overview (no mode), a mode's page (no list) or a list's, with the
    /// player to highlight when me is not 0.
    static std::string Address(std::optional<int> mode, std::optional<RankingsList> list, std::int64_t me);
    /// The name a row shows: the nickname, or "Player" and the user number for a player without one.
    static std::string ShownName(const RankingsRow& row);

private:
    std::string Head(const RankingsView& view, E_LANG language) const;
    std::string Navigation(const RankingsView& view, E_LANG language) const;
    std::string Countdown(const RankingsView& view, E_LANG language) const;
    std::string Board(const RankingsView& view, const RankingsBoard& board, E_LANG language) const;
    std::string Row(const RankingsRow& row, std::int64_t me) const;
    std::string Footer(const RankingsView& view, E_LANG language) const;
    std::string BoardTitle(const RankingsBoard& board, E_LANG language) const;
    const std::string& Text(E_LANG language, std::int32_t code) const { return m_texts.Text(language, code); }

    const PageTexts& m_texts;
    std::set<std::string> m_flags;
};

} // namespace pv::server
