// The two loading scenes in the game's runner: each hands over to the play scene in its mode, also when it
// was opened without the "mode" parameter; captures of the loading screen at the portrait size and on a tall
// window.

#include "client/core/CScene.h"
#include "client/game/GameManager.h"
#include "client/screens/LoadingController.h"
#include "tests/client/scenes/SceneRun.h"

#include <gtest/gtest.h>

using scenes_test::RunSetup;
using scenes_test::SceneRun;

// Two rows pass a mode and two leave it out, so for the latter the expected mode follows from the
// scene's name alone. The parameter is read back after the hand-over, which also covers the rows
// that opened without one.
TEST(LoadingScenesTest, EachLoadingSceneHandsOverToThePlaySceneInItsMode)
{
    struct Case
    {
        const char* scene;
        std::map<std::string, std::string> params;
        bool challenge;
    };
    const Case cases[] = {
        {"ChallengeMode", {{"mode", "Challenge"}}, true},
        {"TimeAttackMode", {{"mode", "Time Attack"}}, false},
        {"TimeAttackMode", {}, false},
        {"ChallengeMode", {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.scene) + (c.params.empty() ? " without a mode" : " with its mode"));
        // A run of its own for each row: its constructor and destructor reset the round state, so
        // the static mode flags checked below do not carry over from the row before.
        SceneRun run;
        ASSERT_TRUE(run.Open({.scene = c.scene, .params = c.params, .draw = false}));
        // Looked up before a frame is stepped, while the loading scene is still the open one.
        ASSERT_NE(run.Engine().FindObjectOfType<LoadingController>(), nullptr);
        ASSERT_TRUE(run.Until([&] { return run.Engine().FindObjectOfType<GameManager>() != nullptr; }, 200));
        EXPECT_EQ(run.Engine().FindObjectOfType<LoadingController>(), nullptr) << "the loading scene is gone";
        EXPECT_EQ(GameManager::isChallengeMode, c.challenge);
        EXPECT_EQ(GameManager::isTimeAttackMode, !c.challenge);
        EXPECT_EQ(CScene::GetParam("mode"), c.challenge ? "Challenge" : "Time Attack");
        EXPECT_EQ(run.Engine().GetClock().GetTimeScale(), 1.0f);
    }
}

TEST(LoadingScenesTest, LoadingScreenCaptures)
{
    struct Case
    {
        const char* name;
        const char* scene;
        int height;
        E_LANG language;
    };
    const Case cases[] = {
        {"loading-challenge", "ChallengeMode", 800, LANG_ENG},
        {"loading-time-attack-tall", "TimeAttackMode", 975, LANG_ENG},
        {"loading-challenge-thai", "ChallengeMode", 800, LANG_THA},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before Open, because the scene loads the language table itself and takes the
        // language that is current then.
        SceneRun::SetLanguage(c.language);
        SceneRun run;
        ASSERT_TRUE(run.Open({.scene = c.scene, .height = c.height}));
        // Capture writes the last finished frame, so frames have to be stepped first.
        run.Frames(4);
        EXPECT_FALSE(run.Capture(c.name).empty());
    }
    // The language lives in a singleton that outlasts each SceneRun, so it is put back for the
    // tests that follow.
    SceneRun::SetLanguage(LANG_ENG);
}
