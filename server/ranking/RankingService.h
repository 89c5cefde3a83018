#pragma once

#include "server/app/Clock.h"
#include "server/http/CommandReply.h"
#include "server/http/Gzip.h"
#include "server/ranking/RankIndex.h"
#include "server/ranking/RankingCalendar.h"
#include "server/storage/Storage.h"

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace pv::server
{

class Metrics;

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

/// The three lists of a mode.
enum class RankList
{
    ThisWeek,
    LastWeek,
    AllTime,
};

/// One row of a list as shown: place, player and points.
struct RankRow
{
    int rank = 0; ///< from 1
    std::int64_t userSeq = 0;
    std::int32_t score = 0;
    std::string nick;    ///< empty while the player has chosen none
    std::string country; ///< two-letter code
};

/// A submission's fate and the "inputrank" reply that goes with it.
struct RankedReply
{
    SubmissionFate fate = SubmissionFate::Ignored;
    CommandReply reply;
};

/// Design note: judges submissions and answers "inputrank". A submission is written to the store first and
/// only then to the rank index (RankIndex: in memory for one process, Redis for a fleet), so what a reply
/// shows is always stored; while the index cannot answer (being rebuilt, out of reach) the reply is read
/// from the store, with the same ranks, more slowly. The rows of a list change rarely, so each list's part
/// of the reply is compressed once and cached as a deflate segment until the index reports a change to its
/// first rows or to the accounts shown (or after ten seconds, for a changed country); a reply joins the
/// cached parts with its own small tail ("USERRANKDATA").
class RankingService
{
public:
    /// metrics (optional) receives the latency of storage writes.
    RankingService(Storage& storage, RankIndex& index, const Clock& clock, RankingCalendar calendar,
                   RankingSettings settings, Metrics* metrics = nullptr);

    /// Opens the index on this week's, last week's and the all-time boards of both modes.
    void Preload();
    /// Judges and stores a submission (accountActive is false for a missing or blocked account) and builds
    /// the reply of "inputrank": mode, the three lists, the player's places and the week key.
    RankedReply Submit(const Submission& submission, bool accountActive);
    /// The reply of "inputrank" without a submission.
    CommandReply Answer(int mode, std::int64_t userSeq);
    /// Re-reads an account's state after a change (nickname, block, unblock), also one made by another
    /// process or instance, and updates the index.
    void OnAccountChanged(std::int64_t userSeq);
    /// Key of the current ranking week.
    std::int32_t CurrentWeekKey() const { return m_calendar.WeekKeyAt(m_clock.Now()); }
    /// The calendar in use.
    const RankingCalendar& Calendar() const { return m_calendar; }
    /// Place of a player on a board; empty when not ranked.
    std::optional<RankBoard::Place> PlaceOf(int mode, std::int32_t board, std::int64_t userSeq);
    /// The first n rows (at most the reply's rows) of a list of a mode, with names and countries: what a
    /// page of rankings shows. Served from the same cache as the replies, so it is cheap to call often.
    std::vector<RankRow> TopRows(int mode, RankList list, std::size_t n);
    /// This week's, last week's and the all-time boards of both modes, at the current moment.
    std::vector<BoardRef> LiveBoards() const;
    /// Players ranked on a board, as the index counts them.
    std::size_t RankedPlayers(const BoardRef& board) { return m_index.Size(board); }

private:
    struct CachedList
    {
        std::mutex mutex;
        std::shared_ptr<const DeflateSegment> segment;
        std::shared_ptr<const std::vector<RankRow>> rows;
        std::uint64_t topVersion = ~0ull;
        std::uint64_t profileVersion = ~0ull;
        std::chrono::steady_clock::time_point builtAt;
    };
    struct ListPart
    {
        std::shared_ptr<const DeflateSegment> segment;
        std::shared_ptr<const std::vector<RankRow>> rows;
    };
    using CacheKey = std::tuple<int, std::int32_t, int>; // mode, board, list

    std::array<BoardRef, 3> BoardsOf(int mode, Clock::TimePoint now) const;
    CommandReply Reply(int mode, std::int64_t userSeq, const std::array<BoardRef, 3>& boards,
                       const std::optional<IndexView>& view);
    ListPart CachedPart(const BoardRef& ref, RankList list, const BoardView& board, std::uint64_t profiles);
    ListPart BuildPart(RankList list, const std::vector<RankBoard::Row>& top);
    void ForgetOldLists(int mode, std::int32_t current, std::int32_t previous);
    std::vector<RankBoard::Row> StoredTop(const BoardRef& ref);
    std::optional<RankBoard::Place> StoredPlace(const BoardRef& ref, std::int64_t userSeq);
    std::vector<std::int32_t> ImprovedBoards(const Submission& s, const std::array<BoardRef, 3>& boards,
                                             const std::optional<IndexView>& view);
    bool Plausible(const Submission& s) const;
    std::int64_t Store(const Submission& s, std::span<const std::int32_t> boards);
    std::mutex& UserLock(std::int64_t userSeq)
    {
        return m_userLocks[static_cast<std::uint64_t>(userSeq) % m_userLocks.size()];
    }

    Storage& m_storage;
    RankIndex& m_index;
    const Clock& m_clock;
    RankingCalendar m_calendar;
    RankingSettings m_settings;
    Metrics* m_metrics;
    std::mutex m_cacheMutex; // guards m_cache (each entry has a lock of its own)
    std::map<CacheKey, std::shared_ptr<CachedList>> m_cache;
    // One player's submissions and account changes run one at a time in this process (read, then apply), so
    // a re-read of the account cannot overwrite a best applied in between.
    std::array<std::mutex, 64> m_userLocks;
    std::array<DeflateSegment, 2> m_modeHeads;
};

} // namespace pv::server
