#pragma once
// A headless engine with a recording audio system, and the class-wide state of the effects reset around
// every test.

#include "client/effects/CameraShake.h"
#include "client/effects/MusicController.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Engine.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

namespace effects_test
{

inline pv::AudioSettings HeadlessAudio()
{
    pv::AudioSettings settings;
    settings.headless = true;
    return settings;
}

inline void ResetClassWideState()
{
    MusicController::isSoundMute = false;
    MusicController::isMusicMute = false;
    MusicController::MusicManager.Reset();
    MusicController::instance.Reset();
    MusicController::myOriginVolume = 1.0f;
}

/// A music manager recipe as a scene would give it: tagged, a looping music source at 0.6, the controller.
inline pv::Template MusicManagerRecipe()
{
    return pv::Template(
        "MusicManager",
        [](pv::SceneObject& root)
        {
            root.SetTag("MusicManager");
            auto& source = root.AddComponent<pv::AudioSource>();
            source.SetClip(
                pv::AudioSystem::Of(root.GetEngine()).GetService().GetClip(pv::SoundSynth::kMusicName));
            source.SetLoop(true);
            source.SetVolume(0.6f);
            source.SetPlayOnEnable(true);
            root.AddComponent<MusicController>();
        });
}

class EffectsTest : public ::testing::Test
{
protected:
    EffectsTest() { ResetClassWideState(); }
    ~EffectsTest() override
    {
        harness.reset();
        ResetClassWideState();
    }

    pv::Engine& Engine() { return harness->GetEngine(); }
    pv::AudioService& Audio() { return audio.GetService(); }
    /// Times the music was started.
    int MusicStarts()
    {
        int starts = 0;
        for (const pv::AudioPlayRecord& record : Audio().History())
            starts += record.music ? 1 : 0;
        return starts;
    }

    std::unique_ptr<pv::testing::TestHarness> harness = std::make_unique<pv::testing::TestHarness>();
    pv::AudioSystem& audio = harness->GetEngine().AddSystem<pv::AudioSystem>(HeadlessAudio());
};

} // namespace effects_test
