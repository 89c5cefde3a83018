#pragma once

// The debug log of a test program, kept test by test: a passing test prints none of it, a failing one prints
// its own lines after its assertions. Outside a test, warnings and errors still go to standard error (info
// lines are dropped). A test that crashes (an abort, a bad access) writes the lines it had logged to standard
// error before the process dies. PV_TEST_LOG=all leaves the log on standard error, live, as the game writes
// it (a developer watching a test).

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace pv::testing
{

/// GoogleTest listener that gathers the debug log of the running test.
class TestLog : public ::testing::EmptyTestEventListener
{
public:
    /// Lines kept of one test; the oldest go first (the dump says how many).
    static constexpr std::size_t kKeptLines = 1000;

    /// Adds a TestLog to GoogleTest's listeners, unless PV_TEST_LOG=all asks for the live log.
    static void Install();
    /// Takes a line of another log (an account server's run in process) as if the debug log had written
    /// it; without a TestLog it goes to standard error.
    static void Add(Log::Level level, std::string_view line);

    TestLog();
    ~TestLog() override;
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;

    void OnTestStart(const ::testing::TestInfo& info) override;
    void OnTestEnd(const ::testing::TestInfo& info) override;

private:
    void Keep(Log::Level level, std::string_view line);
    /// The kept lines between two marker lines, as one text.
    std::string Dump(std::string_view testName) const;
    static void OnFatalSignal(int signal);
    static void CatchFatalSignals();

    mutable std::mutex m_mutex;
    bool m_inTest = false;
    std::string m_testName;
    std::deque<std::string> m_lines;
    std::size_t m_dropped = 0;
};

} // namespace pv::testing
