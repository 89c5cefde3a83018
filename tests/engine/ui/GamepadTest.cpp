// Game controllers: SDL's virtual controller plugged in and out under the engine's input, the steering value
// of the stick and d-pad, and moving between buttons with the d-pad and A.

#include "engine/input/Gamepads.h"
#include "engine/input/Input.h"
#include "engine/testing/VirtualGamepad.h"
#include "engine/ui/UINavigator.h"
#include "tests/engine/ui/UiFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pv
{
namespace
{

SDL_Event ButtonEvent(Uint8 button, bool down, SDL_JoystickID pad = 7)
{
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = button;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event StickEvent(Sint16 x, SDL_JoystickID pad = 7)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = x;
    return e;
}

TEST(GamepadsTest, VirtualControllerConnectsPressesAndComesBackAfterBeingUnplugged)
{
    testing::VirtualGamepad pad;
    ASSERT_TRUE(pad.IsAvailable()) << SDL_GetError();
    Input input;
    input.SetPollSdl(true);
    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    input.Poll();
    const Gamepads& pads = input.GetGamepads();
    ASSERT_EQ(pads.Count(), 1);

    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    input.Poll();
    EXPECT_TRUE(pads.PressedThisFrame(GamepadButton::A));
    EXPECT_TRUE(pads.IsDown(GamepadButton::A));
    EXPECT_FALSE(input.BackPressedThisFrame());
    input.Poll(); // still held: a press lasts one frame
    EXPECT_FALSE(pads.PressedThisFrame(GamepadButton::A));
    EXPECT_TRUE(pads.IsDown(GamepadButton::A));

    pad.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    input.Poll();
    EXPECT_TRUE(input.BackPressedThisFrame()) << "B is the back key";
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    input.Poll();
    EXPECT_FLOAT_EQ(pads.HorizontalAxis(), -1.0f);

    // Unplugged while held: nothing stays held, and the controller is gone.
    pad.Unplug();
    input.Poll();
    EXPECT_EQ(pads.Count(), 0);
    EXPECT_FALSE(pads.IsDown(GamepadButton::A));
    EXPECT_FLOAT_EQ(pads.HorizontalAxis(), 0.0f);

    ASSERT_TRUE(pad.Plug()) << SDL_GetError();
    input.Poll();
    ASSERT_EQ(pads.Count(), 1);
    pad.SetButton(SDL_CONTROLLER_BUTTON_START, true);
    input.Poll();
    EXPECT_TRUE(pads.PressedThisFrame(GamepadButton::Start));

    // Losing the window's focus lets go of everything (no release would arrive).
    input.InjectFocus(false);
    input.Poll();
    EXPECT_FALSE(pads.IsDown(GamepadButton::Start));
}

TEST(GamepadsTest, SteeringComesFromTheDpadFirstThenTheStickBeyondItsDeadZone)
{
    struct Case
    {
        Sint16 stick;
        bool dpadLeft;
        bool dpadRight;
        float steering;
    };
    const Case cases[] = {
        {0, false, false, 0.0f},
        {8000, false, false, 0.0f},    // inside the dead zone (a quarter of the travel)
        {32767, false, false, 1.0f},   // all the way
        {-32767, false, false, -1.0f}, //
        {20479, false, false, 0.5f},   // 0.625 of the travel: halfway past the dead zone
        {-32767, false, true, 1.0f},   // a held d-pad side wins over the stick
        {0, true, false, -1.0f},       //
        {0, true, true, 0.0f},         // both sides cancel out
        {-32768, false, false, -1.0f}, // the stick's far end
    };
    for (const Case& c : cases)
    {
        Input input;
        input.SetPollSdl(false);
        input.InjectEvent(StickEvent(c.stick));
        input.InjectEvent(ButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_LEFT, c.dpadLeft));
        input.InjectEvent(ButtonEvent(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, c.dpadRight));
        input.Poll();
        EXPECT_NEAR(input.GetGamepads().HorizontalAxis(), c.steering, 1e-3f)
            << c.stick << " " << c.dpadLeft << c.dpadRight;
    }
    // Two controllers: the one pushed further steers.
    Input input;
    input.SetPollSdl(false);
    input.InjectEvent(StickEvent(-12000, 1));
    input.InjectEvent(StickEvent(30000, 2));
    input.Poll();
    EXPECT_GT(input.GetGamepads().HorizontalAxis(), 0.8f);
    EXPECT_EQ(input.GetGamepads().Count(), 2);
}

// ---- moving between buttons ----------------------------------------------------------------------------

class NavigatorTest : public UiFixture
{
protected:
    UIButton& Button(const char* name, Vector2 at, Vector2 size = {120, 60})
    {
        UIButton& button = AddButton(name, at, size, m_clicks[name]);
        return button;
    }
    void Press(Uint8 button)
    {
        m_input->InjectEvent(ButtonEvent(button, true));
        m_harness.StepFrames(1);
        m_input->InjectEvent(ButtonEvent(button, false));
        m_harness.StepFrames(1);
    }
    const UINavigator& Navigator() { return UISystem::Of(m_harness.GetEngine()).GetNavigator(); }
    std::string Focused()
    {
        const UIButton* button = Navigator().IsShown() ? Navigator().GetFocused() : nullptr;
        return button != nullptr ? button->GetObject().GetName() : "";
    }

    std::map<std::string, int> m_clicks;
};

TEST_F(NavigatorTest, DpadWalksRowsAndColumnsAndAClicksTheFocusedButton)
{
    //  Ranking  Settings
    //     Challenge
    //  Stages    Quit
    Button("Ranking", {-100, 200});
    Button("Settings", {100, 200});
    Button("Challenge", {0, 0}, {300, 80});
    Button("Stages", {-100, -200});
    Button("Quit", {100, -200});
    m_harness.StepFrames(1);
    EXPECT_EQ(Focused(), "");

    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN); // the first press only shows the focus: top row, left
    EXPECT_EQ(Focused(), "Ranking");
    const std::pair<Uint8, const char*> walk[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Settings"}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Settings"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Challenge"}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Stages"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Quit"},     {SDL_CONTROLLER_BUTTON_DPAD_UP, "Challenge"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "Ranking"},
    };
    for (const auto& [button, expected] : walk)
    {
        Press(button);
        EXPECT_EQ(Focused(), expected);
    }
    EXPECT_EQ(m_clicks["Ranking"], 0);
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(m_clicks["Ranking"], 1);
    EXPECT_EQ(m_clicks["Settings"] + m_clicks["Challenge"] + m_clicks["Stages"] + m_clicks["Quit"], 0);

    // A touch hides the focus; the next press shows it again where it was, without moving or clicking.
    Tap({0, 380});
    EXPECT_EQ(Focused(), "");
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(Focused(), "Ranking");
    EXPECT_EQ(m_clicks["Ranking"], 1);
}

