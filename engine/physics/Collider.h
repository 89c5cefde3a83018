#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/physics/PhysicsMaterial.h"

#include <array>
#include <cstdint>
#include <optional>

class b2Body;
class b2Fixture;

namespace pv
{

class Body;
class PhysicsWorld;
class ShapeSet;

/// Base of the collider components (box, circle, capsule, polygon). Sizes and the offset are in the
/// object's own units and are multiplied by its world scale; the shape is rebuilt before the next step
/// whenever a setting or the world scale changes. A collider joins the enabled Body of its own object, or
/// else gets a static body of its own that follows the object. A trigger collider takes no part in solid
/// contacts; it reports overlaps with every collider whose layer interacts with its own.
class Collider : public Component
{
public:
    ~Collider() override;

    /// True for a trigger area (false by default).
    bool IsTrigger() const { return m_trigger; }
    void SetTrigger(bool trigger);
    /// Centre offset in the object's own units ((0, 0) by default).
    const Vector2& GetOffset() const { return m_offset; }
    void SetOffset(const Vector2& offset);
    /// Density for the body's mass (1 by default).
    float GetDensity() const { return m_density; }
    void SetDensity(float density);
    /// Own material; when none is set the Body's material is used, else the default material.
    const std::optional<PhysicsMaterial>& GetMaterial() const { return m_material; }
    void SetMaterial(const PhysicsMaterial& material);

    /// The Body this collider is attached to, or nullptr when it has a static body of its own or none yet.
    Body* GetAttachedBody() const { return m_attachedBody; }
    /// True once the collider's shapes are in the world (enabled, active, built at a step or query).
    bool IsInWorld() const { return m_fixtureCount > 0; }
    /// Number given when the collider was last enabled (0 before); later enables get larger numbers.
    std::uint32_t GetSerial() const { return m_serial; }
    /// True when the world point lies inside the collider's built shapes.
    bool OverlapPoint(const Vector2& point) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;

    /// Builds the shapes for the given world scale (x, y), in the body's frame.
    virtual ShapeSet BuildShapes(const Vector2& scale) const = 0;
    /// Asks for a rebuild before the next step (call from every setter that changes the shape).
    void MarkDirty();

private:
    friend class PhysicsWorld;
    friend class Body;
    friend class ContactRelay;

    bool m_trigger = false;
    Vector2 m_offset;
    float m_density = 1.0f;
    std::optional<PhysicsMaterial> m_material;

    // Simulation state, owned by the PhysicsWorld.
    PhysicsWorld* m_world = nullptr;
    Body* m_attachedBody = nullptr;
    b2Body* m_ownBody = nullptr; // static body when there is no Body
    std::array<b2Fixture*, 3> m_fixtures{};
    int m_fixtureCount = 0;
    std::uint32_t m_serial = 0; // new on every enable; orders events and identifies overlap pairs
    std::int32_t m_registryIndex = -1;
    std::int32_t m_triggerIndex = -1;
    int m_layer = 0;             // object layer the fixtures were filtered with
    bool m_builtTrigger = false; // trigger flag the fixtures were built with
    bool m_dirty = false;
    std::uint64_t m_syncedVersion = 0; // own body: transform version it last matched
    Vector2 m_builtScale{1.0f, 1.0f};
};

} // namespace pv
