#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/physics/PhysicsMaterial.h"

#include <cstdint>
#include <optional>
#include <vector>

class b2Body;

namespace pv
{

class Collider;
class PhysicsWorld;

/// How a body moves.
enum class BodyType : std::uint8_t
{
    Static,    ///< never moves by itself; follows its transform when code or a tween moves it
    Kinematic, ///< moves by its velocity, unaffected by contacts; follows its transform when code moves it
    Dynamic,   ///< moved by the simulation: velocity, gravity and contacts; writes its pose to the transform
};

/// A physics body for the colliders of its own object. Settings may be changed at any time outside the
/// world step (before the body exists they are kept and applied when it is created at OnEnable). The body
/// follows the transform whenever code or a tween moves the object (a teleport that keeps the velocity);
/// after each step a dynamic body, and a kinematic one with a velocity, writes its pose back.
class Body : public Component
{
public:
    /// A body of the given type (dynamic by default).
    explicit Body(BodyType type = BodyType::Dynamic) : m_type(type) {}
    ~Body() override;

    /// The body type.
    BodyType GetType() const { return m_type; }
    /// Changes the body type (a static body loses its velocity).
    void SetType(BodyType type);

    /// Linear velocity, units per second.
    Vector2 GetVelocity() const;
    /// Sets the linear velocity, units per second (ignored by static bodies).
    void SetVelocity(const Vector2& velocity);
    /// Angular velocity, degrees per second, counter-clockwise.
    float GetAngularVelocity() const;
    /// Sets the angular velocity, degrees per second.
    void SetAngularVelocity(float degreesPerSecond);
    /// Applies an impulse at the centre of mass (units * mass per second); dynamic bodies only.
    void ApplyImpulse(const Vector2& impulse);

    /// Multiplier of the world gravity for this body (1 by default).
    float GetGravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale);
    /// True when contacts never rotate the body (false by default).
    bool IsFixedRotation() const { return m_fixedRotation; }
    void SetFixedRotation(bool fixed);
    /// True for continuous collision against other dynamic bodies too (fast bodies; false by default).
    /// Against static and kinematic bodies Box2D always sweeps dynamic bodies.
    bool IsBullet() const { return m_bullet; }
    void SetBullet(bool bullet);
    /// Linear damping per second (0 by default).
    float GetLinearDamping() const { return m_linearDamping; }
    void SetLinearDamping(float damping);

    /// Material for the colliders of this object that have none of their own.
    const std::optional<PhysicsMaterial>& GetMaterial() const { return m_material; }
    /// Sets the material (colliders are rebuilt before the next step).
    void SetMaterial(const PhysicsMaterial& material);

    /// Mass computed from the colliders' density and area (0 for static and kinematic bodies).
    float GetMass() const;
    /// Position of the simulated body (world units); the transform's until the body exists.
    Vector2 GetPosition() const;
    /// Position to draw at: between the last two physics steps by the clock's step fraction for a
    /// simulated body whose transform still holds the position and rotation the last step gave it (a scale
    /// change keeps the interpolation going); otherwise the transform's world position.
    Vector2 GetInterpolatedPosition() const;
    /// Rotation to draw at, degrees (interpolated like the position).
    float GetInterpolatedRotation() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class Collider;

    void ApplySettings();
    /// True while the transform's world position and rotation are the ones last written or synced.
    bool PoseIsSynced() const;
    /// Remembers the transform's world position and rotation as the synced pose.
    void RecordSyncedPose();
    void MarkCollidersDirty();

    BodyType m_type;
    Vector2 m_velocity;
    float m_angularVelocity = 0.0f; // degrees per second
    float m_gravityScale = 1.0f;
    float m_linearDamping = 0.0f;
    bool m_fixedRotation = false;
    bool m_bullet = false;
    std::optional<PhysicsMaterial> m_material;

    // Simulation state, owned by the PhysicsWorld.
    PhysicsWorld* m_world = nullptr;
    b2Body* m_body = nullptr;
    std::vector<Collider*> m_colliders; // colliders of this object attached to m_body
    std::int32_t m_registryIndex = -1;
    std::uint64_t m_syncedVersion = 0; // transform version the body last matched
    Vector2 m_builtScale{1.0f, 1.0f};  // world scale the attached colliders were built with
    Vector2 m_previousPosition;        // pose before the last step, for interpolation
    float m_previousAngle = 0.0f;      // radians
    Vector2 m_currentPosition;
    float m_currentAngle = 0.0f;   // radians
    bool m_simulated = false;      // the last step wrote this body's pose to the transform
    Vector2 m_syncedPosition;      // transform's world position when last written or synced
    float m_syncedRotation = 0.0f; // transform's world rotation then, degrees
};

} // namespace pv
