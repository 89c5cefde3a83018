#pragma once
// A camera shake on the main camera. Each Begin starts its own per-frame sequence that places the camera at
// a random offset around its rest position (full strength for three quarters of the shake, then fading
// out); the first shake to finish puts the camera back at rest. A shake also ends, with the camera back at
// rest, in a frame whose time is 0 (paused, or the clock stopped) and once the game is over (asked of
// gameOver, which the play scene links to the round's flag).

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"
#include "engine/core/Vector3.h"

#include <functional>

namespace pv
{
class Camera;
}

class CameraShake : public pv::Component
{
public:
    /// Factor on every requested magnitude.
    float globalMagDampener = 0.8f;
    /// Factor on every requested duration.
    float globalDurDampener = 1.0f;
    /// The camera shaken: this object's camera.
    pv::Ref<pv::Camera> cameraToShake;
    /// Asked every frame of a shake: true ends it with the camera back at rest. Unset, a shake runs its
    /// course.
    std::function<bool()> gameOver;

    /// Starts a shake of duration seconds (game time) and magnitude world units, unless the time scale is 0.
    void Begin(float duration, float magnitude);
    /// Where the camera rests between shakes.
    const pv::Vector3& GetRestPosition() const { return m_restPosition; }

    /// Takes this object's camera and remembers its position as the rest position.
    void OnCreate() override;

private:
    pv::Sequence Shake(float duration, float magnitude);
    void PlaceCamera(const pv::Vector3& position) const;

    pv::Vector3 m_restPosition{};
};
