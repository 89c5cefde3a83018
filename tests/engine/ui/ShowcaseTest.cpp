// The showcase scene driven headless: the same scene the sample shows, checked through its interface.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Body.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/InputInjector.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollList.h"
#include "engine/ui/UITextInput.h"
#include "examples/showcase/ShowcaseScene.h"

#include <gtest/gtest.h>

namespace pv
{
namespace
{

// Builds the scene afresh for each test on a headless device and offers taps in design coordinates
// plus the audio service, whose play counts show what a touch caused.
class ShowcaseTest : public ::testing::Test
{
protected:
    ShowcaseTest()
    {
        m_device = RenderDevice::Create({.width = 450, .height = 800, .headless = true});
        m_harness = std::make_unique<testing::TestHarness>();
        Engine& engine = m_harness->GetEngine();
        m_input = &InputSystem::Of(engine).GetInput();
        m_input->SetPollSdl(false);
        // The render system works on the device passed here, so the device is created first and
        // must stay alive as long as the engine.
        engine.AddSystem<RenderSystem>(*m_device);
        engine.AddSystem<AudioSystem>(AudioSettings{.headless = true});
        // The scene is registered under its name before LoadScene asks for that name; the two
        // frames after loading let it start up before a test looks.
        m_harness->RegisterScene(kShowcaseSceneName, [](Scene& scene) { BuildShowcaseScene(scene, true); });
        EXPECT_TRUE(m_harness->LoadScene(kShowcaseSceneName));
        m_harness->StepFrames(2);
    }

    ~ShowcaseTest() override
    {
        // The harness owns the engine with its render system, so it goes before the device.
        m_harness.reset();
        m_device.reset();
    }

    void Tap(Vector2 design) { InputInjector(*m_harness).TapDesign(design); }

    AudioService& Audio() { return AudioSystem::Of(m_harness->GetEngine()).GetService(); }

    std::unique_ptr<RenderDevice> m_device;
    std::unique_ptr<testing::TestHarness> m_harness;
    Input* m_input = nullptr;
};

TEST_F(ShowcaseTest, BallsMoveMusicLoopsAndAutomaticBurstsSpark)
{
    SceneObject* ball = m_harness->Find("Ball");
    ASSERT_NE(ball, nullptr);
    const Vector3 start = ball->GetTransform().GetPosition();
    m_harness->StepFrames(60);
    const Vector3 later = ball->GetTransform().GetPosition();
    EXPECT_GT((Vector2{later.x, later.y} - Vector2{start.x, start.y}).Length(), 1.0f);
    // The speed is still close to 3.2 after 60 frames, so the motion must neither die out nor
    // build up.
    EXPECT_NEAR(ball->GetComponent<Body>()->GetVelocity().Length(), 3.2f, 0.05f);
    EXPECT_TRUE(Audio().IsMusicPlaying());
    EXPECT_GT(m_harness->FindObjectOfType<ParticleSystem>()->GetCount(), 0);
    EXPECT_GE(Audio().PlayCount("explosion"), 1);
}

TEST_F(ShowcaseTest, ButtonsFieldAndPopupWorkThroughTouches)
{
    // Automatic bursts play the same sound, so the tap is measured against a starting count.
    // Nothing clicks before the first tap, so the click count can be compared with 1 directly.
    const int explosions = Audio().PlayCount("explosion");
    Tap({112, -294}); // Burst!
    EXPECT_EQ(Audio().PlayCount("explosion"), explosions + 1);
    EXPECT_EQ(Audio().PlayCount("click"), 1);

    Tap({162, -350}); // Music: mutes the running loop
    EXPECT_TRUE(Audio().IsMusicMuted());
    EXPECT_TRUE(Audio().IsMusicPlaying());

    Tap({112, -205}); // the name field
    UITextInput* field = m_harness->Find("Canvas/NameField")->GetComponent<UITextInput>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->IsFocused());
    InputInjector(*m_harness).Text("Mina");
    // Injected text reaches the field when the next frame runs.
    m_harness->StepFrames(1);
    bool echoed = false;
    std::vector<UILabel*> labels;
    // The greeting is looked for in every label found, so the test does not depend on the name of
    // the object that shows it.
    m_harness->GetEngine().FindObjectsOfType<UILabel>(labels);
    for (const UILabel* label : labels)
    {
        echoed = echoed || label->GetText() == "Hello, Mina!";
    }
    EXPECT_TRUE(echoed);

    Tap({62, -350}); // Popup: shown, and it takes every touch
    SceneObject* popup = m_harness->Find("Canvas/Popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsActiveSelf());
    const int clicks = Audio().PlayCount("click");
    Tap({112, -294}); // the burst button lies under the popup's shade: no click
    EXPECT_EQ(Audio().PlayCount("click"), clicks);
    Tap({0, 40 - 95}); // Close
    EXPECT_FALSE(popup->IsActiveSelf());
    EXPECT_EQ(Audio().PlayCount("click"), clicks + 1);
}

TEST_F(ShowcaseTest, RankingListScrollsByDragging)
{
    UIScrollList* list = m_harness->FindObjectOfType<UIScrollList>();
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->GetMaxScrollOffset(), 0.0f);
    // The finger goes up by 150 units in ten steps; asking for more than 100 leaves room for the
    // part of the drag spent before scrolling starts.
    InputInjector(*m_harness).DragDesign({-112, -340}, {-112, -190}, 10);
    EXPECT_GT(list->GetScrollOffset(), 100.0f);
}

} // namespace
} // namespace pv
