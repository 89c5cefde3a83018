#pragma once
// The game's ball. Enemies fire lasers straight down; a laser that touches the bar rises one level (up to 5),
// grows, speeds up, changes its trail colour, scores and from then on bounces around the field breaking
// blocks. The physics engine does the flying and the wall and brick bounces; the laser only holds the length
// of its velocity and aims itself off the bar by the contact point. Lasers are pooled and never destroyed.

#include "client/game/LaserLevels.h"
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

#include <array>
#include <cstdint>
#include <string>

class ExplosionEffect;

namespace pv
{
class Body;
class CircleCollider;
class SceneObject;
class SpriteRenderer;
class TrailRenderer;
} // namespace pv

class Laser : public pv::Component
{
public:
    /// Tag of the bar.
    static constexpr const char* kBarTag = "Swipe Bar";
    /// Tag of a laser that has bounced off the bar (kept in later lives).
    static constexpr const char* kBouncedTag = "SwipeLaser";
    /// Speed at launch, units per second.
    static constexpr float kLaunchSpeed = 3.0f;

    // ---- fields -------------------------------------------------------------------------------------
    pv::Ref<pv::TrailRenderer> myTrailRender;
    /// Target speed of the current level.
    float speed = kLaunchSpeed;
    /// Speed of the previous level: the speed the laser is held at.
    float prevSpeed = kLaunchSpeed;
    /// Velocity given at the last bar contact.
    pv::Vector2 storedVelocity;
    /// Tags of the last three contacts, and the laser's own height at them.
    std::array<std::string, 3> hitName;
    std::array<float, 3> hitPositionY{};
    std::int32_t hitCounter = 0;
    /// Velocity to launch with; zero means straight down.
    pv::Vector2 startVel;
    LaserLevels myLevel = LaserLevels::Level00;
    pv::Ref<ExplosionEffect> myEffect;
    /// Launched in this life.
    bool isVisible = false;
    /// Local scale and trail time at creation.
    pv::Vector3 myLocalScale;
    float trailLength = 0.0f;

    // ---- operations ---------------------------------------------------------------------------------
    /// Sets the body's velocity and keeps it as the launch velocity.
    void SetStartVelocity(const pv::Vector2& velocity);
    /// The body's current velocity.
    pv::Vector2 GetNowVelocity() const;
    /// Horizontal part of the bounce direction: (ballPos.x - swipePos.x) / swipeWidth x 3.
    static float HitFactor(const pv::Vector2& ballPos, const pv::Vector2& swipePos, float swipeWidth);
    /// Gives the laser back to the pool: not launched, layer 8, trail cleared, creation scale and trail time.
    void InActiveGameObject();
    /// Trail colour of a level (alpha 1 at the head; the end of the trail is the same colour at alpha 0).
    static pv::Color LevelColour(LaserLevels level);
    /// Speed added when a level is reached.
    static float LevelSpeedStep(LaserLevels level);

    void OnCreate() override;
    void OnEnable() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const pv::Collision& collision) override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;

private:
    void Launch();
    void LevelUp();
    void RecordHit(const std::string& otherTag);
    /// Aims the laser by where it met the bar: contactX is the x of the contact point.
    void BounceOffBar(const pv::SceneObject& bar, float contactX);
    /// The x where the laser met the bar in this contact: where its path of the step that made the contact
    /// first touched the bar's capsule, else the contact's point.
    float ContactX(const pv::SceneObject& bar, const pv::Collision& collision) const;
    void SetTrailColours(const pv::Color& colour);
    bool SpriteVisible() const;

    pv::Ref<pv::Body> m_body;
    pv::Ref<pv::SpriteRenderer> m_sprite;
    pv::Ref<pv::CircleCollider> m_collider;
    /// Where the laser stood and how it flew at the start of the current physics step.
    pv::Vector2 m_stepFrom;
    pv::Vector2 m_stepVelocity;
    bool m_givingBack = false;
};
