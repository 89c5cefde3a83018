/*
 * Flies a pooled laser from launch to give-back. Becoming visible starts it through Launch; each
 * physics step then restores its speed and notes position and velocity for ContactX. On a bar
 * contact OnCollisionEnter raises the level, adds score and sends the laser up at an angle set by
 * where it hit. Leaving the view, or losing all speed, ends the life in InActiveGameObject, which
 * restores scale, trail and layer before the pool takes the object.
 */
#include "client/game/Laser.h"

#include "client/effects/ExplosionEffect.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/GameLayers.h"
#include "client/game/GameManager.h"
#include "client/game/GameStats.h"
#include "client/game/ScoreManager.h"
#include "engine/core/Collision.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
constexpr float kLevelUpGrowth = 1.1f;
constexpr float kLevelUpTweenSeconds = 0.1f;
constexpr float kTrailGrowthPerLevel = 0.015f;
// Equal to LevelColour of Level05, so sparks and trail match; change both together.
constexpr pv::Color kLevel5Sparks{0.75f, 0.59f, 1.0f, 1.0f};

/// A horizontal capsule in world units, grown by the radius of what meets it.
struct BarShape
{
    pv::Vector2 centre;
    float halfCore = 0.0f; ///< half the length of the straight part
    float reach = 0.0f;    ///< the capsule's radius plus the laser's
};

/// The earliest time in [0, limit] at which a point moving from `from` with `velocity` comes within the
/// capsule's reach, or none (also when it starts inside).
std::optional<float> FirstTouch(const BarShape& bar, pv::Vector2 from, pv::Vector2 velocity, float limit)
{
    const pv::Vector2 rel = from - bar.centre;
    // Covers the straight part only; the rounded ends are tested through c below. A zero velocity
    // is turned away here because it would make the divisor a zero.
    const bool inSlab = std::abs(rel.x) <= bar.halfCore && std::abs(rel.y) <= bar.reach;
    if (inSlab || velocity == pv::Vector2{})
        return std::nullopt;
    std::optional<float> best;
    const auto consider = [&](float t)
    {
        if (t >= 0.0f && t <= limit && (!best || t < *best))
            best = t;
    };
    if (velocity.y != 0.0f)
    {
        // A straight side is met when rel.y + velocity.y * t equals plus or minus reach, and
        // counts only if x then lies over the core. With halfCore 0.8, reach 0.3, rel (0.5, 0.44),
        // velocity (0, -7) and limit 0.04, the upper side gives (0.3 - 0.44) / -7 = 0.02 and is
        // kept; the lower gives about 0.106, past the limit.
        for (const float face : {bar.reach, -bar.reach})
        {
            const float t = (face - rel.y) / velocity.y;
            if (std::abs(rel.x + velocity.x * t) <= bar.halfCore)
                consider(t);
        }
    }
    // Each rounded end is a circle of radius reach, so setting the distance |d + velocity * t| to
    // reach and squaring gives a quadratic in t. Its smaller root is the entry; a negative
    // discriminant means the path misses the circle, and consider drops a root before 0.
    for (const float end : {bar.halfCore, -bar.halfCore})
    {
        const pv::Vector2 d{rel.x - end, rel.y};
        const float a = pv::Vector2::Dot(velocity, velocity);
        const float b = 2.0f * pv::Vector2::Dot(d, velocity);
        const float c = pv::Vector2::Dot(d, d) - bar.reach * bar.reach;
        const float disc = b * b - 4.0f * a * c;
        if (c < 0.0f)
            return std::nullopt; // already inside the rounded end
        if (disc >= 0.0f)
            consider((-b - std::sqrt(disc)) / (2.0f * a));
    }
    return best;
}
} // namespace

// ---- level table ---------------------------------------------------------------------------------------

