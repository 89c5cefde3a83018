#pragma once

#include "server/app/Clock.h"
#include "server/ranking/RankingService.h"
#include "server/storage/Storage.h"
#include "server/web/RankingsBoard.h"

#include <optional>
#include <vector>

namespace pv::server
{

/// Where the rankings page gets its rows: the rank index the server ranks with (in memory or shared by a
/// fleet), through the rankings' own cache of each list's first rows with names and countries, so a page
/// that many visitors open costs no more than the replies of "inputrank" already do. Thread-safe.
class RankingsSource
{
public:
    RankingsSource(RankingService& ranking, Storage& storage, const Clock& clock);

    /// A mode's list now: its first `rows` rows and, when me (not 0) is ranked below them, me's own place.
    RankingsBoard Board(int mode, RankingsList list, std::int64_t me, std::size_t rows);
    /// The list a week key falls in now: this week, last week, or all time for any other key.
    RankingsList ListOfWeek(std::int32_t weekKey) const;
    /// When this week's lists start anew.
    Clock::TimePoint NextReset() const;

private:
    std::int32_t BoardNumber(RankingsList list) const;
    std::vector<RankingsRow> TopRows(int mode, RankingsList list, std::size_t rows);
    std::optional<RankingsRow> OwnRow(int mode, std::int32_t board, std::int64_t me);

    RankingService& m_ranking;
    Storage& m_storage;
    const Clock& m_clock;
};

} // namespace pv::server
