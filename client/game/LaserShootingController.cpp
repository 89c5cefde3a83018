/*
 * Drives an upward shot that throws sparks where it is created and again at its first collision,
 * which destroys it; leaving the view destroys it without sparks.
 */
#include "client/game/LaserShootingController.h"

#include "client/effects/ExplosionEffect.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"

namespace
{
// Passed as the scene gives it; the explosion clamps it to cyan.
constexpr pv::Color kShotSparks{0.0f, 255.0f, 255.0f, 1.0f};
} // namespace

void LaserShootingController::Sparks() const
{
    if (const ExplosionEffect* effect = GetObject().GetComponent<ExplosionEffect>())
    {
        const pv::Vector3 at = GetTransform().GetPosition();
        effect->SpawnExplosion({at.x, at.y}, kShotSparks);
    }
}

void LaserShootingController::OnCreate()
{
    Sparks();
}

void LaserShootingController::OnStart()
{
    // Zero counts as unset; otherwise the shot would get no velocity and hang where it was
    // created.
    if (speed == 0.0f)
        speed = kDefaultSpeed;
    if (pv::Body* body = GetObject().GetComponent<pv::Body>())
        body->SetVelocity(pv::Vector2{0.0f, 1.0f} * speed);
}

void LaserShootingController::OnCollisionEnter(const pv::Collision& collision)
{
    (void)collision;
    // A further contact while the destruction is pending would otherwise spark a second time.
    if (GetObject().IsDestroying())
        return;
    Sparks();
    GetObject().Destroy();
}

void LaserShootingController::OnBecameInvisible()
{
    if (!GetObject().IsDestroying())
        GetObject().Destroy();
}
