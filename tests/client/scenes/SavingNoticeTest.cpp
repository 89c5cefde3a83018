// A data folder that cannot be written: the lobby goes on from memory, the log says so once, and the player
// is told once, for a few seconds, that progress is not being saved.

#include "client/runner/GameRunner.h"
#include "client/screens/SavingNotice.h"
#include "engine/app/App.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TempDir.h"
#include "tests/client/game/PlayFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
std::size_t LinesWith(std::string_view text)
{
    std::size_t count = 0;
    for (const std::string& line : pv::Log::GetRecentLines())
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void CaptureTo(pv::Engine& engine, const std::string& name)
{
    pv::RenderSystem* render = engine.GetSystem<pv::RenderSystem>();
    ASSERT_NE(render, nullptr);
    const std::filesystem::path folder = std::filesystem::current_path() / "captures";
    std::filesystem::create_directories(folder);
    const pv::SurfacePtr frame = render->CaptureNow();
    ASSERT_TRUE(frame && pv::RenderDevice::WritePng(*frame, (folder / (name + ".png")).string()));
}
} // namespace

TEST(SavingNoticeTest, ThePlayerIsToldOnceThatProgressIsNotBeingSaved)
{
    game_test::ResetRoundState();
    pv::testing::TempDir folder;
    // Root may write anywhere: a file where the data folder should be keeps it from being made.
    std::ofstream(folder.GetPath() / "blocked") << "not a folder";
    RunOptions options;
    options.app.headless = true;
    options.app.dataDir = folder.GetPath() / "blocked" / "prismvolley";
    options.seconds = 100000.0;
    options.scene = "LobyScene";
    options.stopAtGameEnd = false;
    pv::Log::ClearRecentLines();
    GameRunner runner(options);
    ASSERT_TRUE(runner.Init());
    pv::Engine& engine = runner.GetEngine();
    engine.GetSettings().SetInt("SoundStatus", 1);

    const auto notice = [&engine] { return engine.FindObjectOfType<SavingNotice>(); };
    for (int i = 0; i < 30 && !(notice() && notice()->IsShown()); ++i)
        runner.StepFrame();
    ASSERT_NE(notice(), nullptr);
    EXPECT_TRUE(notice()->IsShown());
    runner.StepFrame();
    CaptureTo(engine, "saving-notice");

    // Five seconds of lobby and more changes: one line in the log, one notice, and it goes away.
    for (int i = 0; i < 360; ++i)
    {
        engine.GetSettings().SetInt("scrollview", i % 2);
        runner.StepFrame();
    }
    EXPECT_EQ(LinesWith("settings could not be written"), 1u);
    EXPECT_EQ(LinesWith("the player is told that progress is not being saved"), 1u);
    EXPECT_TRUE(notice()->HasTold());
    EXPECT_FALSE(notice()->IsShown()) << "the notice stays " << SavingNotice::kShowSeconds << " s";
    EXPECT_EQ(engine.GetSettings().GetInt("scrollview"), 1) << "the game goes on from memory";
    game_test::ResetRoundState();
}
