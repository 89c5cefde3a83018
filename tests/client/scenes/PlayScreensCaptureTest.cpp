// Captures of the screens over the play field, for a person to look at (build/captures): the pause menu, the
// continue popup, the placeholder video it plays, and the result popup with a rank and its medal, in
// English and in the languages with scripts of their own, at the portrait size and on a tall window.

#include "client/core/CDefine.h"
#include "client/core/CSingletonScene.h"
#include "client/game/GameManager.h"
#include "client/game/ScoreManager.h"
#include "client/screens/PauseController.h"
#include "client/screens/ResultController.h"
#include "tests/client/scenes/SceneRun.h"

#include <gtest/gtest.h>

using GameCore::PauseController;
using GameCore::ResultController;
using scenes_test::SceneRun;

namespace
{
enum class Screen
{
    Pause,
    Continue,
    Video,
    Result,
};

struct Shot
{
    const char* name;
    Screen screen;
    E_LANG language = LANG_ENG;
    int height = 800;
    int rank = 1;
};

/// A finished game worth showing: a new best and a weekly rank.
void FillResult()
{
    ScoreManager::bouncedLaser = 86;
    ScoreManager::killedEnemies = 1250;
    ScoreManager::breakedBricks = 3400;
    ScoreManager::totalScore = 4736;
    ScoreManager::savedHighScore = 3900;
    CDefine::SetSettingInt(CDefine::KEY_BEST, 4736);
}

void Show(SceneRun& run, const Shot& shot)
{
    PauseController& pause = *CSingletonScene<PauseController>::Instance();
    const auto offer = [&]
    {
        GameManager::isGameOver = false;
        pause.tobeContinuePopup->SetActive(true);
        run.Engine().GetClock().SetTimeScale(0.0f);
    };
    switch (shot.screen)
    {
    case Screen::Pause:
        pause.Pause();
        break;
    case Screen::Continue:
        offer();
        break;
    case Screen::Video:
        ASSERT_TRUE(run.Until([] { return PauseController::IsVideoReady(); }, 600));
        offer();
        run.Frames(1);
        pause.ContinueWithAdAndBomb();
        run.RealSeconds(1.6);
        return;
    case Screen::Result:
        FillResult();
        run.Frames(2); // the score labels follow
        pause.ShowResultPopup();
        run.Frames(2);
        pause.resultPopup->GetComponent<ResultController>()->setResultData(shot.rank);
        break;
    }
    run.RealSeconds(0.4); // popups grow in
}
} // namespace

TEST(PlayScreensCaptureTest, EveryScreenOverThePlayField)
{
    const Shot shots[] = {
        {"pause-menu", Screen::Pause},
        {"continue-popup", Screen::Continue},
        {"continue-placeholder-video", Screen::Video},
        {"result-rank-1", Screen::Result},
        {"result-rank-2-tall", Screen::Result, LANG_ENG, 975, 2},
        {"result-korean", Screen::Result, LANG_KOR},
        {"result-japanese", Screen::Result, LANG_JAP, 800, 3},
        {"result-thai", Screen::Result, LANG_THA},
        {"result-arabic", Screen::Result, LANG_ARB, 800, 2},
        {"result-arabic-tall", Screen::Result, LANG_ARB, 975, 12},
        {"pause-menu-thai-tall", Screen::Pause, LANG_THA, 975},
        {"continue-popup-arabic", Screen::Continue, LANG_ARB},
    };
    for (const Shot& shot : shots)
    {
        SCOPED_TRACE(shot.name);
        SceneRun::SetLanguage(shot.language);
        SceneRun run;
        ASSERT_TRUE(run.Open({.params = {{"mode", "Challenge"}}, .height = shot.height}));
        run.Frames(3);
        Show(run, shot);
        EXPECT_FALSE(run.Capture(shot.name).empty());
    }
    SceneRun::SetLanguage(LANG_ENG);
}
