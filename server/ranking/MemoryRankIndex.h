#pragma once

#include "server/ranking/RankIndex.h"
#include "server/storage/Storage.h"

#include <atomic>
#include <map>
#include <memory>
#include <shared_mutex>

namespace pv::server
{

/// The boards of one process, as order-statistic trees in memory (RankBoard), each loaded from the store
/// when first needed. Always ready: the store is local or the process is the only one writing it.
class MemoryRankIndex final : public RankIndex
{
public:
    /// topN: the rows of a list, whose changes move a board's top version.
    MemoryRankIndex(Storage& storage, std::size_t topN);

    void Open(std::span<const BoardRef> boards) override;
    std::optional<IndexView> Exchange(std::span<const BoardRaise> raises, std::span<const BoardRef> boards,
                                      std::int64_t userSeq) override;
    std::optional<std::vector<RankBoard::Row>> Top(const BoardRef& board, std::size_t n) override;
    void AccountChanged(std::int64_t userSeq, bool active, std::span<const BoardRaise> bests) override;
    std::size_t Size(const BoardRef& board) override;
    std::string Problem() override { return {}; }
    bool Ready() override { return true; }
    void KeepWeeks(int mode, std::int32_t current, std::int32_t previous) override;

private:
    struct BoardState
    {
        std::shared_mutex lock; // guards board
        RankBoard board;
    };
    using BoardId = std::pair<int, std::int32_t>;

    std::shared_ptr<BoardState> Board(const BoardRef& ref);

    Storage& m_storage;
    std::size_t m_topN;
    std::shared_mutex m_mutex; // guards m_boards (each board has a lock of its own)
    std::map<BoardId, std::shared_ptr<BoardState>> m_boards;
    std::atomic<std::uint64_t> m_profileVersion{0};
};

} // namespace pv::server
