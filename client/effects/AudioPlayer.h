#pragma once
// The sound player of a scene, on its main camera. Every effect sound of the game goes through PlayInstance;
// the first player whose scene has no music manager creates one from its template, and that one survives
// every later scene.

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"

#include <memory>

namespace pv
{
class AudioSource;
}

class AudioPlayer : public pv::Component
{
public:
    /// Tag of the music manager object.
    static constexpr const char* kMusicManagerTag = "MusicManager";

    /// The music manager to create when none exists: tagged "MusicManager", with a looping music source and
    /// a MusicController (scene data).
    pv::Template MusicManager;
    /// This player's own source (added at creation when the object has none).
    pv::Ref<pv::AudioSource> m_Audio;

    /// Plays the clip once, overlapping whatever plays, unless sound effects are muted. A null clip or a
    /// missing source plays nothing.
    void PlayInstance(const std::shared_ptr<const pv::AudioClip>& clip);

    /// Takes this object's source and creates the music manager when the loaded scenes have none.
    void OnCreate() override;
};
