#pragma once
// Game controllers through SDL's game controller API, as the frame sees them. Input hands every controller
// event to Handle(): a device that arrives is opened (so SDL reports its buttons and axes) and one that goes
// is closed, at start-up and whenever a controller is plugged in or out. The state is built from the events
// alone, keyed by SDL's instance id, so an event fed by a test or a replay counts like a real one even when
// no device is open behind it.
//
// The buttons the game uses: A, B, Start and the d-pad. HorizontalAxis() folds the d-pad and the left stick
// into one value for steering: a held d-pad side gives -1 or 1, else the stick beyond its dead zone.

#include <SDL_events.h>

#include <array>
#include <cstdint>
#include <memory>

struct _SDL_GameController;

namespace pv
{

/// The controller buttons the engine reports.
enum class GamepadButton : std::uint8_t
{
    A,
    B,
    Start,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

/// Connected controllers and their buttons and left stick. Main thread only.
class Gamepads
{
public:
    /// Controllers tracked at once; more are ignored.
    static constexpr int kMaxPads = 8;
    /// Part of the left stick's travel, from its centre, that counts as centred.
    static constexpr float kStickDeadZone = 0.25f;

    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    /// Starts a frame: forgets the presses of the last one.
    void BeginFrame();
    /// Takes a controller event (device added or removed, button, axis); false for any other event.
    bool Handle(const SDL_Event& event);
    /// Releases every button and centres every stick (the window lost focus: no release may follow).
    void ReleaseAll();

    /// Controllers connected now.
    int Count() const;
    /// True when the button of any controller went down this frame.
    bool PressedThisFrame(GamepadButton button) const;
    /// True when any of the buttons went down this frame.
    bool AnyPressedThisFrame() const;
    /// True while the button of any controller is held.
    bool IsDown(GamepadButton button) const;
    /// Steering from -1 (left) to 1 (right): a held d-pad side, else the left stick of the controller
    /// pushed furthest, rescaled so that the edge of the dead zone is 0.
    float HorizontalAxis() const;

private:
    struct ControllerCloser
    {
        void operator()(_SDL_GameController* controller) const;
    };
    using ControllerPtr = std::unique_ptr<_SDL_GameController, ControllerCloser>;
    static constexpr std::size_t kButtons = static_cast<std::size_t>(GamepadButton::Count);

    struct Pad
    {
        bool used = false;
        SDL_JoystickID id = -1;
        ControllerPtr controller; ///< null when the events come without an open device
        std::array<bool, kButtons> down{};
        float stickX = 0.0f; ///< -1..1
    };

    void Connect(int deviceIndex);
    void Disconnect(SDL_JoystickID id);
    void SetButton(SDL_JoystickID id, std::uint8_t sdlButton, bool down);
    void SetAxis(SDL_JoystickID id, std::uint8_t sdlAxis, std::int16_t value);
    Pad* Find(SDL_JoystickID id);
    Pad* FindOrAdd(SDL_JoystickID id);

    std::array<Pad, kMaxPads> m_pads;
    std::array<bool, kButtons> m_pressed{};
};

} // namespace pv
