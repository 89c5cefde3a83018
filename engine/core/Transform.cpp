/*
 * Derives world position, rotation and scale from local values through the parent chain and caches
 * the result in each transform. Each setter ends in Touch, which takes a fresh stamp; GetWorld
 * compares the newest stamp in the chain with the cached one and recomputes only when they differ.
 * Moving a parent thus costs its children nothing until they are next read.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pv
{

namespace
{
std::uint64_t g_stampCounter = 0;

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

Vector3 Rotate(const Vector3& v, float degrees)
{
    if (degrees == 0.0f)
    {
        return v;
    }
    const float r = degrees * kDegToRad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

float SafeDivide(float value, float by)
{
    return by != 0.0f ? value / by : 0.0f;
}
} // namespace

void Transform::Touch()
{
    m_stamp = ++g_stampCounter;
}

void Transform::SetLocalPosition(const Vector3& position)
{
    m_localPosition = position;
    Touch();
}

void Transform::SetLocalRotation(float degrees)
{
    m_localRotation = degrees;
    Touch();
}

void Transform::SetLocalScale(const Vector3& scale)
{
    m_localScale = scale;
    Touch();
}

void Transform::SetLocal(const Vector3& position, float degrees, const Vector3& scale)
{
    m_localPosition = position;
    m_localRotation = degrees;
    m_localScale = scale;
    Touch();
}

// Stamps come from one rising counter, so a touch anywhere in the chain gives a new maximum. With
// stamp 3 here and 5 in the parent the version is 5; touching this transform next makes it at
// least 6. Re-parenting has to touch the stamp too, or an old cache could look current.
std::uint64_t Transform::GetVersion() const
{
    std::uint64_t version = m_stamp;
    for (const SceneObject* p = m_owner->GetParent(); p; p = p->GetParent())
    {
        version = std::max(version, p->GetTransform().m_stamp);
    }
    return version;
}

const Transform::World& Transform::GetWorld() const
{
    const std::uint64_t version = GetVersion();
    if (version == m_cachedVersion)
    {
        return m_cachedWorld;
    }
    const SceneObject* parent = m_owner->GetParent();
    if (!parent)
    {
        m_cachedWorld = World{m_localPosition, m_localRotation, m_localScale};
    }
    else
    {
        const World& pw = parent->GetTransform().GetWorld();
        // Scale, then rotate, then move: a parent at (10, 0), turned 90 degrees with scale 2,
        // takes local (1, 0) to (2, 0), then (0, 2), and so to world (10, 2).
        m_cachedWorld.position = pw.position + Rotate(Vector3::Scale(pw.scale, m_localPosition), pw.rotation);
        m_cachedWorld.rotation = pw.rotation + m_localRotation;
        m_cachedWorld.scale = Vector3::Scale(pw.scale, m_localScale);
    }
    m_cachedVersion = version;
    return m_cachedWorld;
}

Vector3 Transform::GetPosition() const
{
    return GetWorld().position;
}

float Transform::GetRotation() const
{
    return GetWorld().rotation;
}

Vector3 Transform::GetLossyScale() const
{
    return GetWorld().scale;
}

void Transform::GetWorld(Vector3& position, float& rotationDegrees, Vector3& scale) const
{
    const World& world = GetWorld();
    position = world.position;
    rotationDegrees = world.rotation;
    scale = world.scale;
}

Vector3 Transform::TransformPoint(const Vector3& local) const
{
    const World& w = GetWorld();
    return w.position + Rotate(Vector3::Scale(w.scale, local), w.rotation);
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const
{
    const World& w = GetWorld();
    const Vector3 unrotated = Rotate(world - w.position, -w.rotation);
    return {SafeDivide(unrotated.x, w.scale.x), SafeDivide(unrotated.y, w.scale.y),
            SafeDivide(unrotated.z, w.scale.z)};
}

void Transform::SetPosition(const Vector3& position)
{
    const SceneObject* parent = m_owner->GetParent();
    // On an axis where the parent's world scale is zero the local value becomes 0, so the object
    // stays at the parent's position there.
    SetLocalPosition(parent ? parent->GetTransform().InverseTransformPoint(position) : position);
}

void Transform::SetRotation(float degrees)
{
    const SceneObject* parent = m_owner->GetParent();
    // Angles are not wrapped: a world rotation of 10 under a parent at 350 stores -340.
    SetLocalRotation(parent ? degrees - parent->GetTransform().GetRotation() : degrees);
}

} // namespace pv
