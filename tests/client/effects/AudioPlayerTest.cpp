/*
 * Drives the sound and music switches from end to end on a headless engine whose audio service
 * records what was played. A player on a camera reads the stored switches into the static
 * MusicController flags and brings up the music manager; the setters and the toggle buttons then
 * change the flags, the settings store and the running music together. Tests act through one of
 * these ways and read the others back. A setting has to be stored before the component that reads
 * it is activated, and the flags are static, so they must be reset between engines.
 */
#include "EffectsFixture.h"
#include "client/effects/AudioPlayer.h"
#include "client/effects/MusicController.h"
#include "client/effects/ToggleMusicImage.h"
#include "client/effects/ToggleSoundImage.h"
#include "client/effects/VibrationTextUpdater.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

namespace effects_test
{
namespace
{

class AudioPlayerTest : public EffectsTest
{
protected:
    /// A main camera with a sound player that knows the music manager recipe.
    AudioPlayer& AddPlayer(pv::Scene* scene = nullptr)
    {
        // A scene builder passes its own scene so that the camera belongs to the scene being
        // loaded; a test that loads no scene creates it straight in the engine.
        pv::SceneObject& camera =
            scene ? scene->CreateObject("Main Camera") : Engine().CreateObject("Main Camera");
        camera.SetActive(false); // the recipe is set before the creation hook, as scene data would be
        auto& player = camera.AddComponent<AudioPlayer>();
        player.MusicManager = MusicManagerRecipe();
        // Activation runs the creation hook, so on return the switches have been read and
        // rewritten and the music manager exists. Tests can check both without stepping a frame.
        camera.SetActive(true);
        return player;
    }
    std::shared_ptr<const pv::AudioClip> Clip(const char* name) { return Audio().GetClip(name); }
    int MusicManagers()
    {
        // The search by tag reaches the persistent scene as well as the loaded one, so a second
        // manager made by a reload would be counted.
        std::vector<pv::SceneObject*> found;
        Engine().FindAllWithTag("MusicManager", found);
        return static_cast<int>(found.size());
    }
};

TEST_F(AudioPlayerTest, FirstRunWritesBothSwitchesAsZeroAndPlaysSoundAndMusic)
{
    pv::SettingsStore& store = Engine().GetSettings();
    ASSERT_FALSE(store.HasKey("SoundStatus"));
    ASSERT_FALSE(store.HasKey("MusicStatus"));
    AudioPlayer& player = AddPlayer();
    EXPECT_TRUE(store.HasKey("SoundStatus"));
    EXPECT_TRUE(store.HasKey("MusicStatus"));
    // With -1 as the fallback, a missing key cannot pass for a stored 0.
    EXPECT_EQ(store.GetInt("SoundStatus", -1), 0);
    EXPECT_EQ(store.GetInt("MusicStatus", -1), 0);

    player.PlayInstance(Clip("brick break"));
    EXPECT_EQ(Audio().PlayCount("brick break"), 1);
    EXPECT_TRUE(Audio().IsMusicPlaying());
    EXPECT_FALSE(Audio().IsMusicMuted());
    EXPECT_FLOAT_EQ(Audio().MusicVolume(), 0.6f);
    // The reset leaves 1.0 here, so 0.6 shows that the controller took the level from the recipe's
    // source.
    EXPECT_FLOAT_EQ(MusicController::myOriginVolume, 0.6f);
}

TEST_F(AudioPlayerTest, StoredSwitchesAreReadAndRewrittenAsZeroOrOne)
{
    // A row holds the pair put in the store, the flags expected in memory and the pair expected
    // back in the store.
    struct Case
    {
        int sound, music;
        bool soundMuted, musicMuted;
        int soundStored, musicStored;
    };
    const Case cases[] = {
        {0, 0, false, false, 0, 0},
        {1, 0, true, false, 1, 0},
        {0, 1, false, true, 0, 1},
        {5, -3, true, true, 1, 1}, // values other than 0 and 1 count as muted and are rewritten as 1
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.sound << ", " << c.music);
        // A new engine gives the row its own settings and play history. The statics outlive the
        // engine, so they are reset by hand, and after the swap, when the old engine's teardown
        // can no longer touch them.
        harness = std::make_unique<pv::testing::TestHarness>();
        ResetClassWideState();
        Engine().AddSystem<pv::AudioSystem>(HeadlessAudio());
        // The fixture's audio reference was bound to the first engine's system, which went with
        // the swap. Audio() must not be called in this loop; the service comes from the new engine
        // instead.
        pv::AudioService& service = pv::AudioSystem::Of(Engine()).GetService();
        Engine().GetSettings().SetInt("SoundStatus", c.sound);
        Engine().GetSettings().SetInt("MusicStatus", c.music);
        AudioPlayer& player = AddPlayer();
        EXPECT_EQ(MusicController::isSoundMute, c.soundMuted);
        EXPECT_EQ(MusicController::isMusicMute, c.musicMuted);
        EXPECT_EQ(Engine().GetSettings().GetInt("SoundStatus"), c.soundStored);
        EXPECT_EQ(Engine().GetSettings().GetInt("MusicStatus"), c.musicStored);
        EXPECT_EQ(service.IsMusicMuted(), c.musicMuted);
        player.PlayInstance(service.GetClip("click"));
        EXPECT_EQ(service.PlayCount("click"), c.soundMuted ? 0 : 1);
    }
}

TEST_F(AudioPlayerTest, MutingSoundStopsNewClipsOnlyAndMusicTogglesWithoutRestarting)
{
    AudioPlayer& player = AddPlayer();
    player.PlayInstance(Clip("laser"));
    // The setter writes the store at once, so no frame is needed before the check.
    MusicController::SetSoundMuteOnOff(true);
    EXPECT_EQ(Engine().GetSettings().GetInt("SoundStatus"), 1);
    player.PlayInstance(Clip("laser"));
    player.PlayInstance(Clip("bounce"));
    EXPECT_EQ(Audio().PlayCount("laser"), 1);
    EXPECT_EQ(Audio().PlayCount("bounce"), 0);
    EXPECT_FLOAT_EQ(Audio().SoundVolume(), 1.0f); // what already plays is left alone
    MusicController::SetSoundMuteOnOff(false);
    player.PlayInstance(Clip("laser"));
    // One play before the mute and one after it make 2: the request made while muted was dropped,
    // not kept for later.
    EXPECT_EQ(Audio().PlayCount("laser"), 2);

    // The clip is held to compare after unmuting. The same clip together with a single start in
    // the history shows that the music went on and was not started again.
    const auto music = Audio().MusicClip();
    ASSERT_NE(music, nullptr);
    MusicController::SetMusicMuteOnOff(true);
    EXPECT_TRUE(Audio().IsMusicMuted());
    EXPECT_EQ(Engine().GetSettings().GetInt("MusicStatus"), 1);
    MusicController::SetMusicMuteOnOff(false);
    EXPECT_FALSE(Audio().IsMusicMuted());
    EXPECT_EQ(Audio().MusicClip(), music);
    EXPECT_EQ(MusicStarts(), 1);
}

TEST_F(AudioPlayerTest, GameOverDipHoldsWhileTheClockStandsAndEndsOneSecondAfterItRuns)
{
    AddPlayer();
    // The clock is stopped before the dip, so the whole one-second delay still lies ahead when it
    // runs again.
    Engine().GetClock().SetTimeScale(0.0f);
    MusicController::BGMvolumeDown();
    EXPECT_FLOAT_EQ(Audio().MusicVolume(), 0.3f);
    // No game time passes in these frames. A delay counted in frames or real time would run out
    // here and bring the volume back to 0.6.
    harness->StepFrames(300);
    EXPECT_FLOAT_EQ(Audio().MusicVolume(), 0.3f);

    Engine().GetClock().SetTimeScale(1.0f);
    // 0.9 s is just short of the delay, and the further 0.15 s takes the total to 1.05 s, just
    // past it.
    harness->StepSeconds(0.9);
    EXPECT_FLOAT_EQ(Audio().MusicVolume(), 0.3f);
    harness->StepSeconds(0.15);
    EXPECT_FLOAT_EQ(Audio().MusicVolume(), 0.6f);
}

TEST_F(AudioPlayerTest, ADipBeforeTheLastOnesRestoreReplacesThatRestore)
{
    AddPlayer();
    MusicController::BGMvolumeDown();
    // The first dip would restore the volume at 1.0 s. The second, at 0.6 s, moves that to 1.6 s,
    // so the volume is still low at 1.2 s and back at 1.7 s.
    harness->StepSeconds(0.6);
    MusicController::BGMvolumeDown(); // the game's final end soon after an earlier dip
    harness->StepSeconds(0.6);
    // The level is 0.3 and not 0.15: a dip during a dip does not halve the volume again.
    EXPECT_FLOAT_EQ(Audio().MusicVolume(), 0.3f) << "the first dip's restore does not cut the second short";
    harness->StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Audio().MusicVolume(), 0.6f);
}

