#pragma once

#include "engine/audio/AudioService.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Ref.h"

namespace pv
{

class AudioSource;
class Engine;

/// The engine's audio: one AudioService for every AudioSource. The looping source that played last owns
/// the music track.
class AudioSystem : public EngineSystem
{
public:
    explicit AudioSystem(const AudioSettings& settings = {}) : m_service(settings) {}

    /// The engine's audio system, added with default settings when there is none yet.
    static AudioSystem& Of(Engine& engine);

    /// The mixer and recorder.
    AudioService& GetService() { return m_service; }
    const AudioService& GetService() const { return m_service; }

    /// The source that owns the music track now, or none.
    AudioSource* GetMusicOwner() const;
    /// Makes a source the owner of the music track (null: nobody).
    void SetMusicOwner(AudioSource* source);

    void OnAttach(Engine& engine) override { m_engine = &engine; }
    /// A headless recording of the mix keeps in step with the engine's clock (see AudioService::FollowClock).
    void OnEndOfFrame() override;
    void OnShutdown() override { m_service.StopMusic(); }

private:
    Engine* m_engine = nullptr;
    AudioService m_service;
    Ref<AudioSource> m_musicOwner;
};

} // namespace pv
