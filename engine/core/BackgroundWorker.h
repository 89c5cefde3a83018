#pragma once
// One thread that runs jobs in the order they are posted, for work no frame should wait for (decoding a
// large download, freeing what it built). Jobs must not touch scene objects or anything else the main
// thread uses; they hand their result back through the future Post returns. Builds without threads run a
// job at once, inside Post. The destructor runs the jobs already posted, then joins the thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace pv
{

class BackgroundWorker
{
public:
    BackgroundWorker() = default;
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    /// The process's shared worker, started at its first job.
    static BackgroundWorker& Shared();

    /// Queues `job`; the future is ready once it has run. The job itself, and all it captured, is destroyed
    /// on the worker right after it has run; only its result travels back. The future's destruction never
    /// waits.
    template <typename Job>
    std::future<std::invoke_result_t<Job&>> Post(Job job)
    {
        using Result = std::invoke_result_t<Job&>;
        auto promise = std::make_shared<std::promise<Result>>();
        std::future<Result> result = promise->get_future();
        Enqueue(
            [promise, job = std::move(job)]() mutable
            {
                try
                {
                    if constexpr (std::is_void_v<Result>)
                    {
                        job();
                        promise->set_value();
                    }
                    else
                    {
                        promise->set_value(job());
                    }
                }
                catch (...)
                {
                    promise->set_exception(std::current_exception());
                }
            });
        return result;
    }

    /// True when the future's job has run (never blocks).
    template <typename T>
    static bool IsDone(const std::future<T>& result)
    {
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

private:
    void Enqueue(std::function<void()> job);
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace pv