TEST_F(AudioPlayerTest, MusicManagerIsMadeOnceAndSurvivesSceneLoads)
{
    // Both scenes carry a player with the same recipe, so every load is an occasion on which a
    // second manager could appear.
    for (const char* name : {"First", "Second"})
        harness->RegisterScene(name, [this](pv::Scene& scene) { AddPlayer(&scene); });
    ASSERT_TRUE(harness->LoadScene("First"));
    harness->StepFrames(2);
    EXPECT_EQ(MusicManagers(), 1);
    const pv::SceneObject* manager = Engine().FindWithTag("MusicManager");
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->GetScene().IsPersistent());

    ASSERT_TRUE(harness->LoadScene("Second"));
    harness->StepFrames(2);
    ASSERT_TRUE(harness->LoadScene("First"));
    harness->StepFrames(2);
    EXPECT_EQ(MusicManagers(), 1);
    // The same address means the first manager lived on, rather than being replaced by an equal
    // one.
    EXPECT_EQ(Engine().FindWithTag("MusicManager"), manager);
    EXPECT_EQ(MusicStarts(), 1);
    EXPECT_TRUE(Audio().IsMusicPlaying());
}

TEST_F(AudioPlayerTest, WithoutMusicManagerTheDipDoesNothingAndSoundsStillPlay)
{
    // The object is active from the start and gets no recipe, so the creation hook runs with
    // MusicManager empty.
    auto& player = Engine().CreateObject("Main Camera").AddComponent<AudioPlayer>();
    MusicController::BGMvolumeDown();
    player.PlayInstance(Clip("item"));
    // A null clip is accepted and leaves no record, which is why the total below stays at 1.
    player.PlayInstance(nullptr);
    EXPECT_EQ(Audio().PlayCount("item"), 1);
    EXPECT_EQ(Audio().TotalPlays(), 1u);
    EXPECT_EQ(MusicManagers(), 0);
}

