#include "server/ranking/RankingService.h"

#include "server/app/Metrics.h"
#include "server/http/ReplyBuilder.h"

#include <algorithm>
#include <unordered_map>

namespace pv::server
{
namespace
{
constexpr const char* kSections[] = {"THISWEEK", "LASTWEEK", "FULLTIME"};
constexpr auto kListMaxAge = std::chrono::seconds(10); // bounds how long a changed country stays cached
constexpr std::size_t kWeekSlot = 0;
constexpr std::size_t kAllTimeSlot = 2;

std::string Num(std::int64_t v)
{
    return std::to_string(v);
}
} // namespace

RankingService::RankingService(Storage& storage, RankIndex& index, const Clock& clock,
                               RankingCalendar calendar, RankingSettings settings, Metrics* metrics)
    : m_storage(storage), m_index(index), m_clock(clock), m_calendar(calendar), m_settings(settings),
      m_metrics(metrics)
{
    for (int mode = 0; mode < 2; ++mode)
    {
        const std::string head =
            "[[" + ReplyBuilder::Dump({{"strSection", "MODETYPE"}, {"iModeType", Num(mode)}}) + "]";
        m_modeHeads[mode] = Gzip::Deflate(head, false);
    }
}

std::array<BoardRef, 3> RankingService::BoardsOf(int mode, Clock::TimePoint now) const
{
    return {BoardRef{mode, m_calendar.WeekKeyAt(now)}, BoardRef{mode, m_calendar.PreviousWeekKeyAt(now)},
            BoardRef{mode, kAllTimeBoard}};
}

std::vector<BoardRef> RankingService::LiveBoards() const
{
    const auto now = m_clock.Now();
    std::vector<BoardRef> boards;
    for (int mode = 0; mode < 2; ++mode)
        for (const BoardRef& ref : BoardsOf(mode, now))
            boards.push_back(ref);
    return boards;
}

void RankingService::Preload()
{
    const std::vector<BoardRef> boards = LiveBoards();
    m_index.Open(boards);
}

bool RankingService::Plausible(const Submission& s) const
{
    const std::int64_t seconds = std::max<std::int64_t>(0, s.timer);
    return std::int64_t(s.score) <= m_settings.maxPointsPerSecond * seconds;
}

std::vector<std::int32_t> RankingService::ImprovedBoards(const Submission& s,
                                                         const std::array<BoardRef, 3>& boards,
                                                         const std::optional<IndexView>& view)
{
    // The week board of the submission (this week or last) and all time.
    const std::size_t weekSlot = s.weekKey == boards[kWeekSlot].board ? kWeekSlot : 1;
    std::optional<std::int32_t> weekBest;
    std::optional<std::int32_t> allTimeBest;
    if (view)
    {
        if (const auto& place = view->boards[weekSlot].place)
            weekBest = place->score;
        if (const auto& place = view->boards[kAllTimeSlot].place)
            allTimeBest = place->score;
    }
    else
    {
        for (const auto& [board, entry] : m_storage.LoadUserBests(s.userSeq, s.mode))
        {
            if (board == s.weekKey)
                weekBest = entry.score;
            if (board == kAllTimeBoard)
                allTimeBest = entry.score;
        }
    }
    std::vector<std::int32_t> improved;
    if (!weekBest || s.score > *weekBest)
        improved.push_back(s.weekKey);
    if (!allTimeBest || s.score > *allTimeBest)
        improved.push_back(kAllTimeBoard);
    return improved;
}

std::int64_t RankingService::Store(const Submission& s, std::span<const std::int32_t> boards)
{
    if (!m_metrics)
        return m_storage.AddSubmission(s, boards);
    return m_metrics->TimeCommit([&] { return m_storage.AddSubmission(s, boards); });
}

RankedReply RankingService::Submit(const Submission& s, bool accountActive)
{
    const auto boards = BoardsOf(s.mode, m_clock.Now());
    const bool inWeek = s.weekKey == boards[0].board || s.weekKey == boards[1].board;
    if (!accountActive || s.score <= 0 || !inWeek)
        return {SubmissionFate::Ignored,
                Reply(s.mode, s.userSeq, boards, m_index.Exchange({}, boards, s.userSeq))};
    if (!Plausible(s))
    {
        Submission flagged = s;
        flagged.flagged = true;
        Store(flagged, {});
        return {SubmissionFate::Flagged,
                Reply(s.mode, s.userSeq, boards, m_index.Exchange({}, boards, s.userSeq))};
    }
    std::lock_guard userLock(UserLock(s.userSeq));
    const std::optional<IndexView> before = m_index.Exchange({}, boards, s.userSeq);
    const std::vector<std::int32_t> improved = ImprovedBoards(s, boards, before);
    if (improved.empty())
        return {SubmissionFate::NotBetter, Reply(s.mode, s.userSeq, boards, before)};
    const std::int64_t order = Store(s, improved);
    std::vector<BoardRaise> raises;
    for (const std::int32_t board : improved)
        raises.push_back({BoardRef{s.mode, board}, s.userSeq, s.score, order});
    return {SubmissionFate::Counted,
            Reply(s.mode, s.userSeq, boards, m_index.Exchange(raises, boards, s.userSeq))};
}

CommandReply RankingService::Answer(int mode, std::int64_t userSeq)
{
    const auto boards = BoardsOf(mode, m_clock.Now());
    return Reply(mode, userSeq, boards, m_index.Exchange({}, boards, userSeq));
}

std::vector<RankBoard::Row> RankingService::StoredTop(const BoardRef& ref)
{
    std::vector<RankBoard::Row> rows;
    for (const BoardEntry& entry : m_storage.TopOfBoard(ref.mode, ref.board, m_settings.topN))
        rows.push_back({entry.userSeq, entry.score});
    return rows;
}

std::optional<RankBoard::Place> RankingService::StoredPlace(const BoardRef& ref, std::int64_t userSeq)
{
    if (userSeq <= 0)
        return std::nullopt;
    const auto place = m_storage.PlaceOnBoard(ref.mode, ref.board, userSeq);
    if (!place)
        return std::nullopt;
    return RankBoard::Place{static_cast<int>(place->rank), place->score};
}

RankingService::ListPart RankingService::BuildPart(RankList list, const std::vector<RankBoard::Row>& top)
{
    std::vector<std::int64_t> ids;
    ids.reserve(top.size());
    for (const auto& row : top)
        ids.push_back(row.userSeq);
    std::unordered_map<std::int64_t, Account> accounts;
    for (Account& a : m_storage.FindAccounts(ids))
        accounts.emplace(a.userSeq, std::move(a));
    auto rows = std::make_shared<std::vector<RankRow>>();
    rows->reserve(top.size());
    std::string text = ",[";
    for (std::size_t i = 0; i < top.size(); ++i)
    {
        const auto it = accounts.find(top[i].userSeq);
        RankRow row{static_cast<int>(i) + 1, top[i].userSeq, top[i].score,
                    it == accounts.end() ? "" : it->second.nick,
                    it == accounts.end() ? "" : it->second.country};
        if (i > 0)
            text += ',';
        text += ReplyBuilder::Dump({{"strSection", kSections[static_cast<int>(list)]},
                                    {"strNick", row.nick},
                                    {"lValue", Num(row.score)},
                                    {"strCountry", row.country},
                                    {"lUserSeq", Num(row.userSeq)}});
        rows->push_back(std::move(row));
    }
    text += ']';
    return {std::make_shared<const DeflateSegment>(Gzip::Deflate(text, false)), std::move(rows)};
}

RankingService::ListPart RankingService::CachedPart(const BoardRef& ref, RankList list,
                                                    const BoardView& board, std::uint64_t profiles)
{
    std::shared_ptr<CachedList> cached;
    {
        std::lock_guard lock(m_cacheMutex);
        auto& slot = m_cache[{ref.mode, ref.board, static_cast<int>(list)}];
        if (!slot)
            slot = std::make_shared<CachedList>();
        cached = slot;
    }
    std::lock_guard lock(cached->mutex);
    const auto now = std::chrono::steady_clock::now();
    if (cached->segment && cached->topVersion == board.topVersion && cached->profileVersion == profiles &&
        now - cached->builtAt < kListMaxAge)
        return {cached->segment, cached->rows};
    auto top = m_index.Top(ref, m_settings.topN);
    ListPart part = BuildPart(list, top ? *top : StoredTop(ref));
    cached->segment = part.segment;
    cached->rows = part.rows;
    cached->topVersion = board.topVersion;
    cached->profileVersion = profiles;
    cached->builtAt = now;
    return part;
}

void RankingService::ForgetOldLists(int mode, std::int32_t current, std::int32_t previous)
{
    std::lock_guard lock(m_cacheMutex);
    if (m_cache.size() <= 2 * 3 * 3)
        return;
    std::erase_if(m_cache,
                  [&](const auto& entry)
                  {
                      const auto& [listMode, board, list] = entry.first;
                      return listMode == mode && board != kAllTimeBoard && board != current &&
                             board != previous;
                  });
}

CommandReply RankingService::Reply(int mode, std::int64_t userSeq, const std::array<BoardRef, 3>& boards,
                                   const std::optional<IndexView>& view)
{
    m_index.KeepWeeks(mode, boards[0].board, boards[1].board);
    ForgetOldLists(mode, boards[0].board, boards[1].board);
    std::array<std::optional<RankBoard::Place>, 3> places;
    std::array<ListPart, 3> lists;
    int rows = 2; // MODETYPE and USERRANKDATA
    for (std::size_t i = 0; i < boards.size(); ++i)
    {
        const auto list = static_cast<RankList>(i);
        if (view)
        {
            places[i] = userSeq > 0 ? view->boards[i].place : std::nullopt;
            lists[i] = CachedPart(boards[i], list, view->boards[i], view->profileVersion);
        }
        else
        {
            // The index cannot answer now: read the same from the store.
            places[i] = StoredPlace(boards[i], userSeq);
            lists[i] = BuildPart(list, StoredTop(boards[i]));
        }
        rows += static_cast<int>(lists[i].rows->size());
    }
    const auto rank = [&](std::size_t i) { return places[i] ? Num(places[i]->rank) : "0"; };
    const auto points = [&](std::size_t i) { return places[i] ? Num(places[i]->score) : "0"; };
    const std::string tail = ",[" +
                             ReplyBuilder::Dump({{"strSection", "USERRANKDATA"},
                                                 {"ThisWeekRank", rank(0)},
                                                 {"ThisWeekPoint", points(0)},
                                                 {"LastWeekRank", rank(1)},
                                                 {"LastWeekPoint", points(1)},
                                                 {"FullBestRank", rank(2)},
                                                 {"FullBestPoint", points(2)},
                                                 {"Weekly", Num(boards[0].board)}}) +
                             "]]";
    const DeflateSegment tailSegment = Gzip::Deflate(tail, true);
    const DeflateSegment* parts[] = {&m_modeHeads[mode], lists[0].segment.get(), lists[1].segment.get(),
                                     lists[2].segment.get(), &tailSegment};
    return CommandReply::Compressed(Gzip::Join(parts), rows);
}

std::optional<RankBoard::Place> RankingService::PlaceOf(int mode, std::int32_t board, std::int64_t userSeq)
{
    const BoardRef ref{mode, board};
    const BoardRef refs[] = {ref};
    if (const auto view = m_index.Exchange({}, refs, userSeq))
        return view->boards.front().place;
    return StoredPlace(ref, userSeq);
}

std::vector<RankRow> RankingService::TopRows(int mode, RankList list, std::size_t n)
{
    const auto boards = BoardsOf(mode, m_clock.Now());
    const BoardRef ref = boards[static_cast<std::size_t>(list)];
    const BoardRef refs[] = {ref};
    const auto view = m_index.Exchange({}, refs, 0);
    const ListPart part = view ? CachedPart(ref, list, view->boards.front(), view->profileVersion)
                               : BuildPart(list, StoredTop(ref));
    return {part.rows->begin(),
            part.rows->begin() + static_cast<std::ptrdiff_t>(std::min(n, part.rows->size()))};
}

void RankingService::OnAccountChanged(std::int64_t userSeq)
{
    std::lock_guard userLock(UserLock(userSeq));
    const auto account = m_storage.FindAccount(userSeq);
    const bool active = account && !account->blocked;
    const std::vector<BoardRef> live = LiveBoards();
    std::vector<BoardRaise> bests;
    if (active)
        for (int mode = 0; mode < 2; ++mode)
            for (const auto& [board, entry] : m_storage.LoadUserBests(userSeq, mode))
                if (std::find(live.begin(), live.end(), BoardRef{mode, board}) != live.end())
                    bests.push_back({BoardRef{mode, board}, userSeq, entry.score, entry.order});
    m_index.AccountChanged(userSeq, active, bests);
}

} // namespace pv::server
