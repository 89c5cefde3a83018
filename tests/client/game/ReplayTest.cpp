// Replays: the file format (every kind of event survives a round trip; damaged, foreign and other-version
// files are refused with a message) and, in play, a recorded game replays to the same report.

#include "client/runner/ReplayFile.h"
#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace
{
// The event starts zeroed, so it has no device id and counts as a real touch. The small dx gives
// the round trip a movement value that is not zero.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.dx = 0.0123f;
    return e;
}

// Read in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, which callers must rule out before comparing two results.
std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the game through the shell and gives its exit code, or -1 when the command did not exit
// normally, so a crash cannot pass for the 0 or 2 the tests expect. The arguments go to the shell
// as they are: paths in them must already be quoted.
int RunGame(const std::string& arguments)
{
    const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                                PV_GAME_EXECUTABLE + "' --headless " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(ReplayFileTest, EveryEventKindSurvivesARoundTrip)
{
    ReplayFile replay;
    replay.gameVersion = ReplayFile::CurrentGameVersion();
    replay.scene = "GamePlayScene";
    replay.params = {{"mode", "Time Attack"}};
    // The largest unsigned 64-bit value: reading the seed as a signed number or through a double
    // would change it.
    replay.seed = 18446744073709551615ull;
    replay.width = 393;
    replay.height = 851;
    ReplayFrame frame;
    // This fraction has no exact short decimal form, so it returns unchanged only if the file
    // keeps full precision; a rounded frame time would make the replay drift from the game. The
    // 1/3 below tests the same for a float coordinate.
    frame.realDelta = 1.0 / 61.3;
    frame.events.push_back({Finger(SDL_FINGERDOWN, 7, 0.25f, 1.0f / 3.0f), false});
    frame.events.push_back({Finger(SDL_FINGERMOTION, 7, 0.3f, 0.7f), false});
    frame.events.push_back({Finger(SDL_FINGERUP, 7, 0.3f, 0.7f), false});
    SDL_Event cancel{};
    cancel.tfinger.fingerId = 9;
    // A cancelled finger has no event type of its own here: the type stays 0 and the flag beside
    // the event is what marks it.
    frame.events.push_back({cancel, true});
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = SDL_BUTTON_LEFT;
    mouse.button.x = 120;
    mouse.button.y = 640;
    mouse.button.clicks = 1;
    frame.events.push_back({mouse, false});
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.keysym.sym = SDLK_LEFT;
    key.key.keysym.scancode = SDL_SCANCODE_LEFT;
    frame.events.push_back({key, false});
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // A multi-byte character and a space in one text, since the format separates its fields with
    // spaces and must still return this as a single value.
    std::strcpy(text.text.text, "한 b");
    frame.events.push_back({text, false});
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    frame.events.push_back({window, false});
    // The second frame has no events but must be kept, as its time still moves the game on.
    replay.frames = {frame, ReplayFrame{0.5, {}}};

    std::string error;
    const std::optional<ReplayFile> back = ReplayFile::Parse(replay.Format(), error);
    ASSERT_TRUE(back) << error;
    // Equal text shows that parsing lost nothing that Format writes. A field that Format itself
    // left out would go unnoticed here, so the checks below compare values with the original
    // events.
    EXPECT_EQ(back->Format(), replay.Format());
    EXPECT_EQ(back->params.at("mode"), "Time Attack");
    EXPECT_EQ(back->seed, replay.seed);
    ASSERT_EQ(back->frames.size(), 2u);
    EXPECT_EQ(back->frames[0].realDelta, frame.realDelta); // exact
    const auto& events = back->frames[0].events;
    // Stops the test on a mismatch, because the lines below index into the list.
    ASSERT_EQ(events.size(), frame.events.size());
    EXPECT_EQ(events[0].event.tfinger.y, 1.0f / 3.0f);
    EXPECT_TRUE(events[3].cancel);
    EXPECT_EQ(events[3].event.tfinger.fingerId, 9);
    EXPECT_EQ(events[4].event.button.y, 640);
    EXPECT_EQ(events[5].event.key.keysym.sym, SDLK_LEFT);
    EXPECT_STREQ(events[6].event.text.text, "한 b");
    EXPECT_EQ(events[7].event.window.event, SDL_WINDOWEVENT_FOCUS_LOST);
}

TEST(ReplayFileTest, EventsSdlMakesFromAnotherDeviceAreLeftOut)
{
    // A browser sends a touch and the mouse events SDL makes from it; the game skips the copies, and a replay
    // that kept them without their device would play them as a second pointer.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // SDL puts this id in mouse events it makes from a touch; SDL_MOUSE_TOUCHID below is the
    // reverse, marking touches made from the mouse.
    motion.motion.which = SDL_TOUCH_MOUSEID;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.which = SDL_TOUCH_MOUSEID;
    press.button.button = SDL_BUTTON_LEFT;
    SDL_Event touch = Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    touch.tfinger.touchId = SDL_MOUSE_TOUCHID;
    // An empty string is how FormatEvent says that an event is not to be recorded.
    for (const SDL_Event& copy : {motion, press, touch})
        EXPECT_EQ(ReplayFile::FormatEvent(copy, false), "") << copy.type;
    // The same motion with an ordinary mouse id must be written, so it is the device id and not
    // the kind of event that decides.
    motion.motion.which = 0;
    EXPECT_NE(ReplayFile::FormatEvent(motion, false), "") << "the mouse itself is kept";
    EXPECT_NE(ReplayFile::FormatEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), false), "")
        << "and a real touch";
}

