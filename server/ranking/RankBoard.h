#pragma once

#include <cstddef>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace pv::server
{

/// Design note: one ranking board (a mode and a week, or all time) kept in memory as an order-statistic
/// tree of (score descending, order ascending, user) so that a player's rank is the number of keys before
/// theirs, found in O(log n). `order` is the number of the submission that first reached the score, so
/// equal scores rank by who got there first. A hash map finds a player's key. Not thread-safe: the owner
/// locks.
class RankBoard
{
public:
    /// A player's place on the board.
    struct Place
    {
        int rank = 0;           ///< from 1
        std::int32_t score = 0; ///< the player's best
    };

    /// A row of the board.
    struct Row
    {
        std::int64_t userSeq = 0;
        std::int32_t score = 0;
    };

    /// True when score would raise the player's best (or enter the board).
    bool WouldImprove(std::int64_t userSeq, std::int32_t score) const;
    /// Raises the player's best to score (when greater); returns true when the first topN rows changed.
    bool Raise(std::int64_t userSeq, std::int32_t score, std::int64_t order, std::size_t topN);
    /// Removes a player; returns true when the first topN rows changed.
    bool Remove(std::int64_t userSeq, std::size_t topN);
    /// The player's place, if on the board.
    std::optional<Place> Find(std::int64_t userSeq) const;
    /// The first n rows, best first.
    std::vector<Row> Top(std::size_t n) const;
    /// Number of players on the board.
    std::size_t Size() const { return m_players.size(); }
    /// Grows by one every time the first rows change (a cache of them can compare it).
    std::uint64_t TopVersion() const { return m_topVersion; }
    /// Reserves room for n players (speeds up a bulk load).
    void Reserve(std::size_t n) { m_players.reserve(n); }

private:
    using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t>; // (-score, order, user)
    using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;
    struct Best
    {
        std::int32_t score;
        std::int64_t order;
    };

    static Key MakeKey(std::int64_t userSeq, const Best& best)
    {
        return {-std::int64_t(best.score), best.order, userSeq};
    }

    Tree m_tree;
    std::unordered_map<std::int64_t, Best> m_players;
    std::uint64_t m_topVersion = 0;
};

} // namespace pv::server
