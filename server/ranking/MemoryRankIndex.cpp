/*
 * Keeps the ranking boards in memory, filling each from storage when it is first asked for and
 * updating it in place afterwards. Board hands out shared ownership, so a call that already holds
 * a board can finish with it after KeepWeeks has dropped it from the map. One lock guards the map
 * and another guards each board; where both are held, the map lock is taken first.
 */
#include "server/ranking/MemoryRankIndex.h"

#include "server/app/Log.h"

namespace pv::server
{

MemoryRankIndex::MemoryRankIndex(Storage& storage, std::size_t topN) : m_storage(storage), m_topN(topN) {}

void MemoryRankIndex::Open(std::span<const BoardRef> boards)
{
    for (const BoardRef& ref : boards)
        Board(ref);
}

std::shared_ptr<MemoryRankIndex::BoardState> MemoryRankIndex::Board(const BoardRef& ref)
{
    const BoardId id{ref.mode, ref.board};
    {
        std::shared_lock lock(m_mutex);
        if (const auto it = m_boards.find(id); it != m_boards.end())
            return it->second;
    }
    // Load outside the lock, then publish unless another thread was faster.
    auto state = std::make_shared<BoardState>();
    std::size_t loaded = 0;
    m_storage.LoadBoard(ref.mode, ref.board,
                        [&](const BoardEntry& e)
                        {
                            // With a topN of 0 there are no first rows to change during a load.
                            // The state is still private to this thread, so its lock is not
                            // needed.
                            state->board.Raise(e.userSeq, e.score, e.order, 0);
                            ++loaded;
                        });
    std::unique_lock lock(m_mutex);
    // try_emplace leaves an existing entry alone, so the slower of two loading threads drops its
    // copy and both return the same board.
    const auto [it, inserted] = m_boards.try_emplace(id, state);
    if (inserted)
        Log::Write("board mode=" + std::to_string(ref.mode) + " board=" + std::to_string(ref.board) +
                   " loaded players=" + std::to_string(loaded));
    return it->second;
}

std::optional<IndexView> MemoryRankIndex::Exchange(std::span<const BoardRaise> raises,
                                                   std::span<const BoardRef> boards, std::int64_t userSeq)
{
    // Raises go in before any place is read, so the view includes them. Each board is locked by
    // itself, one at a time.
    for (const BoardRaise& raise : raises)
    {
        const auto state = Board(raise.ref);
        std::unique_lock lock(state->lock);
        state->board.Raise(raise.userSeq, raise.score, raise.order, m_topN);
    }
    IndexView view;
    // Read before the boards, so an account change during the loop below shows up as a newer
    // version on the next call.
    view.profileVersion = m_profileVersion.load();
    view.boards.reserve(boards.size());
    for (const BoardRef& ref : boards)
    {
        const auto state = Board(ref);
        std::shared_lock lock(state->lock);
        // A userSeq of 0 or less means no player: the place stays empty but the top version is
        // still told.
        view.boards.push_back(
            {userSeq > 0 ? state->board.Find(userSeq) : std::nullopt, state->board.TopVersion()});
    }
    return view;
}

std::optional<std::vector<RankBoard::Row>> MemoryRankIndex::Top(const BoardRef& ref, std::size_t n)
{
    const auto state = Board(ref);
    std::shared_lock lock(state->lock);
    return state->board.Top(n);
}

void MemoryRankIndex::AccountChanged(std::int64_t userSeq, bool active, std::span<const BoardRaise> bests)
{
    {
        std::shared_lock mapLock(m_mutex);
        for (auto& [id, state] : m_boards)
        {
            std::unique_lock lock(state->lock);
            // Removing first lets a best go down as well as up, since Raise alone ignores a lower
            // score. With 900 on the board and 700 in bests, the player ends at 700.
            state->board.Remove(userSeq, m_topN);
            if (!active)
                continue;
            for (const BoardRaise& best : bests)
                if (best.ref == BoardRef{id.first, id.second})
                    state->board.Raise(userSeq, best.score, best.order, m_topN);
        }
    }
    // Counted even when no board changed, because names shown in lists may have.
    ++m_profileVersion;
}

std::size_t MemoryRankIndex::Size(const BoardRef& ref)
{
    std::shared_lock lock(m_mutex);
    const auto it = m_boards.find({ref.mode, ref.board});
    // A board that is not in memory counts as 0 and is not loaded for this.
    if (it == m_boards.end())
        return 0;
    std::shared_lock boardLock(it->second->lock);
    return it->second->board.Size();
}

void MemoryRankIndex::KeepWeeks(int mode, std::int32_t current, std::int32_t previous)
{
    {
        std::shared_lock lock(m_mutex);
        // Checked under the shared lock, so calls with nothing to drop do not hold up readers.
        if (m_boards.size() <= 6)
            return;
    }
    std::unique_lock lock(m_mutex);
    std::erase_if(m_boards,
                  [&](const auto& entry)
                  {
                      const auto& id = entry.first;
                      return id.first == mode && id.second != kAllTimeBoard && id.second != current &&
                             id.second != previous;
                  });
}

} // namespace pv::server
