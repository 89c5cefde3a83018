/*
 * Sends rumble requests to one SDL device, either a game controller or a plain haptic device, and
 * keeps a short log of them. Construction starts SDL's subsystems and calls Rescan, which fills at
 * most one of the two device pointers. Each request counts itself, tries Rumble, then stores
 * whether the device accepted it, so a request without a device still leaves a record.
 */
#include "engine/input/Haptics.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>

namespace pv
{

Haptics::Haptics(const HapticsSettings& settings) : m_headless(settings.headless)
{
    m_history.reserve(kHistory);
    if (m_headless)
    {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC) != 0)
    {
        Log::Warning(std::string("haptics: unavailable (") + SDL_GetError() +
                     "); requests are recorded only");
        return;
    }
    m_sdlInit = true;
    Rescan();
}

Haptics::~Haptics()
{
    // Devices must be closed before the subsystem that owns them shuts down.
    Close();
    if (m_sdlInit)
    {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
    }
}

void Haptics::Close()
{
    if (m_controller != nullptr)
    {
        SDL_GameControllerClose(m_controller);
        m_controller = nullptr;
    }
    if (m_haptic != nullptr)
    {
        SDL_HapticClose(m_haptic);
        m_haptic = nullptr;
    }
}

void Haptics::Rescan()
{
    // Still false after a headless start or a failed SDL start, so neither case touches a device.
    if (!m_sdlInit)
    {
        return;
    }
    Close();
    for (int i = 0; i < SDL_NumJoysticks() && m_controller == nullptr; ++i)
    {
        if (!SDL_IsGameController(i))
        {
            continue;
        }
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        if (controller != nullptr && SDL_GameControllerHasRumble(controller))
        {
            m_controller = controller;
        }
        else if (controller != nullptr)
        {
            SDL_GameControllerClose(controller);
        }
    }
    // Plain haptic devices are tried only when no controller with rumble was found.
    for (int i = 0; i < SDL_NumHaptics() && m_controller == nullptr && m_haptic == nullptr; ++i)
    {
        SDL_Haptic* haptic = SDL_HapticOpen(i);
        if (haptic != nullptr && SDL_HapticRumbleSupported(haptic) == SDL_TRUE &&
            SDL_HapticRumbleInit(haptic) == 0)
        {
            m_haptic = haptic;
        }
        else if (haptic != nullptr)
        {
            SDL_HapticClose(haptic);
        }
    }
}

bool Haptics::Rumble(float strength, int durationMs)
{
    if (durationMs <= 0)
    {
        return false;
    }
    const auto length = static_cast<Uint32>(durationMs);
    if (m_controller != nullptr)
    {
        // Maps 0..1 onto the 16-bit motor range: 0.8 gives 52428 and 0.25 gives 16383, for both
        // motors.
        const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
        return SDL_GameControllerRumble(m_controller, level, level, length) == 0;
    }
    if (m_haptic != nullptr)
    {
        return SDL_HapticRumblePlay(m_haptic, strength, length) == 0;
    }
    return false;
}

void Haptics::Vibrate(int durationMs)
{
    ++m_vibrations;
    Record(HapticKind::Vibration, durationMs, Rumble(0.8f, durationMs));
}

void Haptics::LightTick()
{
    ++m_ticks;
    Record(HapticKind::LightTick, kTickMs, Rumble(0.25f, kTickMs));
}

void Haptics::Record(HapticKind kind, int durationMs, bool delivered)
{
    // Drops the oldest entry at 64, so the log stays oldest first and never outgrows its reserve.
    if (m_history.size() == kHistory)
    {
        m_history.erase(m_history.begin());
    }
    m_history.push_back({kind, durationMs, delivered});
}

std::vector<HapticRecord> Haptics::History() const
{
    return m_history;
}

} // namespace pv
