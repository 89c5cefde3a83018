#include "server/web/RankingsSource.h"

#include <algorithm>
#include <unordered_map>

namespace pv::server
{

RankingsSource::RankingsSource(RankingService& ranking, Storage& storage, const Clock& clock,
                               std::chrono::milliseconds namesMaxAge)
    : m_ranking(ranking), m_storage(storage), m_clock(clock), m_namesMaxAge(namesMaxAge)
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
    RankingsBoard out{.mode = mode, .list = list, .rows = TopRows(mode, board, rows), .own = {}};
    const bool shown = std::any_of(out.rows.begin(), out.rows.end(),
                                   [me](const RankingsRow& row) { return row.userSeq == me; });
    if (me > 0 && !shown)
        out.own = OwnRow(mode, board, me);
    return out;
}

std::vector<RankingsRow> RankingsSource::TopRows(int mode, std::int32_t board, std::size_t rows)
{
    const std::vector<RankBoard::Row> top = m_ranking.TopRows(mode, board, rows);
    const auto now = std::chrono::steady_clock::now();
    const auto samePlayers = [&](const std::vector<RankingsRow>& named)
    {
        return named.size() == top.size() && std::equal(top.begin(), top.end(), named.begin(),
                                                        [](const RankBoard::Row& a, const RankingsRow& b)
                                                        { return a.userSeq == b.userSeq; });
    };
    std::vector<RankingsRow> named;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_names.find({mode, board});
        if (it != m_names.end() && now - it->second.builtAt < m_namesMaxAge && samePlayers(it->second.rows))
            named = it->second.rows;
    }
    if (named.empty() && !top.empty())
    {
        named = Named(top);
        std::lock_guard lock(m_mutex);
        // Lists of weeks gone by leave with the first look after their names went stale.
        std::erase_if(m_names,
                      [&](const auto& entry) { return now - entry.second.builtAt >= m_namesMaxAge; });
        m_names[{mode, board}] = {now, named};
    }
    for (std::size_t i = 0; i < named.size(); ++i)
        named[i].score = top[i].score; // the scores of the moment
    return named;
}

std::vector<RankingsRow> RankingsSource::Named(const std::vector<RankBoard::Row>& top)
{
    std::vector<std::int64_t> ids;
    ids.reserve(top.size());
    for (const RankBoard::Row& row : top)
        ids.push_back(row.userSeq);
    std::unordered_map<std::int64_t, Account> accounts;
    for (Account& account : m_storage.FindAccounts(ids))
        accounts.emplace(account.userSeq, std::move(account));
    std::vector<RankingsRow> out;
    out.reserve(top.size());
    for (const RankBoard::Row& row : top)
    {
        const auto it = accounts.find(row.userSeq);
        out.push_back({.rank = static_cast<int>(out.size()) + 1,
                       .userSeq = row.userSeq,
                       .score = row.score,
                       .nick = it == accounts.end() ? std::string() : it->second.nick,
                       .country = it == accounts.end() ? std::string() : it->second.country});
    }
    return out;
}

std::optional<RankingsRow> RankingsSource::OwnRow(int mode, std::int32_t board, std::int64_t me)
{
    const std::optional<RankBoard::Place> place = m_ranking.PlaceOf(mode, board, me);
    if (!place)
        return std::nullopt;
    const std::optional<Account> account = m_storage.FindAccount(me);
    return RankingsRow{.rank = place->rank,
                       .userSeq = me,
                       .score = place->score,
                       .nick = account ? account->nick : std::string(),
                       .country = account ? account->country : std::string()};
}

} // namespace pv::server
