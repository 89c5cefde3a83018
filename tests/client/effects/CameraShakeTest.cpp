/*
 * Shakes a camera resting at (0, 0, -10) in a headless engine and checks how far it moves, how it
 * fades and that it comes back. The fixture answers the shake's question about game over from a
 * flag of its own. Tests steer with that flag and the clock's time scale, then step frames and
 * read the transform, since the shake acts as frames pass.
 */
#include "client/effects/CameraShake.h"
#include "EffectsFixture.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace effects_test
{
namespace
{

class CameraShakeTest : public EffectsTest
{
protected:
    CameraShakeTest()
    {
        pv::SceneObject& object = Engine().CreateObject("Main Camera");
        object.GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        object.AddComponent<pv::Camera>();
        shake = &object.AddComponent<CameraShake>();
        transform = &object.GetTransform();
        // Reads the member at each call, so a test can change the flag in the middle of a shake.
        shake->gameOver = [this] { return gameOver; };
    }
    // Compares exactly, without a tolerance: an ended shake has to restore the position, not just
    // come close. The numbers must match those set in the constructor.
    bool AtRest() const
    {
        const pv::Vector3 p = transform->GetPosition();
        return p.x == 0.0f && p.y == 0.0f && p.z == -10.0f;
    }

    CameraShake* shake = nullptr;
    pv::Transform* transform = nullptr;
    /// What the shake is told of the game (the play scene tells it the round's flag).
    bool gameOver = false;
};

TEST_F(CameraShakeTest, ShakeStaysWithinTheDampedMagnitudeFadesAndEndsAtRest)
{
    harness->StepFrames(1);
    shake->Begin(0.5f, 0.2f); // magnitude 0.2 x 0.8
    bool moved = false;
    float lastQuarterLargest = 0.0f;
    for (int frame = 0; frame < 29; ++frame)
    {
        const pv::Vector3 p = transform->GetPosition();
        EXPECT_LE(std::abs(p.x), 0.16f + 1e-6f);
        EXPECT_LE(std::abs(p.y), 0.16f + 1e-6f);
        EXPECT_EQ(p.z, -10.0f);
        moved = moved || p.x != 0.0f || p.y != 0.0f;
        if (frame >= 26) // elapsed past 0.45 s: damper below 0.4
            lastQuarterLargest = std::max({lastQuarterLargest, std::abs(p.x), std::abs(p.y)});
        harness->StepFrames(1);
    }
    // Without this, a camera that never moved would pass all the limits above.
    EXPECT_TRUE(moved);
    // The three frames from 26 to 28 must stay below 0.16 x 0.4 = 0.064.
    EXPECT_LT(lastQuarterLargest, 0.16f * 0.4f);
    harness->StepFrames(3);
    EXPECT_TRUE(AtRest());
}

TEST_F(CameraShakeTest, ShakeAskedForWhileTheTimeScaleIsZeroIsIgnored)
{
    harness->StepFrames(1);
    Engine().GetClock().SetTimeScale(0.0f);
    shake->Begin(1.0f, 1.0f);
    // Time runs again before the first frame, so a shake that was merely postponed would show in
    // the ten frames below.
    Engine().GetClock().SetTimeScale(1.0f);
    for (int i = 0; i < 10; ++i)
    {
        harness->StepFrames(1);
        EXPECT_TRUE(AtRest());
    }
}

TEST_F(CameraShakeTest, RunningShakeEndsAtRestAtGameOverAndInAFrameWithoutTime)
{
    struct Case
    {
        const char* what;
        bool gameOver;
        float timeScale;
    };
    // Each case has one cause only: game over with the clock running, or a stopped clock without
    // game over.
    for (const Case c : {Case{"game over", true, 1.0f}, Case{"paused", false, 0.0f}})
    {
        SCOPED_TRACE(c.what);
        harness->StepFrames(1);
        // Ten seconds is far longer than the few frames stepped here, so the shake cannot end by
        // running out.
        shake->Begin(10.0f, 1.0f);
        harness->StepFrames(3);
        ASSERT_FALSE(AtRest());
        gameOver = c.gameOver;
        Engine().GetClock().SetTimeScale(c.timeScale);
        harness->StepFrames(1);
        EXPECT_TRUE(AtRest());
        // The shake has ended: the clock running again and the flag clearing bring no more jitter.
        gameOver = false;
        Engine().GetClock().SetTimeScale(1.0f);
        harness->StepFrames(5);
        EXPECT_TRUE(AtRest());
    }
}

TEST_F(CameraShakeTest, FirstShakeToFinishPutsTheCameraBackAtRest)
{
    harness->StepFrames(1);
    shake->Begin(0.1f, 0.5f);
    shake->Begin(2.0f, 0.5f);
    // Past the 0.1 s of the first shake but well within the 2 s of the second.
    harness->StepSeconds(0.12);
    // The long shake is still running and writes the camera again from the next frame.
    harness->StepFrames(1);
    EXPECT_FALSE(AtRest());
    // More than 2.12 s in total, so the long shake is over as well.
    harness->StepSeconds(2.0);
    EXPECT_TRUE(AtRest());
}

} // namespace
} // namespace effects_test
