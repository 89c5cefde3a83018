// The screens over the play field in the real play scene: pause and resume by the back key, the pause
// button and the application pause; the continue popup's video (main and second service), its decline and
// its back key; the result popup's values, new-record marker, rank and medal; the totals of both modes; and
// captures of every screen for a person to look at.

#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/effects/WarpingGrid.h"
#include "client/game/GameManager.h"
#include "client/game/ScoreManager.h"
#include "client/game/SwipeBarController.h"
#include "client/platform/AdManager.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/ScriptedPlugin.h"
#include "client/platform/desktop/DesktopAdService.h"
#include "client/screens/PauseController.h"
#include "client/screens/ResultController.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "tests/client/platform/ScriptedAdService.h"
#include "tests/client/scenes/SceneRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using GameCore::PauseController;
using GameCore::ResultController;
using scenes_test::RunSetup;
using scenes_test::SceneRun;

namespace
{
// Button centres, design units (the popups' panels sit at the canvas centre; the result panel 8 higher).
constexpr pv::Vector2 kPauseButton{0.0f, 369.0f};
constexpr pv::Vector2 kResumeButton{0.0f, 55.0f};
constexpr pv::Vector2 kWatchButton{0.0f, -80.0f};
constexpr pv::Vector2 kVideoImage{0.0f, 14.0f};
constexpr pv::Vector2 kDeclineButton{0.0f, -160.0f};
constexpr pv::Vector2 kVideoSkipButton{0.0f, -290.0f};

constexpr const char* kLobbyStub = "Lobby Stub";

// Tests with a single game use the member run through Open. Tests that loop over cases leave it
// unopened and build a SceneRun for each case instead, so each case starts from a reset round
// state and an empty data folder.
class PlayScreensTest : public ::testing::Test
{
protected:
    // SceneRun's destructor resets the round state and the services but not the language, so the
    // fixture does that here. This body runs before the member run is destroyed.
    ~PlayScreensTest() override { SceneRun::SetLanguage(LANG_ENG); }

    /// The play scene (Challenge unless said otherwise) with a stand-in lobby to leave to.
    void Open(RunSetup setup = {})
    {
        // The mode is filled in only when the setup has no parameters at all. Open({.ads =
        // DesktopAdFill::Fail}) therefore plays Challenge, while a setup with parameters has to
        // name its own mode.
        if (setup.params.empty())
            setup.params["mode"] = "Challenge";
        SceneRun::SetLanguage(LANG_ENG);
        ASSERT_TRUE(run.Open(setup));
        // The engine exists only after run.Open, so the lobby cannot be registered earlier. A
        // lobby scene that is already registered is kept.
        if (!run.Engine().IsSceneRegistered(PauseController::kLobbyScene))
            run.Engine().RegisterScene(PauseController::kLobbyScene,
                                       [](pv::Scene& scene) { scene.CreateObject(kLobbyStub); });
        run.Frames(2);
        ASSERT_NE(Pause(), nullptr);
    }

    // Asks the singleton afresh on each call. After a restart the play scene has a new controller,
    // so a reference taken before the scene change must not be used after it.
    PauseController* Pause() const { return CSingletonScene<PauseController>::Instance(); }
    ResultController* Result() const
    {
        return Pause() && Pause()->resultPopup ? Pause()->resultPopup->GetComponent<ResultController>()
                                               : nullptr;
    }
    float TimeScale() const { return run.Engine().GetClock().GetTimeScale(); }
    // A missing screen counts as not shown. Only the object's own active flag is read, not that of
    // its parents.
    static bool Shown(const pv::Ref<pv::SceneObject>& screen) { return screen && screen->IsActiveSelf(); }

