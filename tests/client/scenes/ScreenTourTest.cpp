// Every screen of the game - the lobby and each of its popups, the game service's toast and overlay, both
// loading screens, both modes in play, the pause, continue and result screens, the stage list and a stage -
// in Arabic, Japanese, Thai and German, on the desktop window and on a tall phone. Each screen is written to
// build/captures/tour-<language>-<shape>-<screen>.png for a person to look at, and its labels are looked
// at as a reader would (DrawnLabels.h): every text stays in its box with every glyph drawn, every label of
// the language table shows the table's text, and in Arabic every label reads, from the screen, in the
// table's reading order with no word drawn backwards.

#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/game/GameManager.h"
#include "client/game/ScoreManager.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/desktop/DesktopGameServiceView.h"
#include "client/platform/desktop/DesktopPlugin.h"
#include "client/screens/MenuController.h"
#include "client/screens/PauseController.h"
#include "client/screens/RankingPopupUI.h"
#include "client/screens/ResultController.h"
#include "client/screens/ScreenText.h"
#include "client/screens/SetNickNameUI.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Paths.h"
#include "engine/ui/UITextInput.h"
#include "tests/client/scenes/DrawnLabels.h"
#include "tests/client/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using GameCore::MenuController;
using GameCore::PauseController;
using GameCore::ResultController;
using scenes_test::SceneRun;

namespace
{
struct Language
{
    E_LANG language;
    const char* name;
    const char* locale; ///< the desktop's device language, which the lobby takes
};

struct Shape
{
    const char* name;
    int width;
    int height;
};

/// A tour of the screens of one language on one shape.
class Tour
{
public:
    Tour(const Language& language, const Shape& shape)
        : m_language(language), m_shape(shape), m_locale(language.locale)
    {
        m_labels.width = shape.width;
        m_labels.height = shape.height;
        m_labels.rightToLeft = language.language == LANG_ARB;
    }
    ~Tour() { AndroidManager::SetActivity(nullptr); }
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    /// Opens a scene of the tour; the previous one ends.
    SceneRun& Open(const std::string& scene, std::map<std::string, std::string> params = {})
    {
        m_run.reset();
        SceneRun::SetLanguage(m_language.language);
        m_run = std::make_unique<SceneRun>();
        // The desktop's services, offline: no server is asked, the game service signs in on the desktop.
        DesktopPluginSettings plugin;
        plugin.dataDir = m_run->data.GetPath();
        plugin.achievementTable = pv::Paths::DefaultAssetsDir() / "K5_achieve_table.xml";
        plugin.noNetwork = true;
        plugin.launchOpener = false;
        m_plugin = std::make_shared<DesktopPlugin>(std::move(plugin));
        AndroidManager::SetActivity(m_plugin);
        EXPECT_TRUE(m_run->Open({.scene = scene,
                                 .params = std::move(params),
                                 .width = m_shape.width,
                                 .height = m_shape.height,
                                 .draw = false,
                                 .ads = DesktopAdFill::Fail}));
        m_run->Frames(2);
        if (m_labels.rightToLeft && m_labels.arabicVocabulary.empty())
            m_labels.arabicVocabulary = drawn_labels::ArabicVocabulary(); // the scenes loaded the table
        return *m_run;
    }

    /// Draws the screen, writes its picture and looks at its labels.
    void Shot(const std::string& screen)
    {
        SCOPED_TRACE(screen);
        pv::RenderSystem& render = *m_run->Engine().GetSystem<pv::RenderSystem>();
        render.SetDrawEnabled(true);
        m_run->Frames(1);
        render.SetDrawEnabled(false);
        const std::string name = std::string("tour-") + m_language.name + "-" + m_shape.name + "-" + screen;
        EXPECT_FALSE(m_run->Capture(name).empty());
        for (const std::string& problem : drawn_labels::Problems(m_run->Engine(), m_labels))
            ADD_FAILURE() << name << ": " << problem;
    }

