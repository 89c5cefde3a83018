#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pv
{

/// How the audio service starts.
struct AudioSettings
{
    /// Open no device (tests, headless runs), unless SDL_AUDIODRIVER names SDL's "disk" driver: a headless
    /// run then writes its mix to that driver's file in step with the engine's clock (FollowClock), as fast
    /// as it can be mixed. A device is also skipped when SDL_AUDIODRIVER is "dummy" or when opening one
    /// fails; the API then works the same and only records.
    bool headless = false;
    /// Mixer channels for overlapping one-shots (one more is reserved for music).
    int channels = 32;
    /// Build the engine's synthesised clips and music loop at start (on a worker thread: the first call
    /// that needs a clip waits for them).
    bool buildDefaultClips = true;
};

/// One thing that was played, as the recorder keeps it.
struct AudioPlayRecord
{
    std::shared_ptr<const AudioClip> clip; ///< the clip played
    float volume = 1.0f;                   ///< the volume asked for (0..1, before the sound volume)
    bool music = false;                    ///< started as the looping music track
    bool audible = true;                   ///< false when the mixer had no free channel or volume was 0
};

/// Sound effects and music over SDL2_mixer's device. SDL_mixer's own channels add their sounds with
/// saturation, which clips when many play at once; the service therefore mixes in SDL_mixer's music hook
/// itself (AudioMixer): one-shots overlap on a pool of voices, the music loops on a voice of its own whose
/// volume and mute change without restarting it, and the sum goes through a limiter with headroom. Everything
/// played is recorded (the last kHistory entries plus per-clip counts), with or without a device, so tests
/// can see it.
class AudioService
{
public:
    /// Entries kept in History().
    static constexpr std::size_t kHistory = 256;

    explicit AudioService(const AudioSettings& settings = {});
    ~AudioService();
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    /// True when a real mixer device is open.
    bool HasDevice() const { return m_device; }

    /// Adds a clip, replacing one of the same name. Returns the stored clip.
    std::shared_ptr<const AudioClip> AddClip(AudioClip clip);
    /// Adds a shared clip (not copied), replacing one of the same name. Null is ignored.
    void AddClip(const std::shared_ptr<const AudioClip>& clip);
    /// A clip by name; null when there is none.
    std::shared_ptr<const AudioClip> GetClip(std::string_view name) const;

    /// Plays a clip once on a free channel, overlapping whatever plays. volume 0..1 scales the sound
    /// volume. False (and nothing recorded) for a null clip.
    bool PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume = 1.0f);
    /// PlayOneShot by clip name; false for an unknown name.
    bool PlayOneShot(std::string_view name, float volume = 1.0f);

    /// Starts the clip as the looping music, replacing the running one. A null clip stops the music.
    void PlayMusic(const std::shared_ptr<const AudioClip>& clip);
    /// Stops the music.
    void StopMusic();
    /// True while music is started (also while muted).
    bool IsMusicPlaying() const { return m_music != nullptr; }
    /// The music clip running, or null.
    const std::shared_ptr<const AudioClip>& MusicClip() const { return m_music; }

    /// Music volume 0..1 (default 1); takes effect at once on the running loop.
    void SetMusicVolume(float volume);
    float MusicVolume() const { return m_musicVolume; }
    /// Mutes or unmutes the music without restarting it.
    void SetMusicMuted(bool muted);
    bool IsMusicMuted() const { return m_musicMuted; }
    /// The volume the music channel runs at now: 0 when muted.
    float EffectiveMusicVolume() const { return m_musicMuted ? 0.0f : m_musicVolume; }

    /// Volume 0..1 of every one-shot started from now on (default 1); clips already playing keep theirs.
    void SetSoundVolume(float volume);
    float SoundVolume() const { return m_soundVolume; }

    /// The most recent plays, oldest first (at most kHistory).
    std::vector<AudioPlayRecord> History() const;
    /// How often a clip of this name was played since the start or the last ClearHistory().
    int PlayCount(std::string_view name) const;
    /// Total plays recorded since the start or the last ClearHistory().
    std::uint64_t TotalPlays() const { return m_total; }
    /// Forgets the recorded plays.
    void ClearHistory();

    /// The mix as the device plays it (voices, the music's position, the limiter).
    const AudioMixer& Mixer() const { return m_mixer; }
    /// A headless run recording its mix: the engine's clock stands at `seconds`; the device mixes up to
    /// there before the next frame (and waits for the clock to reach the end of a buffer before mixing it).
    /// Nothing in any other run.
    void FollowClock(double seconds);
    /// Seconds of sound the device has mixed.
    double MixedSeconds() const;

private:
    struct Entry
    {
        std::shared_ptr<const AudioClip> clip;
        int plays = 0;
    };

    using ClipTable = std::map<std::string, Entry, std::less<>>;

    void OpenDevice();
    void CloseDevice();
    /// The device's callback (through SDL_mixer's music hook): mixes len bytes into stream.
    static void MixHook(void* self, std::uint8_t* stream, int len);
    void MixInto(std::uint8_t* stream, int len);
    /// The clip table, once the synthesised effects are in it, and the music too unless `withoutMusic`
    /// (waits for the workers the first time).
    ClipTable& Clips(bool withoutMusic = false) const;
    /// Adds the clips a finished worker made, under names not taken since (a clip added meanwhile replaced
    /// the synthesised one).
    void TakeSynthesised(std::thread& worker,
                         const std::vector<std::shared_ptr<const AudioClip>>& clips) const;
    void AddClipNow(const std::shared_ptr<const AudioClip>& clip) const;
    void Record(const std::shared_ptr<const AudioClip>& clip, float volume, bool music, bool audible);
    Entry* FindEntry(const AudioClip& clip);
    void ApplyMusicVolume();

    bool m_device = false;
    bool m_sdlAudio = false;
    int m_deviceChannels = 2;
    AudioMixer m_mixer;
    // Step with the clock (a headless recording): the clock's time, the frames mixed, closing.
    bool m_lockstep = false;
    mutable std::mutex m_stepMutex;
    std::condition_variable m_stepChanged;
    double m_clockSeconds = 0.0;
    std::uint64_t m_mixedFrames = 0;
    bool m_closing = false;
    // Filled lazily: the synthesised clips join the table on its first use, also from const calls.
    mutable ClipTable m_clips;
    mutable std::thread m_synthEffects;
    mutable std::thread m_synthMusic;
    std::shared_ptr<const AudioClip> m_music;
    float m_musicVolume = 1.0f;
    bool m_musicMuted = false;
    float m_soundVolume = 1.0f;
    std::vector<AudioPlayRecord> m_history; // ring of kHistory entries
    std::size_t m_historyNext = 0;
    std::uint64_t m_total = 0;
};

} // namespace pv
