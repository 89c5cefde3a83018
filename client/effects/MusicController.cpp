/*
 * Keeps the mute switches in step across class-wide flags, the settings store and the music
 * source, and runs the volume dip. The static calls reach the source and the controller through
 * references that OnCreate fills, so before then a music mute changes only flag and store, and a
 * dip does nothing.
 */
#include "client/effects/MusicController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

namespace
{
bool ReadSwitch(const std::string& key)
{
    pv::Engine* engine = pv::Engine::Current();
    // A switch that was never stored reads as 0, so sound and music start unmuted.
    return engine != nullptr && engine->GetSettings().GetInt(key, 0) != 0;
}

void StoreSwitch(const std::string& key, bool muted)
{
    if (pv::Engine* engine = pv::Engine::Current())
        engine->GetSettings().SetInt(key, muted ? 1 : 0);
}
} // namespace

bool MusicController::GetSoundEnableValue()
{
    return ReadSwitch(SOUNDONOFF_KEY);
}

bool MusicController::GetMusicEnableValue()
{
    return ReadSwitch(MUSICONOFF_KEY);
}

void MusicController::SetSoundMuteOnOff(bool enableValue)
{
    isSoundMute = enableValue;
    StoreSwitch(SOUNDONOFF_KEY, enableValue);
}

void MusicController::SetMusicMuteOnOff(bool enableValue)
{
    isMusicMute = enableValue;
    SetMusicMute(enableValue);
    StoreSwitch(MUSICONOFF_KEY, enableValue);
}

void MusicController::SetMusicMute(bool value)
{
    if (pv::AudioSource* source = MusicManager.Get())
        source->SetMute(value);
}

void MusicController::BGMvolumeDown()
{
    pv::AudioSource* source = MusicManager.Get();
    MusicController* controller = instance.Get();
    if (source == nullptr || controller == nullptr)
        return;
    // Taken from the start-up volume, not the current one, so a second dip during the first stays
    // at half: 0.8 gives 0.4, not 0.2.
    source->SetVolume(myOriginVolume * kDipFactor);
    // Left running, the earlier restore would raise the volume in the middle of the new dip.
    controller->m_restore.Stop();
    controller->m_restore = controller->StartSequence(controller->RestoreVolume());
}

pv::Sequence MusicController::RestoreVolume()
{
    co_await pv::WaitSeconds(kDipSeconds);
    if (pv::AudioSource* source = MusicManager.Get())
        source->SetVolume(myOriginVolume);
}

void MusicController::OnCreate()
{
    GetObject().SurviveSceneLoads();
    instance = this;
    MusicManager = GetObject().GetComponent<pv::AudioSource>();
    isSoundMute = GetSoundEnableValue();
    isMusicMute = GetMusicEnableValue();
    SetSoundMuteOnOff(isSoundMute);
    // Needs MusicManager assigned above, or the stored mute would not reach the source.
    SetMusicMuteOnOff(isMusicMute);
    if (const pv::AudioSource* source = MusicManager.Get())
        myOriginVolume = source->GetVolume();
}
