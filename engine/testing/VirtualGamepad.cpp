/*
 * Attaches a virtual SDL joystick and feeds it button and axis values. Plug attaches the device
 * and then opens it, and the open handle doubles as the plugged-in state that the other calls test
 * first. The destructor unplugs before it releases the subsystem, which it does only if the start
 * succeeded.
 */
#include "engine/testing/VirtualGamepad.h"

#include <SDL.h>

namespace pv::testing
{

VirtualGamepad::VirtualGamepad() : m_started(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {}

VirtualGamepad::~VirtualGamepad()
{
    Unplug();
    if (m_started)
    {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
}

bool VirtualGamepad::Plug()
{
    if (!m_started || m_joystick != nullptr)
    {
        return m_joystick != nullptr;
    }
    // One axis and one button per controller enum value, so SetButton and SetAxis can pass those
    // values directly as joystick indices.
    m_deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
    if (m_deviceIndex < 0)
    {
        return false;
    }
    m_joystick = SDL_JoystickOpen(m_deviceIndex);
    if (m_joystick == nullptr)
    {
        SDL_JoystickDetachVirtual(m_deviceIndex);
        return false;
    }
    return true;
}

void VirtualGamepad::Unplug()
{
    if (m_joystick == nullptr)
    {
        return;
    }
    // The device index can have moved since it was plugged in (another controller went before it).
    const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
    SDL_JoystickClose(m_joystick);
    m_joystick = nullptr;
    // The instance id, read while the handle was still open, finds the device's present index.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
        {
            SDL_JoystickDetachVirtual(i);
            return;
        }
    }
}

void VirtualGamepad::SetButton(SDL_GameControllerButton button, bool down)
{
    if (m_joystick != nullptr)
    {
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? 1 : 0);
    }
}

void VirtualGamepad::SetAxis(SDL_GameControllerAxis axis, Sint16 value)
{
    if (m_joystick != nullptr)
    {
        SDL_JoystickSetVirtualAxis(m_joystick, axis, value);
    }
}

} // namespace pv::testing
