#pragma once
// A game controller for tests, made with SDL's virtual joystick API: SDL maps it as a standard controller
// and reports it with the same device, button and axis events a plugged-in one gives, so a test drives the
// whole path from SDL's events to the game. Starts SDL's game controller subsystem for its lifetime.

#include <SDL_gamecontroller.h>

namespace pv::testing
{

/// A virtual controller that can be plugged in, pressed and pulled out (see the file comment).
class VirtualGamepad
{
public:
    VirtualGamepad();
    /// Unplugs the controller and releases the subsystem.
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    /// False (SDL_GetError says why) when SDL's game controller subsystem could not start.
    bool IsAvailable() const { return m_started; }
    /// Plugs the controller in; false (SDL_GetError says why) when SDL refused.
    bool Plug();
    /// Pulls the controller out (nothing when it is not plugged in).
    void Unplug();
    /// True while plugged in.
    bool IsPlugged() const { return m_joystick != nullptr; }

    /// Holds a button down or lets it go; SDL reports it at its next event poll.
    void SetButton(SDL_GameControllerButton button, bool down);
    /// Sets an axis (-32768..32767; triggers 0..32767).
    void SetAxis(SDL_GameControllerAxis axis, Sint16 value);

private:
    bool m_started = false;
    int m_deviceIndex = -1;
    SDL_Joystick* m_joystick = nullptr; // opened only to set the virtual inputs
};

} // namespace pv::testing