    /// What the game-over line does at the first end of a game: the continue popup, the clock stopped.
    void OfferContinue()
    {
        // Any value other than 0 would do as a marker: a test that later reads 0 knows the
        // game-over step ran, and one that still reads 5 knows it did not.
        GameManager::blockMaxValue = 5; // the game-over step puts it back to 0
        GameManager::isGameOver = false;
        Pause()->tobeContinuePopup->SetActive(true);
        run.Engine().GetClock().SetTimeScale(0.0f);
        // Waits in real time because the time scale was just set to 0; a wait on the game clock
        // would not end.
        run.RealSeconds(0.3); // the popup has grown in
    }
    /// Waits (real time) until the main service has a video loaded.
    void WaitForVideo()
    {
        // Until tests its condition before each step and once more after the last one, so a video
        // that is already loaded costs no frames and the wait gives up after 600.
        ASSERT_TRUE(run.Until([] { return PauseController::IsVideoReady(); }, 600));
    }

    /// The events of the analytics file, in order.
    std::vector<nlohmann::json> Analytics() const
    {
        // The file is read from the start on each call, one JSON object per line. If it cannot be
        // opened the loop does not run and the list is empty; a line that is not valid JSON makes
        // parse throw and fails the test.
        std::vector<nlohmann::json> lines;
        std::ifstream in(run.data.GetPath() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    int CountEvents(const std::string& name) const
    {
        int count = 0;
        for (const auto& line : Analytics())
            count += line["event"] == name ? 1 : 0;
        return count;
    }

    /// Gives the bar a blast template that marks where the bomb went off.
    void MarkBombs()
    {
        // The template builds a tagged object instead of the usual blast, so FindWithTag can find
        // it and its position can be compared with the bar's. It has to be set before the reward
        // arrives.
        Pause()->swipeBar->BombEffector =
            pv::Template("Test Bomb", [](pv::SceneObject& root) { root.SetTag("Test Bomb"); });
    }

    SceneRun run;
};
} // namespace

// ---- pause ---------------------------------------------------------------------------------------------

TEST_F(PlayScreensTest, BackKeyPausesAndResumesAndThePauseButtonAndMenuDoTheSame)
{
    Open();
    PauseController& pause = *Pause();
    EXPECT_FALSE(WarpGrid::WarpingGrid::IsPaused());
    run.Back();
    EXPECT_TRUE(pause.isPaused);
    EXPECT_TRUE(WarpGrid::WarpingGrid::IsPaused()) << "the grid stands still with the game";
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_TRUE(Shown(pause.pauseMenu));
    // Now reads the scaled game clock. With a time scale of 0 the 30 frames add nothing to it, so
    // exact equality is the right comparison.
    const double frozen = run.Now();
    run.Frames(30);
    EXPECT_EQ(run.Now(), frozen) << "the game clock stands still";
    run.Back();
    EXPECT_FALSE(pause.isPaused);
    EXPECT_FALSE(WarpGrid::WarpingGrid::IsPaused());
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(Shown(pause.pauseMenu));

    run.TapDesign(kPauseButton);
    EXPECT_TRUE(pause.isPaused);
    // The menu gets real time to open before the tap, since the game clock is stopped while it is
    // up.
    run.RealSeconds(0.3);
    run.TapDesign(kResumeButton);
    EXPECT_FALSE(pause.isPaused);
    EXPECT_EQ(TimeScale(), 1.0f);
}

TEST_F(PlayScreensTest, ApplicationPauseOpensThePauseMenuAndComingBackChangesNothing)
{
    Open();
    // The focus change is only queued here; the frame that follows delivers it to the game.
    run.Input().InjectFocus(false);
    run.Frames(1);
    EXPECT_TRUE(Pause()->isPaused);
    EXPECT_EQ(TimeScale(), 0.0f);
    run.Input().InjectFocus(true);
    // Several frames pass after focus returns, so a resume that came late would show up here as
    // well. Only the player ends this pause.
    run.Frames(3);
    EXPECT_TRUE(Pause()->isPaused);
    EXPECT_TRUE(Shown(Pause()->pauseMenu));
    EXPECT_EQ(TimeScale(), 0.0f);
}

TEST_F(PlayScreensTest, ResumeOverTheContinueOrResultPopupLeavesTheClockStopped)
{
    Open();
    OfferContinue();
    run.Input().InjectFocus(false); // the phone leaves the screen over the continue popup
    run.Frames(1);
    run.Input().InjectFocus(true);
    run.Frames(1);
    // Resume has two jobs that part ways here: it closes the pause menu that may have opened over
    // the popup, but the clock must stay at 0 because the game behind the popup is over.
    Pause()->Resume();
    EXPECT_EQ(TimeScale(), 0.0f) << "the finished game does not start again behind its popup";
    EXPECT_TRUE(Shown(Pause()->tobeContinuePopup));
    EXPECT_FALSE(Shown(Pause()->pauseMenu));

    // The same rule with the result popup, this time through a direct Pause and Resume with no
    // frames between them.
    Pause()->ShowResultPopup();
    Pause()->Pause();
    Pause()->Resume();
    EXPECT_EQ(TimeScale(), 0.0f);
}

TEST_F(PlayScreensTest, RestartAndMainMenuRunTheClockAgainAndLeave)
{
    Open();
    // Pausing first brings the time scale to 0, so the 1 expected after Restart shows that Restart
    // itself set the clock running. The check comes before any frame, ahead of the scene change.
    run.Back();
    Pause()->Restart();
    EXPECT_EQ(TimeScale(), 1.0f);
    run.Frames(2);
    ASSERT_NE(Pause(), nullptr) << "a new play scene";
    EXPECT_FALSE(Pause()->isPaused);
    // The scene parameters outlive the reload, so a restarted game stays in its mode.
    EXPECT_EQ(CScene::GetParam("mode"), "Challenge");
    run.Back();
    Pause()->ToLoby();
    EXPECT_EQ(TimeScale(), 1.0f);
    run.Frames(2);
    EXPECT_EQ(run.Engine().GetActiveScene().GetName(), PauseController::kLobbyScene);
}

// ---- continue ------------------------------------------------------------------------------------------

TEST_F(PlayScreensTest, BackAtTheContinuePopupShowsTheResultAndEndsTheGameAndTheNextOneLeaves)
{
    Open();
    OfferContinue();
    run.Back();
    EXPECT_FALSE(Shown(Pause()->tobeContinuePopup));
    EXPECT_TRUE(Shown(Pause()->resultPopup));
    EXPECT_TRUE(Pause()->isResultPopedup);
    EXPECT_EQ(GameManager::blockMaxValue, 0) << "the game-over step ran";
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_FALSE(Pause()->isPaused) << "no pause menu over the result";
    // One back key is enough here, because the one that closed the continue popup already counted
    // as the first of the two that leave. After the decline button, which is a tap, both are still
    // needed.
    run.Back();
    EXPECT_EQ(TimeScale(), 1.0f);
    run.Frames(2);
    EXPECT_EQ(run.Engine().GetActiveScene().GetName(), PauseController::kLobbyScene);
}

TEST_F(PlayScreensTest, DeclineButtonShowsTheResultAndTwoBackKeysLeave)
{
    Open();
    OfferContinue();
    // The tap closes the offer without using a back key, so the result popup starts with none
    // counted.
    run.TapDesign(kDeclineButton);
    EXPECT_TRUE(Shown(Pause()->resultPopup));
    EXPECT_EQ(GameManager::blockMaxValue, 0) << "the game-over step ran";
    run.Back();
    EXPECT_NE(run.Engine().GetActiveScene().GetName(), PauseController::kLobbyScene)
        << "the first back key only arms the second";
    run.Back();
    run.Frames(2);
    EXPECT_EQ(run.Engine().GetActiveScene().GetName(), PauseController::kLobbyScene);
}

TEST_F(PlayScreensTest, FinishedMainServiceVideoContinuesWithABombAndLeavesTheStoredBombsAlone)
{
    Open();
    // The video has to be loaded before the offer, since the watch button is expected to be usable
    // as soon as the popup is up.
    WaitForVideo();
    MarkBombs();
    // A stored count of 2 lets the test tell the two kinds of bomb apart: the one given by the
    // video must go off while this number stays 2.
    CDefine::SetSettingInt(CDefine::KEY_BOMB, 2);
    OfferContinue();
    EXPECT_TRUE(Pause()->ShowAdButton->IsInteractable());
    run.TapDesign(kWatchButton);
    // The continue is counted at the press, not at the reward. The same count of 1 is checked
    // again after the video, so the reward must not add to it.
    EXPECT_EQ(GameManager::isGameContinuedCount, 1);
    EXPECT_TRUE(AdServices::IsCoveringScreen()) << "the placeholder video plays";
    EXPECT_TRUE(Pause()->isPaused) << "the video's start pauses the game";
    run.Back(); // the back key belongs to the ad while it covers the game
    EXPECT_TRUE(Shown(Pause()->tobeContinuePopup));

    // Waits for the popup to close rather than for the ad to go away, because the reward is what
    // closes it. A video without a reward would run into the limit of 600 frames.
    ASSERT_TRUE(run.Until([this] { return !Shown(Pause()->tobeContinuePopup); }, 60 * 10));
    EXPECT_FALSE(AdServices::IsCoveringScreen());
    EXPECT_FALSE(GameManager::isGameOver);
    EXPECT_EQ(TimeScale(), 1.0f);
    EXPECT_FALSE(Pause()->isPaused);
    EXPECT_FALSE(Shown(Pause()->pauseMenu));
    const pv::SceneObject* bomb = run.Engine().FindWithTag("Test Bomb");
    ASSERT_NE(bomb, nullptr) << "the bomb went off";
    EXPECT_EQ(bomb->GetTransform().GetPosition(), Pause()->swipeBar->GetTransform().GetPosition());
    EXPECT_EQ(CDefine::GetSettingInt(CDefine::KEY_BOMB), 2) << "the stored bombs are not spent";
    EXPECT_EQ(GameManager::isGameContinuedCount, 1);
    EXPECT_EQ(CountEvents("GetBomb_with_Video_Ad_ingame"), 1);
    const auto lines = Analytics();
    ASSERT_FALSE(lines.empty());
    // The reward's event must also be the last one written, as its parameters are read from the
    // end of the file.
    EXPECT_EQ(lines.back()["params"], (nlohmann::json{{"In Game", 1}}));

    const double before = run.Now();
    run.Frames(30);
    EXPECT_GT(run.Now(), before) << "the game goes on";
}

TEST_F(PlayScreensTest, ContinueIsCountedOncePerOfferAndAVideoThatNeverLoadsAsksAgain)
{
    Open({.ads = DesktopAdFill::Fail});
    run.RealSeconds(1.5);
    OfferContinue();
    EXPECT_FALSE(Pause()->ShowAdButton->IsInteractable());
    EXPECT_FALSE(Pause()->ShowAdImage->IsInteractable());
    // Taken after the wait, so loads made while the scene started are already in it. Three presses
    // then have to raise it by exactly three, while the continue count goes up only once, to 1.
    const int loadsBefore = static_cast<DesktopAdService&>(AdServices::Main()).VideoLoadCount();
    for (int press = 0; press < 3; ++press)
        Pause()->ContinueWithAdAndBomb();
    EXPECT_EQ(GameManager::isGameContinuedCount, 1) << "however often the button is pressed";
    EXPECT_EQ(static_cast<DesktopAdService&>(AdServices::Main()).VideoLoadCount(), loadsBefore + 3)
        << "each press asks the main service for a new video";
    EXPECT_TRUE(Shown(Pause()->tobeContinuePopup)) << "the popup stays";
    run.Frames(5);
    EXPECT_EQ(TimeScale(), 0.0f);
}

TEST_F(PlayScreensTest, SkippedVideoGivesNothingAndUsesUpTheContinue)
{
    Open({.ads = DesktopAdFill::Skip});
    WaitForVideo();
    OfferContinue();
    run.TapDesign(kVideoImage); // the picture is a video button too
    ASSERT_TRUE(AdServices::IsCoveringScreen());
    ASSERT_TRUE(run.Until([] { return !AdServices::IsCoveringScreen(); }, 60 * 10));
    // A few frames more, so that a reward arriving just after the ad has closed would still be
    // noticed.
    run.Frames(3);
    EXPECT_TRUE(Shown(Pause()->tobeContinuePopup));
    EXPECT_TRUE(Shown(Pause()->pauseMenu)) << "the main service's video paused the game";
    EXPECT_EQ(GameManager::isGameContinuedCount, 1);
    EXPECT_EQ(TimeScale(), 0.0f);
    EXPECT_EQ(CountEvents("GetBomb_with_Video_Ad_ingame"), 0);
}

TEST_F(PlayScreensTest, SecondServiceVideoWhenTheMainOneHasNone)
{
    struct Case
    {
        bool skip;
        bool continued;
    };
    for (const Case c : {Case{false, true}, Case{true, false}})
    {
        SCOPED_TRACE(c.skip ? "skipped" : "finished");
        SceneRun::SetLanguage(LANG_ENG);
        SceneRun second;
        ASSERT_TRUE(second.Open({.params = {{"mode", "Challenge"}}}));
        // Replaced after Open, which sets up the desktop's services. With a main service that has
        // no video, the readiness checked below can only come from the second one, which is
        // started here and given 1.5 seconds of real time to load.
        AdServices::SetMain(std::make_shared<ScriptedAdService>()); // a main service that never loads
        AdServices::Video().Initialize("game", false);
        second.RealSeconds(1.5);
        PauseController& pause = *CSingletonScene<PauseController>::Instance();
        ASSERT_TRUE(PauseController::IsVideoReady());
        GameManager::isGameOver = false;
        pause.tobeContinuePopup->SetActive(true);
        second.Engine().GetClock().SetTimeScale(0.0f);
        second.Frames(1);
        pause.ContinueWithAdAndBomb();
        ASSERT_TRUE(AdServices::IsCoveringScreen());
        EXPECT_FALSE(pause.isPaused) << "the second service's video does not pause";
        // The finished case just lets the video run to its end. The skipped case lets it play for
        // a second before tapping the skip button.
        if (c.skip)
        {
            second.RealSeconds(1.0);
            second.TapDesign(kVideoSkipButton);
        }
        ASSERT_TRUE(second.Until([] { return !AdServices::IsCoveringScreen(); }, 60 * 10));
        second.Frames(2);
        // Finished: the popup is gone and the clock runs at 1. Skipped: the popup stays and the
        // clock stays at 0. The continue is used up either way.
        EXPECT_EQ(pause.tobeContinuePopup->IsActiveSelf(), !c.continued);
        EXPECT_EQ(second.Engine().GetClock().GetTimeScale(), c.continued ? 1.0f : 0.0f);
        EXPECT_EQ(GameManager::isGameContinuedCount, 1);
    }
}

// The open popup is what makes a reward valid. The first call has none, the second closes it, and
// the third finds it closed again, so a reward reported twice gives one bomb and one event.
TEST_F(PlayScreensTest, ContinueRewardActsOnlyWhileItsPopupIsShownAndOnce)
{
    Open();
    Pause()->ResponseContinueWithAdAndBomb(); // no offer: nothing
    EXPECT_EQ(CountEvents("GetBomb_with_Video_Ad_ingame"), 0);
    OfferContinue();
    Pause()->ResponseContinueWithAdAndBomb();
    Pause()->ResponseContinueWithAdAndBomb();
    EXPECT_EQ(CountEvents("GetBomb_with_Video_Ad_ingame"), 1);
    EXPECT_EQ(TimeScale(), 1.0f);
}

// ---- result --------------------------------------------------------------------------------------------

TEST_F(PlayScreensTest, ResultShowsThePointsTheStoredBestAndTheRecordRule)
{
    struct Case
    {
        int score;
        int bestBefore;
        bool record;
    };
    // A tie counts as a record: 500 over 500 shows the marker, and so does 900 over 500, but 100
    // over 500 does not.
    for (const Case c : {Case{500, 500, true}, Case{900, 500, true}, Case{100, 500, false}})
    {
        SCOPED_TRACE("score " + std::to_string(c.score) + " over a best of " + std::to_string(c.bestBefore));
        SceneRun::SetLanguage(LANG_ENG);
        SceneRun game;
        ASSERT_TRUE(game.Open({.params = {{"mode", "Challenge"}}, .draw = false}));
        game.Frames(2);
        // The marker depends on the best from before the game, while the label shows the stored
        // best, which by now includes this game. For 900 over 500 the saved value is 500 and the
        // stored one 900; for 100 over 500 both are 500.
        ScoreManager::savedHighScore = c.bestBefore;
        ScoreManager::totalScore = c.score;
        ScoreManager::bouncedLaser = 12;
        ScoreManager::killedEnemies = 300;
        // Chosen so that the three parts add up to the total: 12 + 300 + 188 for a score of 500.
        ScoreManager::breakedBricks = c.score - 312;
        CDefine::SetSettingInt(CDefine::KEY_BEST, std::max(c.score, c.bestBefore));
        // The other mode's best, set to a number no row expects, so a label that read the wrong
        // key would fail.
        CDefine::SetSettingInt(CDefine::KEY_TIMEATTACK_BEST, 77);
        PauseController& pause = *CSingletonScene<PauseController>::Instance();
        pause.ShowResultPopup();
        game.Frames(2);
        const ResultController& result = *pause.resultPopup->GetComponent<ResultController>();
        EXPECT_EQ(result.bouncedLasersValue->GetText(), "12");
        EXPECT_EQ(result.killedEnemiesValue->GetText(), "300");
        EXPECT_EQ(result.breakedBricksValue->GetText(), std::to_string(c.score - 312));
        EXPECT_EQ(result.totalScoreValue->GetText(), std::to_string(c.score));
        EXPECT_EQ(result.highestScoreValue->GetText(), std::to_string(std::max(c.score, c.bestBefore)));
        EXPECT_EQ(result.globalRankingValue->GetText(), "...");
        EXPECT_EQ(result.NewRecord->IsActiveSelf(), c.record);
    }
}

TEST_F(PlayScreensTest, RankShowsItsMedalAlsoWhenItArrivesBeforeThePopupOpens)
{
    struct Case
    {
        int rank;
        const char* sprite;
        pv::Color color;
        bool beforeOpening;
    };
    // Ranks 1 to 3 have a medal sprite with its colour; rank 4 has an empty sprite name and a
    // clear colour. The early arrival is tried with ranks 2 and 3.
    const Case cases[] = {
        {1, "art/result_medal_1", ResultController::kGold, false},
        {2, "art/result_medal_2", ResultController::kSilver, false},
        {3, "art/result_medal_3", ResultController::kBronze, true},
        {4, "", pv::Color::Clear(), false},
        {2, "art/result_medal_2", ResultController::kSilver, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("rank " + std::to_string(c.rank) + (c.beforeOpening ? " before the popup opened" : ""));
        SceneRun::SetLanguage(LANG_ENG);
        SceneRun game;
        ASSERT_TRUE(game.Open({.params = {{"mode", "Time Attack"}}, .draw = false}));
        game.Frames(2);
        PauseController& pause = *CSingletonScene<PauseController>::Instance();
        ResultController& result = *pause.resultPopup->GetComponent<ResultController>();
        // The popup is still closed here. The rank has to be kept through the opening and must not
        // be replaced by the "..." that stands for a rank still awaited.
        if (c.beforeOpening)
            result.setResultData(c.rank);
        pause.ShowResultPopup();
        game.Frames(2);
        if (!c.beforeOpening)
        {
            EXPECT_EQ(result.globalRankingValue->GetText(), "...");
            result.setResultData(c.rank); // the reply comes while the popup is up
        }
        // Read with no frame after a late reply, so setResultData has to update the label and the
        // medal at once.
        EXPECT_EQ(result.globalRankingValue->GetText(), std::to_string(c.rank));
        const pv::UIImage& medal = *result.myRankObj->GetComponent<pv::UIImage>();
        EXPECT_EQ(medal.GetSpriteName(), c.sprite);
        EXPECT_EQ(medal.GetColor(), c.color);
    }
}

TEST_F(PlayScreensTest, TotalsOfTheModeAreLoadedWithTheirKeys)
{
    struct Case
    {
        const char* mode;
        int bounced;
    };
    for (const Case c : {Case{"Challenge", 11}, Case{"Time Attack", 22}})
    {
        SCOPED_TRACE(c.mode);
        SceneRun game;
        ASSERT_TRUE(game.Open({.params = {{"mode", c.mode}}, .draw = false}));
        // Written after Open but before the first frames, which is when the scene reads its
        // totals. Both modes' keys are filled with different numbers, so reading the wrong set
        // would show.
        CDefine::SetSettingInt(CDefine::KEY_TOTAL_BOUNCED, 11);
        CDefine::SetSettingInt(CDefine::KEY_TOTAL_KILLED, 12);
        CDefine::SetSettingInt(CDefine::KEY_TOTAL_BRICKS, 13);
        CDefine::SetSettingInt(CDefine::KEY_TAM_TOTAL_BOUNCED, 22);
        CDefine::SetSettingInt(CDefine::KEY_TAM_TOTAL_KILLED, 23);
        CDefine::SetSettingInt(CDefine::KEY_TAM_TOTAL_BRICKS, 24);
        game.Frames(2);
        EXPECT_EQ(CDefine::TOTALBOUNCE, c.bounced);
        // The values of a mode are consecutive: Challenge expects 11, 12, 13 and Time Attack 22,
        // 23, 24, so one number per row is enough.
        EXPECT_EQ(CDefine::TOTALKILL, c.bounced + 1);
        EXPECT_EQ(CDefine::TOTALBRICKS, c.bounced + 2);
    }
}

TEST_F(PlayScreensTest, ShareLogsItsEventThenSharesACaptureOfTheResult)
{
    auto plugin = std::make_shared<ScriptedPlugin>();
    // Set before the scene opens, and taken away at the end because the activity is static and
    // SceneRun does not reset it.
    AndroidManager::SetActivity(plugin);
    Open();
    Pause()->ShowResultPopup();
    run.RealSeconds(0.4);
    Pause()->ShareResult();
    // The share request is looked for only after these frames, since the capture needs a finished
    // frame.
    run.Frames(2);
    const auto lines = Analytics();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"], "share");
    EXPECT_EQ(lines.back()["params"],
              (nlohmann::json{{"content_type", "Result_Share"}, {"item_id", "Result Window"}}));
    const auto shares = plugin->CallsOf("requestShare");
    ASSERT_EQ(shares.size(), 1u);
    // The fourth argument of the request is the path of the captured picture. The file must exist
    // and lie directly in the run's data folder.
    const std::string file = std::get<std::string>(shares[0].args.at(3));
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(std::filesystem::path(file).parent_path(), run.data.GetPath());
    AndroidManager::SetActivity(nullptr);
}
