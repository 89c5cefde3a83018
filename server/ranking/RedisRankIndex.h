#pragma once

#include "server/ranking/RankIndex.h"
#include "server/redis/RedisPool.h"
#include "server/redis/RedisScript.h"
#include "server/storage/Storage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pv::server
{

/// Design note: the boards of a fleet, as Redis sorted sets shared by every instance. One sorted set per
/// mode and board (this week's and last week's by their week key, and all time), with a hash from user
/// number to member and a counter of changes to the first rows; week boards expire three weeks after their
/// last change. Scores are the points themselves (every positive 32-bit score is exact in a double); ties
/// go to who got there first because the member begins with the submission number, inverted and of fixed
/// width, and Redis orders equal scores by member. Every change is a Lua script that applies the rule of
/// bests (a higher score, or the same score by an earlier submission) atomically, so concurrent raises and a
/// rebuild that loads the same bests commute and nothing is counted twice.
///
/// Keys carry an epoch: an index is whole only when "epoch" names it. An instance that finds no epoch (a
/// Redis restarted without its data, a new Redis) claims "building" with a lease, loads the live boards from
/// the store into a new epoch and then names it; meanwhile every instance writes its raises into the epoch
/// being built and reads the rankings from the store. A raise that could not be written (Redis out of reach)
/// makes the instance retire the epoch once Redis answers again, so the index is built anew and misses no
/// stored best.
class RedisRankIndex final : public RankIndex
{
public:
    /// liveBoards: the boards a rebuild loads (this week, last week and all time of both modes, at the
    /// fleet's clock). topN: rows of a list.
    RedisRankIndex(RedisPool& redis, Storage& storage, std::size_t topN,
                   std::function<std::vector<BoardRef>()> liveBoards);
    ~RedisRankIndex() override;

    void Open(std::span<const BoardRef> boards) override;
    std::optional<IndexView> Exchange(std::span<const BoardRaise> raises, std::span<const BoardRef> boards,
                                      std::int64_t userSeq) override;
    std::optional<std::vector<RankBoard::Row>> Top(const BoardRef& board, std::size_t n) override;
    void AccountChanged(std::int64_t userSeq, bool active, std::span<const BoardRaise> bests) override;
    std::size_t Size(const BoardRef& board) override;
    std::string Problem() override;
    void KeepWeeks(int, std::int32_t, std::int32_t) override {}

    bool Ready() override;
    /// Waits until the index is whole or the time passed (tests and start-up); true when whole.
    bool WaitReady(std::chrono::milliseconds limit);

    /// The member of a best: inverted submission number and inverted user number, fixed width, so that
    /// Redis's order of equal scores is who got there first, then the lower user number.
    static std::string Member(std::int64_t order, std::int64_t userSeq);
    /// The user number of a member.
    static std::int64_t UserOfMember(const std::string& member);
    /// Largest submission number a member holds (larger ones are clamped to it).
    static constexpr std::int64_t kMaxOrder = 9'999'999'999'999'999;
    /// Largest user number a member holds (larger ones are clamped to it).
    static constexpr std::int64_t kMaxUser = 999'999'999'999'999'999;

private:
    struct Epoch
    {
        std::string name; ///< "" when unknown
        bool ready = false;
        std::uint64_t base = 0; ///< added to change counters, so versions differ across epochs
    };

    Epoch CurrentEpoch();
    Epoch Resolve();
    void StartBuild(const std::string& name);
    void Build(std::string name);
    void LoadBoard(const std::string& epoch, const BoardRef& ref);
    std::vector<std::string> Keys(const std::string& epoch, const BoardRef& ref) const;
    RedisCommand ExchangeCommand(const std::string& epoch, std::span<const BoardRaise> raises,
                                 std::span<const BoardRef> boards, std::int64_t userSeq) const;
    std::optional<IndexView> TryExchange(const Epoch& epoch, std::span<const BoardRaise> raises,
                                         std::span<const BoardRef> boards, std::int64_t userSeq, bool& stale);
    void DropEpoch(const std::string& epoch);

    RedisPool& m_redis;
    Storage& m_storage;
    std::size_t m_topN;
    std::function<std::vector<BoardRef>()> m_liveBoards;
    RedisScript m_exchange;
    RedisScript m_merge;
    RedisScript m_remove;
    RedisScript m_top;
    RedisScript m_finish;
    RedisScript m_renew;
    RedisScript m_retire;
    std::string m_epochKey;
    std::string m_buildingKey;
    std::string m_retiredKey;
    std::string m_profilesKey;

    mutable std::mutex m_mutex; // guards m_epoch, m_lostWrites, m_lastResolve, m_building
    Epoch m_epoch;
    bool m_lostWrites = false;
    std::chrono::steady_clock::time_point m_lastResolve;
    std::thread m_builder;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_buildRunning{false};
};

} // namespace pv::server
