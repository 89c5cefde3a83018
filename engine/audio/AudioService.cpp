/*
 * Plays clips by object or by name and logs them, with or without an audio device. The play calls
 * find or add the clip in the table, count it, pass it to the mixer if a device is open, and
 * record it in a ring buffer. Default clips are synthesised on worker threads and join the table
 * when Clips first needs them. SDL_mixer's music hook pulls the mix through MixInto on the audio
 * thread; in lockstep mode MixInto and FollowClock pace each other through m_stepMutex and
 * m_stepChanged.
 */
#include "engine/audio/AudioService.h"

#include "engine/audio/SoundSynth.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pv
{

namespace
{

/// Frames of one device buffer.
constexpr int kBufferFrames = 1024;
/// Real seconds the main thread waits at most for a recording device to catch up with the clock.
constexpr auto kStepWaitLimit = std::chrono::seconds(2);

bool DriverRequested(const char* name)
{
    // The variable has to equal the name exactly; when it is unset, nothing matches.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver != nullptr && std::strcmp(driver, name) == 0;
}

} // namespace

AudioService::AudioService(const AudioSettings& settings) : m_mixer(settings.channels)
{
    // Sized up front because Record writes by index.
    m_history.resize(kHistory);
    // A headless run opens no device, with one exception: the disk driver, whose recording is then
    // tied to the clock.
    m_lockstep = settings.headless && DriverRequested("disk");
    if ((!settings.headless || m_lockstep) && !DriverRequested("dummy"))
    {
        OpenDevice();
    }
    if (settings.buildDefaultClips)
    {
        // The clips are synthesised on two workers (the effects, and the longer music) while the rest of
        // start-up runs; the first use of the clip table waits for the effects, and for the music only when
        // it is asked for. A web page starts no thread: there they are made here.
#ifdef __EMSCRIPTEN__
        SoundSynth::Defaults();
#else
        // The workers drop the returned clips; Clips asks for them again when it fills the table.
        m_synthEffects = std::thread([] { SoundSynth::DefaultEffects(); });
        m_synthMusic = std::thread([] { SoundSynth::DefaultMusic(); });
#endif
    }
}

AudioService::~AudioService()
{
    CloseDevice(); // the device stops reading the voices before the clips go
    // A worker is still joinable if its clips were never asked for, and destroying a joinable
    // std::thread ends the program.
    for (std::thread* worker : {&m_synthEffects, &m_synthMusic})
    {
        if (worker->joinable())
        {
            worker->join();
        }
    }
    m_clips.clear();
    if (m_sdlAudio)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioService::OpenDevice()
{
    if (m_lockstep)
    {
        // Set before the audio subsystem starts. The last argument keeps a value already present
        // in the environment.
        SDL_setenv("SDL_DISKAUDIODELAY", "0",
                   0); // a recording goes as fast as it mixes, in step with the clock
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        Log::Warning(std::string("audio: no audio subsystem (") + SDL_GetError() +
                     "); sounds are recorded only");
        return;
    }
    // Noted before the device is opened, so the destructor shuts the subsystem down even if
    // opening fails.
    m_sdlAudio = true;
    // 16-bit samples are asked for and kept (SDL converts for the hardware), so the mix is written as is.
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) != 0)
    {
        Log::Warning(std::string("audio: no audio device (") + Mix_GetError() +
                     "); sounds are recorded only");
        return;
    }
    int frequency = 0;
    Uint16 format = 0;
    // Only the channel count is kept. It has to be known before the hook is set, because MixInto
    // uses it to turn bytes into frames.
    Mix_QuerySpec(&frequency, &format, &m_deviceChannels);
    m_device = true;
    Mix_AllocateChannels(0); // nothing plays on SDL_mixer's own channels
    Mix_HookMusic(&AudioService::MixHook, this);
}

void AudioService::CloseDevice()
{
    if (!m_device)
    {
        return;
    }
    {
        // Setting the flag under the mutex means a callback about to wait cannot miss it.
        const std::lock_guard lock(m_stepMutex);
        m_closing = true;
    }
    // A callback waiting for the clock must be released first: unhooking and closing both wait for
    // a running callback to finish.
    m_stepChanged.notify_all();
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    m_device = false;
}

void AudioService::MixHook(void* self, std::uint8_t* stream, int len)
{
    static_cast<AudioService*>(self)->MixInto(stream, len);
}

