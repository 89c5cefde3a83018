/*
 * Gates one-shot effect sounds behind the shared mute flag and makes sure a music manager exists
 * when the player is created.
 */
#include "client/effects/AudioPlayer.h"

#include "client/effects/MusicController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

void AudioPlayer::PlayInstance(const std::shared_ptr<const pv::AudioClip>& clip)
{
    if (MusicController::isSoundMute)
        return;
    if (pv::AudioSource* source = m_Audio.Get())
        source->PlayOneShot(clip);
}

void AudioPlayer::OnCreate()
{
    pv::AudioSource* source = GetObject().GetComponent<pv::AudioSource>();
    m_Audio = source != nullptr ? source : &GetObject().AddComponent<pv::AudioSource>();
    pv::Engine& engine = GetEngine();
    // The tag lookup prevents a second music manager; a template that tests false creates none.
    if (engine.FindWithTag(kMusicManagerTag) == nullptr && MusicManager)
        engine.Clone(MusicManager, GetTransform().GetPosition());
}
