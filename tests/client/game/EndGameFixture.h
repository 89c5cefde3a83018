#pragma once
// The play scene (or the stage play scene) in the game's runner for the end of a game: the class-wide state
// of the game-over line, the score keeper, the bombs and the stage mode reset around every test, analytics
// recorded in memory, and the network reported missing, so that the ranking submission a game sends fails at
// once instead of reaching whatever listens on this machine.

#include "PlayFixture.h"

#include "client/game/BombExecutor.h"
#include "client/game/BombNotifier.h"
#include "client/game/Brick.h"
#include "client/game/Enemy.h"
#include "client/game/GameOverChecker.h"
#include "client/game/StageManager.h"
#include "client/game/StagePlayManager.h"
#include "client/online/CRankingWeek.h"
#include "client/platform/AnalyticsManager.h"
#include "client/platform/AndroidManager.h"
#include "client/platform/IAnalyticsService.h"
#include "client/platform/ScriptedPlugin.h"
#include "client/scenes/PlayEndOfGame.h"
#include "client/scenes/PlayLayout.h"
#include "client/runner/RunReport.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

#include <memory>
#include <string>
#include <vector>

namespace endgame_test
{
using namespace game_test;

/// Keeps every custom event as "name/parameter".
class RecordingAnalytics : public IAnalyticsService
{
public:
    void CheckAndFixDependencies(std::function<void(int status)> done) override { done(kAvailable); }
    void LogEvent(std::string_view name, std::string_view parameter, const AnalyticsValue&) override
    {
        events.push_back(std::string(name) + "/" + std::string(parameter));
    }
    void LogShare(std::string_view, std::string_view) override {}
    void LogLogin() override {}
    int Count(const std::string& event) const
    {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    std::vector<std::string> events;
};

inline void ResetEndGameState()
{
    RoundState::current.Reset();
    StageManager::StageNumber = 0;
    CRankingWeek::ResetRun();
}

class EndGameTest : public PlayTest
{
protected:
    EndGameTest()
    {
        ResetEndGameState();
        AnalyticsManager::SetService(analytics);
        plugin->Answer("requestDirectCheckNetworkState", PluginValue(false));
        AndroidManager::SetActivity(plugin);
    }
    ~EndGameTest() override
    {
        runner.reset();
        AnalyticsManager::SetService(nullptr);
        AndroidManager::SetActivity(nullptr);
        ResetEndGameState();
    }

    /// Opens a scene in the runner with a continue answer ("" ends the run at the offer) and parameters.
    void OpenRun(const std::string& scene, std::map<std::string, std::string> params,
                 const std::string& answer = "")
    {
        RunOptions options;
        options.app.headless = true;
        options.app.dataDir = data.GetPath();
        options.app.assetsDir = assetsDir;
        options.app.seed = 7;
        options.seconds = 100000.0;
        options.scene = scene;
        options.noDraw = true;
        options.params = std::move(params);
        options.continueAnswer = answer;
        runner = std::make_unique<GameRunner>(options);
        ASSERT_TRUE(runner->Init());
    }
    /// The play scene in a mode with an empty pattern (nothing spawns unless a test places it).
    void OpenQuiet(const std::string& mode, const std::string& answer = "")
    {
        OpenRun("GamePlayScene", {{"mode", mode}}, answer);
        Manager().patternData = Pattern({{1, 0, 0}});
    }
    /// Stores a bomb count and opens the play scene again, so its bomb button reads it.
    void ReopenWithBombs(std::int32_t bombs)
    {
        Engine().GetSettings().SetInt("Bomb : ", bombs);
        Engine().LoadScene("GamePlayScene");
        Frames(1);
        Manager().patternData = Pattern({{1, 0, 0}});
    }

    /// A brick (or an enemy) of the scene's first template, sized to a grid cell, at a world point.
    pv::SceneObject& Place(bool enemy, pv::Vector2 at, std::int32_t row = 3)
    {
        GameManager::blockCounter = row;
        const pv::Template& recipe = enemy ? Manager().gameObjectEnemy[0] : Manager().gameObjectBrick[0];
        pv::SceneObject* object = Engine().Clone(recipe, {at.x, at.y, 0.0f});
        GameManager::ResizeObjectByDistance(*object);
        return *object;
    }
    /// A point on the game-over line.
    static pv::Vector2 OnTheLine(float x) { return {x, PlayLayout::kGameOverLineY}; }

    GameOverChecker& Checker() { return *Engine().FindObjectOfType<GameOverChecker>(); }
    BombExecutor& Bomb() { return *Engine().FindObjectOfType<BombExecutor>(); }
    BombNotifier& Notifier() { return *Engine().FindObjectOfType<BombNotifier>(); }
    std::string_view State() { return RunReport::GameState(Engine()); }
    int Plays(const char* clip) { return pv::AudioSystem::Of(Engine()).GetService().PlayCount(clip); }
    /// Steps until the run ends or the condition holds; the game time when it held (-1 when it did not).
    double TimeWhen(const std::function<bool()>& condition, int maxFrames = 30000)
    {
        return Until(condition, maxFrames) ? Now() : -1.0;
    }

    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<ScriptedPlugin> plugin = std::make_shared<ScriptedPlugin>();
};

} // namespace endgame_test