pv::Color Laser::LevelColour(LaserLevels level)
{
    switch (level)
    {
    case LaserLevels::Level00:
        return {1.0f, 1.0f, 1.0f, 1.0f};
    case LaserLevels::Level01:
        return {1.0f, 1.0f, 0.0f, 1.0f};
    case LaserLevels::Level02:
        return {1.0f, 0.78f, 0.0f, 1.0f};
    case LaserLevels::Level03:
        return {0.0f, 0.78f, 0.0f, 1.0f};
    case LaserLevels::Level04:
        return {0.0f, 1.0f, 1.0f, 1.0f};
    case LaserLevels::Level05:
        return {0.75f, 0.59f, 1.0f, 1.0f};
    }
    return pv::Color::White();
}

float Laser::LevelSpeedStep(LaserLevels level)
{
    switch (level)
    {
    case LaserLevels::Level01:
        return 1.0f;
    case LaserLevels::Level02:
        return 0.8f;
    case LaserLevels::Level03:
        return 0.6f;
    case LaserLevels::Level04:
        return 0.4f;
    case LaserLevels::Level05:
        return 0.2f;
    case LaserLevels::Level00:
        break;
    }
    return 0.0f;
}

// ---- interface -----------------------------------------------------------------------------------------

void Laser::SetStartVelocity(const pv::Vector2& velocity)
{
    if (pv::Body* body = m_body.Get())
        body->SetVelocity(velocity);
    startVel = velocity;
}

pv::Vector2 Laser::GetNowVelocity() const
{
    const pv::Body* body = m_body.Get();
    return body != nullptr ? body->GetVelocity() : pv::Vector2{};
}

// Zero at the middle, plus or minus 1.5 at the edges. For a width of 2 and a hit 0.5 to the right,
// 0.5 / 2 * 3 = 0.75. swipeWidth must not be zero.
float Laser::HitFactor(const pv::Vector2& ballPos, const pv::Vector2& swipePos, float swipeWidth)
{
    return (ballPos.x - swipePos.x) / swipeWidth * 3.0f;
}

// ---- life ----------------------------------------------------------------------------------------------

void Laser::OnCreate()
{
    pv::SceneObject& object = GetObject();
    myEffect = object.GetComponent<ExplosionEffect>();
    myTrailRender = object.GetComponent<pv::TrailRenderer>();
    m_sprite = object.GetComponent<pv::SpriteRenderer>();
    m_body = object.GetComponent<pv::Body>();
    m_collider = object.GetComponent<pv::CircleCollider>();
    // Baselines for later lives: OnEnable and InActiveGameObject go back to this scale, and the
    // trail time read below undoes the lengthening by LevelUp.
    myLocalScale = GetTransform().GetLocalScale();
    if (const pv::TrailRenderer* trail = myTrailRender.Get())
        trailLength = trail->GetTime();
}

void Laser::OnEnable()
{
    // Every life is adapted to the screen from the creation scale, so a reused laser is neither left
    // unshrunk nor shrunk twice. Before the camera has measured the screen (fScale 0) nothing changes.
    GetTransform().SetLocalScale(myLocalScale);
    if (GameManager::fScale >= 1.0f)
        GameManager::ResizeObjectByScale(GetObject());
}

// An object without a sprite counts as visible, so OnBecameVisible can launch it but
// OnBecameInvisible does not give it back.
bool Laser::SpriteVisible() const
{
    const pv::SpriteRenderer* sprite = m_sprite.Get();
    return sprite == nullptr || sprite->IsVisible();
}

void Laser::OnBecameVisible()
{
    // isVisible keeps a second call in the same life from resetting level and speed.
    if (!isVisible && SpriteVisible())
        Launch();
}

void Laser::OnBecameInvisible()
{
    if (SpriteVisible())
        return; // the trail left the view, not the laser
    isVisible = false;
    InActiveGameObject();
}

void Laser::Launch()
{
    myLevel = LaserLevels::Level00;
    SetTrailColours(LevelColour(LaserLevels::Level00));
    speed = kLaunchSpeed;
    prevSpeed = kLaunchSpeed;
    // A split laser starts one level up. The resets above must come first, since LevelUp builds on
    // myLevel and speed.
    if (GetObject().GetLayer() == GameLayers::kSplitLaser)
        LevelUp();
    GetTransform().SetRotation(0.0f);
    const pv::Vector2 velocity = startVel == pv::Vector2{} ? pv::Vector2{0.0f, -1.0f} * speed : startVel;
    if (pv::Body* body = m_body.Get())
        body->SetVelocity(velocity);
    isVisible = true;
}

