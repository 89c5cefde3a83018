// The background worker: jobs in order, results and failures back through futures, captures freed where
// the job ran, posted jobs finished before the worker goes.
#include "engine/core/BackgroundWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
/// Records the thread that destroys it.
struct FreedOn
{
    std::thread::id* where;
    ~FreedOn() { *where = std::this_thread::get_id(); }
};
} // namespace

TEST(BackgroundWorker, RunsJobsInOrderAndHandsBackResultsAndFailures)
{
    pv::BackgroundWorker worker;
    std::vector<int> order; // written by the jobs only, read once their futures are ready
    std::future<int> first = worker.Post(
        [&order]
        {
            order.push_back(1);
            return 1;
        });
    std::future<void> second = worker.Post([&order] { order.push_back(2); });
    std::future<int> failing = worker.Post([]() -> int { throw std::runtime_error("job failed"); });
    EXPECT_EQ(first.get(), 1);
    second.get();
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(BackgroundWorker, FreesWhatAJobCapturedWhereItRanAndFinishesPostedJobsBeforeItGoes)
{
    std::thread::id ranOn;
    std::thread::id freedOn;
    std::atomic<int> done{0};
    {
        pv::BackgroundWorker worker;
        auto marker = std::make_shared<FreedOn>(FreedOn{&freedOn});
        std::future<void> job =
            worker.Post([marker = std::move(marker), &ranOn] { ranOn = std::this_thread::get_id(); });
        for (int i = 0; i < 100; ++i)
            worker.Post([&done] { ++done; }); // futures dropped at once: that never waits
    }
    EXPECT_EQ(done.load(), 100);
    EXPECT_EQ(freedOn, ranOn) << "the captures are freed on the worker, not by the future's owner";
}
