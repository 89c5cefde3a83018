#pragma once
// Test helper: queues touches, keys, text and window events for a harness through its input hook, so they
// take the same path as a device's (handled at the next frame's input poll). Header-only, for tests that
// link the harness.

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/DesignCanvas.h"

#include <string>
#include <string_view>

namespace pv
{

/// Drives a harness's input (see the file comment). Positions are screen pixels (lower-left origin) or,
/// for the *Design calls, design units of the interface canvas at the current screen size.
class InputInjector
{
public:
    explicit InputInjector(testing::TestHarness& harness) : m_harness(harness) {}

    /// A finger goes down / moves / lifts at the next frame.
    void TouchDown(Vector2 screen, std::int64_t finger = 0)
    {
        Queue([=](Input& input) { input.InjectTouchDown(screen, finger); });
    }
    void TouchMove(Vector2 screen, std::int64_t finger = 0)
    {
        Queue([=](Input& input) { input.InjectTouchMove(screen, finger); });
    }
    void TouchUp(Vector2 screen, std::int64_t finger = 0)
    {
        Queue([=](Input& input) { input.InjectTouchUp(screen, finger); });
    }
    /// The system cancels a finger at the next frame.
    void TouchCancel(std::int64_t finger = 0)
    {
        Queue([=](Input& input) { input.InjectTouchCancel(finger); });
    }
    /// Down, one frame, up, one frame.
    void Tap(Vector2 screen)
    {
        TouchDown(screen);
        m_harness.StepFrames(1);
        TouchUp(screen);
        m_harness.StepFrames(1);
    }
    /// Tap at a design point of the interface canvas.
    void TapDesign(Vector2 design) { Tap(DesignToScreen(design)); }
    /// A press at from, a drag to `to` over `steps` frames, then the lift (design units).
    void DragDesign(Vector2 from, Vector2 to, int steps = 5)
    {
        TouchDown(DesignToScreen(from));
        m_harness.StepFrames(1);
        for (int s = 1; s <= steps; ++s)
        {
            TouchMove(
                DesignToScreen(Vector2::Lerp(from, to, static_cast<float>(s) / static_cast<float>(steps))));
            m_harness.StepFrames(1);
        }
        TouchUp(DesignToScreen(to));
        m_harness.StepFrames(1);
    }
    /// A key goes down and up at the next frame.
    void Key(SDL_Keycode key)
    {
        Queue([=](Input& input) { input.InjectKey(key); });
    }
    /// The back key at the next frame.
    void Back() { Key(SDLK_ESCAPE); }
    /// Typed text at the next frame.
    void Text(std::string_view text)
    {
        Queue([text = std::string(text)](Input& input) { input.InjectText(text); });
    }
    /// Window focus gained (true) or lost (false) at the next frame.
    void Focus(bool focused)
    {
        Queue([=](Input& input) { input.InjectFocus(focused); });
    }
    /// Window minimised (true) or restored (false) at the next frame.
    void Minimised(bool minimised)
    {
        Queue([=](Input& input) { input.InjectMinimised(minimised); });
    }
    /// A quit request at the next frame.
    void Quit()
    {
        Queue([](Input& input) { input.InjectQuit(); });
    }

    /// Screen pixels of a design point at the current screen size.
    Vector2 DesignToScreen(Vector2 design) const
    {
        const Input& input = InputSystem::Of(m_harness.GetEngine()).GetInput();
        return DesignCanvas(input.ScreenWidth(), input.ScreenHeight()).DesignToScreen(design);
    }

private:
    template <class Fn>
    void Queue(Fn fn)
    {
        m_harness.InjectAtInputPoll([fn](Engine& engine) { fn(InputSystem::Of(engine).GetInput()); });
    }

    testing::TestHarness& m_harness;
};

} // namespace pv
