/*
 * Finds the engine's haptics system or adds a default, headless one on first use.
 */
#include "engine/input/HapticsSystem.h"

#include "engine/core/Engine.h"

namespace pv
{

HapticsSystem& HapticsSystem::Of(Engine& engine)
{
    if (HapticsSystem* existing = engine.GetSystem<HapticsSystem>())
    {
        return *existing;
    }
    return engine.AddSystem<HapticsSystem>();
}

} // namespace pv
