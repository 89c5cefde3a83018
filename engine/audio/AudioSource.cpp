/*
 * Turns a scene object's sound settings into calls on the engine's shared AudioService. Volume and
 * mute are stored on the source and reach the music track only while this source owns it. Play
 * therefore pushes both before it starts a loop and then claims ownership, which Stop gives up
 * again.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"

#include <algorithm>

namespace pv
{

AudioSystem& AudioSource::System() const
{
    return AudioSystem::Of(GetEngine());
}

bool AudioSource::OwnsMusic() const
{
    return System().GetMusicOwner() == this;
}

void AudioSource::SetVolume(float volume)
{
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (OwnsMusic())
    {
        System().GetService().SetMusicVolume(m_volume);
    }
}

void AudioSource::SetMute(bool mute)
{
    m_mute = mute;
    if (OwnsMusic())
    {
        System().GetService().SetMusicMuted(m_mute);
    }
}

void AudioSource::Play()
{
    if (!m_clip)
    {
        return;
    }
    AudioSystem& system = System();
    if (!m_loop)
    {
        PlayOneShot(m_clip);
        return;
    }
    AudioService& service = system.GetService();
    service.SetMusicVolume(m_volume);
    service.SetMusicMuted(m_mute);
    service.PlayMusic(m_clip);
    system.SetMusicOwner(this);
}

void AudioSource::Stop()
{
    // A source that has lost the track to a later one leaves that one's music running when it is
    // stopped or disabled.
    if (OwnsMusic())
    {
        System().GetService().StopMusic();
        System().SetMusicOwner(nullptr);
    }
}

bool AudioSource::IsPlaying() const
{
    return OwnsMusic() && System().GetService().IsMusicPlaying();
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale)
{
    if (m_mute || !clip)
    {
        return;
    }
    // Volume 0.5 with scale 0.5 plays at 0.25; the product is not clamped here.
    System().GetService().PlayOneShot(clip, m_volume * volumeScale);
}

void AudioSource::OnEnable()
{
    if (m_playOnEnable)
    {
        Play();
    }
}

void AudioSource::OnDisable()
{
    Stop();
}

} // namespace pv
