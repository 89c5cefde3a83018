#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

#include <memory>

namespace pv
{

class AudioService;
class AudioSystem;

/// A sound source on a scene object. One-shots overlap; a looping source plays as the music track (one
/// at a time: the last looping source started owns it), and its volume and mute act on the running track
/// without restarting it. A muted source plays no one-shots.
class AudioSource : public Component
{
public:
    /// The clip Play() uses.
    void SetClip(std::shared_ptr<const AudioClip> clip) { m_clip = std::move(clip); }
    const std::shared_ptr<const AudioClip>& GetClip() const { return m_clip; }
    /// Whether Play() loops the clip as the music track (default false).
    void SetLoop(bool loop) { m_loop = loop; }
    bool IsLoop() const { return m_loop; }
    /// Play the clip when the component is enabled (default false).
    void SetPlayOnEnable(bool play) { m_playOnEnable = play; }
    /// Volume 0..1 (default 1).
    void SetVolume(float volume);
    float GetVolume() const { return m_volume; }
    /// Mute (default off).
    void SetMute(bool mute);
    bool IsMuted() const { return m_mute; }

    /// Plays the clip: as the music track when looping, else once.
    void Play();
    /// Stops the music track when this source owns it.
    void Stop();
    /// True while this source owns the running music track.
    bool IsPlaying() const;
    /// Plays a clip once at volume x volumeScale, overlapping; nothing while muted.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1.0f);

    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSystem& System() const;
    bool OwnsMusic() const;

    std::shared_ptr<const AudioClip> m_clip;
    float m_volume = 1.0f;
    bool m_mute = false;
    bool m_loop = false;
    bool m_playOnEnable = false;
};

} // namespace pv