TEST(ReplayFileTest, RefusesWhatItCannotReplayWithAMessage)
{
    // The smallest replay used here, and the base of the cut-short case. The frame time is a
    // hexadecimal float: 0x1p-6 is 1/64 s, exact in binary.
    const std::string good = "PVREPLAY 1\ngame " + ReplayFile::CurrentGameVersion() +
                             "\nscene GamePlayScene\nseed 3\nsize 450 800\nframe 0x1p-6\nend\n";
    std::string error;
    // Were this text refused, the cases built from it would prove nothing.
    ASSERT_TRUE(ReplayFile::Parse(good, error)) << error;
    struct Case
    {
        std::string text;
        const char* message;
    };
    // Each message must name the real cause. The foreign version has nothing after its game line
    // and is still reported as a version, not as cut short. Taking 4 characters off the good text
    // removes just "end" and its line break. In the last case the event itself is well formed, but
    // it stands before any frame line.
    const Case cases[] = {
        {"hello\n", "not a Prism Volley replay"},
        {"PVREPLAY 2\n", "format 2"},
        {"PVREPLAY 1\ngame 0.0.1-other\n", "recorded by Prism Volley 0.0.1-other"},
        {good.substr(0, good.size() - 4), "cut short"},
        {"PVREPLAY 1\ngame " + ReplayFile::CurrentGameVersion() +
             "\nscene S\nframe 0x1p-6\nfinger sideways 1\nend\n",
         "line 5 is damaged"},
        {"PVREPLAY 1\ngame " + ReplayFile::CurrentGameVersion() + "\nscene S\nfinger down 1 0 0 0 0\nend\n",
         "line 4 is damaged"},
    };
    for (const Case& c : cases)
    {
        error.clear();
        EXPECT_FALSE(ReplayFile::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ReplayFileTest, ValuesOutOfRangeAreRefusedBeforeTheyReachTheGame)
{
    const std::string head = "PVREPLAY 1\ngame " + ReplayFile::CurrentGameVersion() +
                             "\nscene GamePlayScene\nseed 3\nsize 450 800\nframe 0x1p-6\n";
    std::string error;
    struct Case
    {
        std::string line;
        bool accepted;
    };
    // Several cases sit on either side of a limit: a finger at 16 passes and 16.5 does not,
    // scancode 511 passes and 512 does not. A window of 46341 x 46341 has 2147488281 pixels, just
    // more than a signed 32-bit number can hold.
    const Case cases[] = {
        {"finger down 1 0.5 0.9 0 0", true},
        {"finger motion 1 16 -16 16 -16", true}, // far off the screen, still a number the game can use
        {"finger down 1 inf 0.9 0 0", false},
        {"finger down 1 0.5 -inf 0 0", false},
        {"finger down 1 nan 0.5 0 0", false},
        {"finger down 1 1e300 0.5 0 0", false},
        {"finger down 1 0.5 3.4e38 0 0", false},
        {"finger up 1 0.5 0.5 0 -3.4e38", false},
        {"finger down 1 16.5 0.5 0 0", false},
        {"key down 27 41 0", true},
        {"key down 27 511 0", true},
        {"key down 27 512 0", false},
        {"key down 27 -1 0", false},
        {"key down 27 99999 0", false},
        {"mouse down 1 1048576 -1048576 1", true},
        {"mouse down 1 2147483647 0 1", false},
        {"wheel 0 1 nan 0 0", false},
        {"wheel 0 1 0 0 2", false},
        {"window 6 1080 2400", true},
        {"window 6 46341 46341", false},
        {"window 6 0 800", false},
        {"window 200 0 0", false},
        {"text e", false},
    };
    for (const Case& c : cases)
    {
        error.clear();
        const bool parsed = ReplayFile::Parse(head + c.line + "\nend\n", error).has_value();
        EXPECT_EQ(parsed, c.accepted) << c.line << ": " << error;
        if (!c.accepted)
        {
            EXPECT_NE(error.find("line 7"), std::string::npos) << error;
        }
    }
    // Besides values that are not finite, a negative time and finite but huge ones are refused.
    // 3601 shows that there is a ceiling even for plain, ordinary numbers.
    for (const char* frame : {"frame inf", "frame nan", "frame -0x1p-6", "frame 1e300", "frame 3601"})
    {
        EXPECT_FALSE(ReplayFile::Parse(head + frame + "\nend\n", error)) << frame;
        EXPECT_NE(error.find("line 7 is damaged"), std::string::npos) << error;
    }
    // Both the sides and the area are limited: 1 x 65536 is a small area with one side too long,
    // while 4097 x 4097 is just over 4096 x 4096.
    for (const char* size : {"size 46341 46341", "size 1 65536", "size 0 800", "size 4097 4097"})
    {
        std::string text = head;
        text.replace(text.find("size 450 800"), 12, size);
        EXPECT_FALSE(ReplayFile::Parse(text + "end\n", error)) << size;
        EXPECT_NE(error.find("line 5: the size"), std::string::npos) << error;
        EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    }
}

TEST(ReplayFileTest, ItsLengthIsBoundedAndADamagedLineIsQuotedShort)
{
    const std::string head = "PVREPLAY 1\ngame " + ReplayFile::CurrentGameVersion() +
                             "\nscene GamePlayScene\nseed 3\nsize 450 800\nframe 0x1p-6\n";
    std::string error;
    std::string crowded = head;
    // The loop runs to the limit inclusive, which makes one event too many: 1001 against a limit
    // of 1000.
    for (std::size_t i = 0; i <= ReplayFile::kMaxEventsPerFrame; ++i)
        crowded += "motion 1 1 0\n";
    EXPECT_FALSE(ReplayFile::Parse(crowded + "end\n", error));
    EXPECT_NE(error.find("more than 1000 events in one frame"), std::string::npos) << error;

    // A line of 10 MiB must be refused for its length, and the error must stay short, since it may
    // be printed.
    const std::string damaged(10 * 1024 * 1024, 'x');
    EXPECT_FALSE(ReplayFile::Parse(head + damaged + "\nend\n", error));
    EXPECT_NE(error.find("line 7 is longer than 4096 bytes"), std::string::npos) << error;
    EXPECT_LT(error.size(), 200u) << "the line is not echoed whole";

    // The line is 7 characters of "finger ", two control bytes, "[2J" and 100 times y, 112 bytes
    // in all. The message quotes only its start and gives the full length instead.
    EXPECT_FALSE(ReplayFile::Parse(head + "finger \x01\x1b[2J" + std::string(100, 'y') + "\nend\n", error));
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << "control bytes are not echoed";
    EXPECT_NE(error.find("... (112 bytes)"), std::string::npos) << error;
}

TEST(ReplayFileTest, CrLfLinesReadAsTheirLfTwins)
{
    ReplayFile replay;
    replay.gameVersion = ReplayFile::CurrentGameVersion();
    replay.scene = "GamePlayScene";
    replay.params = {{"mode", "Challenge"}};
    replay.frames = {ReplayFrame{1.0 / 60.0, {{Finger(SDL_FINGERDOWN, 4, 0.5f, 0.75f), false}}}};
    std::string crlf;
    // Turns each LF into CR LF and leaves the other characters alone, as an editor or a transfer
    // in text mode might.
    for (const char c : replay.Format())
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::string error;
    const std::optional<ReplayFile> back = ReplayFile::Parse(crlf, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Format(), replay.Format());
    // A CR kept by the parser would become part of the value, and "Challenge" with a CR at its end
    // would no longer match the mode's name.
    EXPECT_EQ(back->params.at("mode"), "Challenge") << "no CR left at the end of a value";
}

TEST(ReplayFileTest, OnlyARegularFileOfBoundedSizeIsRead)
{
    pv::testing::TempDir folder;
    const std::filesystem::path fifo = folder.GetPath() / "pipe.replay";
    // Nothing ever opens this pipe for writing, so the kind of file has to be checked before it is
    // opened for reading.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(ReplayFile::Load(fifo, error)) << "a FIFO would block the read for ever";
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    // A directory is not a regular file either and must be refused in the same way; a missing path
    // gets a message of its own.
    EXPECT_FALSE(ReplayFile::Load(folder.GetPath(), error));
    EXPECT_FALSE(ReplayFile::Load(folder.GetPath() / "missing.replay", error));
    EXPECT_NE(error.find("cannot read the replay"), std::string::npos) << error;
}

// Every hostile replay of the checked-in corpus (fuzz/corpus/replay_file; the files that once crashed or
// hung the game are among them) is refused with exit code 2 or plays to its end, never a crash or a hang:
// "refused-*" files must be refused, "plays-*" files must play.
TEST(ReplayRunTest, TheHostileCorpusIsRefusedOrPlayedNeverACrash)
{
    pv::testing::TempDir folder;
    const std::filesystem::path corpus = std::filesystem::path(PV_SOURCE_DIR) / "fuzz/corpus/replay_file";
    // Counts the files that were run, so a corpus with no matching names fails the test instead of
    // passing it without a check.
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        const std::string name = entry.path().filename().string();
        const bool refused = name.starts_with("refused-");
        // Names with neither prefix say nothing about the expected result, so they are not run or
        // counted.
        if (!refused && !name.starts_with("plays-"))
            continue;
        ++seen;
        const int code = RunGame("--replay '" + entry.path().string() + "' --no-draw --data-dir '" +
                                 (folder.GetPath() / "data").string() + "'");
        EXPECT_EQ(code, refused ? 2 : 0) << name;
    }
    EXPECT_GT(seen, 0) << "no replay corpus at " << corpus;
}

TEST(ReplayRunTest, ARecordedGameReplaysToTheSameReportAndAnotherVersionIsRefused)
{
    pv::testing::TempDir folder;
    // Quotes the path for the shell that RunGame goes through.
    const auto in = [&](const char* name) { return "'" + (folder.GetPath() / name).string() + "'"; };
    // An autoplayed game of 60 s gives the recording real input. The two runs have separate data
    // folders, so nothing the first one saves can influence the second.
    ASSERT_EQ(RunGame("--scene GamePlayScene --param mode=Challenge --seed 21 --seconds 60 --autoplay "
                      "--no-draw --record " +
                      in("game.replay") + " --report " + in("recorded.json") + " --data-dir " + in("d1")),
              0);
    // No scene, mode, seed or autoplay is given: the replay file has to supply the first three and
    // the recorded events take the place of the player.
    ASSERT_EQ(RunGame("--replay " + in("game.replay") + " --no-draw --report " + in("replayed.json") +
                      " --data-dir " + in("d2")),
              0);
    const std::string recorded = Slurp(folder.GetPath() / "recorded.json");
    // Two reports that were never written would both read as empty and compare equal.
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(Slurp(folder.GetPath() / "replayed.json"), recorded);

    std::string text = Slurp(folder.GetPath() / "game.replay");
    const std::string version = "game " + ReplayFile::CurrentGameVersion();
    // Only the version line changes and the rest stays a valid recording, so the version alone
    // must cause the exit code 2.
    text.replace(text.find(version), version.size(), "game 0.0.1-other");
    std::ofstream(folder.GetPath() / "other.replay", std::ios::binary) << text;
    EXPECT_EQ(RunGame("--replay " + in("other.replay") + " --data-dir " + in("d3")), 2);
}
