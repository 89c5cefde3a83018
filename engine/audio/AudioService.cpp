#include "engine/audio/AudioService.h"

#include "engine/audio/SoundSynth.h"
#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace pv
{

namespace
{

constexpr int kMusicChannel = 0;

int MixVolume(float volume)
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool DummyDriverRequested()
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver != nullptr && std::strcmp(driver, "dummy") == 0;
}

} // namespace

void AudioService::ChunkDeleter::operator()(Mix_Chunk* chunk) const
{
    Mix_FreeChunk(chunk);
}

AudioService::AudioService(const AudioSettings& settings)
{
    m_history.resize(kHistory);
    if (!settings.headless && !DummyDriverRequested())
    {
        OpenDevice(settings);
    }
    if (settings.buildDefaultClips)
    {
        // The clips are synthesised on two workers (the effects, and the longer music) while the rest of
        // start-up runs; the first use of the clip table waits for the effects, and for the music only when
        // it is asked for. A web page starts no thread: there they are made here.
#ifdef __EMSCRIPTEN__
        SoundSynth::Defaults();
#else
        m_synthEffects = std::thread([] { SoundSynth::DefaultEffects(); });
        m_synthMusic = std::thread([] { SoundSynth::DefaultMusic(); });
#endif
    }
}

AudioService::~AudioService()
{
    if (m_device)
    {
        Mix_HaltChannel(-1);
    }
    for (std::thread* worker : {&m_synthEffects, &m_synthMusic})
    {
        if (worker->joinable())
        {
            worker->join();
        }
    }
    m_clips.clear(); // chunks go before the mixer closes
    if (m_device)
    {
        Mix_CloseAudio();
    }
    if (m_sdlAudio)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioService::OpenDevice(const AudioSettings& settings)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        Log::Warning(std::string("audio: no audio subsystem (") + SDL_GetError() +
                     "); sounds are recorded only");
        return;
    }
    m_sdlAudio = true;
    if (Mix_OpenAudio(AudioClip::kSampleRate, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
    {
        Log::Warning(std::string("audio: no audio device (") + Mix_GetError() +
                     "); sounds are recorded only");
        return;
    }
    m_device = true;
    Mix_AllocateChannels(std::max(1, settings.channels) + 1);
    Mix_ReserveChannels(1); // channel 0 carries the music loop
}

std::shared_ptr<const AudioClip> AudioService::AddClip(AudioClip clip)
{
    auto shared = std::make_shared<const AudioClip>(std::move(clip));
    AddClip(shared);
    return shared;
}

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
    if (!worker.joinable())
    {
        return;
    }
    worker.join();
    for (const auto& clip : clips)
    {
        if (!m_clips.contains(clip->Name()))
        {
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
    // A clip that replaces the running music stops it.
    if (m_device && m_music && m_music->Name() == shared->Name() && clips.contains(shared->Name()))
    {
        Mix_HaltChannel(kMusicChannel);
        m_music = nullptr;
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
    if (m_device && !shared->Samples().empty())
    {
        const std::vector<std::uint8_t> wav = shared->ToWav();
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        entry.chunk.reset(rw != nullptr ? Mix_LoadWAV_RW(rw, 1) : nullptr);
        if (!entry.chunk)
        {
            Log::Warning("audio: clip \"" + shared->Name() + "\" not uploaded (" + Mix_GetError() + ")");
        }
    }
    const auto found = m_clips.find(shared->Name());
    if (found != m_clips.end())
    {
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
    const ClipTable& clips = Clips(name != SoundSynth::kMusicName);
    const auto found = clips.find(name);
    return found != clips.end() ? found->second.clip : nullptr;
}

AudioService::Entry* AudioService::FindEntry(const AudioClip& clip)
{
    ClipTable& clips = Clips();
    const auto found = clips.find(clip.Name());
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
        entry = &m_clips.find(clip->Name())->second;
    }
    ++entry->plays;
    const int mixVolume = MixVolume(volume * m_soundVolume);
    bool audible = mixVolume > 0;
    if (m_device && audible)
    {
        audible = false;
        if (entry->chunk)
        {
            const int channel = Mix_PlayChannel(-1, entry->chunk.get(), 0);
            if (channel >= 0)
            {
                Mix_Volume(channel, mixVolume);
                audible = true;
            }
        }
    }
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
    m_music = entry->clip;
    bool audible = EffectiveMusicVolume() > 0.0f;
    if (m_device)
    {
        Mix_HaltChannel(kMusicChannel);
        audible = audible && entry->chunk && Mix_PlayChannel(kMusicChannel, entry->chunk.get(), -1) >= 0;
        ApplyMusicVolume();
    }
    Record(m_music, m_musicVolume, true, audible);
}

void AudioService::StopMusic()
{
    if (m_device)
    {
        Mix_HaltChannel(kMusicChannel);
    }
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
    m_soundVolume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioService::ApplyMusicVolume() const
{
    if (m_device)
    {
        Mix_Volume(kMusicChannel, MixVolume(EffectiveMusicVolume()));
    }
}

void AudioService::Record(const std::shared_ptr<const AudioClip>& clip, float volume, bool music,
                          bool audible)
{
    m_history[m_historyNext] = AudioPlayRecord{clip, volume, music, audible};
    m_historyNext = (m_historyNext + 1) % kHistory;
    ++m_total;
}

std::vector<AudioPlayRecord> AudioService::History() const
{
    const std::size_t count = std::min<std::uint64_t>(m_total, kHistory);
    std::vector<AudioPlayRecord> out;
    out.reserve(count);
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
    for (auto& [name, entry] : Clips())
    {
        entry.plays = 0;
    }
    std::fill(m_history.begin(), m_history.end(), AudioPlayRecord{});
    m_historyNext = 0;
    m_total = 0;
}

} // namespace pv
