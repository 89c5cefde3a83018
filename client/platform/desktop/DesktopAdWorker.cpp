/*
 * Runs handed-over jobs one at a time on a single thread while the caller of RunAndWait blocks
 * until its own is done.
 */
#include "client/platform/desktop/DesktopAdWorker.h"

#include "engine/core/Log.h"

#include <exception>
#include <string>

#ifdef __EMSCRIPTEN__
// A web page has no threads to start: each job runs at once on the main thread, the events it raises are
// queued all the same.
DesktopAdWorker::DesktopAdWorker() = default;

DesktopAdWorker::~DesktopAdWorker() = default;

void DesktopAdWorker::RunAndWait(const std::function<void()>& job)
{
    Run(job);
}

void DesktopAdWorker::Loop() {}
#else
// Loop uses the other members at once, so m_thread must be constructed last.
DesktopAdWorker::DesktopAdWorker() : m_thread([this] { Loop(); }) {}

DesktopAdWorker::~DesktopAdWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void DesktopAdWorker::RunAndWait(const std::function<void()>& job)
{
    // A job queued from the worker itself would wait for a loop that is waiting for it.
    if (std::this_thread::get_id() == m_thread.get_id())
    {
        job();
        return;
    }
    Job entry{&job};
    std::unique_lock lock(m_mutex);
    m_jobs.push_back(&entry);
    m_wake.notify_one();
    m_done.wait(lock, [&entry] { return entry.done; });
}

void DesktopAdWorker::Loop()
{
    std::unique_lock lock(m_mutex);
    while (true)
    {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping with nothing left
        Job* job = m_jobs.front();
        m_jobs.pop_front();
        lock.unlock();
        Run(*job->work);
        lock.lock();
        // The entry lives on the waiter's stack and may be gone once the lock is released.
        job->done = true;
        m_done.notify_all();
    }
}
#endif

void DesktopAdWorker::Run(const std::function<void()>& job)
{
    try
    {
        job();
    }
    catch (const std::exception& error)
    {
        // Logged and swallowed, so done still gets set and the waiter goes on.
        pv::Log::Error(std::string("ad worker: an event handler failed: ") + error.what());
    }
}
