// In-memory hot paths of the account server: a submission and a rank lookup on a board of 1,000,000
// players, and the "inputrank" reply assembled from cached list segments.
#include "server/app/Clock.h"
#include "server/app/Log.h"
#include "server/ranking/MemoryRankIndex.h"
#include "server/ranking/RankBoard.h"
#include "server/ranking/RankingService.h"
#include "server/storage/SqliteStorage.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <random>

namespace
{
using namespace pv::server;

// Serves both as the board's size and as the range of user numbers, 1 to 1,000,000, so lookups and
// raises below hit a player who was put on the board.
constexpr std::int64_t kPlayers = 1'000'000;

RankBoard& MillionBoard()
{
    // Filled once, on the first call, and then shared by the three board benchmarks. Each calls
    // this before its timed loop, so the fill is not measured, but raises made by one benchmark
    // stay visible to those that run later.
    static RankBoard board = []
    {
        RankBoard b;
        b.Reserve(kPlayers);
        std::mt19937_64 random(7);
        for (std::int64_t user = 1; user <= kPlayers; ++user)
            b.Raise(user, static_cast<std::int32_t>(random() % 1'000'000), user, 50);
        return b;
    }();
    return board;
}

void bench_RankBoardRaise(benchmark::State& state)
{
    RankBoard& board = MillionBoard();
    std::mt19937_64 random(11);
    // The first order passed is 1,000,001, above every order used in the fill, where the user
    // number doubles as the order.
    std::int64_t order = kPlayers;
    for (auto _ : state)
    {
        const std::int64_t user = 1 + static_cast<std::int64_t>(random() % kPlayers);
        // Scores reach 1,099,999 while the fill stops at 999,999, so some draws beat every
        // prefilled score and others fall below the player's present one.
        benchmark::DoNotOptimize(
            board.Raise(user, static_cast<std::int32_t>(random() % 1'100'000), ++order, 50));
    }
}
BENCHMARK(bench_RankBoardRaise);

void bench_RankBoardFind(benchmark::State& state)
{
    RankBoard& board = MillionBoard();
    std::mt19937_64 random(13);
    for (auto _ : state)
        benchmark::DoNotOptimize(board.Find(1 + static_cast<std::int64_t>(random() % kPlayers)));
}
BENCHMARK(bench_RankBoardFind);

void bench_RankBoardTop50(benchmark::State& state)
{
    RankBoard& board = MillionBoard();
    for (auto _ : state)
        benchmark::DoNotOptimize(board.Top(50));
}
BENCHMARK(bench_RankBoardTop50);

/// The reply of "inputrank" with three full lists, from cached segments plus the player's own tail.
void bench_InputRankAnswer(benchmark::State& state)
{
    Log::SetSink([](std::string_view) {});
    // The process id keeps two runs at the same time from sharing one database folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("pv_bench_server_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        SqliteStorage storage((dir / "bench.db").string());
        const ManualClock clock(std::chrono::system_clock::now());
        const RankingCalendar calendar;
        const std::int32_t boards[] = {calendar.WeekKeyAt(clock.Now()),
                                       calendar.PreviousWeekKeyAt(clock.Now()), kAllTimeBoard};
        std::mt19937_64 random(17);
        storage.SeedPlayers(
            10'000, 0, boards, [&](std::int64_t) { return std::int32_t(random() % 1'000'000); }, "");
        MemoryRankIndex index(storage, RankingSettings{}.topN);
        RankingService ranking(storage, index, clock, calendar, RankingSettings{});
        // Runs before the timed loop, so its cost is not part of the measured reply.
        ranking.Preload();
        std::int64_t user = 1;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(ranking.Answer(0, user));
            // Walks the seeded players in a circle: 9,999 gives 10,000, and 10,000 gives 1.
            user = user % 10'000 + 1;
        }
    }
    // Comes after the inner block, whose end destroys the storage, so the database object is gone
    // before its folder is deleted.
    std::filesystem::remove_all(dir);
}
BENCHMARK(bench_InputRankAnswer);

} // namespace

BENCHMARK_MAIN();
