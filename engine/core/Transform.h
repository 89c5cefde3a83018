#pragma once

#include "engine/core/Vector3.h"

#include <cstdint>

namespace pv
{

class SceneObject;

/// Position, rotation about z and scale of one scene object, local to its parent; world values are derived
/// through the parent chain. World = parent world position + R(parent world rotation) * (parent world
/// scale * local position); rotations add; scales multiply per axis (no shear is modelled, so a rotated child
/// of a non-uniformly scaled parent keeps its own axes). Every Transform is owned by its SceneObject.
class Transform
{
public:
    explicit Transform(SceneObject& owner) : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    /// The object this transform belongs to.
    SceneObject& GetObject() const { return *m_owner; }

    /// Position relative to the parent (world units).
    const Vector3& GetLocalPosition() const { return m_localPosition; }
    /// Sets the position relative to the parent.
    void SetLocalPosition(const Vector3& position);
    /// Rotation about z relative to the parent, degrees, counter-clockwise.
    float GetLocalRotation() const { return m_localRotation; }
    /// Sets the rotation about z relative to the parent, degrees.
    void SetLocalRotation(float degrees);
    /// Scale relative to the parent, per axis.
    const Vector3& GetLocalScale() const { return m_localScale; }
    /// Sets the scale relative to the parent.
    void SetLocalScale(const Vector3& scale);

    /// World position.
    Vector3 GetPosition() const;
    /// Moves the object so that its world position is the given one.
    void SetPosition(const Vector3& position);
    /// World rotation about z, degrees.
    float GetRotation() const;
    /// Sets the world rotation about z, degrees.
    void SetRotation(float degrees);
    /// World scale (product of the local scales up the parent chain).
    Vector3 GetLossyScale() const;
    /// World position, rotation and scale at once (one walk up the parents instead of three).
    void GetWorld(Vector3& position, float& rotationDegrees, Vector3& scale) const;

    /// Sets local position, rotation and scale at once (one version bump).
    void SetLocal(const Vector3& position, float degrees, const Vector3& scale);
    /// Moves by a world offset.
    void Translate(const Vector3& offset) { SetPosition(GetPosition() + offset); }

    /// Maps a point from this object's local space to world space.
    Vector3 TransformPoint(const Vector3& local) const;
    /// Maps a world point into this object's local space (axes of zero scale map to 0).
    Vector3 InverseTransformPoint(const Vector3& world) const;

    /// A number that changes whenever this transform or any ancestor's changes, or the object is
    /// re-parented; equal numbers mean the world values are unchanged. Cost: one step per ancestor.
    std::uint64_t GetVersion() const;

private:
    friend class SceneObject;
    struct World
    {
        Vector3 position;
        float rotation = 0.0f;
        Vector3 scale{1.0f, 1.0f, 1.0f};
    };
    const World& GetWorld() const;
    void Touch();

    SceneObject* m_owner;
    Vector3 m_localPosition;
    float m_localRotation = 0.0f;
    Vector3 m_localScale{1.0f, 1.0f, 1.0f};
    std::uint64_t m_stamp = 0;
    mutable std::uint64_t m_cachedVersion = ~std::uint64_t{0};
    mutable World m_cachedWorld;
};

} // namespace pv
