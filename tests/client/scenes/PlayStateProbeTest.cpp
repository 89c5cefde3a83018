// The runner's remembered look at the game (PlayStateProbe) against the plain lookups it stands in for, after
// every frame of whole games: a game that ends at the line and is continued after the video, one that is
// declined, a Time Attack game to its clock, a stage to its result, and a game left for the lobby and
// started again (a scene load between).

#include "client/runner/PlayStateProbe.h"
#include "client/game/GameOverChecker.h"
#include "client/runner/GameRunner.h"
#include "client/runner/RunReport.h"
#include "engine/core/Engine.h"
#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace
{
struct Game
{
    const char* name;
    const char* scene;
    std::map<std::string, std::string> params;
    const char* continueAnswer;
    bool autoplay;
    double seconds;
};

/// Plays the game to its end, comparing after every frame; returns the states seen.
std::set<std::string> PlayAndCompare(const Game& game, int reloadAtFrame = -1)
{
    pv::testing::TempDir data;
    RunOptions options;
    options.app.headless = true;
    options.app.dataDir = data.GetPath();
    options.app.seed = 11;
    options.scene = game.scene;
    options.params = game.params;
    options.seconds = game.seconds;
    options.noDraw = true;
    options.autoplay = game.autoplay;
    options.continueAnswer = game.continueAnswer;
    GameRunner runner(options);
    EXPECT_TRUE(runner.Init());
    pv::Engine& engine = runner.GetEngine();
    PlayStateProbe* probe = engine.GetSystem<PlayStateProbe>();
    EXPECT_NE(probe, nullptr);
    std::set<std::string> seen;
    int frame = 0;
    for (bool more = probe != nullptr; more;)
    {
        more = runner.StepFrame(); // false after the run's last frame
        if (++frame == reloadAtFrame)
            engine.LoadScene(game.scene);
        const std::string_view expected = RunReport::GameState(engine);
        const bool same =
            probe->State() == expected && probe->Checker() == engine.FindObjectOfType<GameOverChecker>();
        EXPECT_TRUE(same) << game.name << ", frame " << frame << ": " << probe->State() << " for "
                          << expected;
        if (!same)
            break;
        seen.emplace(expected);
    }
    return seen;
}
} // namespace

TEST(PlayStateProbeTest, ItAnswersAsTheSceneLookupsDoFrameByFrameThroughWholeGames)
{
    const Game games[] = {
        {"continued after the video", "GamePlayScene", {{"mode", "Challenge"}}, "video", false, 400.0},
        {"declined", "GamePlayScene", {{"mode", "Challenge"}}, "decline", false, 400.0},
        {"Time Attack to its clock", "GamePlayScene", {{"mode", "Time Attack"}}, "decline", true, 400.0},
        {"a stage", "StagePlayScene", {{"stage", "1"}}, "", true, 400.0},
    };
    for (const Game& game : games)
    {
        const std::set<std::string> seen = PlayAndCompare(game);
        EXPECT_TRUE(seen.contains(std::string(RunReport::kStatePlaying))) << game.name;
        EXPECT_TRUE(seen.contains(std::string(RunReport::kStateGameOver))) << game.name;
    }
}

TEST(PlayStateProbeTest, ASceneLoadedAgainIsLookedAtAfresh)
{
    const Game game{"reloaded", "GamePlayScene", {{"mode", "Challenge"}}, "decline", false, 400.0};
    const std::set<std::string> seen = PlayAndCompare(game, 600);
    EXPECT_TRUE(seen.contains(std::string(RunReport::kStateGameOver)));
}
