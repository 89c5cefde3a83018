/*
 * Checks the engine's sound path from the bottom up. Clips are built in code and compared by
 * property and by hash. The mixer is then driven by hand, one buffer at a time, and the service
 * and the sources are tested through the plays they record. Which device a service gets depends on
 * SDL_AUDIODRIVER as well as on its settings, so tests that need a device set the variable before
 * building the service. Two of them pick SDL's disk driver, then put the variable back to "dummy"
 * and delete the output file, because the environment is shared by the whole process.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioService.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Engine.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pv
{
namespace
{

// Headless alone does not rule out a device: with SDL's disk driver selected, a service built from
// these settings reports one and mixes as its clock is advanced.
AudioSettings Headless()
{
    AudioSettings settings;
    settings.headless = true;
    return settings;
}

// Each effect is built twice and the samples compared, so a recipe that drew on changing state,
// such as an unseeded random source, would fail here. The bound of 300 on the last sample is under
// one percent of full scale.
TEST(SoundSynthTest, EveryEffectIsAudibleShortAndDeterministic)
{
    for (const char* name : SoundSynth::EffectNames())
    {
        const AudioClip a = SoundSynth::BuildEffect(name);
        const AudioClip b = SoundSynth::BuildEffect(name);
        EXPECT_EQ(a.Name(), name);
        EXPECT_GT(a.Duration(), 0.02f) << name;
        EXPECT_LT(a.Duration(), 2.0f) << name;
        EXPECT_GT(a.Peak(), 0.5f) << name;
        EXPECT_EQ(a.Samples(), b.Samples()) << name;
        // Clips end in silence so an overlapping replay never clicks.
        EXPECT_LT(std::abs(a.Samples().back()), 300) << name;
    }
    // An unknown name gives an empty clip rather than an error, so callers have to check for
    // missing samples themselves.
    EXPECT_TRUE(SoundSynth::BuildEffect("no such clip").Samples().empty());
}

/// FNV-1a over a clip's samples, low byte first.
std::uint64_t SampleHash(const AudioClip& clip)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::int16_t sample : clip.Samples())
    {
        // Going through the unsigned type gives negative samples a fixed bit pattern: -1 becomes
        // 0xFFFF and feeds the bytes FF and FF. Splitting by shifts instead of reading memory
        // keeps the hash the same on big-endian and little-endian machines. The multiplication is
        // meant to wrap at 64 bits.
        const auto bits = static_cast<std::uint16_t>(sample);
        for (const std::uint8_t byte :
             {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)})
            hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// Every clip the game plays, sample for sample: a change to a recipe, the mixing or the shaping of the
// voices shows here as a changed hash (update the row only when the sound is meant to change).
TEST(SoundSynthTest, EveryClipKeepsItsSamples)
{
    // One expected clip. The length is checked apart from the hash, so a failure tells a changed
    // duration from changed content. Lengths are in samples at 44100 per second: 35280 is the 0.8
    // s explosion, and 352800 the eight seconds of music.
    struct Case
    {
        const char* name;
        std::size_t samples;
        std::uint64_t hash;
    };
    const Case cases[] = {
        {"click", 1764, 11059090888100475451ull},
        {"laser", 7938, 15179390281515075129ull},
        {"bounce", 3969, 15462114957885914714ull},
        {"brick break", 9702, 3011623913911225269ull},
        {"explosion", 35280, 7201060930874057983ull},
        {"item", 14112, 1535244528293861875ull},
        {"bomb", 57329, 16246918683595794332ull},
        {"game over", 72324, 3722572961172486159ull},
        {"new record", 45864, 10501598529167807113ull},
        {"shot", 3969, 10116475106976359562ull},
        {"hit", 2646, 13780290135177783877ull},
        {"bar hit", 7056, 10353977582132498421ull},
        {"enemy death", 17640, 6866540958724737545ull},
        {"turret", 11466, 15826723034987509982ull},
        {"module shot", 2205, 4075983060698562720ull},
        {SoundSynth::kMusicName, 352800, 6342276410977406297ull},
    };
    const std::vector<std::shared_ptr<const AudioClip>>& clips = SoundSynth::Defaults();
    // Rows and clips are paired by index, so the table must keep the order of Defaults(). A clip
    // added there needs a row at the same place, and the size check stops the test before the loop
    // could read past the shorter list.
    ASSERT_EQ(clips.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const AudioClip& clip = *clips[i];
        EXPECT_EQ(clip.Name(), cases[i].name);
        EXPECT_EQ(clip.Samples().size(), cases[i].samples) << cases[i].name;
        EXPECT_EQ(SampleHash(clip), cases[i].hash) << cases[i].name;
    }
}

// The last sample is followed by the first when the loop wraps, so their difference is the step a
// listener would hear. The limit of 1500 is under five percent of full scale.
TEST(SoundSynthTest, MusicIsAnEightSecondLoopThatJoinsSmoothly)
{
    const AudioClip music = SoundSynth::BuildMusic();
    EXPECT_EQ(music.Name(), SoundSynth::kMusicName);
    EXPECT_EQ(music.Samples().size(), static_cast<std::size_t>(8 * AudioClip::kSampleRate));
    const auto& s = music.Samples();
    EXPECT_LT(std::abs(s.back() - s.front()), 1500); // no jump where the loop wraps
    EXPECT_GT(music.Peak(), 0.5f);
}

TEST(SoundSynthTest, WavImageDescribesMonoSixteenBitPcm)
{
    const AudioClip clip = SoundSynth::BuildEffect("click");
    const std::vector<std::uint8_t> wav = clip.ToWav();
    // A plain PCM WAV file has a 44-byte header, then two bytes for each mono sample. The 1764
    // samples of "click" therefore make 44 + 3528 = 3572 bytes. The reads below use fixed offsets,
    // so a wrong size has to end the test here.
    ASSERT_EQ(wav.size(), 44 + clip.Samples().size() * 2);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVE", 4), 0);
    EXPECT_EQ(wav[22], 1);  // channels
    EXPECT_EQ(wav[34], 16); // bits per sample
    // WAV numbers are little-endian. 44100 is 0xAC44, stored as the bytes 44 AC 00 00, and is put
    // together by hand so the check does not depend on the host's byte order.
    const std::uint32_t rate = wav[24] | (wav[25] << 8) | (wav[26] << 16) | (wav[27] << 24);
    EXPECT_EQ(rate, static_cast<std::uint32_t>(AudioClip::kSampleRate));
    const std::int16_t first = static_cast<std::int16_t>(wav[44] | (wav[45] << 8));
    EXPECT_EQ(first, clip.Samples().front());
}

TEST(AudioServiceTest, HeadlessPlaysAreRecordedInOrderAndOverlap)
{
    AudioService audio(Headless());
    EXPECT_FALSE(audio.HasDevice());
    for (const char* name : SoundSynth::EffectNames())
    {
        EXPECT_NE(audio.GetClip(name), nullptr) << name;
    }
    EXPECT_TRUE(audio.PlayOneShot("laser"));
    EXPECT_TRUE(audio.PlayOneShot("laser", 0.5f));
    EXPECT_TRUE(audio.PlayOneShot(audio.GetClip("explosion")));
    // A play that fails, by unknown name or by null clip, returns false and leaves no entry. That
    // is why the history below holds three plays and not five.
    EXPECT_FALSE(audio.PlayOneShot("missing"));
    EXPECT_FALSE(audio.PlayOneShot(std::shared_ptr<const AudioClip>{}));

    const auto history = audio.History();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].clip->Name(), "laser");
    EXPECT_EQ(history[1].volume, 0.5f);
    EXPECT_EQ(history[2].clip->Name(), "explosion");
    EXPECT_FALSE(history[2].music);
    EXPECT_EQ(audio.PlayCount("laser"), 2);
    EXPECT_EQ(audio.PlayCount("explosion"), 1);
    EXPECT_EQ(audio.PlayCount("missing"), 0);

    // Volume zero does not suppress the play: it is still recorded, only marked as not audible.
    // Clearing the history afterwards resets the total and the counts by name too.
    audio.SetSoundVolume(0.0f);
    audio.PlayOneShot("click");
    EXPECT_FALSE(audio.History().back().audible);
    audio.ClearHistory();
    EXPECT_EQ(audio.TotalPlays(), 0u);
    EXPECT_EQ(audio.PlayCount("laser"), 0);
}

TEST(AudioServiceTest, MusicMuteAndVolumeDoNotRestartTheLoop)
{
    AudioService audio(Headless());
    audio.PlayMusic(audio.GetClip(SoundSynth::kMusicName));
    ASSERT_TRUE(audio.IsMusicPlaying());
    EXPECT_TRUE(audio.History().back().music);
    // The mute and the volume are kept apart. Muting brings the effective volume to 0, and
    // unmuting finds the 0.6 again without the caller setting it a second time.
    audio.SetMusicVolume(0.6f);
    audio.SetMusicMuted(true);
    EXPECT_TRUE(audio.IsMusicPlaying());
    EXPECT_EQ(audio.EffectiveMusicVolume(), 0.0f);
    audio.SetMusicMuted(false);
    EXPECT_FLOAT_EQ(audio.EffectiveMusicVolume(), 0.6f);
    EXPECT_EQ(audio.PlayCount(SoundSynth::kMusicName), 1); // started once
    // Volumes above full are clamped, so 3.0 is stored as 1.0.
    audio.SetMusicVolume(3.0f);
    EXPECT_EQ(audio.MusicVolume(), 1.0f);
    audio.StopMusic();
    EXPECT_FALSE(audio.IsMusicPlaying());
}

TEST(AudioServiceTest, HistoryKeepsTheLatestPlays)
{
    AudioService audio(Headless());
    // Ten plays more than the history holds, so indices 0 to 9 drop out and index 10 becomes the
    // oldest. Even indices play "bounce" and odd ones "item"; the last index, kHistory + 9, is odd
    // only while kHistory is even, so an odd capacity would need the names below swapped. The
    // total goes on counting the dropped plays.
    for (std::size_t i = 0; i < AudioService::kHistory + 10; ++i)
    {
        audio.PlayOneShot(i % 2 == 0 ? "bounce" : "item");
    }
    const auto history = audio.History();
    ASSERT_EQ(history.size(), AudioService::kHistory);
    EXPECT_EQ(history.back().clip->Name(), "item");    // the last play, index kHistory + 9
    EXPECT_EQ(history.front().clip->Name(), "bounce"); // index 10
    EXPECT_EQ(audio.TotalPlays(), AudioService::kHistory + 10);
}

TEST(AudioServiceTest, DummyDriverOpensNoDevice)
{
    // Must come before the service is built, since the very next check already asks whether it has
    // a device. The value stays set for tests that run later in this process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioService audio; // not asked to be headless
    EXPECT_FALSE(audio.HasDevice());
    EXPECT_TRUE(audio.PlayOneShot("bomb"));
    EXPECT_EQ(audio.PlayCount("bomb"), 1);
}

TEST(AudioServiceTest, RealMixerOverlapsOnItsChannelsAndKeepsOneForMusic)
{
    // SDL's disk driver is a real device that writes the mix to a file instead of a sound card.
    const std::string file = ::testing::TempDir() + "pv-audio-disk.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        // The inner block destroys the service, and with it the device, before the variable is
        // reset and the file it writes is removed.
        AudioSettings settings;
        settings.channels = 4;
        AudioService audio(settings);
        ASSERT_TRUE(audio.HasDevice());
        // Six plays compete for four channels. The first four are heard, and the last two find no
        // free channel but are recorded all the same, so with the music the history has seven
        // entries. This relies on the loop finishing well within the 0.8 s of the first clip.
        for (int i = 0; i < 6; ++i)
        {
            audio.PlayOneShot("explosion"); // 0.8 s each: all still playing
        }
        audio.PlayMusic(audio.GetClip(SoundSynth::kMusicName));
        const auto history = audio.History();
        ASSERT_EQ(history.size(), 7u);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(history[static_cast<std::size_t>(i)].audible) << i;
        }
        EXPECT_FALSE(history[4].audible); // every effect channel busy
        EXPECT_FALSE(history[5].audible);
        EXPECT_TRUE(history[6].audible); // the music has a channel of its own
        audio.SetMusicMuted(true);
        EXPECT_TRUE(audio.IsMusicPlaying());
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::remove(file.c_str());
}

/// Largest absolute sample of interleaved output.
int PeakOf(const std::vector<std::int16_t>& out)
{
    int peak = 0;
    // Widening to int comes first because the magnitude of -32768 does not fit in 16 bits.
    for (const std::int16_t s : out)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(AudioMixerTest, ASumOfLoudSoundsNeverReachesFullScaleAndTheLimiterLetsGoAfterwards)
{
    // Thirty-two clips at full scale at once would sum to 32 times full scale.
    const AudioClip loud("loud", std::vector<float>(AudioClip::kSampleRate / 4, 1.0f));
    AudioMixer mixer(32);
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(mixer.Play(loud, 1.0f));
    // Buffers are interleaved stereo, so 4096 frames need twice as many samples. Each clip lasts
    // 11025 frames, which keeps all thirty-two sounding through this whole mix.
    std::vector<std::int16_t> out(2 * 4096);
    mixer.Mix(out.data(), 4096, 2);
    const int ceiling = static_cast<int>(std::lround(AudioMixer::kCeiling * 32767.0f));
    EXPECT_LE(PeakOf(out), ceiling);
    EXPECT_GE(PeakOf(out), ceiling - 1) << "limited to the ceiling, not silenced";
    EXPECT_LT(mixer.LimiterGain(), 0.1f);
    // Once they have ended, half a second of silence gives the gain back.
    out.assign(2 * AudioClip::kSampleRate, 0);
    // The clips have 11025 - 4096 = 6929 frames left, so this one-second mix ends with 37171
    // frames, about 0.84 s, in which nothing plays and the limiter can recover.
    mixer.Mix(out.data(), AudioClip::kSampleRate, 2);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
    EXPECT_GT(mixer.LimiterGain(), 0.99f);
}

TEST(AudioMixerTest, AQuietSoundPassesWithTheHeadroomAloneAndBusyVoicesRefuseMore)
{
    const AudioClip quiet("quiet", std::vector<float>(1000, 0.25f));
    AudioMixer mixer(2);
    ASSERT_TRUE(mixer.Play(quiet, 1.0f));
    ASSERT_TRUE(mixer.Play(quiet, 0.5f));
    EXPECT_FALSE(mixer.Play(quiet, 1.0f)) << "every voice busy";
    std::vector<std::int16_t> out(2 * 1200);
    mixer.Mix(out.data(), 1200, 2);
    // The expected first sample: 0.25 is stored as a 16-bit value scaled by 32767 and read back
    // over 32768, the two volumes add up to 1.5, and the master gain is applied last. The limiter
    // has no part in it, which the gain of exactly 1 below confirms.
    const float sum = (0.25f * 32767.0f / 32768.0f) * 1.5f * AudioMixer::kMasterGain;
    EXPECT_EQ(out[0], static_cast<std::int16_t>(std::lround(sum * 32767.0f)));
    EXPECT_EQ(out[0], out[1]) << "both channels carry the mix";
    // Index 2 * 1100 is the left sample of frame 1100, past the 1000 frames of the clips but
    // inside the 1200 that were mixed.
    EXPECT_EQ(out[2 * 1100], 0) << "the clips have ended";
    EXPECT_FLOAT_EQ(mixer.LimiterGain(), 1.0f);
    EXPECT_TRUE(mixer.Play(quiet, 1.0f)) << "their voices are free again";
    mixer.Stop(quiet);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixerTest, MutedMusicGoesOnAndPlaysOnFromThereWhenSwitchedBackOn)
{
    const AudioClip music = SoundSynth::BuildMusic();
    AudioMixer mixer(4);
    // The mixer is given the clip's address, and later mixes still play it, so the clip is
    // declared first and outlives the mixer.
    mixer.SetMusic(&music, 0.6f);
    std::vector<std::int16_t> out(2 * AudioClip::kSampleRate);
    mixer.Mix(out.data(), AudioClip::kSampleRate, 2); // a second of music
    mixer.SetMusicGain(0.0f);                         // switched off
    mixer.Mix(out.data(), AudioClip::kSampleRate, 2);
    EXPECT_EQ(PeakOf(out), 0) << "silent while off";
    mixer.SetMusicGain(0.6f); // and on again
    EXPECT_EQ(mixer.MusicPosition(), static_cast<std::size_t>(2 * AudioClip::kSampleRate))
        << "it went on while off: two seconds in, not back at the start";
    // Mixes a single frame to see which sample comes next: index 88200, two seconds in. This also
    // moves the position to 88201, the extra frame in the final check.
    mixer.Mix(out.data(), 1, 2);
    const std::int16_t expected = static_cast<std::int16_t>(std::lround(
        music.Samples()[2 * AudioClip::kSampleRate] / 32768.0f * 0.6f * AudioMixer::kMasterGain * 32767.0f));
    EXPECT_EQ(out[0], expected);
    // Past the end of the eight-second loop it starts over: nine seconds and a frame in, it is one second
    // and a frame into its next round.
    for (int second = 2; second < 9; ++second)
        mixer.Mix(out.data(), AudioClip::kSampleRate, 2);
    // Seven more seconds take the position from 88201 to 396901. Less the loop's 352800 samples,
    // that leaves 44101.
    EXPECT_EQ(mixer.MusicPosition(), static_cast<std::size_t>(AudioClip::kSampleRate) + 1u);
}

TEST(AudioServiceTest, AHeadlessRecordingKeepsInStepWithTheClock)
{
    // SDL's disk driver with a headless service: the device mixes as the clock advances, as fast as it can.
    const std::string file = ::testing::TempDir() + "pv-audio-step.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        AudioService audio(Headless());
        ASSERT_TRUE(audio.HasDevice());
        audio.PlayMusic(audio.GetClip(SoundSynth::kMusicName));
        // FollowClock takes the absolute time, not a step: 120 frames at 60 per second end at 2.0
        // s. The tolerance of 0.05 s is three such frames.
        for (int frame = 1; frame <= 120; ++frame)
            audio.FollowClock(frame / 60.0);
        EXPECT_NEAR(audio.MixedSeconds(), 2.0, 0.05) << "two seconds of clock, two of sound";
        // The music started before the clock moved, so its position and the mixed time agree
        // almost exactly. That holds only until the loop wraps at eight seconds.
        EXPECT_NEAR(static_cast<double>(audio.Mixer().MusicPosition()) / AudioClip::kSampleRate,
                    audio.MixedSeconds(), 1e-6);
        audio.SetMusicMuted(true);
        for (int frame = 121; frame <= 180; ++frame)
            audio.FollowClock(frame / 60.0);
        audio.SetMusicMuted(false);
        EXPECT_NEAR(static_cast<double>(audio.Mixer().MusicPosition()) / AudioClip::kSampleRate, 3.0, 0.05)
            << "the music went on while muted";
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::remove(file.c_str());
}

TEST(AudioSourceTest, SourcesPlayThroughTheEngineServiceAndMuteAlone)
{
    testing::TestHarness harness;
    Engine& engine = harness.GetEngine();
    // The sources find their service through the engine, so the audio system is added before any
    // of them plays.
    engine.AddSystem<AudioSystem>(Headless());
    AudioService& service = AudioSystem::Of(engine).GetService();

    AudioSource& effects = engine.CreateObject("Main Camera").AddComponent<AudioSource>();
    effects.PlayOneShot(service.GetClip("brick break"));
    effects.PlayOneShot(service.GetClip("brick break"), 0.5f);
    effects.SetMute(true);
    effects.PlayOneShot(service.GetClip("click")); // a muted source plays nothing
    EXPECT_EQ(service.PlayCount("brick break"), 2);
    EXPECT_EQ(service.PlayCount("click"), 0);

    SceneObject& manager = engine.CreateObject("MusicManager");
    AudioSource& music = manager.AddComponent<AudioSource>();
    // A looping source plays on the service's single music track, which is why its volume and mute
    // show up in the service's music state below.
    music.SetClip(service.GetClip(SoundSynth::kMusicName));
    music.SetLoop(true);
    music.SetVolume(0.8f);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    // The two one-shots played earlier do not make their source count as playing.
    EXPECT_FALSE(effects.IsPlaying());
    music.SetVolume(0.4f); // a dip acts on the running track
    EXPECT_FLOAT_EQ(service.MusicVolume(), 0.4f);
    music.SetMute(true);
    EXPECT_TRUE(service.IsMusicMuted());
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(service.PlayCount(SoundSynth::kMusicName), 1);

    manager.SetActive(false); // a disabled source stops its music
    EXPECT_FALSE(service.IsMusicPlaying());
}

} // namespace
} // namespace pv
