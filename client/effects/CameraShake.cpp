/*
 * Runs each shake as a sequence that moves the camera once per frame until its time is up. Begin
 * scales the request and starts Shake, which writes through PlaceCamera and relies on the rest
 * position stored by OnCreate. Overlapping shakes write the same position, so the last to run in a
 * frame decides it.
 */
#include "client/effects/CameraShake.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <algorithm>

void CameraShake::OnCreate()
{
    cameraToShake = GetObject().GetComponent<pv::Camera>();
    m_restPosition = GetTransform().GetPosition();
}

void CameraShake::Begin(float duration, float magnitude)
{
    if (GetEngine().GetClock().GetTimeScale() == 0.0f)
        return;
    StartSequence(Shake(duration * globalDurDampener, magnitude * globalMagDampener));
}

void CameraShake::PlaceCamera(const pv::Vector3& position) const
{
    if (const pv::Camera* camera = cameraToShake.Get())
        camera->GetTransform().SetPosition(position);
}

pv::Sequence CameraShake::Shake(float duration, float magnitude)
{
    pv::Engine& engine = GetEngine();
    float elapsed = 0.0f;
    while (true)
    {
        const float frameTime = engine.GetClock().GetDeltaTime();
        // Tested before the division below, so a duration of 0 ends here.
        if (elapsed >= duration || frameTime <= 0.0f || (gameOver && gameOver()))
            break;
        elapsed += frameTime;
        const float p = elapsed / duration;
        // Stays 1 up to p = 0.75, is 0.5 at 0.875 and 0 at 1; the clamp also covers a last step
        // that overshoots the duration.
        const float damper = 1.0f - std::clamp(4.0f * p - 3.0f, 0.0f, 1.0f);
        pv::Random& random = engine.GetRandom();
        const float x = (2.0f * random.Value() - 1.0f) * magnitude * damper;
        const float y = (2.0f * random.Value() - 1.0f) * magnitude * damper;
        PlaceCamera({x, y, m_restPosition.z});
        co_await pv::NextFrame();
    }
    PlaceCamera(m_restPosition);
}
