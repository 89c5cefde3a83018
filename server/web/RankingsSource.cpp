/*
 * Turns a mode and a list into the rows a page shows. Board takes the first rows from the ranking
 * service and, when the asking player is not among them, fetches that player's place by board
 * number and joins it with the name and country of the account. Week keys come from the service's
 * calendar at the clock's present moment, so which week a list means is worked out anew on each
 * call.
 */
#include "server/web/RankingsSource.h"

#include <algorithm>

namespace pv::server
{

RankingsSource::RankingsSource(RankingService& ranking, Storage& storage, const Clock& clock)
    : m_ranking(ranking), m_storage(storage), m_clock(clock)
{
}

std::int32_t RankingsSource::BoardNumber(RankingsList list) const
{
    const auto now = m_clock.Now();
    switch (list)
    {
    case RankingsList::ThisWeek:
        return m_ranking.Calendar().WeekKeyAt(now);
    case RankingsList::LastWeek:
        return m_ranking.Calendar().PreviousWeekKeyAt(now);
    case RankingsList::AllTime:
        return kAllTimeBoard;
    }
    // Reached only by a value outside the enumerators, which the switch lets through.
    return kAllTimeBoard;
}

RankingsList RankingsSource::ListOfWeek(std::int32_t weekKey) const
{
    if (weekKey == BoardNumber(RankingsList::ThisWeek))
        return RankingsList::ThisWeek;
    if (weekKey == BoardNumber(RankingsList::LastWeek))
        return RankingsList::LastWeek;
    return RankingsList::AllTime;
}

Clock::TimePoint RankingsSource::NextReset() const
{
    return m_ranking.Calendar().WeekStartAt(m_clock.Now()) + std::chrono::days(7);
}

RankingsBoard RankingsSource::Board(int mode, RankingsList list, std::int64_t me, std::size_t rows)
{
    const std::int32_t board = BoardNumber(list);
    RankingsBoard out{.mode = mode, .list = list, .rows = TopRows(mode, list, rows), .own = {}};
    const bool shown = std::any_of(out.rows.begin(), out.rows.end(),
                                   [me](const RankingsRow& row) { return row.userSeq == me; });
    // No player is asked for when me is 0 or less, and a player already among the rows gets no
    // second one; own stays empty in both cases.
    if (me > 0 && !shown)
        out.own = OwnRow(mode, board, me);
    return out;
}

std::vector<RankingsRow> RankingsSource::TopRows(int mode, RankingsList list, std::size_t rows)
{
    const RankList rankList = list == RankingsList::ThisWeek   ? RankList::ThisWeek
                              : list == RankingsList::LastWeek ? RankList::LastWeek
                                                               : RankList::AllTime;
    std::vector<RankingsRow> out;
    for (RankRow& row : m_ranking.TopRows(mode, rankList, rows))
        out.push_back({.rank = row.rank,
                       .userSeq = row.userSeq,
                       .score = row.score,
                       .nick = std::move(row.nick),
                       .country = std::move(row.country)});
    return out;
}

std::optional<RankingsRow> RankingsSource::OwnRow(int mode, std::int32_t board, std::int64_t me)
{
    const std::optional<RankBoard::Place> place = m_ranking.PlaceOf(mode, board, me);
    if (!place)
        return std::nullopt;
    // A ranked player without an account still gets a row, with rank and score but empty nick and
    // country.
    const std::optional<Account> account = m_storage.FindAccount(me);
    return RankingsRow{.rank = place->rank,
                       .userSeq = me,
                       .score = place->score,
                       .nick = account ? account->nick : std::string(),
                       .country = account ? account->country : std::string()};
}

} // namespace pv::server
