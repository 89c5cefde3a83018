/*
 * Feeds made-up touches, mouse moves, keys, text and window events to the input and checks what
 * the game sees frame by frame. Injected events wait until Poll, and one Poll stands for one
 * frame, so each test injects, polls and then reads. States such as a press, a release or typed
 * text last a single frame, while pause and quit persist. Listeners run inside Poll and can claim
 * a touch before the game looks at it.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pv
{
namespace
{

// GoogleTest builds a new fixture for each test, so no touch, listener or pause state carries over
// from one test to the next.
class InputTest : public ::testing::Test
{
protected:
    // With SDL polling off, only injected events arrive. Real window or mouse events on the
    // machine running the tests would otherwise add touches and break the exact event lists.
    InputTest() { m_input.SetPollSdl(false); }

    /// Phases of the game touches of the current frame, first first.
    std::vector<TouchPhase> GamePhases()
    {
        std::vector<TouchPhase> phases;
        // Claimed touches are not counted by TouchCount, so they are missing from this list. An
        // empty list means the game sees no touch at all.
        for (int i = 0; i < m_input.TouchCount(); ++i)
        {
            phases.push_back(m_input.GetTouch(i).phase);
        }
        return phases;
    }

    Input m_input;
};

using Phases = std::vector<TouchPhase>;

TEST_F(InputTest, InjectedTouchReportsBeganMovedEndedOnConsecutiveFrames)
{
    m_input.InjectTouchDown({100, 200});
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Began}));
    EXPECT_TRUE(m_input.PointerPressedThisFrame());
    EXPECT_NEAR(m_input.GetTouch(0).position.x, 100, 1e-3);
    EXPECT_NEAR(m_input.GetTouch(0).position.y, 200, 1e-3);

    m_input.InjectTouchMove({130, 190});
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Moved}));
    // The delta is measured from the previous frame's position: 130 - 100 = 30 and 190 - 200 =
    // -10.
    EXPECT_NEAR(m_input.GetTouch(0).deltaPosition.x, 30, 1e-3);
    EXPECT_NEAR(m_input.GetTouch(0).deltaPosition.y, -10, 1e-3);
    EXPECT_FALSE(m_input.PointerPressedThisFrame());

    // A poll without events keeps the finger down and reports it as stationary; a touch goes away
    // only after a frame in which it ended or was cancelled.
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Stationary}));
    EXPECT_FALSE(m_input.PointerReleasedThisFrame());

    m_input.InjectTouchUp({130, 190});
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Ended}));
    EXPECT_TRUE(m_input.PointerReleasedThisFrame());

    m_input.Poll();
    EXPECT_EQ(GamePhases(), Phases{});
    EXPECT_FALSE(m_input.PointerReleasedThisFrame());
}

// A quick tap can arrive whole between two frames. The lift is held back one frame so that the
// game, which looks once a frame, still sees a beginning and an end.
TEST_F(InputTest, TapWithinOneFrameStillShowsBeganThenEnded)
{
    m_input.InjectTouchDown({10, 10});
    m_input.InjectTouchMove({12, 10});
    m_input.InjectTouchUp({12, 10});
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Began}));
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Ended}));
    m_input.Poll();
    EXPECT_EQ(GamePhases(), Phases{});

    // A lift and a new press of the same finger in one frame: the new touch begins a frame later.
    m_input.InjectTouchDown({50, 50});
    m_input.Poll();
    // Both touches use the same finger id, so reporting them together would hide one of them. The
    // first ends in this frame, and the press at 60, 60 waits for the next.
    m_input.InjectTouchUp({50, 50});
    m_input.InjectTouchDown({60, 60});
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Ended}));
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Began}));
    EXPECT_NEAR(m_input.GetTouch(0).position.x, 60, 1e-3);
}

TEST_F(InputTest, MouseActsAsATouchWithLowerLeftOrigin)
{
    // The height matters because SDL counts mouse rows from the top, while positions here count
    // from the bottom: 700 on a screen 800 high lies near the upper edge.
    m_input.SetScreenSize(450, 800);
    m_input.InjectMouseMove({40, 700});
    m_input.Poll();
    EXPECT_EQ(m_input.TouchCount(), 0); // moving without the button is no touch
    EXPECT_EQ(m_input.PointerPosition(), (Vector2{40, 700}));

    m_input.InjectMouseDown({40, 700});
    m_input.Poll();
    ASSERT_EQ(GamePhases(), (Phases{TouchPhase::Began}));
    EXPECT_EQ(m_input.GetTouch(0).fingerId, Input::kMouseFinger);
    // The pointer moves while the button is held, so unlike the first move this one belongs to a
    // touch, and it keeps the mouse's finger id.
    m_input.InjectMouseMove({60, 650});
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Moved}));
    EXPECT_EQ(m_input.GetTouch(0).position, (Vector2{60, 650}));
    m_input.InjectMouseUp({60, 650});
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Ended}));
    EXPECT_TRUE(m_input.PointerReleasedThisFrame());
}

TEST_F(InputTest, FingerPositionsFollowTheScreenSize)
{
    m_input.SetScreenSize(900, 1600);
    // Opposite corners show that both axes scale to the full 900 by 1600 and that neither is
    // flipped. The far corner gets a wider tolerance, as float rounding grows with the size of the
    // value.
    m_input.InjectTouchDown({0, 0});
    m_input.InjectTouchDown({900, 1600}, 7);
    m_input.Poll();
    ASSERT_EQ(m_input.TouchCount(), 2);
    EXPECT_NEAR(m_input.GetTouch(0).position.x, 0, 1e-3);
    EXPECT_NEAR(m_input.GetTouch(0).position.y, 0, 1e-3);
    EXPECT_NEAR(m_input.GetTouch(1).position.x, 900, 1e-2);
    EXPECT_NEAR(m_input.GetTouch(1).position.y, 1600, 1e-2);
    EXPECT_EQ(m_input.GetTouch(1).fingerId, 7);
}

TEST_F(InputTest, MultiTouchSwitchKeepsOnlyTheFirstFinger)
{
    // While the switch is off, a second finger is dropped when it lands, so its later lift must
    // not end the touch of the first.
    m_input.SetMultiTouchEnabled(false);
    m_input.InjectTouchDown({10, 10}, 1);
    m_input.InjectTouchDown({20, 20}, 2);
    m_input.Poll();
    ASSERT_EQ(m_input.TouchCount(), 1);
    EXPECT_EQ(m_input.GetTouch(0).fingerId, 1);
    m_input.InjectTouchUp({20, 20}, 2); // the ignored finger's lift changes nothing
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Stationary}));

    // The first finger lifts while another goes down: the other one takes over a frame later.
    m_input.InjectTouchUp({10, 10}, 1);
    m_input.InjectTouchDown({40, 40}, 4);
    m_input.Poll();
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Ended}));
    // Finger 4 went down while finger 1 was still being reported as ended. Its press is kept
    // rather than dropped, because the only slot is free again in this frame.
    m_input.Poll();
    ASSERT_EQ(GamePhases(), (Phases{TouchPhase::Began}));
    EXPECT_EQ(m_input.GetTouch(0).fingerId, 4);

    m_input.SetMultiTouchEnabled(true);
    m_input.InjectTouchDown({30, 30}, 3);
    m_input.Poll();
    ASSERT_EQ(m_input.TouchCount(), 2);
    EXPECT_EQ(m_input.GetTouch(0).fingerId, 4); // first down stays first
    EXPECT_EQ(m_input.GetTouch(1).fingerId, 3);
}

TEST_F(InputTest, ClaimedTouchIsHiddenFromTheGameForItsWholeLife)
{
    int claims = 0;
    // Stands in for the interface, which takes the touches that land on it. The callback refers to
    // a local counter while m_input outlives the test body, so polling has to stay within this
    // body.
    m_input.AddPollListener(
        [&claims](Input& input)
        {
            for (int i = 0; i < input.RawTouchCount(); ++i)
            {
                // Claiming only in the Began phase decides the owner once, at landing. Finger 1 at
                // height 600 is above the limit of 400 and is taken; finger 2 at height 100 is
                // left to the game.
                if (input.GetRawTouch(i).phase == TouchPhase::Began && input.GetRawTouch(i).position.y > 400)
                {
                    input.ClaimRawTouch(i);
                    ++claims;
                }
            }
        });
    m_input.InjectTouchDown({100, 600}, 1); // lands "on the interface"
    m_input.InjectTouchDown({100, 100}, 2);
    m_input.Poll();
    EXPECT_EQ(claims, 1);
    EXPECT_EQ(m_input.RawTouchCount(), 2);
    ASSERT_EQ(m_input.TouchCount(), 1);
    EXPECT_EQ(m_input.GetTouch(0).fingerId, 2);
    EXPECT_TRUE(m_input.IsRawTouchClaimed(0));

    m_input.InjectTouchMove({100, 100}, 1); // dragging off the element keeps it claimed
    // Finger 2 lifts, but its Ended frame still counts as a touch, so the game sees one. Finger 1
    // now sits at the same spot and stays hidden all the same.
    m_input.InjectTouchUp({100, 100}, 2);
    m_input.Poll();
    ASSERT_EQ(m_input.TouchCount(), 1);
    EXPECT_EQ(m_input.GetTouch(0).fingerId, 2);
    // The lift of a claimed finger shows only in the raw list. The game gets neither a touch nor a
    // pointer release, so letting go of a button does not also act in the scene.
    m_input.InjectTouchUp({100, 100}, 1);
    m_input.Poll();
    EXPECT_EQ(m_input.TouchCount(), 0);
    EXPECT_FALSE(m_input.PointerReleasedThisFrame());
    EXPECT_EQ(m_input.RawTouchCount(), 1);
}

TEST_F(InputTest, BackKeyFromEscapeOrAndroidBackLastsOneFrame)
{
    // Escape on a keyboard and Android's back button count as the same back key. The second poll,
    // without events, shows that the press does not repeat.
    for (const SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK})
    {
        m_input.InjectKey(key);
        m_input.Poll();
        EXPECT_TRUE(m_input.BackPressedThisFrame()) << key;
        EXPECT_TRUE(m_input.KeyPressedThisFrame(key));
        m_input.Poll();
        EXPECT_FALSE(m_input.BackPressedThisFrame()) << key;
    }
    m_input.InjectKey(SDLK_a);
    m_input.Poll();
    EXPECT_FALSE(m_input.BackPressedThisFrame());
    EXPECT_TRUE(m_input.KeyPressedThisFrame(SDLK_a));
}

// There are two views of one key: BackPressedThisFrame reports it regardless of holds and serves
// the cover, while ScreenBackPressed respects them and serves the screens. A release takes effect
// from the next poll, otherwise a single key press would close the cover and also leave the screen
// beneath it.
TEST_F(InputTest, ACoverHoldingTheBackKeyKeepsItFromTheScreensUntilTheFrameAfterItGoes)
{
    m_input.InjectBack();
    m_input.Poll();
    EXPECT_TRUE(m_input.ScreenBackPressed()) << "nothing holds it";

    m_input.HoldBack(true); // an overlay shows
    m_input.InjectBack();
    m_input.Poll();
    EXPECT_TRUE(m_input.BackPressedThisFrame()) << "the cover itself sees it";
    EXPECT_FALSE(m_input.ScreenBackPressed());
    m_input.HoldBack(false); // the cover closes on that key, in that frame
    EXPECT_FALSE(m_input.ScreenBackPressed()) << "the screens do not take the same key";

    m_input.InjectBack();
    m_input.Poll();
    EXPECT_TRUE(m_input.ScreenBackPressed()) << "the next one is theirs again";
    m_input.HoldBack(false); // an extra release holds nothing back
    m_input.InjectBack();
    m_input.Poll();
    EXPECT_TRUE(m_input.ScreenBackPressed());
}

TEST_F(InputTest, FocusLossAndMinimisingPauseAndCancelTheTouch)
{
    std::vector<bool> pauses;
    m_input.AddPauseListener([&pauses](bool paused) { pauses.push_back(paused); });
    m_input.InjectTouchDown({10, 10});
    m_input.Poll();
    // No lift arrives once the window has lost focus, so the touch is closed by the input itself.
    // It is reported as cancelled, not ended, which lets the game tell it from a real release.
    m_input.InjectFocus(false);
    m_input.Poll();
    EXPECT_TRUE(m_input.IsApplicationPaused());
    EXPECT_EQ(GamePhases(), (Phases{TouchPhase::Cancelled}));
    m_input.Poll();
    EXPECT_EQ(m_input.TouchCount(), 0);

    // The application counts as paused while it is minimised or without focus, so regaining only
    // one of the two is not enough to resume. Listeners hear changes of the combined state: the
    // four events so far give just one pause and one resume.
    m_input.InjectMinimised(true);
    m_input.InjectFocus(true);
    m_input.Poll();
    EXPECT_TRUE(m_input.IsApplicationPaused()); // still minimised
    m_input.InjectMinimised(false);
    m_input.Poll();
    EXPECT_FALSE(m_input.IsApplicationPaused());
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));

    // A pause and a resume inside one frame are both delivered, in order.
    m_input.InjectFocus(false);
    m_input.InjectFocus(true);
    m_input.Poll();
    EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
}

TEST_F(InputTest, TextArrivesOnlyWhileTextEntryIsOn)
{
    // Text that arrives before StartTextInput is dropped, not saved up for when entry begins.
    m_input.InjectText("ignored");
    m_input.Poll();
    EXPECT_EQ(m_input.TextThisFrame(), "");

    m_input.StartTextInput();
    // In UTF-8 this is 62 bytes, while an SDL 2 text event holds 32 including the terminator. The
    // pieces must be joined in order within one frame to give the same string back.
    const std::string longText = "한국어 텍스트 입력 시험입니다 ไทย 日本語"; // longer than one SDL event
    m_input.InjectText(longText);
    m_input.Poll();
    EXPECT_EQ(m_input.TextThisFrame(), longText);
    m_input.Poll();
    EXPECT_EQ(m_input.TextThisFrame(), "");
    m_input.StopTextInput();
}

TEST_F(InputTest, ListenersSeeEveryEventAndQuitIsRemembered)
{
    std::vector<Uint32> seen;
    const int id = m_input.AddEventListener([&seen](const SDL_Event& e) { seen.push_back(e.type); });
    // Built by hand to show that the input takes its screen size from the window event, with data1
    // as the width and data2 as the height.
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 600;
    resize.window.data2 = 1000;
    m_input.InjectEvent(resize);
    m_input.InjectQuit();
    m_input.Poll();
    EXPECT_EQ(seen, (std::vector<Uint32>{SDL_WINDOWEVENT, SDL_QUIT}));
    EXPECT_TRUE(m_input.QuitRequested());
    EXPECT_EQ(m_input.ScreenWidth(), 600);
    EXPECT_EQ(m_input.ScreenHeight(), 1000);

    // After the removal the key press below must leave the recorded list at two entries.
    m_input.RemoveListener(id);
    m_input.InjectKey(SDLK_b);
    m_input.Poll();
    EXPECT_EQ(seen.size(), 2u);

    // A listener that adds and removes listeners while it runs: the new one runs from the next poll.
    int added = 0;
    int selfRemoving = 0;
    int selfId = 0;
    // The callback captures selfId by reference because the id is known only once this call has
    // returned. It is set by the time the first poll runs the callback.
    selfId = m_input.AddPollListener(
        [&](Input& input)
        {
            ++selfRemoving;
            input.RemoveListener(selfId);
            input.AddPollListener([&added](Input&) { ++added; });
        });
    m_input.Poll();
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(added, 0);
    // The listener that removed itself stays at one call, and the one it added runs for the first
    // time.
    m_input.Poll();
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(added, 1);
    // The request has survived several polls since the quit event; only clearing it makes it go
    // away.
    EXPECT_TRUE(m_input.QuitRequested());
    m_input.ClearQuitRequest();
    EXPECT_FALSE(m_input.QuitRequested());
}

} // namespace
} // namespace pv
