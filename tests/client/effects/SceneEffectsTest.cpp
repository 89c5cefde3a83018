/*
 * Runs small effect components inside a test engine and checks what they leave on scenes,
 * transforms, sprites, images and labels. The tests share a harness that owns time: a test builds
 * an object, sets its fields, steps frames or waits for a clock condition, then reads the result.
 * Effects tied to the clock are compared with game time or physics steps, while the fading image
 * is compared with a plain count of frames. Order matters throughout, because setup has to be
 * finished before the first frame is stepped.
 */
#include "EffectsFixture.h"
#include "client/effects/FPSDisplay.h"
#include "client/effects/GridStatus.h"
#include "client/effects/GuideTextController.h"
#include "client/effects/ScrollBackground.h"
#include "client/effects/ShockwaveScript.h"
#include "client/effects/ValueGettingDown.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"

#include <cmath>

namespace effects_test
{
namespace
{

// ---- one copy per run ------------------------------------------------------------------------------------

template <typename T>
class SoleCopyTest : public EffectsTest
{
protected:
    /// Registers a scene holding `copies` objects that carry T.
    void RegisterScene(const char* name, int copies)
    {
        harness->RegisterScene(name,
                               [copies](pv::Scene& scene)
                               {
                                   // The count is captured by value because the scene is filled on
                                   // a later load, when the parameter no longer exists.
                                   for (int i = 0; i < copies; ++i)
                                       scene.CreateObject("Carrier").AddComponent<T>();
                               });
    }
    int Carriers()
    {
        std::vector<T*> found;
        Engine().FindObjectsOfType(found);
        return static_cast<int>(found.size());
    }
};
using SoleCopyTypes = ::testing::Types<GridStatus, FPSDisplay>;
// Each typed test runs once per listed type, so a type added here needs a static CopyCount() as
// well.
TYPED_TEST_SUITE(SoleCopyTest, SoleCopyTypes);

TYPED_TEST(SoleCopyTest, FirstCopySurvivesAndLaterSceneCopiesGo)
{
    this->RegisterScene("One", 1);
    this->RegisterScene("Two", 2);
    ASSERT_TRUE(this->harness->LoadScene("One"));
    this->harness->StepFrames(1);
    ASSERT_EQ(this->Carriers(), 1);
    // The base class depends on the type parameter, hence this-> for inherited members and the
    // template keyword before the explicit argument.
    TypeParam* first = this->Engine().template FindObjectOfType<TypeParam>();
    EXPECT_TRUE(first->GetObject().GetScene().IsPersistent());

    // Loading the same scene again brings a second copy. The pointer comparison below shows that
    // the old object stayed, not merely that one object is left.
    ASSERT_TRUE(this->harness->LoadScene("One"));
    this->harness->StepFrames(2);
    EXPECT_EQ(this->Carriers(), 1);
    EXPECT_EQ(this->Engine().template FindObjectOfType<TypeParam>(), first);
    // Here two newcomers meet the survivor, and both must go.
    ASSERT_TRUE(this->harness->LoadScene("Two"));
    this->harness->StepFrames(2);
    EXPECT_EQ(this->Carriers(), 1);
    EXPECT_EQ(TypeParam::CopyCount(), 1);
}

// With no survivor from an earlier load, neither of two copies arriving together is preferred, and
// the count must return to 0.
TYPED_TEST(SoleCopyTest, TwoCopiesInTheFirstLoadBothGo)
{
    this->RegisterScene("Two", 2);
    ASSERT_TRUE(this->harness->LoadScene("Two"));
    this->harness->StepFrames(2);
    EXPECT_EQ(this->Carriers(), 0);
    EXPECT_EQ(TypeParam::CopyCount(), 0);
}

// ---- shockwave -------------------------------------------------------------------------------------------

TEST_F(EffectsTest, ShockwaveGrowsOncePastThreeAndRestsUnlessItRepeats)
{
    for (const bool repeat : {false, true})
    {
        SCOPED_TRACE(repeat);
        auto& ring = Engine().CreateObject("Ring").AddComponent<ShockwaveScript>();
        ring.GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
        ring.isRepeatable = repeat;
        ring.speed = 0.25f;
        float largest = 0.0f;
        for (int step = 0; step < 30; ++step) // 0.001 + 12 x 0.25 passes 3 at the 12th step
        {
            const std::int64_t steps = Engine().GetClock().GetPhysicsStepCount();
            // Waits for a physics step rather than a frame, since a frame may run none, and
            // samples the scale after each wait.
            harness->StepUntil([&] { return Engine().GetClock().GetPhysicsStepCount() > steps; });
            largest = std::max(largest, ring.GetTransform().GetLocalScale().x);
        }
        // Eleven steps give 0.001 + 11 x 0.25 = 2.751, which must be seen; the twelfth would give
        // 3.001, which must not.
        EXPECT_LE(largest, 3.0f);
        EXPECT_GT(largest, 2.7f);
        // Thirty steps hold two growths of 12 steps but not a third, which would need 36.
        EXPECT_EQ(ring.repeatValue, repeat ? 2 : 1);
        if (!repeat)
        {
            EXPECT_EQ(ring.GetTransform().GetLocalScale(), (pv::Vector3{0.001f, 0.001f, 0.001f}));
        }
        ring.GetObject().Destroy();
    }
}

// ---- scrolling background --------------------------------------------------------------------------------

TEST_F(EffectsTest, BackgroundScrollsOneHeightPerScrollSpeedAndWrapsItsOffset)
{
    pv::SceneObject& object = Engine().CreateObject("Stars");
    auto& sprite = object.AddComponent<pv::SpriteRenderer>();
    sprite.SetTextureOffset({0.25f, 0.5f});
    auto& scroll = object.AddComponent<ScrollBackground>();
    scroll.scrollSpeed = 2.0f;
    double expected = 0.5;
    for (int frame = 0; frame < 3000; ++frame)
    {
        harness->StepFrames(1);
        // Read after the step, so it is the delta of the frame just run. At speed 2 a frame of
        // 1/60 s adds 1/120 of a height.
        expected += static_cast<double>(Engine().GetClock().GetDeltaTime()) / 2.0;
    }
    const pv::Vector2 offset = sprite.GetTextureOffset();
    EXPECT_EQ(offset.x, 0.25f);
    EXPECT_GE(offset.y, 0.0f);
    EXPECT_LT(offset.y, 1.0f);
    // The sum is never wrapped while it grows, so only its fraction is compared. The tolerance
    // doesn't reach across the wrap: 0.99999 and 0.0 would count as far apart.
    EXPECT_NEAR(offset.y, expected - std::floor(expected), 1e-4);
    EXPECT_EQ(scroll.GetOffset(), offset);
}

// ---- fading image ----------------------------------------------------------------------------------------

TEST_F(EffectsTest, FadingImageIsClearAfterFiftyFramesAndOffTheFrameAfterAtAnyFrameRate)
{
    for (const double frameTime : {1.0 / 60.0, 1.0 / 20.0})
    {
        SCOPED_TRACE(frameTime);
        // The frame time is given at construction, so each pass needs a new harness, and nothing
        // from the previous pass may be used afterwards.
        harness =
            std::make_unique<pv::testing::TestHarness>(pv::testing::HarnessConfig{.frameTime = frameTime});
        pv::SceneObject& object = Engine().CreateObject("Cover");
        auto& image = object.AddComponent<pv::UIImage>();
        image.SetColor({0.2f, 0.4f, 0.6f, 0.3f});
        auto& fade = object.AddComponent<ValueGettingDown>();
        fade.myImage = &image;
        harness->StepFrames(1);
        // The first frame gives 1 - 0.02, not 0.3 - 0.02: the fade ignores the alpha the image
        // had.
        EXPECT_FLOAT_EQ(image.GetColor().a, 0.98f);
        // Frame 50 brings alpha to exactly 0 (50 x 0.02 = 1) with the object still active; only
        // frame 51 switches it off.
        harness->StepFrames(49);
        EXPECT_EQ(image.GetColor(), (pv::Color{0.2f, 0.4f, 0.6f, 0.0f}));
        EXPECT_TRUE(object.IsActiveSelf());
        harness->StepFrames(1);
        EXPECT_FALSE(object.IsActiveSelf());
    }
}

// ---- guide text ------------------------------------------------------------------------------------------

class GuideTextTest : public EffectsTest
{
protected:
    GuideTextTest()
    {
        pv::SceneObject& object = Engine().CreateObject("Guide");
        // Kept inactive while it is put together, so that the guide first becomes active with the
        // label and its colour already in place.
        object.SetActive(false);
        label = &object.AddComponent<pv::UILabel>();
        label->SetColor({1.0f, 0.2f, 0.2f, 0.0f}); // red and clear, as the scene might give it
        guide = &object.AddComponent<GuideTextController>();
        object.SetActive(true);
    }
    /// Runs frames until the game clock reaches the time (seconds since the guide started).
    void RunTo(double seconds)
    {
        // Needs a running clock: at time scale 0 the game time stands still and the condition
        // would never come true. Paused stretches use StepFrames instead.
        harness->StepUntil([&] { return Engine().GetClock().GetTime() >= seconds; });
    }
    float Alpha() const { return label->GetColor().a; }