void AudioService::MixInto(std::uint8_t* stream, int len)
{
    const int channels = std::max(1, m_deviceChannels);
    // A stereo buffer of 4096 bytes holds 4096 / 2 / 2 = 1024 frames.
    const int frames = len / static_cast<int>(sizeof(std::int16_t)) / channels;
    if (m_lockstep)
    {
        // A recording mixes a buffer once the clock has passed its end (or the service closes).
        std::unique_lock lock(m_stepMutex);
        // At 0.05 s the clock stands at frame 2205, so buffers ending at 1024 and 2048 are mixed,
        // while one ending at 3072 waits for a later clock.
        m_stepChanged.wait(lock,
                           [&]
                           {
                               return m_closing ||
                                      m_clockSeconds * AudioClip::kSampleRate >=
                                          static_cast<double>(m_mixedFrames +
                                                              static_cast<std::uint64_t>(frames));
                           });
    }
    // The step mutex is not held during the mix, so FollowClock and MixedSeconds are not blocked
    // by it and the two locks never nest.
    m_mixer.Mix(reinterpret_cast<std::int16_t*>(stream), frames, channels);
    {
        const std::lock_guard lock(m_stepMutex);
        // Counted only after the mix, so FollowClock does not go on before the samples are in the
        // buffer.
        m_mixedFrames += static_cast<std::uint64_t>(frames);
    }
    m_stepChanged.notify_all();
}

void AudioService::FollowClock(double seconds)
{
    if (!m_lockstep || !m_device)
    {
        return;
    }
    std::unique_lock lock(m_stepMutex);
    m_clockSeconds = seconds;
    m_stepChanged.notify_all();
    // One buffer of lag is allowed. At 0.05 s the main thread waits for frame 1181, which the
    // buffer ending at 2048 satisfies. Waiting for 2205 itself would need the buffer ending at
    // 3072, which in turn waits for the clock, and both sides would stand still until the time
    // limit.
    const double behind = seconds * AudioClip::kSampleRate - kBufferFrames;
    m_stepChanged.wait_for(lock, kStepWaitLimit,
                           [&] { return m_closing || static_cast<double>(m_mixedFrames) >= behind; });
}

double AudioService::MixedSeconds() const
{
    // The audio thread advances the count, so reading it needs the lock.
    const std::lock_guard lock(m_stepMutex);
    return static_cast<double>(m_mixedFrames) / AudioClip::kSampleRate;
}

std::shared_ptr<const AudioClip> AudioService::AddClip(AudioClip clip)
{
    auto shared = std::make_shared<const AudioClip>(std::move(clip));
    AddClip(shared);
    return shared;
}

// Gives access to the clip table after taking in the defaults. Code that may run before the first
// lookup should come through here, since m_clips alone can still lack them.
AudioService::ClipTable& AudioService::Clips(bool withoutMusic) const
{
    TakeSynthesised(m_synthEffects, SoundSynth::DefaultEffects());
    if (!withoutMusic)
    {
        TakeSynthesised(m_synthMusic, {SoundSynth::DefaultMusic()});
    }
    return m_clips;
}

void AudioService::TakeSynthesised(std::thread& worker,
                                   const std::vector<std::shared_ptr<const AudioClip>>& clips) const
{
    // Not joinable means the worker never started or its clips were taken before, so later lookups
    // pass straight through.
    if (!worker.joinable())
    {
        return;
    }
    worker.join();
    for (const auto& clip : clips)
    {
        // A clip already in the table under that name wins over the default.
        if (!m_clips.contains(clip->Name()))
        {
            // AddClip would call Clips and so come back into this method; AddClipNow touches only
            // the table.
            AddClipNow(clip);
        }
    }
}

void AudioService::AddClip(const std::shared_ptr<const AudioClip>& shared)
{
    if (!shared)
    {
        return;
    }
    const ClipTable& clips = Clips();
    // A clip that is replaced stops wherever it plays (the running music too).
    if (const auto found = clips.find(shared->Name()); found != clips.end() && found->second.clip != shared)
    {
        // The mixer holds bare pointers into the clip, and replacing the entry may drop its last
        // reference, so its voices are stopped first.
        m_mixer.Stop(*found->second.clip);
        if (m_music == found->second.clip)
        {
            m_music = nullptr;
        }
    }
    AddClipNow(shared);
}

void AudioService::AddClipNow(const std::shared_ptr<const AudioClip>& shared) const
{
    if (!shared)
    {
        return;
    }
    Entry entry;
    entry.clip = shared;
    const auto found = m_clips.find(shared->Name());
    if (found != m_clips.end())
    {
        // The play count belongs to the name and survives a change of clip.
        entry.plays = found->second.plays;
        found->second = std::move(entry);
    }
    else
    {
        m_clips.emplace(shared->Name(), std::move(entry));
    }
}

std::shared_ptr<const AudioClip> AudioService::GetClip(std::string_view name) const
{
    // Only a request for the music's own name waits for the slower music worker.
    const ClipTable& clips = Clips(name != SoundSynth::kMusicName);
    const auto found = clips.find(name);
    return found != clips.end() ? found->second.clip : nullptr;
}

