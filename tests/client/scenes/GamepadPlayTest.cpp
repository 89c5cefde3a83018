// A player with a game controller and nothing else: the game runs in a letterboxed window of SDL's
// display-less video driver, and SDL's virtual controller is plugged into it, so every press takes the path a
// real controller's does (SDL's events, the engine's input, the interface, the game). The d-pad walks the
// lobby's buttons to Challenge and the mode popup's Play, A presses them, the loading scene hands over to a
// game, the stick and the d-pad move the bar, Start and B pause and resume, and a controller pulled out and
// plugged in again still steers. Captures of the lobby and the pause menu with the focus ring (the picture,
// and the whole window with its bars) go to build/captures.

#include "client/game/Laser.h"
#include "client/runner/GameRunner.h"
#include "client/screens/PauseController.h"
#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TempDir.h"
#include "engine/testing/VirtualGamepad.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UISystem.h"
#include "tests/client/game/PlayFixture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

class ControllerPlayer
{
public:
    ControllerPlayer()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The display-less driver never gives its window the keyboard focus, and SDL keeps a controller's
        // events from an application without it unless told otherwise.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        game_test::ResetRoundState();
        RunOptions options;
        options.app.dataDir = m_data.GetPath();
        options.app.targetFrameRate = 0;
        options.app.seed = 11;
        options.seconds = 1.0e6;
        options.scene = "LobyScene";
        options.stopAtGameEnd = false;
        m_runner = std::make_unique<GameRunner>(options);
        m_ok = m_runner->Init();
        if (m_ok)
            m_runner->GetApp().SetRealDeltaSource([] { return 1.0 / 60.0; }); // frames repeat exactly
    }
    ~ControllerPlayer()
    {
        m_pad.reset();
        m_runner.reset();
        game_test::ResetRoundState();
    }
    ControllerPlayer(const ControllerPlayer&) = delete;
    ControllerPlayer& operator=(const ControllerPlayer&) = delete;

    bool Ok() const { return m_ok; }
    pv::Engine& Engine() const { return m_runner->GetEngine(); }
    pv::App& App() const { return m_runner->GetApp(); }
    pv::testing::VirtualGamepad& Pad()
    {
        if (!m_pad)
            m_pad = std::make_unique<pv::testing::VirtualGamepad>();
        return *m_pad;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            m_runner->StepFrame();
    }
    bool Until(const std::function<bool()>& condition, int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames && !condition(); ++i)
            m_runner->StepFrame();
        return condition();
    }
    /// A button pressed for a few frames, as a thumb does.
    void Press(SDL_GameControllerButton button)
    {
        Pad().SetButton(button, true);
        Frames(3);
        Pad().SetButton(button, false);
        Frames(3);
    }

    std::string Focused() const
    {
        const pv::UINavigator& navigator = pv::UISystem::Of(Engine()).GetNavigator();
        const pv::UIButton* button = navigator.IsShown() ? navigator.GetFocused() : nullptr;
        return button != nullptr ? button->GetObject().GetName() : "";
    }
    /// Walks the focus to the named button with the d-pad, looking where the focus is after each press as a
    /// person looks at the screen; false when it never gets there.
    bool FocusOn(const std::string& name)
    {
        for (int step = 0; step < 16; ++step)
        {
            if (Focused() == name)
                return true;
            const pv::SceneObject* target = Engine().Find(name);
            const pv::UIButton* focused = pv::UISystem::Of(Engine()).GetNavigator().GetFocused();
            if (target == nullptr || focused == nullptr || Focused().empty())
            {
                Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN); // shows the focus
                continue;
            }
            const pv::Vector2 to = target->GetComponent<pv::UIElement>()->GetDesignRect().Center();
            const pv::Vector2 from =
                focused->GetObject().GetComponent<pv::UIElement>()->GetDesignRect().Center();
            const pv::Vector2 d = to - from;
            if (std::fabs(d.y) >= std::fabs(d.x))
                Press(d.y > 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN);
            else
                Press(d.x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        }
        return Focused() == name;
    }

    std::string SceneName() const { return Engine().GetActiveScene().GetName(); }
    float BarX() const
    {
        const pv::SceneObject* bar = Engine().FindWithTag(Laser::kBarTag);
        return bar != nullptr ? bar->GetTransform().GetPosition().x : NAN;
    }
    GameCore::PauseController* Screens() const
    {
        return Engine().FindObjectOfType<GameCore::PauseController>();
    }

    /// Writes the picture and the whole window (bars included) to build/captures.
    void Capture(const std::string& name) const
    {
        const std::filesystem::path folder = std::filesystem::current_path() / "captures";
        std::filesystem::create_directories(folder);
        if (const pv::SurfacePtr picture = App().GetRender().CaptureNow())
            pv::RenderDevice::WritePng(*picture, (folder / (name + ".png")).string());
        if (SDL_Surface* window = SDL_GetWindowSurface(App().GetDevice().Window()))
            pv::RenderDevice::WritePng(*window, (folder / (name + "_window.png")).string());
    }

