/*
 * Gives an engine a single audio system on demand, passes the engine's time to its service, and
 * remembers which source owns the music.
 */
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
    // Default settings apply here, so a system with other settings must be added before the first
    // call.
    return engine.AddSystem<AudioSystem>();
}

void AudioSystem::OnEndOfFrame()
{
    // Null until OnAttach has run.
    if (m_engine != nullptr)
    {
        m_service.FollowClock(m_engine->GetClock().GetRealTime());
    }
}

AudioSource* AudioSystem::GetMusicOwner() const
{
    return m_musicOwner.Get();
}

void AudioSystem::SetMusicOwner(AudioSource* source)
{
    // Changes the owner only; the running track is untouched.
    m_musicOwner = Ref<AudioSource>(source);
}

} // namespace pv