AudioService::Entry* AudioService::FindEntry(const AudioClip& clip)
{
    ClipTable& clips = Clips();
    const auto found = clips.find(clip.Name());
    // Another clip under the same name counts as not found, so the play methods then add theirs
    // and replace it.
    if (found == clips.end() || found->second.clip.get() != &clip)
    {
        return nullptr;
    }
    return &found->second;
}

bool AudioService::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume)
{
    if (!clip)
    {
        return false;
    }
    Entry* entry = FindEntry(*clip);
    if (entry == nullptr)
    {
        // A clip made elsewhere joins the table under its name.
        AddClip(clip);
        // AddClip has just stored the clip under this name, so the lookup cannot come back empty.
        entry = &m_clips.find(clip->Name())->second;
    }
    // Counts requests, including those that turn out silent or find no free voice.
    ++entry->plays;
    const float gain = std::clamp(volume, 0.0f, 1.0f) * m_soundVolume;
    bool audible = gain > 0.0f;
    if (m_device && audible)
    {
        // Without a device this step is skipped, and the record says audible whenever the gain is
        // above 0.
        audible = m_mixer.Play(*entry->clip, gain); // false when every voice is busy
    }
    // The log keeps the volume as requested, before clamping and before the sound volume is
    // applied. The call still returns true when nothing was heard.
    Record(entry->clip, volume, false, audible);
    return true;
}

bool AudioService::PlayOneShot(std::string_view name, float volume)
{
    const auto clip = GetClip(name);
    return clip ? PlayOneShot(clip, volume) : false;
}

void AudioService::PlayMusic(const std::shared_ptr<const AudioClip>& clip)
{
    if (!clip)
    {
        StopMusic();
        return;
    }
    Entry* entry = FindEntry(*clip);
    if (entry == nullptr)
    {
        AddClip(clip);
        entry = &m_clips.find(clip->Name())->second;
    }
    ++entry->plays;
    // Holding the shared pointer keeps the clip alive while the mixer reads its samples.
    m_music = entry->clip;
    const bool audible = EffectiveMusicVolume() > 0.0f && !m_music->Samples().empty();
    if (m_device)
    {
        // Started even at volume 0, so the loop runs on silently and can be made audible later
        // without a restart.
        m_mixer.SetMusic(m_music.get(), EffectiveMusicVolume());
    }
    Record(m_music, m_musicVolume, true, audible);
}

void AudioService::StopMusic()
{
    // The mixer lets go of the samples before the reference to the clip is dropped.
    m_mixer.SetMusic(nullptr, 0.0f);
    m_music = nullptr;
}

void AudioService::SetMusicVolume(float volume)
{
    m_musicVolume = std::clamp(volume, 0.0f, 1.0f);
    ApplyMusicVolume();
}

void AudioService::SetMusicMuted(bool muted)
{
    m_musicMuted = muted;
    ApplyMusicVolume();
}

void AudioService::SetSoundVolume(float volume)
{
    // Applies to later effects only; a voice already playing keeps the gain it started with.
    m_soundVolume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioService::ApplyMusicVolume()
{
    m_mixer.SetMusicGain(EffectiveMusicVolume());
}

void AudioService::Record(const std::shared_ptr<const AudioClip>& clip, float volume, bool music,
                          bool audible)
{
    // Once the buffer is full, the oldest record is overwritten, while m_total goes on counting.
    m_history[m_historyNext] = AudioPlayRecord{clip, volume, music, audible};
    m_historyNext = (m_historyNext + 1) % kHistory;
    ++m_total;
}

std::vector<AudioPlayRecord> AudioService::History() const
{
    const std::size_t count = std::min<std::uint64_t>(m_total, kHistory);
    std::vector<AudioPlayRecord> out;
    out.reserve(count);
    // Finds the oldest record. With room for 4 and 6 plays, the next slot is 2 and so is the
    // oldest: (2 + 4 - 4) % 4. Adding kHistory first keeps the unsigned subtraction from wrapping
    // below zero.
    const std::size_t first = (m_historyNext + kHistory - count) % kHistory;
    for (std::size_t i = 0; i < count; ++i)
    {
        out.push_back(m_history[(first + i) % kHistory]);
    }
    return out;
}

int AudioService::PlayCount(std::string_view name) const
{
    const ClipTable& clips = Clips();
    const auto found = clips.find(name);
    return found != clips.end() ? found->second.plays : 0;
}

void AudioService::ClearHistory()
{
    // Resets the counts but keeps the clips in the table. Overwriting the records below also
    // releases the clips they refer to.
    for (auto& [name, entry] : Clips())
    {
        entry.plays = 0;
    }
    std::fill(m_history.begin(), m_history.end(), AudioPlayRecord{});
    m_historyNext = 0;
    m_total = 0;
}

} // namespace pv