TEST_F(NavigatorTest, OnlyButtonsATouchCouldPressTakeTheFocus)
{
    UIButton& play = Button("Play", {0, 100});
    UIButton& video = Button("Video", {0, 0});
    Button("Hidden", {0, -100}).GetObject().SetActive(false);
    Button("Offscreen", {0, -500});
    video.SetInteractable(false);
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused(), "Play");
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused(), "Play") << "nothing pressable lies below";
    video.SetInteractable(true);
    Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused(), "Video");

    // A popup over the screen: the buttons under it cannot be focused, the popup's can; the focused one
    // that got covered loses the focus.
    SceneObject& popup = Add("Popup", {0, 0});
    popup.AddComponent<UIImage>().SetSize({450, 800});
    UIButton& close = AddButton("Close", {0, -250}, {120, 60}, m_clicks["Close"]);
    close.GetObject().SetParent(&popup, false);
    m_harness.StepFrames(1);
    EXPECT_EQ(Focused(), "");
    Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(Focused(), "Close");
    Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(Focused(), "Close");
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(m_clicks["Close"], 1);
    EXPECT_EQ(m_clicks["Play"] + m_clicks["Video"], 0);
    (void)play;
}

TEST_F(NavigatorTest, AGameThatTakesTheControllerTurnsTheButtonsOff)
{
    Button("Bomb", {150, -300});
    UISystem& ui = UISystem::Of(m_harness.GetEngine());
    Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(Focused(), "Bomb");
    ui.SetNavigationEnabled(false);
    m_harness.StepFrames(1);
    EXPECT_EQ(Focused(), "") << "the focus goes while the game steers";
    Press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(Focused(), "");
    EXPECT_EQ(m_clicks["Bomb"], 0);
    ui.SetNavigationEnabled(true);
    Press(SDL_CONTROLLER_BUTTON_A);
    Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(m_clicks["Bomb"], 1);
}

TEST(UINavigatorTest, NearestPrefersTheSameRowOrColumnOverACloserButtonOffToTheSide)
{
    // Targets are told apart by their rectangles here; Nearest never touches the buttons.
    const DesignRect from{-50, -25, 100, 50};
    struct Case
    {
        const char* what;
        DesignRect rects[3];
        UINavigator::Direction direction;
        int expected; // index into rects, -1: none
    };
    const Case cases[] = {
        {"same row beats a nearer diagonal",
         {{200, -25, 100, 50}, {60, 100, 100, 50}, {-400, -25, 100, 50}},
         UINavigator::Direction::Right,
         0},
        {"overlapping sideways counts as the same column",
         {{0, -200, 100, 50}, {-300, -120, 100, 50}, {0, 200, 100, 50}},
         UINavigator::Direction::Down,
         0},
        {"nothing behind counts",
         {{-50, -200, 100, 50}, {200, -25, 100, 50}, {-400, -25, 100, 50}},
         UINavigator::Direction::Up,
         -1},
        {"of two in line the nearer",
         {{-400, -25, 100, 50}, {-200, -25, 100, 50}, {200, -25, 100, 50}},
         UINavigator::Direction::Left,
         1},
    };
    for (const Case& c : cases)
    {
        const UINavigator::Target targets[] = {
            {nullptr, c.rects[0]}, {nullptr, c.rects[1]}, {nullptr, c.rects[2]}};
        const std::optional<UINavigator::Target> got = UINavigator::Nearest(targets, from, c.direction);
        ASSERT_EQ(got.has_value(), c.expected >= 0) << c.what;
        if (got)
        {
            EXPECT_EQ(got->rect.x, c.rects[c.expected].x) << c.what;
        }
    }
}

} // namespace
} // namespace pv