// ---- toggle buttons and the vibration label
// ----------------------------------------------------------------

template <typename Toggle>
Toggle& AddToggle(pv::Engine& engine)
{
    // Built inactive so that the image and both sprite names are in place when activation makes
    // the toggle choose its picture. The tests read that picture without stepping a frame.
    pv::SceneObject& object = engine.CreateObject("Toggle");
    object.SetActive(false);
    object.AddComponent<pv::UIImage>();
    auto& toggle = object.AddComponent<Toggle>();
    toggle.OnSprite = "on";
    toggle.OffSprite = "off";
    object.SetActive(true);
    return toggle;
}

const std::string& Shown(const pv::Component& toggle)
{
    // Relies on the image that AddToggle puts on the same object; the pointer is used without a
    // check.
    return toggle.GetObject().GetComponent<pv::UIImage>()->GetSpriteName();
}

TEST_F(AudioPlayerTest, MusicToggleShowsTheStoredStateAndFlipsTheRunningMusic)
{
    // The player starts while the store is empty, so the music begins unmuted and it is the button
    // that picks up the 7 stored next.
    AddPlayer();
    Engine().GetSettings().SetInt("MusicStatus", 7); // muted, and rewritten as 1 by the button
    auto& toggle = AddToggle<ToggleMusicImage>(Engine());
    // m_Enabled follows the mute and not the sound: it is true when muted, together with the "off"
    // sprite.
    EXPECT_TRUE(toggle.m_Enabled);
    EXPECT_EQ(Shown(toggle), "off");
    EXPECT_EQ(Engine().GetSettings().GetInt("MusicStatus"), 1);
    EXPECT_TRUE(Audio().IsMusicMuted());

    toggle.SetMusicOnOff();
    EXPECT_FALSE(MusicController::isMusicMute);
    EXPECT_EQ(Shown(toggle), "on");
    EXPECT_EQ(Engine().GetSettings().GetInt("MusicStatus"), 0);
    EXPECT_FALSE(Audio().IsMusicMuted());
    EXPECT_TRUE(Audio().IsMusicPlaying());
    EXPECT_EQ(MusicStarts(), 1);
}

TEST_F(AudioPlayerTest, SoundToggleMutesNewClipsAndStoresTheSwitch)
{
    AudioPlayer& player = AddPlayer();
    auto& toggle = AddToggle<ToggleSoundImage>(Engine());
    EXPECT_FALSE(toggle.m_Enabled);
    EXPECT_EQ(Shown(toggle), "on");
    toggle.SetSoundOnOff();
    EXPECT_TRUE(MusicController::isSoundMute);
    EXPECT_EQ(Shown(toggle), "off");
    EXPECT_EQ(Engine().GetSettings().GetInt("SoundStatus"), 1);
    player.PlayInstance(Clip("click"));
    EXPECT_EQ(Audio().PlayCount("click"), 0);
    // A second press unmutes. The click made while muted is not made up for, so the count ends at
    // 1 and not 2.
    toggle.SetSoundOnOff();
    player.PlayInstance(Clip("click"));
    EXPECT_EQ(Audio().PlayCount("click"), 1);
}

TEST_F(AudioPlayerTest, VibrationLabelReadsTheSettingWithOnAsDefault)
{
    struct Case
    {
        int stored; // -1: absent
        const char* text;
    };
    // The rows share one settings store, so the row without a key has to come first: once a later
    // row has stored a value, the key stays.
    for (const Case c : {Case{-1, "Vibration On"}, Case{0, "Vibration Off"}, Case{1, "Vibration On"},
                         Case{3, "Vibration On"}})
    {
        if (c.stored >= 0)
            Engine().GetSettings().SetInt("Vibration", c.stored);
        pv::SceneObject& object = Engine().CreateObject("Vibration");
        object.SetActive(false);
        auto& label = object.AddComponent<pv::UILabel>();
        // Added while the object is inactive, so the updater finds the label and the stored value
        // on activation and the text can be read at once.
        object.AddComponent<VibrationTextUpdater>();
        object.SetActive(true);
        EXPECT_EQ(label.GetText(), c.text) << c.stored;
    }
}

} // namespace
} // namespace effects_test
