/*
 * Hands out the engine's one haptics service and has it rescan for a rumble device when Input
 * passes on a controller's arrival or removal.
 */
#include "engine/input/HapticsSystem.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

namespace pv
{

HapticsSystem& HapticsSystem::Of(Engine& engine)
{
    if (HapticsSystem* existing = engine.GetSystem<HapticsSystem>())
    {
        return *existing;
    }
    // No settings are passed, so the headless default applies.
    return engine.AddSystem<HapticsSystem>();
}

void HapticsSystem::OnAttach(Engine& engine)
{
    InputSystem::Of(engine).GetInput().AddEventListener(
        [this](const SDL_Event& event)
        {
            if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED)
            {
                m_haptics.Rescan();
            }
        });
}

} // namespace pv
