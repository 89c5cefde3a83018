#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace pv
{

AudioSystem& AudioSystem::Of(Engine& engine)
{
    if (AudioSystem* existing = engine.GetSystem<AudioSystem>())
    {
        return *existing;
    }
    return engine.AddSystem<AudioSystem>();
}

} // namespace pv