void Laser::OnPhysicsStep()
{
    pv::Body* body = m_body.Get();
    if (body == nullptr)
        return;
    pv::Vector2 velocity = body->GetVelocity();
    // A stopped laser has no direction to stretch to prevSpeed, so it is given back instead of
    // hanging in the field.
    if (velocity.Length() == 0.0f)
    {
        velocity = velocity.Normalized() * prevSpeed;
        if (velocity.Length() == 0.0f)
        {
            InActiveGameObject();
            return;
        }
    }
    if (velocity.Length() != prevSpeed)
        body->SetVelocity(velocity.Normalized() * prevSpeed);
    // Taken after the correction, so that ContactX traces the path with the corrected velocity.
    m_stepFrom = body->GetPosition();
    m_stepVelocity = body->GetVelocity();
}

void Laser::OnCollisionEnter(const pv::Collision& collision)
{
    const pv::SceneObject* other = collision.other.Get();
    if (other == nullptr)
        return;
    // Runs before the bar handling, so that on a bar the velocity from BounceOffBar replaces the
    // one RecordHit may set.
    RecordHit(other->GetTag());
    // Tested before LevelUp: the contact that reaches Level05 makes no sparks, the following ones
    // do.
    if (myLevel == LaserLevels::Level05)
    {
        if (ExplosionEffect* effect = myEffect.Get())
        {
            const pv::Vector3 at = GetTransform().GetPosition();
            effect->SpawnExplosion({at.x, at.y}, kLevel5Sparks);
        }
    }
    if (other->CompareTag(kBarTag))
    {
        LevelUp();
        if (myLevel != LaserLevels::Level00)
            ScoreManager::AddScore("Laser", LevelValue(myLevel));
        ++GameStats::laserBarContacts;
        BounceOffBar(*other, ContactX(*other, collision));
    }
}

// Judges hits in separate groups of three, so hits 1 to 3 and 4 to 6 are compared but not 2 to 4.
// All three tags must match, while the heights are compared for the first two only and must be
// exactly equal.
void Laser::RecordHit(const std::string& otherTag)
{
    const auto slot = static_cast<std::size_t>(hitCounter);
    hitName[slot] = otherTag;
    hitPositionY[slot] = GetTransform().GetPosition().y;
    if (hitCounter != 2)
    {
        ++hitCounter;
        return;
    }
    hitCounter = 0;
    const bool sameTags = hitName[0] == hitName[1] && hitName[1] == hitName[2];
    if (sameTags && hitPositionY[0] == hitPositionY[1])
    {
        // Bouncing level between two like objects: send it down.
        if (pv::Body* body = m_body.Get())
            body->SetVelocity(pv::Vector2{body->GetVelocity().x, -1.0f} * speed);
    }
}

// prevSpeed takes the speed before the gain, and OnPhysicsStep holds prevSpeed, so the flight runs
// one gain behind: after the first level the laser still flies at launch speed, and at Level05 it
// holds launch speed + 2.8 while speed is launch speed + 3.0.
void Laser::LevelUp()
{
    if (myLevel == LaserLevels::Level05)
        return;
    myLevel = static_cast<LaserLevels>(LevelValue(myLevel) + 1);
    prevSpeed = speed;
    speed += LevelSpeedStep(myLevel);
    GetEngine().GetTweens().ScaleTo(GetObject(), GetTransform().GetLocalScale() * kLevelUpGrowth,
                                    kLevelUpTweenSeconds);
    if (pv::TrailRenderer* trail = myTrailRender.Get())
        trail->SetTime(trail->GetTime() + kTrailGrowthPerLevel);
    SetTrailColours(LevelColour(myLevel));
}

