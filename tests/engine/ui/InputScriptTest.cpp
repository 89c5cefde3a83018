/*
 * Checks that touch and focus events can be written to a text file, one per line led by a poll
 * number, and replayed into another input with the same result. A helper polls an input and notes
 * its state after each poll, so that a recorded and a replayed run can be compared poll by poll.
 * SDL polling is switched off in both runs, leaving only injected or replayed events.
 */
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace pv
{
namespace
{

// Without a touch, phase and position keep these defaults, so two idle polls compare equal.
struct Frame
{
    int touches = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    bool paused = false;
};

/// Polls the input `polls` times and notes its first touch and pause state after each poll.
std::vector<Frame> PollAndNote(Input& input, int polls)
{
    std::vector<Frame> frames;
    for (int i = 0; i < polls; ++i)
    {
        // Events take effect in Poll, so the state is read after it.
        input.Poll();
        Frame f;
        f.touches = input.TouchCount();
        if (f.touches > 0)
        {
            f.phase = input.GetTouch(0).phase;
            f.position = input.GetTouch(0).position;
        }
        f.paused = input.IsApplicationPaused();
        frames.push_back(f);
    }
    return frames;
}

TEST(InputScript, LinesReadBackAsTheEventsTheyWereWrittenFrom)
{
    struct Case
    {
        const char* line;
        bool valid;
    };
    // Refused lines have a negative or worded poll number, a missing or non-numeric coordinate, an
    // unknown event name, or a focus value other than 0 and 1.
    const Case cases[] = {
        {"0 down 3 0.5 0.25", true},
        {"12 move 0 0.123456791 0.987654328", true},
        {"7 up 0 1 0", true},
        {"4 focus 0", true},
        {"9 minimise 1", true},
        {"-1 down 0 0.5 0.5", false},
        {"3 down 0 0.5", false},
        {"3 down 0 x 0.5", false},
        {"3 jump 0 0.5 0.5", false},
        {"3 focus 2", false},
        {"three down 0 0.5 0.5", false},
    };
    for (const Case& c : cases)
    {
        const auto parsed = InputScript::ParseLine(c.line);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.line;
        if (parsed)
        {
            // Formatting the parsed event must give back the same text. Nine significant digits
            // are enough to restore any float exactly.
            EXPECT_EQ(InputScript::FormatEvent(parsed->first, parsed->second), std::string(c.line));
        }
    }
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_EQ(InputScript::FormatEvent(0, key), std::nullopt) << "keys are not recorded";
    SDL_Event mouseTouch{};
    mouseTouch.type = SDL_FINGERDOWN;
    mouseTouch.tfinger.touchId = SDL_MOUSE_TOUCHID;
    EXPECT_EQ(InputScript::FormatEvent(0, mouseTouch), std::nullopt) << "touches made from the mouse are not";
}

TEST(InputScript, AReplayGivesTheRecordedRunTheSameTouchesAtTheSamePolls)
{
    testing::TempDir dir;
    const auto file = dir.GetPath() / "input.txt";
    // What a run receives: a tap-and-drag with pauses between the events, and a lost focus.
    const auto feed = [](Input& input, int poll)
    {
        if (poll == 2)
            input.InjectTouchDown({90.3f, 400.7f});
        if (poll == 3 || poll == 4)
            input.InjectTouchMove({90.3f + 25.1f * static_cast<float>(poll), 380.2f});
        if (poll == 6)
            input.InjectTouchUp({200.9f, 380.2f});
        if (poll == 8)
            input.InjectFocus(false);
        if (poll == 9)
            input.InjectFocus(true);
    };
    std::vector<Frame> recorded;
    {
        // The recording ends with this block, before the file is read back.
        Input input;
        input.SetPollSdl(false);
        input.SetScreenSize(1179, 2553);
        // Declared after the input it is attached to, so it is destroyed first.
        const auto script = InputScript::Record(input, file);
        ASSERT_NE(script, nullptr);
        for (int poll = 0; poll < 12; ++poll)
        {
            // Events are injected before the poll of the same index, so that poll is the one that
            // shows them.
            feed(input, poll);
            const auto frame = PollAndNote(input, 1);
            recorded.push_back(frame[0]);
        }
        // One touch down, two moves, one up, focus lost and focus regained.
        EXPECT_EQ(script->Count(), 6u);
    }
    Input input;
    input.SetPollSdl(false);
    // SDL finger coordinates are fractions of the window, so the replay needs the same size to
    // reach the same pixel positions.
    input.SetScreenSize(1179, 2553);
    const auto script = InputScript::Replay(input, file);
    ASSERT_NE(script, nullptr);
    const std::vector<Frame> replayed = PollAndNote(input, 12);
    ASSERT_EQ(replayed.size(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i)
    {
        EXPECT_EQ(replayed[i].touches, recorded[i].touches) << "poll " << i;
        EXPECT_EQ(replayed[i].phase, recorded[i].phase) << "poll " << i;
        // Exact comparison is intended: a coordinate rounded on its way through the file would
        // fail here.
        EXPECT_EQ(replayed[i].position.x, recorded[i].position.x) << "poll " << i << ": bit for bit";
        EXPECT_EQ(replayed[i].position.y, recorded[i].position.y) << "poll " << i;
        EXPECT_EQ(replayed[i].paused, recorded[i].paused) << "poll " << i;
    }
    // Guards against two empty runs that would match each other: the touch and the pause must
    // really have occurred.
    EXPECT_EQ(recorded[2].touches, 1);
    EXPECT_TRUE(recorded[8].paused);
    // For a replay, the count is of events still to come, and all six have been delivered.
    EXPECT_EQ(script->Count(), 0u);
}

TEST(InputScript, AFileWithABadLineIsRefusedWhole)
{
    testing::TempDir dir;
    const auto file = dir.GetPath() / "input.txt";
    // The first line is valid, so a null result shows that no part of the file is accepted. The
    // temporary stream closes at the end of this statement, before Replay reads the file.
    std::ofstream(file) << "0 down 0 0.5 0.5\nnonsense\n";
    Input input;
    EXPECT_EQ(InputScript::Replay(input, file), nullptr);
    EXPECT_EQ(InputScript::Replay(input, dir.GetPath() / "missing.txt"), nullptr);
}

} // namespace
} // namespace pv
