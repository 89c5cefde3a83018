// A test program whose tests log, pass, fail and crash on purpose: TestLogTest runs it and reads what it
// prints. Not registered with CTest.

#include "engine/core/Log.h"
#include "engine/testing/TestLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

using pv::Log;

/// Logs before the first test and after the last one, outside every test.
class OutsideTests : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Log::Info("outside-info-line");
        Log::Warning("outside-warn-line");
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OutsideTests);

TEST(Probe, Passes)
{
    Log::Info("passing-info-line");
    Log::Warning("passing-warn-line");
}

TEST(Probe, Fails)
{
    Log::Info("failing-info-line");
    Log::SetEchoToStderr(false); // a test that turns the echo off still has its lines shown
    Log::Error("failing-error-line");
    Log::SetEchoToStderr(true);
    ADD_FAILURE() << "the-assertion";
}

TEST(Probe, FailsAfterManyLines)
{
    for (std::size_t i = 0; i < pv::testing::TestLog::kKeptLines + 5; ++i)
        Log::Info("many-line-" + std::to_string(i) + ".");
    ADD_FAILURE() << "the-assertion";
}

TEST(Probe, TakesAnotherLog)
{
    pv::testing::TestLog::Add(Log::Level::Info, "[server] added-line");
    ADD_FAILURE() << "the-assertion";
}

TEST(Probe, Crashes)
{
    Log::Info("crashing-info-line");
    std::abort();
}

} // namespace
