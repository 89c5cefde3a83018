/*
 * Flies a pooled ball through repeated lives. OnEnable restores its size, OnBecameVisible launches
 * it, OnPhysicsStep corrects its speed, and InActiveGameObject resets it and hands it to the pool.
 * A bar contact runs LevelUp before scoring and aiming, so the points and the bounce use the new
 * level. Two speeds are kept: speed goes into the bounce, while prevSpeed, one level behind after
 * a rise, is what OnPhysicsStep holds the ball to.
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
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace
{
constexpr float kLevelUpGrowth = 1.1f;
constexpr float kLevelUpTweenSeconds = 0.1f;
constexpr float kTrailGrowthPerLevel = 0.015f;
// Same values as the level 5 trail in LevelColour; change both together to keep sparks and trail
// matching.
constexpr pv::Color kLevel5Sparks{0.75f, 0.59f, 1.0f, 1.0f};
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

// The steps shrink, so speed climbs from 3 to 4, 4.8, 5.4, 5.8 and 6 over the five levels.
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

// The width must not be zero. A hit 0.5 right of the centre of a bar 2 wide gives 0.75; a hit at
// the right end gives 1.5 for any width.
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

// Both visibility handlers ask the sprite itself, because the trail can enter or leave the view
// separately. Without a sprite this returns true: the laser launches, but leaving the view does
// not give it back.
bool Laser::SpriteVisible() const
{
    const pv::SpriteRenderer* sprite = m_sprite.Get();
    return sprite == nullptr || sprite->IsVisible();
}

void Laser::OnBecameVisible()
{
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
    // A split laser starts one level up. This must follow the resets above, which would undo it:
    // speed becomes 4 and prevSpeed stays 3.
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
    if (velocity.Length() == 0.0f)
    {
        // Rescaling needs a direction. If normalising still gives zero, the laser goes back to the
        // pool instead of standing still in the field.
        velocity = velocity.Normalized() * prevSpeed;
        if (velocity.Length() == 0.0f)
        {
            InActiveGameObject();
            return;
        }
    }
    if (velocity.Length() != prevSpeed)
        body->SetVelocity(velocity.Normalized() * prevSpeed);
}

void Laser::OnCollisionEnter(const pv::Collision& collision)
{
    const pv::SceneObject* other = collision.other.Get();
    if (other == nullptr)
        return;
    // Comes before the bar handling, so that when the bar is the third contact BounceOffBar
    // overrides the downward push made in here.
    RecordHit(other->GetTag());
    // Tested before LevelUp, so the contact that reaches level 5 makes no sparks; later ones do.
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
        BounceOffBar(*other);
    }
}

// Contacts are collected in groups of three and compared only when a group is full, so the slots
// run 0, 1, 2 and start over.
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
    // The push matters only as a direction: with x 3 and speed 4 it is (12, -4), which the next
    // physics step at prevSpeed 3 cuts to about (2.85, -0.95).
    if (sameTags && hitPositionY[0] == hitPositionY[1])
    {
        // Bouncing level between two like objects: send it down.
        if (pv::Body* body = m_body.Get())
            body->SetVelocity(pv::Vector2{body->GetVelocity().x, -1.0f} * speed);
    }
}

void Laser::LevelUp()
{
    if (myLevel == LaserLevels::Level05)
        return;
    myLevel = static_cast<LaserLevels>(LevelValue(myLevel) + 1);
    // Saved before the step is added, so prevSpeed trails by a level: the first rise gives 3 and
    // 4, the fifth 5.8 and 6. At level 5 the early return changes neither, so the laser stays held
    // at 5.8.
    prevSpeed = speed;
    speed += LevelSpeedStep(myLevel);
    GetEngine().GetTweens().ScaleTo(GetObject(), GetTransform().GetLocalScale() * kLevelUpGrowth,
                                    kLevelUpTweenSeconds);
    if (pv::TrailRenderer* trail = myTrailRender.Get())
        trail->SetTime(trail->GetTime() + kTrailGrowthPerLevel);
    SetTrailColours(LevelColour(myLevel));
}

void Laser::BounceOffBar(const pv::SceneObject& bar)
{
    const pv::CapsuleCollider* capsule = bar.GetComponent<pv::CapsuleCollider>();
    const float width = capsule != nullptr ? capsule->GetSize().x : 1.0f;
    const pv::Vector3 own = GetTransform().GetPosition();
    const pv::Vector3 barAt = bar.GetTransform().GetPosition();
    GetObject().SetTag(kBouncedTag);
    GetObject().SetLayer(GameLayers::kBouncedLaser);
    // The upward part is fixed at 1, so the laser leaves upwards wherever it hits. A factor of
    // 0.75 gives (0.6, 0.8), and at speed 4 a velocity of (2.4, 3.2).
    const pv::Vector2 direction =
        pv::Vector2{HitFactor({own.x, own.y}, {barAt.x, barAt.y}, width), 1.0f}.Normalized();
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
    // Stops a nested call, such as one through OnBecameInvisible while the pool is taking the
    // object back.
    if (m_givingBack)
        return;
    m_givingBack = true;
    isVisible = false;
    startVel = {};
    pv::SceneObject& object = GetObject();
    // Launch reads the layer, so a laser left on the split layer would begin its next life a level
    // up.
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
