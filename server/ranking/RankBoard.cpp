/*
 * Keeps each player's best in two structures that must change together: the map holds score and
 * order, from which MakeKey rebuilds the exact tree key to erase or rank. Raise and Remove return
 * whether the first topN places were touched and advance m_topVersion if so.
 */
#include "server/ranking/RankBoard.h"

namespace pv::server
{

bool RankBoard::WouldImprove(std::int64_t userSeq, std::int32_t score) const
{
    const auto it = m_players.find(userSeq);
    return it == m_players.end() || score > it->second.score;
}

bool RankBoard::Raise(std::int64_t userSeq, std::int32_t score, std::int64_t order, std::size_t topN)
{
    const Best best{score, order};
    bool touchedTop = false;
    if (const auto it = m_players.find(userSeq); it != m_players.end())
    {
        // An equal score is refused too, so the player keeps the earlier order that wins ties.
        if (score <= it->second.score)
            return false;
        // The old key must be built before the map entry is overwritten, or the erase would miss
        // it.
        const Key old = MakeKey(userSeq, it->second);
        touchedTop = m_tree.order_of_key(old) < topN;
        m_tree.erase(old);
        it->second = best;
    }
    else
    {
        m_players.emplace(userSeq, best);
    }
    const Key key = MakeKey(userSeq, best);
    m_tree.insert(key);
    touchedTop = touchedTop || m_tree.order_of_key(key) < topN;
    if (touchedTop)
        ++m_topVersion;
    return touchedTop;
}

bool RankBoard::Remove(std::int64_t userSeq, std::size_t topN)
{
    const auto it = m_players.find(userSeq);
    if (it == m_players.end())
        return false;
    const Key key = MakeKey(userSeq, it->second);
    // Measured while the key is still in place; positions count from 0, so topN = 10 covers 0 to
    // 9.
    const bool touchedTop = m_tree.order_of_key(key) < topN;
    m_tree.erase(key);
    m_players.erase(it);
    if (touchedTop)
        ++m_topVersion;
    return touchedTop;
}

std::optional<RankBoard::Place> RankBoard::Find(std::int64_t userSeq) const
{
    const auto it = m_players.find(userSeq);
    if (it == m_players.end())
        return std::nullopt;
    const auto before = m_tree.order_of_key(MakeKey(userSeq, it->second));
    return Place{static_cast<int>(before) + 1, it->second.score};
}

std::vector<RankBoard::Row> RankBoard::Top(std::size_t n) const
{
    std::vector<Row> rows;
    rows.reserve(std::min(n, m_players.size()));
    // Keys hold negated scores, so 500 is stored as -500, sorts before -300, and is negated back
    // here.
    for (auto it = m_tree.begin(); it != m_tree.end() && rows.size() < n; ++it)
        rows.push_back({std::get<2>(*it), static_cast<std::int32_t>(-std::get<0>(*it))});
    return rows;
}

} // namespace pv::server