    pv::UILabel* label = nullptr;
    GuideTextController* guide = nullptr;
};

TEST_F(GuideTextTest, FadesInFromHalfASecondAndOutUntilFourAndAHalfInWhite)
{
    RunTo(0.45);
    EXPECT_EQ(Alpha(), 0.0f);
    RunTo(1.0);
    // The fade in lasts one second from 0.5, so alpha is about t - 0.5. The tolerance allows for
    // the frame overshooting the requested time.
    EXPECT_NEAR(Alpha(), 0.5f, 0.05f);
    // Alpha is evened out first, so that only the change from red to white is compared.
    EXPECT_EQ(label->GetColor().WithAlpha(1.0f), pv::Color::White());
    RunTo(1.6);
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_FALSE(guide->timeToStartAppear);
    RunTo(3.45);
    EXPECT_EQ(Alpha(), 1.0f);
    RunTo(4.0);
    // The fade out runs from 3.5 to 4.5, so its middle is at 4.0.
    EXPECT_NEAR(Alpha(), 0.5f, 0.05f);
    RunTo(4.45);
    EXPECT_TRUE(label->GetObject().IsActiveSelf());
    RunTo(4.6);
    EXPECT_FALSE(label->GetObject().IsActiveSelf());
}

TEST_F(GuideTextTest, PauseFreezesTheTimelineAndTheFades)
{
    RunTo(0.3);
    // This pause falls in the wait before the fade, the later one in the middle of the fade, so
    // both phases are covered.
    Engine().GetClock().SetTimeScale(0.0f);
    harness->StepFrames(200);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(guide->timeToStartAppear);
    Engine().GetClock().SetTimeScale(1.0f);
    RunTo(1.0);
    const float mid = Alpha();
    // The same value as in an unpaused run at 1.0, so the paused frames added nothing to the wait.
    EXPECT_NEAR(mid, 0.5f, 0.05f);
    Engine().GetClock().SetTimeScale(0.0f);
    harness->StepFrames(200);
    EXPECT_EQ(Alpha(), mid);
    // During the one-second fade in the timer and alpha are the same number, so the timer must
    // stand still too.
    EXPECT_EQ(guide->appearTimer, mid);
}

} // namespace
} // namespace effects_test
