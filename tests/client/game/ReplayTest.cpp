// Replays: the file format (every kind of event survives a round trip; damaged, foreign and other-version
// files are refused with a message) and, in play, a recorded game replays to the same report.

#include "client/scenes/ReplayFile.h"
#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{
// No touch device is set here, so the result stands for a real finger; a test that needs another
// device sets touchId on the returned event. Callers pass x and y as fractions of the window, such
// as 0.25, and the finger id is what ties a press to its later motion and release.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    // A nonzero motion gives the round trip something to lose: if it came back as zero, the text
    // formatted from the parsed replay would differ.
    e.tfinger.dx = 0.0123f;
    return e;
}

// Reads in binary so that two files can be compared byte for byte. A file that can't be opened
// gives an empty string and no error, which is why the replay test checks that the recorded report
// isn't empty before it compares: two missing reports would count as equal.
std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the game through the shell with SDL's dummy drivers, so no display or sound device is
// needed. The arguments go into the command as they are, so a caller must quote paths itself, as
// the run test does with its small lambda. The game's output is thrown away; the exit code and the
// files it writes are the result.
int RunGame(const std::string& arguments)
{
    const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") +
                                PV_GAME_EXECUTABLE + "' --headless " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code: on common systems an exit with 2 arrives
    // as 512, and WEXITSTATUS turns it back into 2. Anything but a normal exit becomes -1, which
    // matches no code the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace

TEST(ReplayFileTest, EveryEventKindSurvivesARoundTrip)
{
    ReplayFile replay;
    replay.gameVersion = ReplayFile::CurrentGameVersion();
    replay.scene = "GamePlayScene";
    replay.params = {{"mode", "Time Attack"}};
    // The largest 64-bit value, 2^64 - 1. A reader that went through a signed integer or a double
    // would not bring it back.
    replay.seed = 18446744073709551615ull;
    replay.width = 393;
    replay.height = 851;
    ReplayFrame frame;
    // This fraction has no finite binary form, so a delta written with too few digits would come
    // back slightly different and fail the exact comparison below.
    frame.realDelta = 1.0 / 61.3;
    frame.events.push_back({Finger(SDL_FINGERDOWN, 7, 0.25f, 1.0f / 3.0f), false});
    frame.events.push_back({Finger(SDL_FINGERMOTION, 7, 0.3f, 0.7f), false});
    frame.events.push_back({Finger(SDL_FINGERUP, 7, 0.3f, 0.7f), false});
    // A cancelled touch is told by the flag beside the event, not by an event type, so type is
    // left unset here and the finger id is the part that has to survive.
    SDL_Event cancel{};
    cancel.tfinger.fingerId = 9;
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
    // The text mixes a multi-byte character with a space. The space is the harder part, since the
    // file's lines separate their fields with spaces and a plain split would stop after the first
    // character.
    std::strcpy(text.text.text, "한 b");
    frame.events.push_back({text, false});
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    frame.events.push_back({window, false});
    // The second frame has no events but still has to be kept, because its half second is part of
    // the recorded time.
    replay.frames = {frame, ReplayFrame{0.5, {}}};

    std::string error;
    const std::optional<ReplayFile> back = ReplayFile::Parse(replay.Format(), error);
    ASSERT_TRUE(back) << error;
    // Comparing the two texts covers the fields that Format writes, but a field it left out would
    // be missing from both. The checks that follow therefore look at the parsed values themselves.
    EXPECT_EQ(back->Format(), replay.Format());
    EXPECT_EQ(back->params.at("mode"), "Time Attack");
    EXPECT_EQ(back->seed, replay.seed);
    ASSERT_EQ(back->frames.size(), 2u);
    EXPECT_EQ(back->frames[0].realDelta, frame.realDelta); // exact
    const auto& events = back->frames[0].events;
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
    motion.motion.which = SDL_TOUCH_MOUSEID;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.which = SDL_TOUCH_MOUSEID;
    press.button.button = SDL_BUTTON_LEFT;
    SDL_Event touch = Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    // The opposite direction of the two mouse copies above: a touch that SDL makes from a mouse
    // carries this device id. An empty text from FormatEvent means that the event is left out of
    // the file.
    touch.tfinger.touchId = SDL_MOUSE_TOUCHID;
    for (const SDL_Event& copy : {motion, press, touch})
        EXPECT_EQ(ReplayFile::FormatEvent(copy, false), "") << copy.type;
    // Nothing but the device changes on this event, so the device alone decides whether it is
    // kept.
    motion.motion.which = 0;
    EXPECT_NE(ReplayFile::FormatEvent(motion, false), "") << "the mouse itself is kept";
    EXPECT_NE(ReplayFile::FormatEvent(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), false), "")
        << "and a real touch";
}

TEST(ReplayFileTest, RefusesWhatItCannotReplayWithAMessage)
{
    // The smallest file needed here: one frame of 0x1p-6, which is 1/64 or 0.015625 seconds, and
    // no events. It has to parse first, so that the refusals below come from what each case
    // changes and not from a mistake in the shared header.
    const std::string good = "PVREPLAY 1\ngame " + ReplayFile::CurrentGameVersion() +
                             "\nscene GamePlayScene\nseed 3\nsize 450 800\nframe 0x1p-6\nend\n";
    std::string error;
    ASSERT_TRUE(ReplayFile::Parse(good, error)) << error;
    struct Case
    {
        std::string text;
        const char* message;
    };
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
        // Without this, a message left by the case before could satisfy the search below.
        error.clear();
        EXPECT_FALSE(ReplayFile::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ReplayRunTest, ARecordedGameReplaysToTheSameReportAndAnotherVersionIsRefused)
{
    pv::testing::TempDir folder;
    // Each run gets its own data folder (d1, d2, d3), so settings stored by the recorded game
    // can't influence the replay.
    const auto in = [&](const char* name) { return "'" + (folder.GetPath() / name).string() + "'"; };
    ASSERT_EQ(RunGame("--scene GamePlayScene --param mode=Challenge --seed 21 --seconds 60 --autoplay "
                      "--no-draw --record " +
                      in("game.replay") + " --report " + in("recorded.json") + " --data-dir " + in("d1")),
              0);
    // Scene, mode and seed are not given here: they have to come from the replay file.
    ASSERT_EQ(RunGame("--replay " + in("game.replay") + " --no-draw --report " + in("replayed.json") +
                      " --data-dir " + in("d2")),
              0);
    const std::string recorded = Slurp(folder.GetPath() / "recorded.json");
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(Slurp(folder.GetPath() / "replayed.json"), recorded);

    std::string text = Slurp(folder.GetPath() / "game.replay");
    const std::string version = "game " + ReplayFile::CurrentGameVersion();
    // The word "game " in front ties the search to the header line. If it were not found, replace
    // would throw for a position past the end, so a changed header format stops the test here.
    text.replace(text.find(version), version.size(), "game 0.0.1-other");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the game opens it.
    std::ofstream(folder.GetPath() / "other.replay", std::ios::binary) << text;
    EXPECT_EQ(RunGame("--replay " + in("other.replay") + " --data-dir " + in("d3")), 2);
}
