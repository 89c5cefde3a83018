#pragma once

#include "server/app/Clock.h"
#include "server/http/CommandReply.h"
#include "server/http/Gzip.h"
#include "server/ranking/RankBoard.h"
#include "server/ranking/RankingCalendar.h"
#include "server/storage/Storage.h"

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace pv::server
{

/// Settings of the rankings.
struct RankingSettings
{
    std::size_t topN = 50;                  ///< rows per list in a reply
    std::int64_t maxPointsPerSecond = 2000; ///< plausibility ceiling: points per second of game time
};

/// What became of a submission.
enum class SubmissionFate
{
    Counted,   ///< raised at least one best
    NotBetter, ///< valid, but no best was beaten
    Ignored,   ///< not counted: no active account, no points, or a week key that is neither this week's nor
               ///< last
    Flagged,   ///< implausible: stored as flagged, kept off the boards
};

/// Design note: the weekly and all-time boards of both modes, kept in memory (RankBoard) and rebuilt from
/// storage when first needed (at start-up for this week, last week and all time). A submission is written
/// to storage first and only then applied in memory, so what a reply shows is always stored. The rows of a
/// list change rarely, so each list's part of the reply is compressed once and cached as a deflate segment;
/// a reply joins the cached parts with its own small tail ("USERRANKDATA").
class RankingService
{
public:
    RankingService(Storage& storage, const Clock& clock, RankingCalendar calendar, RankingSettings settings);

    /// Loads this week's, last week's and the all-time boards of both modes.
    void Preload();
    /// Judges and stores a submission; accountActive is false for a missing or blocked account.
    SubmissionFate Submit(const Submission& submission, bool accountActive);
    /// The reply of "inputrank": mode, the three lists, the player's places and the week key.
    CommandReply Answer(int mode, std::int64_t userSeq);
    /// Re-reads an account's state after a change (nickname, block, unblock), also one made by another
    /// process, and updates the boards and the cached lists.
    void OnAccountChanged(std::int64_t userSeq);
    /// Key of the current ranking week.
    std::int32_t CurrentWeekKey() const { return m_calendar.WeekKeyAt(m_clock.Now()); }
    /// The calendar in use.
    const RankingCalendar& Calendar() const { return m_calendar; }
    /// Place of a player on a board in memory (loading it when needed); empty when not ranked.
    std::optional<RankBoard::Place> PlaceOf(int mode, std::int32_t board, std::int64_t userSeq);
    /// The first n rows of a board in memory (loading it when needed), best first.
    std::vector<RankBoard::Row> TopRows(int mode, std::int32_t board, std::size_t n);

private:
    enum Role
    {
        kThisWeek,
        kLastWeek,
        kAllTime,
        kRoles
    };
    struct CachedList
    {
        std::shared_ptr<const DeflateSegment> segment;
        int rows = 0;
        std::uint64_t topVersion = ~0ull;
        std::uint64_t epoch = ~0ull;
        std::chrono::steady_clock::time_point builtAt;
    };
    struct BoardState
    {
        std::shared_mutex lock; // guards board
        RankBoard board;
        std::mutex cacheMutex;
        std::array<CachedList, kRoles> cache;
    };
    using BoardId = std::pair<int, std::int32_t>;

    std::shared_ptr<BoardState> Board(int mode, std::int32_t board);
    std::shared_ptr<const DeflateSegment> ListSegment(BoardState& state, Role role, int& rows);
    void EvictOldWeeks(int mode, std::int32_t current, std::int32_t previous);
    bool Plausible(const Submission& s) const;
    std::mutex& UserLock(std::int64_t userSeq)
    {
        return m_userLocks[static_cast<std::uint64_t>(userSeq) % 64];
    }

    Storage& m_storage;
    const Clock& m_clock;
    RankingCalendar m_calendar;
    RankingSettings m_settings;
    std::shared_mutex m_mutex; // guards m_boards (each board has a lock of its own)
    std::map<BoardId, std::shared_ptr<BoardState>> m_boards;
    std::atomic<std::uint64_t> m_profileEpoch{0};
    // One player's submissions and account changes run one at a time (read storage, then apply), so a
    // re-read of the account cannot overwrite a best applied in between.
    std::array<std::mutex, 64> m_userLocks;
    std::array<DeflateSegment, 2> m_modeHeads;
};

} // namespace pv::server