private:
    pv::testing::TempDir m_data;
    std::unique_ptr<GameRunner> m_runner;
    std::unique_ptr<pv::testing::VirtualGamepad> m_pad;
    bool m_ok = false;
};

TEST(GamepadPlayTest, AControllerAloneGoesFromTheLobbyIntoAGameAndMovesTheBar)
{
    ControllerPlayer player;
    ASSERT_TRUE(player.Ok());
    SDL_SetWindowSize(player.App().GetDevice().Window(), 1280, 720); // a landscape window: letterboxed
    ASSERT_TRUE(player.Pad().IsAvailable()) << SDL_GetError();
    ASSERT_TRUE(player.Pad().Plug()) << SDL_GetError();
    player.Frames(2);
    EXPECT_EQ(player.App().GetDevice().Height(), 720);
    EXPECT_EQ(player.App().GetDevice().Width(), 405);

    // The lobby's black cover takes every touch for its first seconds: the menu cannot take the focus.
    player.Press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_NE(player.Focused(), "Challenge Button");
    const auto coverUp = [&]
    {
        const pv::SceneObject* cover = player.Engine().Find("LoadingBlack");
        return cover != nullptr && cover->GetComponent<pv::UIElement>()->IsRaycastTarget();
    };
    EXPECT_TRUE(coverUp());
    ASSERT_TRUE(player.Until([&] { return !coverUp(); }, 600));
    ASSERT_TRUE(player.FocusOn("Challenge Button")) << "focus stuck on " << player.Focused();
    player.Frames(1);
    player.Capture("gamepad_lobby");
    player.Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(player.Until([&] { return player.Engine().Find("Play Button") != nullptr; }, 120));
    ASSERT_TRUE(player.FocusOn("Play Button")) << "focus stuck on " << player.Focused();
    player.Press(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(player.Until(
        [&] { return player.SceneName() == "GamePlayScene" && !std::isnan(player.BarX()); }, 1200))
        << "scene " << player.SceneName();
    ASSERT_TRUE(player.Until([&] { return player.Engine().GetClock().GetTimeScale() > 0.0f; }, 600));

    // The stick pushed right, then the d-pad held left: the bar follows each way.
    const float start = player.BarX();
    player.Pad().SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    player.Frames(30);
    player.Pad().SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    const float right = player.BarX();
    EXPECT_GT(right, start + 1.0f);
    player.Pad().SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    player.Frames(45);
    player.Pad().SetButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    player.Frames(2);
    EXPECT_LT(player.BarX(), right - 1.0f);

    // Start pauses; on the pause menu the d-pad shows the focus and A presses Resume.
    GameCore::PauseController* screens = player.Screens();
    ASSERT_NE(screens, nullptr);
    player.Press(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(screens->isPaused);
    EXPECT_EQ(player.Engine().GetClock().GetTimeScale(), 0.0f);
    ASSERT_TRUE(player.FocusOn("Resume"));
    player.Capture("gamepad_pause");
    player.Press(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(screens->isPaused);
    EXPECT_EQ(player.Focused(), "") << "no focus while the controller steers";
    // B is the back key: it pauses and resumes as Escape does.
    player.Press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(screens->isPaused);
    player.Press(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(screens->isPaused);

    // Pulled out and plugged in again, the controller still steers.
    player.Pad().Unplug();
    player.Frames(2);
    EXPECT_EQ(pv::InputSystem::Of(player.Engine()).GetInput().GetGamepads().Count(), 0);
    ASSERT_TRUE(player.Pad().Plug()) << SDL_GetError();
    player.Frames(2);
    EXPECT_EQ(pv::InputSystem::Of(player.Engine()).GetInput().GetGamepads().Count(), 1);
    const float before = player.BarX();
    player.Pad().SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    player.Frames(30);
    EXPECT_GT(player.BarX(), before + 0.5f);
}

} // namespace
