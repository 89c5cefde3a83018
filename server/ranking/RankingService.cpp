/*
 * Ranks submitted scores on weekly and all-time boards in memory and answers clients with one
 * compressed JSON reply. Submit writes a better score to storage first and to the boards after,
 * under a user lock that OnAccountChanged takes too. Answer joins a fixed head for the mode, a
 * cached list for each board and a tail made for the player, so unchanged lists are not compressed
 * again. A board's cache lock or the map lock is taken before the board's own lock, never after
 * it.
 */
#include "server/ranking/RankingService.h"

#include "server/app/Log.h"
#include "server/http/ReplyBuilder.h"

#include <unordered_map>

namespace pv::server
{
namespace
{
// Indexed by Role, so the order must match its values.
constexpr const char* kSections[] = {"THISWEEK", "LASTWEEK", "FULLTIME"};
constexpr auto kListMaxAge = std::chrono::seconds(10); // bounds how long a changed country stays cached

std::string Num(std::int64_t v)
{
    return std::to_string(v);
}
} // namespace

RankingService::RankingService(Storage& storage, const Clock& clock, RankingCalendar calendar,
                               RankingSettings settings)
    : m_storage(storage), m_clock(clock), m_calendar(calendar), m_settings(settings)
{
    for (int mode = 0; mode < 2; ++mode)
    {
        // The head opens the outer array and closes just its first member; the "]]" at the end of
        // the tail closes the outer array.
        const std::string head =
            "[[" + ReplyBuilder::Dump({{"strSection", "MODETYPE"}, {"iModeType", Num(mode)}}) + "]";
        m_modeHeads[mode] = Gzip::Deflate(head, false);
    }
}

void RankingService::Preload()
{
    // One reading of the clock serves both week keys, so they stay neighbours even if the week
    // turns during the load.
    const auto now = m_clock.Now();
    for (int mode = 0; mode < 2; ++mode)
    {
        Board(mode, m_calendar.WeekKeyAt(now));
        Board(mode, m_calendar.PreviousWeekKeyAt(now));
        Board(mode, kAllTimeBoard);
    }
}

std::shared_ptr<RankingService::BoardState> RankingService::Board(int mode, std::int32_t board)
{
    const BoardId id{mode, board};
    {
        std::shared_lock lock(m_mutex);
        if (const auto it = m_boards.find(id); it != m_boards.end())
            return it->second;
    }
    // Load outside the lock, then publish unless another thread was faster.
    auto state = std::make_shared<BoardState>();
    std::size_t loaded = 0;
    m_storage.LoadBoard(mode, board,
                        [&](const BoardEntry& e)
                        {
                            // A topN of 0 leaves no first rows to change during the load, and no
                            // lock is needed before the state is published.
                            state->board.Raise(e.userSeq, e.score, e.order, 0);
                            ++loaded;
                        });
    std::unique_lock lock(m_mutex);
    const auto [it, inserted] = m_boards.try_emplace(id, state);
    if (inserted)
        Log::Write("board mode=" + Num(mode) + " board=" + Num(board) + " loaded players=" + Num(loaded));
    return it->second;
}

void RankingService::EvictOldWeeks(int mode, std::int32_t current, std::int32_t previous)
{
    std::unique_lock lock(m_mutex);
    // Weeks of the other mode stay. A dropped board lives on until the last caller holding its
    // pointer is done.
    std::erase_if(m_boards,
                  [&](const auto& entry)
                  {
                      const auto& [id, state] = entry;
                      return id.first == mode && id.second != kAllTimeBoard && id.second != current &&
                             id.second != previous;
                  });
}

bool RankingService::Plausible(const Submission& s) const
{
    // A negative timer counts as 0 seconds, which makes any positive score implausible. At 100
    // points per second, a timer of 30 admits 3000 and refuses 3001.
    const std::int64_t seconds = std::max<std::int64_t>(0, s.timer);
    return std::int64_t(s.score) <= m_settings.maxPointsPerSecond * seconds;
}

SubmissionFate RankingService::Submit(const Submission& s, bool accountActive)
{
    const auto now = m_clock.Now();
    const std::int32_t current = m_calendar.WeekKeyAt(now);
    const std::int32_t previous = m_calendar.PreviousWeekKeyAt(now);
    // The week before is still accepted and counts on its own board. Anything ignored here is not
    // stored.
    if (!accountActive || s.score <= 0 || (s.weekKey != current && s.weekKey != previous))
        return SubmissionFate::Ignored;
    if (!Plausible(s))
    {
        Submission flagged = s;
        flagged.flagged = true;
        // The empty list names no board for the score to count on, and the boards in memory are
        // left alone.
        m_storage.AddSubmission(flagged, {});
        return SubmissionFate::Flagged;
    }
    // Held to the end, so two submissions of one player cannot both be compared with the same old
    // best, and an account change cannot fall between the store write and the raise.
    std::lock_guard userLock(UserLock(s.userSeq));
    const auto week = Board(s.mode, s.weekKey);
    const auto allTime = Board(s.mode, kAllTimeBoard);
    std::vector<std::int32_t> boards;
    {
        std::shared_lock weekLock(week->lock);
        // The two boards are judged separately. With bests of 500 this week and 900 overall, 700
        // counts for the week alone, 950 for both, and 400 is not stored at all.
        if (week->board.WouldImprove(s.userSeq, s.score))
            boards.push_back(s.weekKey);
    }
    {
        std::shared_lock allTimeLock(allTime->lock);
        if (allTime->board.WouldImprove(s.userSeq, s.score))
            boards.push_back(kAllTimeBoard);
    }
    if (boards.empty())
        return SubmissionFate::NotBetter;
    // Storage goes first: if it throws, the boards in memory are unchanged. It also gives the
    // order number that settles equal scores.
    const std::int64_t order = m_storage.AddSubmission(s, boards);
    for (const std::int32_t board : boards)
    {
        BoardState& state = board == kAllTimeBoard ? *allTime : *week;
        std::unique_lock lock(state.lock);
        state.board.Raise(s.userSeq, s.score, order, m_settings.topN);
    }
    return SubmissionFate::Counted;
}

std::shared_ptr<const DeflateSegment> RankingService::ListSegment(BoardState& state, Role role, int& rows)
{
    // Held through the whole build, so requests arriving together wait for one list instead of
    // each making it.
    std::lock_guard cacheLock(state.cacheMutex);
    // Cached per role because the section name is part of the text: the same board is THISWEEK now
    // and LASTWEEK after the week turns.
    CachedList& cached = state.cache[role];
    std::vector<RankBoard::Row> top;
    std::uint64_t version = 0;
    {
        std::shared_lock lock(state.lock);
        // Version and rows are read under one lock, so the cached list cannot carry the version of
        // other rows.
        version = state.board.TopVersion();
        const std::uint64_t epoch = m_profileEpoch.load();
        const auto now = std::chrono::steady_clock::now();
        if (cached.segment && cached.topVersion == version && cached.epoch == epoch &&
            now - cached.builtAt < kListMaxAge)
        {
            rows = cached.rows;
            return cached.segment;
        }
        top = state.board.Top(m_settings.topN);
    }
    // Read before the accounts are looked up: a change during the lookup then leaves an older
    // epoch in the cache, and the next call builds the list again.
    const std::uint64_t epoch = m_profileEpoch.load();
    std::vector<std::int64_t> ids;
    ids.reserve(top.size());
    for (const auto& row : top)
        ids.push_back(row.userSeq);
    // Accounts are matched by user number, not by position. A row without an account keeps its
    // place with an empty nick and country.
    std::unordered_map<std::int64_t, Account> accounts;
    for (Account& a : m_storage.FindAccounts(ids))
        accounts.emplace(a.userSeq, std::move(a));
    // The comma joins this member to the part before it; an empty board gives ",[]".
    std::string text = ",[";
    for (std::size_t i = 0; i < top.size(); ++i)
    {
        const auto it = accounts.find(top[i].userSeq);
        if (i > 0)
            text += ',';
        text += ReplyBuilder::Dump({{"strSection", kSections[role]},
                                    {"strNick", it == accounts.end() ? "" : it->second.nick},
                                    {"lValue", Num(top[i].score)},
                                    {"strCountry", it == accounts.end() ? "" : it->second.country},
                                    {"lUserSeq", Num(top[i].userSeq)}});
    }
    text += ']';
    // A new object replaces the old one, so a reply still holding the previous segment is not
    // disturbed.
    cached.segment = std::make_shared<const DeflateSegment>(Gzip::Deflate(text, false));
    cached.rows = static_cast<int>(top.size());
    cached.topVersion = version;
    cached.epoch = epoch;
    cached.builtAt = std::chrono::steady_clock::now();
    rows = cached.rows;
    return cached.segment;
}

CommandReply RankingService::Answer(int mode, std::int64_t userSeq)
{
    const auto now = m_clock.Now();
    const std::int32_t current = m_calendar.WeekKeyAt(now);
    const std::int32_t previous = m_calendar.PreviousWeekKeyAt(now);
    const std::array<std::shared_ptr<BoardState>, kRoles> states = {
        Board(mode, current), Board(mode, previous), Board(mode, kAllTimeBoard)};
    bool crowded = false;
    {
        std::shared_lock lock(m_mutex);
        // Two modes with three boards each make six. A seventh, such as a new week's board, leads
        // to eviction, and until then the exclusive lock is not taken.
        crowded = m_boards.size() > 2 * kRoles;
    }
    if (crowded)
        EvictOldWeeks(mode, current, previous);

    std::array<std::optional<RankBoard::Place>, kRoles> places;
    if (userSeq > 0)
        for (int role = 0; role < kRoles; ++role)
        {
            std::shared_lock lock(states[role]->lock);
            places[role] = states[role]->board.Find(userSeq);
        }
    int rows = 2; // MODETYPE and USERRANKDATA
    std::array<std::shared_ptr<const DeflateSegment>, kRoles> lists;
    for (int role = 0; role < kRoles; ++role)
    {
        int listRows = 0;
        lists[role] = ListSegment(*states[role], static_cast<Role>(role), listRows);
        rows += listRows;
    }
    // Ranks start at 1, so "0" tells the client that the player has no place on that board.
    const auto rank = [&](int role) { return places[role] ? Num(places[role]->rank) : "0"; };
    const auto points = [&](int role) { return places[role] ? Num(places[role]->score) : "0"; };
    const std::string tail = ",[" +
                             ReplyBuilder::Dump({{"strSection", "USERRANKDATA"},
                                                 {"ThisWeekRank", rank(kThisWeek)},
                                                 {"ThisWeekPoint", points(kThisWeek)},
                                                 {"LastWeekRank", rank(kLastWeek)},
                                                 {"LastWeekPoint", points(kLastWeek)},
                                                 {"FullBestRank", rank(kAllTime)},
                                                 {"FullBestPoint", points(kAllTime)},
                                                 {"Weekly", Num(current)}}) +
                             "]]";
    // The tail alone is deflated with true, as the part that ends the stream.
    const DeflateSegment tailSegment = Gzip::Deflate(tail, true);
    // The order matters: head, lists and tail form valid JSON only in this sequence. Full lists of
    // 100 rows each would give a row count of 302.
    const DeflateSegment* parts[] = {&m_modeHeads[mode], lists[0].get(), lists[1].get(), lists[2].get(),
                                     &tailSegment};
    return CommandReply::Compressed(Gzip::Join(parts), rows);
}

std::optional<RankBoard::Place> RankingService::PlaceOf(int mode, std::int32_t board, std::int64_t userSeq)
{
    // Loads the board from storage if it is not in memory yet.
    const auto state = Board(mode, board);
    std::shared_lock lock(state->lock);
    return state->board.Find(userSeq);
}

std::vector<RankBoard::Row> RankingService::TopRows(int mode, std::int32_t board, std::size_t n)
{
    const auto state = Board(mode, board);
    std::shared_lock lock(state->lock);
    return state->board.Top(n);
}

void RankingService::OnAccountChanged(std::int64_t userSeq)
{
    std::lock_guard userLock(UserLock(userSeq));
    const auto account = m_storage.FindAccount(userSeq);
    // An account that is not found is treated like a blocked one and leaves the boards.
    const bool active = account && !account->blocked;
    std::array<std::vector<std::pair<std::int32_t, BoardEntry>>, 2> bests;
    if (active)
        for (int mode = 0; mode < 2; ++mode)
            bests[mode] = m_storage.LoadUserBests(userSeq, mode);
    // Shared is enough, since the map itself does not change. Storage was read before this, so no
    // board waits on it.
    std::shared_lock mapLock(m_mutex);
    for (auto& [id, state] : m_boards)
    {
        std::unique_lock lock(state->lock);
        // Removed first because Raise cannot lower a score; the stored bests then put the player
        // back where they belong.
        state->board.Remove(userSeq, m_settings.topN);
        for (const auto& [board, entry] : bests[id.first])
            if (board == id.second)
                state->board.Raise(userSeq, entry.score, entry.order, m_settings.topN);
    }
    // Raised after the boards are updated, so lists are built again even when just a nick changed
    // and no top version moved.
    ++m_profileEpoch;
}

} // namespace pv::server