float Laser::ContactX(const pv::SceneObject& bar, const pv::Collision& collision) const
{
    // The laser's own position has moved on by the rest of the step that made the contact, and the physics
    // engine reports the contact a little inside the bar's skin: the laser's path of that step meets the
    // bar's capsule, grown by the laser's radius, where the laser first touched it.
    const pv::CapsuleCollider* capsule = bar.GetComponent<pv::CapsuleCollider>();
    const pv::CircleCollider* own = m_collider.Get();
    if (capsule != nullptr && own != nullptr)
    {
        const pv::Vector3 scale = bar.GetTransform().GetLossyScale();
        const pv::Vector3 at = bar.GetTransform().GetPosition();
        const float halfHeight = capsule->GetSize().y * 0.5f * std::abs(scale.y);
        // For a collider of 2 by 0.4 at scale 1 and a laser radius of 0.1, halfHeight is 0.2,
        // halfCore 1 - 0.2 = 0.8 and reach 0.3. A collider taller than wide gets a core of 0,
        // which makes it a circle.
        const BarShape shape{
            .centre = pv::Vector2{at.x, at.y} +
                      pv::Vector2{capsule->GetOffset().x * scale.x, capsule->GetOffset().y * scale.y},
            .halfCore = std::max(0.0f, capsule->GetSize().x * 0.5f * std::abs(scale.x) - halfHeight),
            .reach = halfHeight + own->GetRadius() * std::abs(GetTransform().GetLossyScale().x)};
        const float step = GetEngine().GetClock().GetFixedDeltaTime();
        // Looks two steps ahead; steps of 0.02 s would make the limit 0.04 s. With no touch found,
        // the mean x of the contact points serves, or the laser's own x if there are none.
        if (const std::optional<float> t = FirstTouch(shape, m_stepFrom, m_stepVelocity, 2.0f * step))
            return m_stepFrom.x + m_stepVelocity.x * *t;
    }
    if (collision.pointCount <= 0)
        return GetTransform().GetPosition().x;
    float sum = 0.0f;
    for (int i = 0; i < collision.pointCount; ++i)
        sum += collision.points[i].x;
    return sum / static_cast<float>(collision.pointCount);
}

void Laser::BounceOffBar(const pv::SceneObject& bar, float contactX)
{
    const pv::CapsuleCollider* capsule = bar.GetComponent<pv::CapsuleCollider>();
    const float width = capsule != nullptr ? capsule->GetSize().x : 1.0f;
    const pv::Vector3 barAt = bar.GetTransform().GetPosition();
    GetObject().SetTag(kBouncedTag);
    GetObject().SetLayer(GameLayers::kBouncedLaser);
    // HitFactor against an upward 1 gives the angle: 0.75 becomes (0.75, 1) / 1.25 = (0.6, 0.8).
    // The laser thus leaves upward wherever it hit, flatter toward the edges.
    const pv::Vector2 direction =
        pv::Vector2{HitFactor({contactX, barAt.y}, {barAt.x, barAt.y}, width), 1.0f}.Normalized();
    storedVelocity = direction * speed;
    if (pv::Body* body = m_body.Get())
        body->SetVelocity(storedVelocity);
}

void Laser::SetTrailColours(const pv::Color& colour)
{
    if (pv::TrailRenderer* trail = myTrailRender.Get())
        trail->SetColors(colour.WithAlpha(1.0f), colour.WithAlpha(0.0f));
}

void Laser::InActiveGameObject()
{
    // Handing the object to the pool could hide it and lead back here through OnBecameInvisible;
    // the flag makes such an inner call return at once.
    if (m_givingBack)
        return;
    m_givingBack = true;
    isVisible = false;
    // Otherwise a reused laser could launch with the last life's velocity instead of straight
    // down.
    startVel = {};
    pv::SceneObject& object = GetObject();
    // Launch reads the layer, so a split laser's layer must not carry over and grant the next life
    // a level.
    object.SetLayer(GameLayers::kLaser);
    // A give-back during the level-up tween must not leave the tween to finish on the next life.
    GetEngine().GetTweens().KillTransformTweensOf(object);
    if (pv::TrailRenderer* trail = myTrailRender.Get())
    {
        trail->Clear();
        trail->SetTime(trailLength);
    }
    GetTransform().SetLocalScale(myLocalScale);
    if (CObjectPoolingManager* pool = CObjectPoolingManager::instance())
        pool->InactivateAGameObjectInPool(object);
    m_givingBack = false;
}
