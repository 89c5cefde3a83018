#pragma once
// The thread on which the desktop's main advertising service raises its events, as the phone's service does
// on a thread of its own. RunAndWait hands a job over and returns once it has run, so an event raised on the
// worker is queued before the main thread goes on: runs stay deterministic. A web page starts no thread: the
// jobs run on the main thread (ThreadId is then the id of no thread).

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class DesktopAdWorker
{
public:
    DesktopAdWorker();
    /// Finishes the queued jobs and joins the thread.
    ~DesktopAdWorker();
    DesktopAdWorker(const DesktopAdWorker&) = delete;
    DesktopAdWorker& operator=(const DesktopAdWorker&) = delete;

    /// Runs job on the worker thread and waits for it (at once when called on the worker itself).
    void RunAndWait(const std::function<void()>& job);
    /// The worker thread's id.
    std::thread::id ThreadId() const { return m_thread.get_id(); }

private:
    struct Job
    {
        const std::function<void()>* work = nullptr;
        bool done = false;
    };
    void Loop();
    /// Runs a job; a handler that throws is logged.
    static void Run(const std::function<void()>& job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job*> m_jobs;
    // Read by the worker thread only, which the web build does not have.
    [[maybe_unused]] bool m_stop = false;
    std::thread m_thread; // last: starts after the members it uses
};
