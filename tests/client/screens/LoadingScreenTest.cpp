// The loading screens' controller and dot animator over scenes of a chosen number of build steps: the bar
// holds while the play scene is built, runs to full once the load reaches 0.9 and hands over when the fill is
// exactly 1; a clock stopped on entry runs again; a load that cannot finish returns to the lobby.

#include "client/core/CScene.h"
#include "client/screens/LoadingController.h"
#include "client/screens/LoadingTextChanger.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr float kStartFill = 0.1f;

/// A play scene built in `steps` steps of one object each; its first step makes "Play".
std::vector<pv::SceneBuilder> PlaySteps(int steps)
{
    std::vector<pv::SceneBuilder> builders;
    for (int i = 0; i < steps; ++i)
        builders.emplace_back([i](pv::Scene& scene) { scene.CreateObject(i == 0 ? "Play" : "Part"); });
    return builders;
}

/// What one frame of the loading screen showed.
struct Frame
{
    float progress = 0.0f;
    float fill = 0.0f;
    float timer = 0.0f;
};

/// Notes the loading controller's state late in every frame, after its sequence has run.
class LoadingProbe : public pv::Component
{
public:
    explicit LoadingProbe(std::vector<Frame>& frames) : m_frames(frames) {}
    void OnLateUpdate() override
    {
        if (const auto* loading = GetObject().GetComponent<LoadingController>())
            m_frames.push_back({loading->Operation().GetProgress(), loading->Fill(), loading->timer});
    }

private:
    std::vector<Frame>& m_frames;
};

class LoadingScreenTest : public ::testing::Test
{
protected:
    LoadingScreenTest()
    {
        harness.RegisterScene("LobyScene", [](pv::Scene& scene) { scene.CreateObject("Lobby"); });
        harness.RegisterScene("ChallengeMode",
                              [this](pv::Scene& scene)
                              {
                                  pv::SceneObject& root = scene.CreateObject("Loading");
                                  auto& bar = root.CreateChild("Bar").AddComponent<pv::UIImage>();
                                  bar.SetFillAmount(kStartFill);
                                  root.AddComponent<LoadingController>().progressBar = &bar;
                                  root.AddComponent<LoadingProbe>(frames);
                              });
        pv::Log::ClearRecentLines();
    }
    ~LoadingScreenTest() override { CScene::Clear(); }

    /// Loads the loading screen and runs frames until the play scene is up or maxFrames ran; true when the
    /// play scene took over. The loading screen's frames are in `frames`.
    bool Run(int playSteps, int maxFrames = 600)
    {
        frames.clear();
        harness.GetEngine().RegisterScene("GamePlayScene", PlaySteps(playSteps));
        harness.LoadScene("ChallengeMode");
        return harness.StepUntil([this] { return harness.Find("Play") && !harness.Find("Loading"); },
                                 maxFrames);
    }

    std::vector<Frame> frames;
    pv::testing::TestHarness harness;
};
} // namespace

TEST_F(LoadingScreenTest, BarHoldsWhileBuildingThenFillsAndTheFullBarHandsOver)
{
    struct Case
    {
        int steps;
        bool jumps; // the load took longer than a second: the bar jumps to full in one frame
    };
    for (const Case c : {Case{1, false}, Case{3, false}, Case{40, false}, Case{100, true}})
    {
        SCOPED_TRACE("play scene of " + std::to_string(c.steps) + " steps");
        CScene::Load("ChallengeMode", "mode", "Time Attack");
        ASSERT_TRUE(Run(c.steps)) << "the play scene took over";
        EXPECT_EQ(CScene::GetParam("mode"), "Time Attack") << "the mode survives the hand-over";

        const Frame& last = frames.back(); // the loading screen's last frame: the play scene follows at once
        EXPECT_EQ(last.fill, 1.0f);
        int fillingFrames = 0;
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            const Frame& f = frames[i];
            if (f.progress < 0.9f)
                EXPECT_EQ(f.fill, kStartFill) << "frame " << i << ": the bar holds while the scene is built";
            else if (f.fill < 1.0f)
                ++fillingFrames;
            if (i > 0)
            {
                EXPECT_GE(f.fill, frames[i - 1].fill);
            }
            if (i + 1 < frames.size())
            {
                EXPECT_LT(f.fill, 1.0f) << "frame " << i << ": a full bar hands over in its frame";
            }
        }
        if (c.jumps)
        {
            EXPECT_EQ(fillingFrames, 0);
            EXPECT_GE(last.timer, 1.0f);
        }
        else
        {
            EXPECT_GT(fillingFrames, 10) << "the bar eases over the rest of the second";
            EXPECT_LE(last.timer, 1.0f + 1.0f / 60.0f)
                << "full at the latest when the timer reaches a second";
        }
        harness.LoadScene("LobyScene");
    }
}

TEST_F(LoadingScreenTest, EnteredWithTheClockStoppedItStillFillsAndThePlaySceneRuns)
{
    harness.GetEngine().GetClock().SetTimeScale(0.0f);
    ASSERT_TRUE(Run(3));
    EXPECT_EQ(harness.GetEngine().GetClock().GetTimeScale(), 1.0f);
    EXPECT_TRUE(pv::Log::Contains("entered with the game clock stopped"));
}

TEST_F(LoadingScreenTest, LoadThatNeverReachesTheHoldReturnsToTheLobby)
{
    EXPECT_FALSE(Run(100000, 30 * 60));
    EXPECT_NE(harness.Find("Lobby"), nullptr);
    EXPECT_EQ(harness.Find("Play"), nullptr);
    EXPECT_TRUE(pv::Log::Contains("loading: the play scene did not load in time; back to the lobby"));
    EXPECT_NEAR(static_cast<double>(frames.size()) / 60.0, LoadingController::kGiveUpSeconds, 0.2);
}

TEST_F(LoadingScreenTest, NoPlaySceneReturnsToTheLobbyAtOnce)
{
    harness.LoadScene("ChallengeMode");
    harness.StepFrames(3);
    EXPECT_NE(harness.Find("Lobby"), nullptr);
    EXPECT_TRUE(pv::Log::Contains("loading: the play scene is not registered; back to the lobby"));
}

TEST(LoadingTextChangerTest, NineDotTextsThenAFade)
{
    pv::testing::TestHarness harness;
    harness.RegisterScene("Loading",
                          [](pv::Scene& scene)
                          {
                              pv::SceneObject& object = scene.CreateObject("Text");
                              object.AddComponent<pv::UILabel>().SetText("Loading");
                              object.AddComponent<LoadingTextChanger>();
                          });
    harness.LoadScene("Loading");
    const auto* label = harness.Find("Text")->GetComponent<pv::UILabel>();
    std::vector<std::string> shown;
    std::vector<double> times;
    for (int i = 0; i < 5 * 60; ++i)
    {
        harness.StepFrames(1);
        if (label->GetText() != (shown.empty() ? "Loading" : shown.back()))
        {
            shown.push_back(label->GetText());
            times.push_back(harness.GetEngine().GetClock().GetTime());
        }
    }
    const std::vector<std::string> expected = {"Loading.", "Loading..", "Loading...",
                                               "Loading.", "Loading..", "Loading...",
                                               "Loading.", "Loading..", "Loading..."};
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(times.size(), 9u);
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], LoadingTextChanger::kDotDelay, 1.0 / 60.0 + 1e-6);
    EXPECT_EQ(label->GetColor(), pv::Color::Clear()) << "faded to transparent black";
    EXPECT_EQ(harness.Find("Text")->GetComponent<LoadingTextChanger>()->loadingCounter, 9);
}
