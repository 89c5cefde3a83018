/*
 * Runs posted jobs one at a time and in order on a single thread, which the first Enqueue starts.
 * The mutex guards the queue and the stop flag; destruction waits until the queue is drained.
 * Without thread support, Enqueue runs the job itself before returning.
 */
#include "engine/core/BackgroundWorker.h"

namespace pv
{

namespace
{
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kHasThreads = false;
#else
constexpr bool kHasThreads = true;
#endif
} // namespace

BackgroundWorker::~BackgroundWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep.
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
    {
        m_thread.join();
    }
}

BackgroundWorker& BackgroundWorker::Shared()
{
    static BackgroundWorker worker;
    return worker;
}

void BackgroundWorker::Enqueue(std::function<void()> job)
{
    if (!kHasThreads)
    {
        job();
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable())
        {
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_one();
}

void BackgroundWorker::Run()
{
    std::unique_lock lock(m_mutex);
    while (true)
    {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
        {
            return; // stopping, and every posted job has run
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Unlocked while the job runs, so other threads, and the job itself, can enqueue
        // meanwhile.
        lock.unlock();
        job();
        job = nullptr; // what the job holds is freed here, on the worker
        lock.lock();
    }
}

} // namespace pv
