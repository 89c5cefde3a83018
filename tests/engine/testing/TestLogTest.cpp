// The debug log of the test programs (engine/testing/TestLog.h), seen from outside: a probe program's tests
// log, pass, fail and crash, and its output holds just the lines of the tests that failed.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{

struct ProbeRun
{
    std::string output; ///< standard output and standard error together
    int exitCode = -1;  ///< -1 when a signal ended it
};

// Runs the probe through the shell and collects its output. `environment` goes in front of the
// command, so an assignment such as PV_TEST_LOG=all holds for that one run. `filter` reaches the
// shell unquoted and must stay free of characters the shell treats specially.
ProbeRun RunProbe(const std::string& filter, const std::string& environment = "")
{
    // PV_TEST_LOG_PROBE has to be a string literal, as it is joined to its neighbours at compile
    // time. Sending both streams into one pipe lets a test compare where their texts stand.
    const std::string command =
        environment + " '" PV_TEST_LOG_PROBE "' --gtest_brief=1 --gtest_filter=" + filter + " 2>&1";
    ProbeRun run;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    // With no pipe the result is empty output and -1, which no case accepts: each expects some
    // text.
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        run.output.append(buffer.data(), n);
    // Released first, so that the pipe is closed once and its status is kept; the deleter would
    // drop it.
    const int status = ::pclose(pipe.release());
    // A crash may show as -1 or as the shell's own code of 128 plus the signal, so callers test
    // only for zero or not.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

struct Case
{
    const char* name;
    std::string filter;
    std::string environment;
    bool passes;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
};

TEST(TestLog, AProgramPrintsTheLinesOfTheTestsThatFailAndWarningsOutsideTests)
{
    const Case cases[] = {
        {"a passing test prints nothing of its log",
         "Probe.Passes",
         "",
         true,
         {"outside-warn-line"},
         {"passing-info-line", "passing-warn-line", "outside-info-line", "debug log"}},
        {"a failing test prints its lines, whatever the echo, after its assertion",
         "Probe.Passes:Probe.Fails",
         "",
         false,
         {"the-assertion", "--- debug log of Probe.Fails (2 lines)\n[info] failing-info-line\n"
                           "[error] failing-error-line\n--- end of the debug log of Probe.Fails\n"},
         {"passing-info-line", "passing-warn-line"}},
        {"a long log keeps its last lines",
         "Probe.FailsAfterManyLines",
         "",
         false,
         {"(1000 lines, the 5 before them not kept)\n[info] many-line-5.\n", "[info] many-line-1004.\n"},
         {"many-line-4."}},
        {"a line of another log joins the test's",
         "Probe.TakesAnotherLog",
         "",
         false,
         {"--- debug log of Probe.TakesAnotherLog (1 line)\n[server] added-line\n"},
         {}},
        {"a crashing test writes its lines before it dies",
         "Probe.Crashes",
         "",
         false,
         {"--- debug log of Probe.Crashes (1 line)\n[info] crashing-info-line\n"},
         {}},
        {"PV_TEST_LOG=all prints the log live",
         "Probe.Passes",
         "PV_TEST_LOG=all",
         true,
         {"[info] passing-info-line\n", "[warn] passing-warn-line\n", "[info] outside-info-line\n"},
         {"debug log"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ProbeRun run = RunProbe(c.filter, c.environment);
        EXPECT_EQ(run.exitCode == 0, c.passes) << run.output;
        for (const std::string& text : c.shown)
            EXPECT_NE(run.output.find(text), std::string::npos) << text << "\nnot in:\n" << run.output;
        for (const std::string& text : c.hidden)
            EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\nin:\n" << run.output;
    }
}

TEST(TestLog, TheLogFollowsTheAssertionsOfItsTest)
{
    const ProbeRun run = RunProbe("Probe.Fails");
    const std::size_t assertion = run.output.find("the-assertion");
    const std::size_t log = run.output.find("--- debug log of Probe.Fails");
    const std::size_t verdict = run.output.find("[  FAILED  ] Probe.Fails");
    // A text not found gives npos, the largest size_t, so a missing verdict would pass the order
    // check below unless ruled out here.
    ASSERT_NE(assertion, std::string::npos) << run.output;
    ASSERT_NE(log, std::string::npos) << run.output;
    ASSERT_NE(verdict, std::string::npos) << run.output;
    EXPECT_LT(assertion, log) << run.output;
    EXPECT_LT(log, verdict) << run.output;
}

} // namespace
