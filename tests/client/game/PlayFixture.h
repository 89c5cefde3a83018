#pragma once
// The real play scene in the game's own headless runner, with the class-wide round state reset around every
// test, a temporary data folder, and helpers to place lasers and blocks, touch the screen and step time.

#include "client/core/CScene.h"
#include "client/core/CSingleton.h"
#include "client/game/Brick.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/GameManager.h"
#include "client/game/GameStats.h"
#include "client/game/Laser.h"
#include "client/game/RoundState.h"
#include "client/game/ScoreManager.h"
#include "client/game/SwipeBarController.h"
#include "client/runner/GameRunner.h"
#include "client/tables/CLanguageControl.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Body.h"
#include "engine/render/Camera.h"
#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game_test
{

/// Puts the class-wide state of the round back to its value at program start.
inline void ResetRoundState()
{
    RoundState::current.Reset();
    CScene::Clear();
    pv::Log::ClearRecentLines();
}

/// A copy of the shipped assets folder that a test adds to: a line of a table, a picture.
class AssetsCopy
{
public:
    AssetsCopy()
    {
        std::filesystem::copy(PV_ASSETS_DIR, m_dir.GetPath(), std::filesystem::copy_options::recursive);
    }
    const std::filesystem::path& GetPath() const { return m_dir.GetPath(); }
    /// Adds a line at the end of a file of the folder (relative path).
    void AppendLine(const std::string& file, const std::string& line) const
    {
        std::ofstream(m_dir.GetPath() / file, std::ios::app) << line << "\n";
    }
    /// Writes a file of the folder (relative path).
    void Write(const std::string& file, const std::string& text) const
    {
        std::ofstream(m_dir.GetPath() / file, std::ios::binary) << text;
    }

private:
    pv::testing::TempDir m_dir;
};

/// Rows of a pattern table: {No, Enemies, Bricks}.
inline std::vector<CSVRow> Pattern(const std::vector<std::array<std::int32_t, 3>>& rows)
{
    std::vector<CSVRow> table;
    for (const auto& [no, enemies, bricks] : rows)
        table.push_back({{"No", no}, {"Enemies", enemies}, {"Bricks", bricks}});
    return table;
}

class PlayTest : public ::testing::Test
{
protected:
    PlayTest()
    {
        ResetRoundState();
        // The play scene's labels in English (a run that never opened the lobby is in Korean).
        CSingleton<CLanguageControl>::Instance().SetDefaultLang(LANG_ENG, "en");
    }
    ~PlayTest() override
    {
        runner.reset();
        ResetRoundState();
    }

    /// Opens the play scene in the mode (empty: no parameter) at a screen size.
    void Open(const std::string& mode, int width = 450, int height = 800, std::uint64_t seed = 7)
    {
        RunOptions options;
        options.app.headless = true;
        options.app.dataDir = data.GetPath();
        options.app.assetsDir = assetsDir;
        options.app.width = width;
        options.app.height = height;
        options.app.seed = seed;
        options.seconds = 100000.0;
        options.scene = "GamePlayScene";
        options.noDraw = true; // visibility is still worked out from the camera
        options.autoplay = autoplay;
        if (!mode.empty())
            options.params["mode"] = mode;
        runner = std::make_unique<GameRunner>(options);
        ASSERT_TRUE(runner->Init());
    }
    /// Opens the play scene with a pattern table of its own (before the first row is spawned).
    void OpenWithPattern(const std::vector<CSVRow>& pattern, const std::string& mode = "Challenge")
    {
        Open(mode);
        Manager().patternData = pattern;
    }
    /// Takes the game-over line away, for tests that fill the field faster than a game would last.
    void WithoutGameOverLine() { Engine().Find("Field/GameOverLine")->SetActive(false); }
    /// An empty field: rows that hold nothing.
    void OpenEmpty() { OpenWithPattern(Pattern({{1, 0, 0}})); }

    pv::Engine& Engine() { return runner->GetEngine(); }
    GameManager& Manager() { return *Engine().FindObjectOfType<GameManager>(); }
    CObjectPoolingManager& Pool() { return *CObjectPoolingManager::instance(); }
    pv::SceneObject& Bar() { return *Engine().FindWithTag(Laser::kBarTag); }
    SwipeBarController& BarController() { return *Bar().GetComponent<SwipeBarController>(); }
    double Now() { return Engine().GetClock().GetTime(); }
    pv::Input& Input() { return pv::InputSystem::Of(Engine()).GetInput(); }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runner->StepFrame();
    }
    /// Steps until the game clock has advanced by seconds, or the run ends (the game is over or the
    /// continue offer shows).
    void Seconds(double seconds)
    {
        const double end = Now() + seconds;
        while (Now() < end - 1e-9 && runner->StepFrame())
        {
        }
    }
    /// Steps until the condition holds; false after maxFrames.
    bool Until(const std::function<bool()>& condition, int maxFrames = 20000)
    {
        for (int i = 0; i < maxFrames; ++i)
        {
            if (condition())
                return true;
            runner->StepFrame();
        }
        return condition();
    }

    /// Rows every 0.2 s and no game-over line until `rows` rows have spawned; the bricks placed, counted by
    /// their objects' names ("Brick(Clone)").
    std::map<std::string, int> BricksByNameOver(std::int64_t rows)
    {
        GameManager::createTime = 0.2f; // rows (and their steps) every 0.2 s
        WithoutGameOverLine();
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> seen;
        const bool spawned = Until(
            [&]
            {
                std::vector<Brick*> bricks;
                Engine().FindObjectsOfType(bricks);
                for (Brick* brick : bricks)
                {
                    const pv::HandleId id = brick->GetObject().GetRef().GetId();
                    seen.emplace(std::pair{id.index, id.generation}, brick->GetObject().GetName());
                }
                return GameStats::rowsSpawned >= rows;
            });
        EXPECT_TRUE(spawned) << "rows spawned: " << GameStats::rowsSpawned;
        std::map<std::string, int> byName;
        for (const auto& [id, name] : seen)
            ++byName[name];
        return byName;
    }

    /// A pooled laser placed at the world point (launched at the next draw).
    Laser& FireLaser(pv::Vector2 at, pv::Vector2 startVelocity = {})
    {
        pv::SceneObject* object = Pool().UseAPooledObject({at.x, at.y, 0.0f}, 0.0f);
        Laser& laser = *object->GetComponent<Laser>();
        if (startVelocity != pv::Vector2{})
            laser.SetStartVelocity(startVelocity);
        else
            object->GetComponent<pv::Body>()->SetVelocity({});
        return laser;
    }
    /// Screen pixels of a world point.
    pv::Vector2 Screen(pv::Vector2 world)
    {
        const pv::Vector3 p = pv::Camera::Main(Engine())->WorldToScreenPoint({world.x, world.y, 0.0f});
        return {p.x, p.y};
    }

    pv::testing::TempDir data;
    std::unique_ptr<GameRunner> runner;
    /// Open() with the autoplay playing.
    bool autoplay = false;
    /// The assets folder Open() runs on (empty: the shipped one).
    std::filesystem::path assetsDir;
};

} // namespace game_test
