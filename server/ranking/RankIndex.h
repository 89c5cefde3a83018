#pragma once

#include "server/ranking/RankBoard.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pv::server
{

/// One board of the index: a mode and a week key, or kAllTimeBoard.
struct BoardRef
{
    int mode = 0;
    std::int32_t board = 0;

    bool operator==(const BoardRef&) const = default;
};

/// A best to put on a board (applied only where it beats the player's best there: a higher score, or the
/// same score reached by an earlier submission).
struct BoardRaise
{
    BoardRef ref;
    std::int64_t userSeq = 0;
    std::int32_t score = 0;
    std::int64_t order = 0; ///< number of the submission that reached the score (earlier ranks first)
};

/// What the index tells about one player on one board.
struct BoardView
{
    std::optional<RankBoard::Place> place; ///< empty when the player is not on the board
    std::uint64_t topVersion = 0;          ///< changes whenever the first rows change
};

/// The views of a player on a list of boards, and the version of the players' names and countries.
struct IndexView
{
    std::vector<BoardView> boards;    ///< in the order asked
    std::uint64_t profileVersion = 0; ///< changes when any shown account changed (name, block)
};

/// Design note: the ranking boards, behind one interface so that one process can keep them in memory
/// (MemoryRankIndex, the embedded default) and a fleet of instances can share them (RedisRankIndex). The
/// index only ranks; the store stays the truth: a best goes to the store first and to the index after,
/// and an index can always be built again from the store. While it cannot answer (being built again, or
/// out of reach) its calls return nothing and the rankings are read from the store instead. Thread-safe.
class RankIndex
{
public:
    virtual ~RankIndex() = default;

    /// Makes the index ready to answer (loads or checks the boards of the moment); called once at start.
    virtual void Open(std::span<const BoardRef> boards) = 0;
    /// Applies raises (possibly none), then tells the player's places on boards, in one exchange; empty
    /// when the index cannot answer now. A raise that could not be applied (empty result) leaves the
    /// index to be built again from the store.
    virtual std::optional<IndexView> Exchange(std::span<const BoardRaise> raises,
                                              std::span<const BoardRef> boards, std::int64_t userSeq) = 0;
    /// The first n rows of a board, best first; empty when the index cannot answer now.
    virtual std::optional<std::vector<RankBoard::Row>> Top(const BoardRef& board, std::size_t n) = 0;
    /// After an account changed: an inactive (blocked) one leaves every board; an active one gets its stored
    /// bests back (they only raise). Names shown in lists are looked up again afterwards.
    virtual void AccountChanged(std::int64_t userSeq, bool active, std::span<const BoardRaise> bests) = 0;
    /// Players on a board (0 when unknown).
    virtual std::size_t Size(const BoardRef& board) = 0;
    /// Empty when the index can be reached; otherwise what is wrong.
    virtual std::string Problem() = 0;
    /// True while the index answers (not being built again, not out of reach).
    virtual bool Ready() = 0;
    /// Forgets boards that are neither of the given weeks nor all time (a memory index keeps only those).
    virtual void KeepWeeks(int mode, std::int32_t current, std::int32_t previous) = 0;
};

} // namespace pv::server