    /// Popups grow in over a fifth of a second of real time.
    void Settle() { m_run->RealSeconds(0.3); }

    DesktopPlugin& Plugin() const { return *m_plugin; }

private:
    Language m_language;
    Shape m_shape;
    scenes_test::DeviceLocale m_locale;
    drawn_labels::Options m_labels;
    std::unique_ptr<SceneRun> m_run;
    std::shared_ptr<DesktopPlugin> m_plugin;
};

MenuController& Lobby(SceneRun& run)
{
    return *run.Engine().FindObjectOfType<MenuController>();
}

void TourTheLobby(Tour& tour)
{
    CDefine::iEnterMainMenuCount = 2; // a returning player: no cover, no review popup on its own
    SceneRun& run = tour.Open("LobyScene");
    MenuController& menu = Lobby(run);
    run.RealSeconds(0.5);
    tour.Shot("lobby");

    const std::pair<const char*, std::function<void()>> popups[] = {
        {"settings", [&] { menu.SettingButton(); }},
        {"credits", [&] { menu.CreditButton(); }},
        {"mode-selection", [&] { menu.StartChallengeMode("Time Attack"); }},
        {"exit", [&] { menu.MakeExitPopup(); }},
        {"update", [&] { menu.MakeUpdatePopup(); }},
    };
    for (const auto& [screen, open] : popups)
    {
        open();
        tour.Settle();
        tour.Shot(screen);
        for (const pv::Ref<pv::SceneObject>& popup :
             {menu.SettingObj, menu.CreditObj, menu.GetABombObj, menu.ExitObj, menu.UpdateObj})
            popup->SetActive(false);
        menu.isExit = false;
        menu.TurnOnOffMainScreenObj(true);
    }

    for (const bool hadFun : {true, false})
    {
        menu.bClicked = false;
        menu.TurnOnOffMainScreenObj(false);
        menu.ReviewPopupObj->SetActive(true);
        menu.ReviewPopupTitle->SetActive(true);
        menu.ReviewPopupYesIDidFun->SetActive(false);
        menu.ReviewPopupNoIdidntFun->SetActive(false);
        tour.Settle();
        if (hadFun)
            tour.Shot("review");
        menu.DidYouHaveFun(hadFun);
        run.Frames(1);
        tour.Shot(hadFun ? "review-fun" : "review-no-fun");
        menu.ReviewPopupObj->SetActive(false);
    }
    menu.TurnOnOffMainScreenObj(true);

    menu.RankingButton("Challenge Mode");
    tour.Settle();
    tour.Shot("ranking");
    run.Engine().FindObjectOfType<RankingPopupUI>()->close();
    run.Frames(1);

    menu.SetNickButton();
    tour.Settle();
    tour.Shot("nickname");
    SetNickNameUI* nickname = run.Engine().FindObjectOfType<SetNickNameUI>();
    nickname->NameChanged->SetText("WWWWWWWWWWWWWWWW");
    run.Frames(1);
    tour.Shot("nickname-widest-name");
    nickname->GetObject().Destroy();
    menu.TurnOnOffMainScreenObj(true);
    run.Frames(1);

    // The game service signs in and says so; an achievement comes; its overlay.
    tour.Plugin().GameService().BeginSignIn();
    run.RealSeconds(1.0);
    tour.Shot("signed-in");
    const DesktopGameServiceView& view = *run.Engine().FindObjectOfType<DesktopGameServiceView>();
    std::string signedIn = ScreenText::Get(TextCode::kServiceSignedIn);
    signedIn.replace(signedIn.find("{0}"), 3, "Desktop Player");
    EXPECT_EQ(view.ShownToast(), signedIn);
    AndroidManager::Instance().SetGoogleApiClientAchievements("achievement_laser_10");
    run.Frames(1);
    tour.Shot("achievement-unlocked");
    EXPECT_EQ(view.ShownToast(), ScreenText::Get(TextCode::kServiceAchievementUnlocked) + "\n" +
                                     ScreenText::Get(TextCode::AchieveGoal(1, 1)));
    AndroidManager::Instance().SetGoogleApiClientShowAchievements();
    run.Frames(1);
    tour.Shot("achievements");
}

void TourThePlayScreens(Tour& tour)
{
    for (const auto& [scene, screen] : {std::pair{"ChallengeMode", "loading-challenge"},
                                        std::pair{"TimeAttackMode", "loading-time-attack"}})
    {
        tour.Open(scene, {{"mode", scene == std::string("ChallengeMode") ? "Challenge" : "Time Attack"}});
        tour.Shot(screen);
    }

    SceneRun& attack = tour.Open("GamePlayScene", {{"mode", "Time Attack"}});
    attack.Until([&] { return attack.Now() > 1.6; });
    tour.Shot("play-time-attack");

    SceneRun& run = tour.Open("GamePlayScene", {{"mode", "Challenge"}});
    run.Until([&] { return run.Now() > 1.6; }); // the guide has faded in
    tour.Shot("play");
    // The play strip in the player's language.
    const auto text = [&](const char* name)
    { return run.Engine().Find(name)->GetComponent<pv::UILabel>()->GetText(); };
    EXPECT_EQ(text("ScoreLabel"), ScreenText::Get(TextCode::kHudScorePrefix) + "0");
    EXPECT_EQ(text("BestLabel"), ScreenText::Get(TextCode::kHudBestPrefix) + "0");
    EXPECT_EQ(text("ModeLabel"), ScreenText::Get(TextCode::kModeTitleChallenge));
    PauseController& pause = *CSingletonScene<PauseController>::Instance();
    pause.Pause();
    tour.Settle();
    tour.Shot("pause");
    pause.Resume();
    run.Frames(1);

    GameManager::isGameOver = false;
    pause.tobeContinuePopup->SetActive(true);
    run.Engine().GetClock().SetTimeScale(0.0f);
    tour.Settle();
    tour.Shot("continue");
    pause.tobeContinuePopup->SetActive(false);

    ScoreManager::bouncedLaser = 86;
    ScoreManager::killedEnemies = 1250;
    ScoreManager::breakedBricks = 3400;
    ScoreManager::totalScore = 4736;
    pause.ShowResultPopup();
    run.Frames(2);
    pause.resultPopup->GetComponent<ResultController>()->setResultData(2);
    tour.Settle();
    tour.Shot("result");
}

void TourTheStages(Tour& tour)
{
    tour.Open("StageListScene");
    tour.Shot("stage-list");
    SceneRun& stage = tour.Open("StagePlayScene", {{"stage", "1"}});
    stage.Until([&] { return stage.Now() > 1.0; });
    tour.Shot("stage");
    tour.Open("StagePlayScene", {{"stage", "99"}}); // a stage the table does not hold: its result panel
    tour.Settle();
    tour.Shot("stage-coming-soon");
}
} // namespace

TEST(ScreenTourTest, EveryScreenInFourLanguagesOnTheDesktopAndATallPhone)
{
    const Language languages[] = {{LANG_ARB, "arabic", "ar"},
                                  {LANG_JAP, "japanese", "ja"},
                                  {LANG_THA, "thai", "th"},
                                  {LANG_GER, "german", "de"}};
    const Shape shapes[] = {{"desktop", 450, 800}, {"tall", 412, 915}};
    for (const Language& language : languages)
        for (const Shape& shape : shapes)
        {
            SCOPED_TRACE(std::string(language.name) + " " + shape.name);
            Tour tour(language, shape);
            TourTheLobby(tour);
            TourThePlayScreens(tour);
            TourTheStages(tour);
        }
    SceneRun::SetLanguage(LANG_ENG);
    CDefine::iEnterMainMenuCount = 0;
}
