/*
 * Turns SDL controller events into held buttons, presses of the current frame and a steering
 * value. BeginFrame has to run before the frame's events reach Handle, which sends them by type to
 * slots in a fixed array, found by SDL's instance id. Presses are gathered in one array shared by
 * the pads, while held buttons and stick positions stay in their slot until an event, a removal or
 * ReleaseAll changes them. The queries combine the slots in use.
 */
#include "engine/input/Gamepads.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace pv
{

namespace
{

/// The engine's button for an SDL controller button; Count for one the engine does not report.
GamepadButton FromSdl(std::uint8_t button)
{
    switch (button)
    {
    case SDL_CONTROLLER_BUTTON_A:
        return GamepadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
        return GamepadButton::B;
    case SDL_CONTROLLER_BUTTON_START:
        return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return GamepadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return GamepadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return GamepadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return GamepadButton::DpadRight;
    default:
        return GamepadButton::Count;
    }
}

std::size_t Index(GamepadButton button)
{
    return static_cast<std::size_t>(button);
}

} // namespace

void Gamepads::ControllerCloser::operator()(_SDL_GameController* controller) const
{
    SDL_GameControllerClose(controller);
}

Gamepads::Gamepads() = default;
Gamepads::~Gamepads() = default;

void Gamepads::BeginFrame()
{
    // Only the press edges go; pad.down stays, so a button held across frames remains down without
    // counting as pressed again.
    m_pressed.fill(false);
}

bool Gamepads::Handle(const SDL_Event& event)
{
    switch (event.type)
    {
    // SDL puts a device index in which for an arrival, but an instance id for the other controller
    // events, so only Connect has to translate it.
    case SDL_CONTROLLERDEVICEADDED:
        Connect(event.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        Disconnect(event.cdevice.which);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        SetButton(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        SetAxis(event.caxis.which, event.caxis.axis, event.caxis.value);
        return true;
    default:
        return false;
    }
}

void Gamepads::ReleaseAll()
{
    // The slots stay in use with their controllers open, and m_pressed is kept, so a press from
    // earlier in the frame is still reported.
    for (Pad& pad : m_pads)
    {
        pad.down.fill(false);
        pad.stickX = 0.0f;
    }
}

// ---- devices ------------------------------------------------------------------------------------------

void Gamepads::Connect(int deviceIndex)
{
    // A replayed or injected arrival has no device behind it: its buttons still count once they come.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 || deviceIndex < 0 || deviceIndex >= SDL_NumJoysticks())
    {
        return;
    }
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (const Pad* known = Find(id); known != nullptr && known->controller)
    {
        return; // SDL reports a controller that was there at start-up once more
    }
    ControllerPtr controller(SDL_GameControllerOpen(deviceIndex));
    if (!controller)
    {
        Log::Warning(std::string("input: cannot open game controller: ") + SDL_GetError());
        return;
    }
    // The slot may already exist without a controller if button or stick events came first; it
    // then keeps its state and gains the device. With no slot left, leaving the function closes
    // the controller through its owning pointer.
    Pad* pad = FindOrAdd(id);
    if (pad == nullptr)
    {
        Log::Warning("input: more than " + std::to_string(kMaxPads) + " game controllers; one is ignored");
        return;
    }
    const char* name = SDL_GameControllerName(controller.get());
    Log::Info(std::string("input: game controller connected: ") + (name != nullptr ? name : "(unnamed)"));
    pad->controller = std::move(controller);
}

// Resetting the slot drops held buttons and stick travel along with the device, so nothing stays
// stuck down. Assigning the empty Pad also closes the controller through ControllerCloser.
void Gamepads::Disconnect(SDL_JoystickID id)
{
    Pad* pad = Find(id);
    if (pad == nullptr)
    {
        return;
    }
    if (pad->controller)
    {
        Log::Info("input: game controller disconnected");
    }
    *pad = Pad{};
}

Gamepads::Pad* Gamepads::Find(SDL_JoystickID id)
{
    const auto it =
        std::find_if(m_pads.begin(), m_pads.end(), [id](const Pad& pad) { return pad.used && pad.id == id; });
    return it != m_pads.end() ? &*it : nullptr;
}

// An unknown id takes the first free slot, wiped first; null means that all kMaxPads slots are in
// use.
Gamepads::Pad* Gamepads::FindOrAdd(SDL_JoystickID id)
{
    if (Pad* pad = Find(id))
    {
        return pad;
    }
    const auto free = std::find_if(m_pads.begin(), m_pads.end(), [](const Pad& pad) { return !pad.used; });
    if (free == m_pads.end())
    {
        return nullptr;
    }
    *free = Pad{};
    free->used = true;
    free->id = id;
    return &*free;
}

int Gamepads::Count() const
{
    return static_cast<int>(std::count_if(m_pads.begin(), m_pads.end(), [](const Pad& p) { return p.used; }));
}

// ---- state --------------------------------------------------------------------------------------------

void Gamepads::SetButton(SDL_JoystickID id, std::uint8_t sdlButton, bool down)
{
    const GamepadButton button = FromSdl(sdlButton);
    Pad* pad = button != GamepadButton::Count ? FindOrAdd(id) : nullptr;
    if (pad == nullptr)
    {
        return;
    }
    // Only the change from up to down counts as a press. A button pressed and released within one
    // frame is still in m_pressed afterwards, although IsDown is already false.
    if (down && !pad->down[Index(button)])
    {
        m_pressed[Index(button)] = true;
    }
    pad->down[Index(button)] = down;
}

void Gamepads::SetAxis(SDL_JoystickID id, std::uint8_t sdlAxis, std::int16_t value)
{
    if (sdlAxis != SDL_CONTROLLER_AXIS_LEFTX)
    {
        return;
    }
    if (Pad* pad = FindOrAdd(id))
    {
        // SDL's axis runs from -32768 to 32767, so full left divides to slightly below -1 and
        // needs the clamp.
        pad->stickX = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    }
}

bool Gamepads::PressedThisFrame(GamepadButton button) const
{
    return button != GamepadButton::Count && m_pressed[Index(button)];
}

bool Gamepads::AnyPressedThisFrame() const
{
    return std::any_of(m_pressed.begin(), m_pressed.end(), [](bool pressed) { return pressed; });
}

bool Gamepads::IsDown(GamepadButton button) const
{
    return button != GamepadButton::Count &&
           std::any_of(m_pads.begin(), m_pads.end(),
                       [button](const Pad& pad) { return pad.used && pad.down[Index(button)]; });
}

float Gamepads::HorizontalAxis() const
{
    // Left and right held together cancel to 0, which hands the decision to the stick.
    const int dpad = (IsDown(GamepadButton::DpadRight) ? 1 : 0) - (IsDown(GamepadButton::DpadLeft) ? 1 : 0);
    if (dpad != 0)
    {
        return static_cast<float>(dpad);
    }
    float stick = 0.0f;
    for (const Pad& pad : m_pads)
    {
        if (pad.used && std::fabs(pad.stickX) > std::fabs(stick))
        {
            stick = pad.stickX;
        }
    }
    const float travel = std::fabs(stick);
    if (travel <= kStickDeadZone)
    {
        return 0.0f;
    }
    // Rescaling avoids a jump at the edge of the dead zone: travel 0.25 gives 0, 0.625 gives 0.375
    // / 0.75 = 0.5, and 1 gives 1. The sign comes from the stick.
    return std::copysign((travel - kStickDeadZone) / (1.0f - kStickDeadZone), stick);
}

} // namespace pv
