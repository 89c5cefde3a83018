/*
 * Checks that the settings store keeps its data through reloads, damaged files, failing writes and
 * killed processes. The usual pattern is to change one store, save it and load a second store from
 * the same path, so that values are known to come from disk and not from memory. A file that Load
 * cannot accept is renamed with a ".corrupt-1" suffix and the store starts empty, which the tests
 * recognise by the "moved aside" log line. Log lines are shared by the whole process, so they are
 * cleared before each scenario that counts or searches them.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SettingsStore.h"
#include "engine/testing/TempDir.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pv::test
{
namespace
{

using testing::TempDir;

// Reads the bytes without newline translation. A file that cannot be opened gives the same empty
// text as an empty file.
std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any earlier content; the temporary stream is flushed and closed when the statement
// ends, so a store can load the file right after.
void WriteFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

TEST(SettingsStore, ArbitraryKeysAndValuesSurviveAReload)
{
    TempDir dir;
    const auto file = dir.GetPath() / "settings.dat";
    // Keys and values that would confuse a format relying on separators or line ends: colons,
    // spaces, a newline, an empty key and texts shaped like the file's own records. The explicit
    // length 3 keeps the zero byte, since a plain literal would end after "a".
    const std::vector<std::pair<std::string, std::string>> texts = {{"TimeAttack Best : ", "12"},
                                                                    {"a:b c", "line\nbreak"},
                                                                    {"", "empty key"},
                                                                    {"s 3 xyz 1", "looks like a record"},
                                                                    {"END 0 0", "looks like a trailer"},
                                                                    {"언어", "日本語 テキスト"},
                                                                    {"nul", std::string("a\0b", 3)}};
    {
        SettingsStore store(file);
        store.Load();
        for (const auto& [key, value] : texts)
        {
            store.SetString(key, value);
        }
        store.SetInt("min", INT32_MIN);
        store.SetInt("max", INT32_MAX);
        store.SetInt("Vibration", 0);
        ASSERT_TRUE(store.Save());
    }
    SettingsStore store(file);
    store.Load();
    for (const auto& [key, value] : texts)
    {
        // None of the stored values is "?", so a key lost on the way fails here instead of
        // matching the fallback.
        EXPECT_EQ(store.GetString(key, "?"), value) << key;
    }
    EXPECT_EQ(store.GetInt("min"), INT32_MIN);
    EXPECT_EQ(store.GetInt("max"), INT32_MAX);
    EXPECT_EQ(store.GetInt("Vibration", 1), 0) << "a stored 0 is not the default";
    // Seven texts and three integers make 10 entries; a record-like text misread as a real record
    // would change the count.
    EXPECT_EQ(store.GetCount(), texts.size() + 3);
    // The mask leaves only the read, write and execute bits, which must be exactly 0600.
    const auto perms = std::filesystem::status(file).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the store may hold an account's secret: only its owner reads it";
}

TEST(SettingsStore, DefaultsApplyPerReadToMissingOrOtherKindKeys)
{
    TempDir dir;
    SettingsStore store(dir.GetPath() / "s");
    store.Load();
    EXPECT_EQ(store.GetInt("Vibration", 1), 1);
    // The same missing key is read again with another default: the 1 from the first read must not
    // have been stored.
    EXPECT_EQ(store.GetInt("Vibration", 7), 7);
    EXPECT_EQ(store.GetString("name", "guest"), "guest");
    store.SetString("mixed", "text");
    EXPECT_EQ(store.GetInt("mixed", 5), 5);
    // A key holds one value of one kind, so the integer replaces the text, and a text read then
    // falls back to its default.
    store.SetInt("mixed", 3);
    EXPECT_EQ(store.GetString("mixed", "d"), "d");
    EXPECT_TRUE(store.HasKey("mixed"));
    store.DeleteKey("mixed");
    EXPECT_FALSE(store.HasKey("mixed"));
    EXPECT_TRUE(store.IsDirty());
}

TEST(SettingsStore, BrokenFilesAreMovedAsideAndTheStoreStartsEmpty)
{
    std::string valid;
    {
        std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>> values;
        values["key"] = std::string("value");
        values["n"] = 42;
        // Every broken variant below is derived from, or contrasted with, this good encoding,
        // which is itself decoded at the end to prove that the damage is what gets refused.
        valid = SettingsStore::Encode(values);
    }
    std::string flipped = valid;
    // Changing "value" to "Value" keeps every length the same, so checking lengths alone would not
    // notice it. The encoding must hold the text verbatim for the search to find it.
    flipped[flipped.find("value")] = 'V';
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"garbage", "not a settings file"},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"trailer cut", valid.substr(0, valid.size() - 1)},
        {"one byte changed", flipped},
        {"extra after trailer", valid + "x"},
        {"empty", ""},
    };
    for (const auto& [name, content] : cases)
    {
        // A new folder for each case keeps the numbered name free, so the moved file is
        // ".corrupt-1" every time.
        TempDir dir;
        const auto file = dir.GetPath() / "settings.dat";
        WriteFile(file, content);
        Log::ClearRecentLines();
        SettingsStore store(file);
        store.Load();
        EXPECT_EQ(store.GetCount(), 0u) << name;
        EXPECT_TRUE(Log::Contains("moved aside")) << name;
        EXPECT_FALSE(std::filesystem::exists(file)) << name;
        std::filesystem::path aside = file;
        aside += ".corrupt-1";
        EXPECT_EQ(ReadFile(aside), content) << name << ": the broken file is kept as it was";
    }
    // The valid text itself loads.
    std::map<std::string, std::variant<std::int32_t, std::string>, std::less<>> decoded;
    ASSERT_TRUE(SettingsStore::Decode(valid, decoded));
    // std::get throws if the entry came back as text, so this checks the kind as well as the
    // number.
    EXPECT_EQ(std::get<std::int32_t>(decoded["n"]), 42);
}

// The oversized case is just one byte over kMaxFileBytes, so it tests the limit itself and not
// merely a very large file.
TEST(SettingsStore, OnlyARegularFileOfBoundedSizeIsRead)
{
    // A FIFO would block the read for ever, a directory cannot be read, a huge file would take the memory:
    // each is moved aside like a corrupt file and the store starts empty.
    const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>> cases = {
        {"fifo", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"directory", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
        {"oversized", [](const std::filesystem::path& f)
         { WriteFile(f, std::string(SettingsStore::kMaxFileBytes + 1, 'x')); }},
    };
    for (const auto& [name, make] : cases)
    {
        TempDir dir;
        const auto file = dir.GetPath() / "settings.dat";
        // A failed ASSERT inside a maker leaves only that lambda; the loop body carries on with
        // the checks below.
        make(file);
        Log::ClearRecentLines();
        SettingsStore store(file);
        store.Load();
        EXPECT_EQ(store.GetCount(), 0u) << name;
        EXPECT_TRUE(Log::Contains("moved aside")) << name;
        std::filesystem::path aside = file;
        aside += ".corrupt-1";
        // symlink_status looks at the directory entry without opening it, which works for a FIFO
        // and a directory as well.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside))) << name;
        store.SetInt("n", 1);
        EXPECT_TRUE(store.Save()) << name << ": a fresh file takes its place";
    }
}

// Counts the kept log lines that contain the text. A line counts once however often the text
// occurs in it, and callers clear the log first to get a count for their own scenario.
std::size_t CountLines(std::string_view text)
{
    std::size_t count = 0;
    for (const std::string& line : Log::GetRecentLines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

TEST(SettingsStore, AFailingWriteIsLoggedOnceAndAgainOnlyWhenItChanges)
{
    // Root may write anywhere, so the failures are made with things in the way: a file where the folder
    // should be, then a directory where the temporary file goes.
    TempDir dir;
    const auto folder = dir.GetPath() / "data";
    const auto file = folder / "settings.dat";
    WriteFile(folder, "a file, not a folder");
    Log::ClearRecentLines();
    SettingsStore store(file);
    // Each turn makes the store dirty and ends a frame, so 200 frames run against the same
    // obstacle.
    for (int i = 0; i < 200; ++i)
    {
        store.SetInt("n", i);
        store.SaveAtFrameEnd();
    }
    // An explicit save meets the same obstacle and still adds no second log line.
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsWriteFailing());
    EXPECT_EQ(CountLines("settings could not be written"), 1u) << "said once";
    EXPECT_EQ(store.GetInt("n"), 199) << "the game goes on from memory";

    std::filesystem::remove(folder);
    // Creates the data folder properly, but with a directory at the temporary file's path, so the
    // write now fails at a later step than before.
    std::filesystem::create_directories(folder / "settings.dat.tmp");
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Save());
    // The total covers the whole test: one line for the first obstacle and one for the second,
    // although Save failed twice on the latter.
    EXPECT_EQ(CountLines("settings could not be written"), 2u) << "a failure of another kind is said again";

    std::filesystem::remove(folder / "settings.dat.tmp");
    // Frame-end writes may pause between attempts after a failure, so the loop allows up to
    // kRetryFrames + 1 calls and stops as soon as the store is clean.
    for (int i = 0; i <= SettingsStore::kRetryFrames && store.IsDirty(); ++i)
        store.SaveAtFrameEnd();
    EXPECT_FALSE(store.IsDirty()) << "a frame-end write is tried again within kRetryFrames frames";
    EXPECT_FALSE(store.IsWriteFailing());
    EXPECT_EQ(CountLines("settings are written again"), 1u);
    SettingsStore reread(file);
    reread.Load();
    // 199 was set while no write could succeed, so finding it on disk shows that the pending
    // change outlived both failures.
    EXPECT_EQ(reread.GetInt("n"), 199);
}

TEST(SettingsStore, AStoreTooLargeToReadBackIsNotWritten)
{
    TempDir dir;
    const auto file = dir.GetPath() / "settings.dat";
    SettingsStore store(file);
    store.SetString("name", "small");
    ASSERT_TRUE(store.Save());
    // The value alone is as long as the largest readable file, so with its key the encoded store
    // must exceed the limit.
    store.SetString("name", std::string(SettingsStore::kMaxFileBytes, 'n'));
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.IsWriteFailing());
    // The refusal has to come before the old file is touched; a second store therefore still finds
    // the earlier value.
    SettingsStore reread(file);
    reread.Load();
    EXPECT_EQ(reread.GetString("name"), "small") << "the file on disk stays whole and readable";
}

TEST(SettingsStore, EngineWritesAtTheEndOfAFrameThatChangedIt)
{
    testing::TestHarness harness;
    Engine& engine = harness.GetEngine();
    const auto file = engine.GetSettings().GetFile();
    EXPECT_EQ(file.parent_path(), harness.GetDataDir());
    engine.GetSettings().SetInt("Sound", 0);
    // Setting a value only changes memory; the engine's frame end is what triggers the write.
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before the frame ends";
    harness.StepFrames(1);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(engine.GetSettings().IsDirty());

    SettingsStore reread(file);
    reread.Load();
    // The default of 1 differs from the stored 0, so the 0 must have come from the file.
    EXPECT_EQ(reread.GetInt("Sound", 1), 0);
}

// A child process rewrites the store in a loop and is killed at random moments; every reload must find
// either an older or a newer complete state, never a broken or mixed one.
TEST(SettingsStore, KillDuringWritesLeavesOldOrNewState)
{
    TempDir dir;
    const auto file = dir.GetPath() / "settings.dat";
    constexpr int kKeys = 8;
    // Gives every key the same generation number, so a state put together from two writes shows up
    // as keys that disagree.
    const auto fill = [](SettingsStore& store, int generation)
    {
        for (int k = 0; k < kKeys; ++k)
        {
            store.SetInt("key " + std::to_string(k), generation);
        }
        // A large text makes each write long enough for kills to land inside it.
        store.SetString("blob: generation", std::string(64 * 1024, static_cast<char>('a' + generation % 26)));
    };
    {
        // Generation 0 is complete on disk before the first fork, so a child killed before its
        // first save still leaves a valid file to load.
        SettingsStore store(file);
        store.Load();
        fill(store, 0);
        ASSERT_TRUE(store.Save());
    }
    std::mt19937 rng(12345); // fixed seed: the same kill delays every run
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int lastSeen = 0;
    for (int round = 0; round < 25; ++round)
    {
        // The child never leaves its endless loop, so it cannot return into the test framework and
        // run the remaining tests a second time; only the kill signal ends it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            Log::SetEchoToStderr(false);
            SettingsStore store(file);
            store.Load();
            // Continues from the generation found on disk, so numbers only grow from round to
            // round, which the check against lastSeen depends on.
            for (int generation = store.GetInt("key 0") + 1;; ++generation)
            {
                fill(store, generation);
                store.Save();
            }
        }
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone before the file is examined, and leaves no
        // zombie process behind.
        int status = 0;
        ::waitpid(child, &status, 0);

        Log::ClearRecentLines();
        SettingsStore store(file);
        store.Load();
        ASSERT_FALSE(Log::Contains("moved aside")) << "round " << round << ": the file was broken";
        // The fallback of -1 is below any value of lastSeen, so a missing key or an empty store
        // fails the next check.
        const int generation = store.GetInt("key 0", -1);
        // Equality is allowed because the kill may arrive before the child has finished a single
        // save.
        ASSERT_GE(generation, lastSeen) << "round " << round << ": state went backwards";
        for (int k = 1; k < kKeys; ++k)
        {
            ASSERT_EQ(store.GetInt("key " + std::to_string(k), -1), generation)
                << "round " << round << ": mixed state";
        }
        // The blob must belong to the same generation as the keys, so a file with new numbers and
        // old text is caught too.
        ASSERT_EQ(store.GetString("blob: generation"),
                  std::string(64 * 1024, static_cast<char>('a' + generation % 26)));
        lastSeen = generation;
    }
}

} // namespace
} // namespace pv::test
