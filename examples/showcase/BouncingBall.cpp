/*
 * Rescales a ball's velocity to its set speed at each physics step, keeping the direction, and
 * plays a quiet sound on contact.
 */
#include "examples/showcase/BouncingBall.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"

namespace pv
{

void BouncingBall::OnPhysicsStep()
{
    Body* body = GetObject().GetComponent<Body>();
    if (body == nullptr)
    {
        return;
    }
    const Vector2 velocity = body->GetVelocity();
    const float speed = velocity.Length();
    // A velocity near zero has no usable direction and would blow up the division, so a stopped
    // ball stays stopped.
    if (speed > 0.01f && std::abs(speed - m_speed) > 0.01f)
    {
        body->SetVelocity(velocity * (m_speed / speed));
    }
}

void BouncingBall::OnCollisionEnter(const Collision& collision)
{
    (void)collision;
    AudioService& audio = AudioSystem::Of(GetEngine()).GetService();
    audio.PlayOneShot("bounce", 0.25f);
}

} // namespace pv
