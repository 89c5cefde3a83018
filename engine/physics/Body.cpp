/*
 * Keeps a component's physics settings and mirrors them into a Box2D body while one exists.
 * Setters store the value before forwarding it, so one set early still reaches the body through
 * ApplySettings, while motion getters prefer the live body and fall back to the stored value or
 * the transform. Angles are degrees at this interface and radians inside Box2D. Drawing blends the
 * poses around the last step until something else moves the transform.
 */
#include "engine/physics/Body.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <numbers>

namespace pv
{

namespace
{

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

// Plain blend without wrapping: Box2D angles keep counting past a half turn, so 3.1 to 3.2 at t =
// 0.5 gives 3.15 rather than a jump to the negative side.
float LerpAngle(float from, float to, float t)
{
    return from + (to - from) * t;
}

} // namespace

// A non-null world means the body is still registered, and the world must not keep a pointer to a
// destroyed component.
Body::~Body()
{
    if (m_world != nullptr)
    {
        m_world->UnregisterBody(*this);
    }
}

void Body::SetType(BodyType type)
{
    m_type = type;
    if (type == BodyType::Static)
    {
        // Clears the stored values too, so that a body created after a later type change does not
        // start with old motion.
        m_velocity = {};
        m_angularVelocity = 0.0f;
    }
    if (m_body != nullptr)
    {
        m_body->SetType(ToB2(type));
        MarkCollidersDirty(); // densities depend on the type
    }
}

Vector2 Body::GetVelocity() const
{
    if (m_body != nullptr)
    {
        const b2Vec2 v = m_body->GetLinearVelocity();
        return {v.x, v.y};
    }
    return m_velocity;
}

void Body::SetVelocity(const Vector2& velocity)
{
    if (m_type == BodyType::Static)
    {
        return;
    }
    m_velocity = velocity;
    if (m_body != nullptr)
    {
        m_body->SetLinearVelocity({velocity.x, velocity.y});
    }
}

float Body::GetAngularVelocity() const
{
    if (m_body != nullptr)
    {
        return m_body->GetAngularVelocity() / kRadiansPerDegree;
    }
    return m_angularVelocity;
}

void Body::SetAngularVelocity(float degreesPerSecond)
{
    if (m_type == BodyType::Static)
    {
        return;
    }
    m_angularVelocity = degreesPerSecond;
    if (m_body != nullptr)
    {
        m_body->SetAngularVelocity(degreesPerSecond * kRadiansPerDegree);
    }
}

// Unlike a velocity, an impulse is not stored: one applied before the body exists is lost. The
// final true wakes a sleeping body.
void Body::ApplyImpulse(const Vector2& impulse)
{
    if (m_body != nullptr && m_type == BodyType::Dynamic)
    {
        m_body->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
    }
}

void Body::SetGravityScale(float scale)
{
    m_gravityScale = scale;
    if (m_body != nullptr)
    {
        m_body->SetGravityScale(scale);
    }
}

void Body::SetFixedRotation(bool fixed)
{
    m_fixedRotation = fixed;
    if (m_body != nullptr)
    {
        m_body->SetFixedRotation(fixed);
    }
}

void Body::SetBullet(bool bullet)
{
    m_bullet = bullet;
    if (m_body != nullptr)
    {
        m_body->SetBullet(bullet);
    }
}

void Body::SetLinearDamping(float damping)
{
    m_linearDamping = damping;
    if (m_body != nullptr)
    {
        m_body->SetLinearDamping(damping);
    }
}

void Body::SetMaterial(const PhysicsMaterial& material)
{
    m_material = material;
    MarkCollidersDirty();
}

float Body::GetMass() const
{
    return m_body != nullptr ? m_body->GetMass() : 0.0f;
}

Vector2 Body::GetPosition() const
{
    if (m_body != nullptr)
    {
        const b2Vec2 p = m_body->GetPosition();
        return {p.x, p.y};
    }
    return GetObject().GetTransform().GetPosition().XY();
}

Vector2 Body::GetInterpolatedPosition() const
{
    const Transform& transform = GetObject().GetTransform();
    // Once code has moved the object, the recorded step poses are out of date, and blending them
    // would draw it away from its new place.
    if (m_body == nullptr || !m_simulated || !PoseIsSynced())
    {
        return transform.GetPosition().XY();
    }
    return Vector2::Lerp(m_previousPosition, m_currentPosition, m_world->GetInterpolationAlpha());
}

float Body::GetInterpolatedRotation() const
{
    const Transform& transform = GetObject().GetTransform();
    // With equal angles the transform's own rotation is returned, which avoids rounding from the
    // conversion between radians and degrees.
    if (m_body == nullptr || !m_simulated || !PoseIsSynced() || m_previousAngle == m_currentAngle)
    {
        return transform.GetRotation();
    }
    return LerpAngle(m_previousAngle, m_currentAngle, m_world->GetInterpolationAlpha()) / kRadiansPerDegree;
}

void Body::OnEnable()
{
    PhysicsWorld::Of(GetEngine()).RegisterBody(*this);
}

void Body::OnDisable()
{
    if (m_world != nullptr)
    {
        m_world->UnregisterBody(*this);
    }
}

// Needs m_body to exist already. Velocities are converted here because the stored angular one is
// in degrees: 90 becomes about 1.571 radians per second.
void Body::ApplySettings()
{
    m_body->SetGravityScale(m_gravityScale);
    m_body->SetFixedRotation(m_fixedRotation);
    m_body->SetBullet(m_bullet);
    m_body->SetLinearDamping(m_linearDamping);
    if (m_type != BodyType::Static)
    {
        m_body->SetLinearVelocity({m_velocity.x, m_velocity.y});
        m_body->SetAngularVelocity(m_angularVelocity * kRadiansPerDegree);
    }
}

// The comparison is exact on purpose, so even a tiny move by code ends interpolation. Scale is
// left out and does not affect it.
bool Body::PoseIsSynced() const
{
    const Transform& transform = GetObject().GetTransform();
    return transform.GetPosition().XY() == m_syncedPosition && transform.GetRotation() == m_syncedRotation;
}

void Body::RecordSyncedPose()
{
    const Transform& transform = GetObject().GetTransform();
    m_syncedPosition = transform.GetPosition().XY();
    m_syncedRotation = transform.GetRotation();
}

void Body::MarkCollidersDirty()
{
    if (m_world == nullptr)
    {
        return;
    }
    SceneObject& object = GetObject();
    for (std::size_t i = 0; i < object.GetComponentCount(); ++i)
    {
        // Colliders with no world are skipped, since they have nothing built to refresh.
        if (auto* collider = dynamic_cast<Collider*>(&object.GetComponentAt(i));
            collider && collider->m_world)
        {
            collider->m_world->MarkDirty(*collider);
        }
    }
}

// Dynamic is returned after the switch, so every path yields a value.
b2BodyType ToB2(BodyType type)
{
    switch (type)
    {
    case BodyType::Static:
        return b2_staticBody;
    case BodyType::Kinematic:
        return b2_kinematicBody;
    case BodyType::Dynamic:
        break;
    }
    return b2_dynamicBody;
}

} // namespace pv
