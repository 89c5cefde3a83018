#pragma once

#include "server/app/Clock.h"
#include "server/ranking/RankingService.h"
#include "server/storage/Storage.h"
#include "server/web/RankingsBoard.h"

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

namespace pv::server
{

/// Where the rankings page gets its rows: the boards the server ranks with (in memory, so a page always
/// shows the scores of the moment), and the accounts' names and countries from the store. The names of a
/// list's first rows are kept for a few seconds while the same players hold them, so a page that many
/// visitors open costs one look-up of names per list and interval. Thread-safe.
class RankingsSource
{
public:
    /// namesMaxAge: how long the names of a list's rows are reused.
    RankingsSource(RankingService& ranking, Storage& storage, const Clock& clock,
                   std::chrono::milliseconds namesMaxAge);

    /// A mode's list now: its first `rows` rows and, when me (not 0) is ranked below them, me's own place.
    RankingsBoard Board(int mode, RankingsList list, std::int64_t me, std::size_t rows);
    /// The list a week key falls in now: this week, last week, or all time for any other key.
    RankingsList ListOfWeek(std::int32_t weekKey) const;
    /// When this week's lists start anew.
    Clock::TimePoint NextReset() const;

private:
    struct CachedNames
    {
        std::chrono::steady_clock::time_point builtAt;
        std::vector<RankingsRow> rows; ///< the players of the rows, in order, with their names
    };

    std::int32_t BoardNumber(RankingsList list) const;
    std::vector<RankingsRow> TopRows(int mode, std::int32_t board, std::size_t rows);
    std::vector<RankingsRow> Named(const std::vector<RankBoard::Row>& top);
    std::optional<RankingsRow> OwnRow(int mode, std::int32_t board, std::int64_t me);

    RankingService& m_ranking;
    Storage& m_storage;
    const Clock& m_clock;
    const std::chrono::milliseconds m_namesMaxAge;
    std::mutex m_mutex; // guards m_names
    std::map<std::pair<int, std::int32_t>, CachedNames> m_names;
};

} // namespace pv::server
