/*
 * Exercises the engine's basic services from outside: seeded random draws, text lookup in an
 * assets folder, the log, the default folders and the headless test harness. File tests build
 * their inputs in a temporary folder, run the service and compare its results with the bytes they
 * wrote. The log and the current engine are reached through static calls and so are shared by the
 * whole process. For that reason tests clear the recent log lines before searching them, and put
 * echo and environment settings back when they finish.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Random.h"
#include "engine/core/TextResources.h"
#include "engine/testing/TempDir.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace pv::test
{
namespace
{

using testing::TempDir;

TEST(Random, IntegerDrawsExcludeTheUpperBoundAndCoverTheRest)
{
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
    {
        const int v = random.Range(0, 7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    // All of 0 to 6 must turn up. With 2000 draws a missing value is practically impossible, and
    // the fixed seed gives the same outcome on every run.
    EXPECT_EQ(seen.size(), 7u);
    // An empty interval has no value below its upper bound, so the bound itself comes back instead
    // of an error.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(-3, -2), -3);
    // The width of this interval is 4294967295, which does not fit a signed 32-bit integer, so a
    // plain int subtraction of the bounds would overflow.
    const int wide = random.Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, FloatDrawsStayInsideTheClosedIntervalAndSeedsRepeat)
{
    Random a(42);
    Random b(42);
    Random c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i)
    {
        const float x = a.Range(1.0f, 4.0f);
        ASSERT_GE(x, 1.0f);
        ASSERT_LE(x, 4.0f);
        EXPECT_EQ(x, b.Range(1.0f, 4.0f));
        differs = differs || x != c.Range(1.0f, 4.0f);
        const float v = a.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // The result is dropped on purpose: b has to make the same calls as a in the same order,
        // or the next comparison of x would use different points of the sequence.
        b.Value();
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Range(2.5f, 2.5f), 2.5f);
    // Bounds in the wrong order are accepted, and the result still lies between them.
    const float reversed = a.Range(4.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 4.0f);
}

TEST(TextResources, FindsNamesWithOrWithoutExtensionAndRefusesEscapes)
{
    TempDir dir;
    std::filesystem::create_directories(dir.GetPath() / "sub");
    std::ofstream(dir.GetPath() / "pattern.csv") << "No,Enemies,Bricks\n1,2,3\n";
    std::ofstream(dir.GetPath() / "ForbiddenNames.xml") << "<names/>";
    std::ofstream(dir.GetPath() / "sub" / "note.txt") << "hello";
    // The file really exists one level above the assets folder, so a refused escape below cannot
    // be mistaken for a file that is merely missing.
    std::ofstream(dir.GetPath().parent_path() / "outside.txt") << "secret";
    const TextResources texts(dir.GetPath());

    EXPECT_EQ(texts.Load("pattern").value_or(""), "No,Enemies,Bricks\n1,2,3\n");
    EXPECT_EQ(texts.Load("ForbiddenNames.xml").value_or(""), "<names/>");
    EXPECT_EQ(texts.Load("sub/note").value_or(""), "hello");
    // Drops earlier lines, so that the match on "missing" can only come from the failed lookup
    // that follows.
    Log::ClearRecentLines();
    EXPECT_FALSE(texts.Load("missing").has_value());
    EXPECT_TRUE(Log::Contains("missing"));
    // The last path enters a real subfolder first: "sub", back to the root, then one level above
    // it, where outside.txt lies.
    for (const char* bad : {"../outside", "/etc/passwd", "sub/../../outside.txt"})
    {
        EXPECT_FALSE(texts.Load(bad).has_value()) << bad;
    }
    // This file lies outside the temporary folder, so it is removed by hand.
    std::filesystem::remove(dir.GetPath().parent_path() / "outside.txt");
}

TEST(TextResources, LeadingByteOrderMarkIsDroppedAndNothingElse)
{
    // A table re-saved by a spreadsheet starts with a UTF-8 byte-order mark; its first column keeps its name.
    const std::string bom = "\xEF\xBB\xBF";
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // At most one complete mark is removed, and only at the start: two marks and "x" are 7 bytes
    // and come back as 4, while the two bytes of an incomplete mark stay.
    const Case cases[] = {
        {"saved.csv", bom + "No,Enemies,Bricks\r\n1,1,0\r\n", "No,Enemies,Bricks\r\n1,1,0\r\n"},
        {"only.txt", bom, ""},
        {"twice.txt", bom + bom + "x", bom + "x"},
        {"inside.txt", "a" + bom + "b", "a" + bom + "b"},
        {"short.txt", "\xEF\xBB", "\xEF\xBB"},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        // Binary mode keeps "\r\n" as written, and the temporary stream is closed at the end of
        // the statement, before anything is loaded.
        std::ofstream(dir.GetPath() / c.name, std::ios::binary) << c.bytes;
    }
    const TextResources texts(dir.GetPath());
    for (const Case& c : cases)
    {
        EXPECT_EQ(texts.Load(c.name).value_or("<none>"), c.text) << c.name;
    }
    EXPECT_EQ(texts.Load("saved").value_or("").substr(0, 3), "No,");
}

TEST(Log, LinesGoToTheDataFolderFileAndAreKept)
{
    std::filesystem::path logFile;
    {
        // The inner scope destroys the harness and its engine before the last check.
        testing::TestHarness harness;
        logFile = harness.GetDataDir() / "log.txt";
        Log::Error("Error sAchieve duplicate key: 7");
        // The file is read while the log still has it open, so the line must have reached it by
        // the time Error returns.
        std::ifstream in(logFile);
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(line, "[error] Error sAchieve duplicate key: 7");
        EXPECT_TRUE(Log::Contains("duplicate key: 7"));
    }
    EXPECT_TRUE(Log::GetFile().empty()) << "the engine stops file output when it goes";
}

TEST(Log, TheFileStaysBoundedAndALongMessageIsCut)
{
    testing::TempDir dir;
    const std::filesystem::path file = dir.GetPath() / "log.txt";
    Log::SetEchoToStderr(false);
    Log::SetFile(file);
    const std::string line(1000, 'l');
    for (int i = 0; i < 3 * 1024; ++i) // three times the bound
        Log::Info(line);
    // One message of 10 * 1024 * 1024 = 10485760 bytes; the cut line must still state that full
    // size.
    Log::Info(std::string(10 * 1024 * 1024, 'm'));
    Log::SetFile({});
    Log::SetEchoToStderr(true);
    std::filesystem::path older = file;
    older += ".1";
    ASSERT_TRUE(std::filesystem::exists(older)) << "the full file is kept once, as log.txt.1";
    // A file may pass its bound by about one line, so the tolerance is the longest line plus some
    // room for what the log adds around it.
    const std::size_t slack = Log::kMaxLineBytes + 64;
    EXPECT_LE(std::filesystem::file_size(file), Log::kMaxFileBytes + slack);
    EXPECT_LE(std::filesystem::file_size(older), Log::kMaxFileBytes + slack);
    const std::vector<std::string> kept = Log::GetRecentLines();
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.back().size(), Log::kMaxLineBytes + 32);
    EXPECT_NE(kept.back().find("... (10485760 bytes)"), std::string::npos);
}

TEST(Log, AFileThatIsNotARegularFileIsNotOpened)
{
    // Opening a FIFO for writing would wait for a reader for ever.
    testing::TempDir dir;
    const std::filesystem::path fifo = dir.GetPath() / "log.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Log::ClearRecentLines();
    Log::SetFile(fifo);
    EXPECT_TRUE(Log::GetFile().empty());
    EXPECT_TRUE(Log::Contains("log file could not be opened"));
    // Refusing the file must not disable logging: lines are still kept in memory.
    Log::Info("still logging");
    EXPECT_TRUE(Log::Contains("still logging"));
}

TEST(Paths, DataFolderFollowsXdgDataHome)
{
    const char* old = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards old is
    // only tested for null, to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(Paths::DefaultDataDir(), std::filesystem::path("/tmp/xdg-test/prismvolley"));
    ::setenv("PV_ASSETS_DIR", "/tmp/some-assets", 1);
    EXPECT_EQ(Paths::DefaultAssetsDir(), std::filesystem::path("/tmp/some-assets"));
    ::unsetenv("PV_ASSETS_DIR");
    if (old)
    {
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    }
    else
    {
        ::unsetenv("XDG_DATA_HOME");
    }
}

TEST(Harness, SeedDataFolderAndStepping)
{
    std::filesystem::path dataDir;
    {
        // With 0.25 s per frame, one second takes 4 frames and half a second takes 2.
        testing::TestHarness a({.seed = 9, .frameTime = 0.25, .assetsDir = {}, .echoLog = false});
        dataDir = a.GetDataDir();
        EXPECT_TRUE(std::filesystem::is_directory(dataDir));
        EXPECT_EQ(Engine::Current(), &a.GetEngine());
        // A second generator with the same seed matches only if the engine has not drawn from its
        // own one yet.
        Random same(9);
        EXPECT_EQ(a.GetEngine().GetRandom().Range(0, 1000000), same.Range(0, 1000000));
        EXPECT_EQ(a.StepSeconds(1.0), 4);
        EXPECT_EQ(a.StepRealSeconds(0.5), 2);
        // At scale 0 game time stands still, so a wait for one game second ends only through the
        // frame limit of 10.
        a.GetEngine().GetClock().SetTimeScale(0.0f);
        EXPECT_EQ(a.StepSeconds(1.0, 10), 10) << "stops after maxFrames when the clock is frozen";
        int polled = 0;
        a.InjectAtInputPoll([&](Engine&) { ++polled; });
        a.StepFrames(3);
        EXPECT_EQ(polled, 1) << "an injected action runs once, at the next input step";
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir)) << "the temporary data folder is removed";
    EXPECT_EQ(Engine::Current(), nullptr);
}

TEST(Harness, AssetsComeFromTheSourceTree)
{
    testing::TestHarness harness;
    EXPECT_EQ(harness.GetEngine().GetTexts().GetAssetsDir(), std::filesystem::path(PV_ASSETS_DIR));
}

} // namespace
} // namespace pv::test
