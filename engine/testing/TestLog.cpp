#include "engine/testing/TestLog.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace pv::testing
{

namespace
{
/// The listener the fatal-signal handler reads; set while one exists.
std::atomic<TestLog*> g_active{nullptr};

constexpr std::array kFatalSignals = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

std::string FullName(const ::testing::TestInfo& info)
{
    return std::string(info.test_suite_name()) + "." + info.name();
}

void WriteAll(int fd, std::string_view text)
{
    while (!text.empty())
    {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}
} // namespace

void TestLog::Install()
{
    const char* mode = std::getenv("PV_TEST_LOG");
    if (mode != nullptr && std::string_view(mode) == "all")
        return;
    // GoogleTest owns its listeners and deletes them at exit.
    ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<TestLog>().release());
}

void TestLog::Add(Log::Level level, std::string_view line)
{
    std::string text(line);
    if (text.empty() || text.back() != '\n')
        text += '\n';
    TestLog* log = g_active.load();
    if (log == nullptr)
    {
        WriteAll(STDERR_FILENO, text);
        return;
    }
    log->Keep(level, text);
}

TestLog::TestLog()
{
    g_active = this;
    Log::SetCapture([this](Log::Level level, std::string_view line) { Keep(level, line); });
    CatchFatalSignals();
}

TestLog::~TestLog()
{
    Log::SetCapture({});
    g_active = nullptr;
}

void TestLog::OnTestStart(const ::testing::TestInfo& info)
{
    const std::lock_guard lock(m_mutex);
    m_inTest = true;
    m_testName = FullName(info);
    m_lines.clear();
    m_dropped = 0;
}

void TestLog::OnTestEnd(const ::testing::TestInfo& info)
{
    const std::lock_guard lock(m_mutex);
    if (info.result()->Failed() && !m_lines.empty())
    {
        // After GoogleTest's own lines of this test, which it writes to standard output too.
        const std::string text = Dump(m_testName);
        std::fflush(stdout);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    m_inTest = false;
    m_lines.clear();
    m_dropped = 0;
}

void TestLog::Keep(Log::Level level, std::string_view line)
{
    const std::lock_guard lock(m_mutex);
    if (!m_inTest)
    {
        if (level != Log::Level::Info)
            WriteAll(STDERR_FILENO, line);
        return;
    }
    m_lines.emplace_back(line);
    if (m_lines.size() > kKeptLines)
    {
        m_lines.pop_front();
        ++m_dropped;
    }
}

std::string TestLog::Dump(std::string_view testName) const
{
    std::string text = "--- debug log of " + std::string(testName) + " (" + std::to_string(m_lines.size()) +
                       (m_lines.size() == 1 ? " line" : " lines");
    if (m_dropped > 0)
        text += ", the " + std::to_string(m_dropped) + " before them not kept";
    text += ")\n";
    for (const std::string& line : m_lines)
        text += line;
    text += "--- end of the debug log of " + std::string(testName) + "\n";
    return text;
}

void TestLog::OnFatalSignal(int signal)
{
    // Best effort on the way down: a crash while the lines are being changed leaves them unprinted.
    TestLog* log = g_active.load();
    if (log != nullptr && log->m_mutex.try_lock())
    {
        if (log->m_inTest && !log->m_lines.empty())
            WriteAll(STDERR_FILENO, log->Dump(log->m_testName));
        log->m_mutex.unlock();
    }
    // The handler was reset on entry: the signal raised again ends the process as it would have.
    std::raise(signal);
}

void TestLog::CatchFatalSignals()
{
    for (const int signal : kFatalSignals)
    {
        struct sigaction current
        {
        };
        // A handler already there (a sanitizer's) is left alone: it reports the crash its own way.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;
        struct sigaction handler
        {
        };
        handler.sa_handler = &TestLog::OnFatalSignal;
        handler.sa_flags = SA_RESETHAND;
        sigemptyset(&handler.sa_mask);
        ::sigaction(signal, &handler, nullptr);
    }
}

} // namespace pv::testing
