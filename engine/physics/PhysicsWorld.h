#pragma once

// The 2D physics system over Box2D 2.4.
//
// Design: one b2World per engine. Body and collider components register themselves from their enable and
// disable hooks; the world holds plain pointers to the registered ones only between those hooks, and
// Box2D fixtures point back to their collider for the same span. Each physics step runs:
//   1. sync in: colliders whose settings changed are rebuilt; every body or own static body whose
//      position or rotation changed since it was last synced is teleported to it (velocity kept) and its
//      colliders are rebuilt when the world scale changed; a changed object layer re-filters its fixtures;
//   2. the Box2D step; the contact filter keeps triggers out of Box2D and applies the layer matrix, the
//      listener records solid contacts that begin. A pair of colliders that touches through a rebuild of
//      either (a scale change) keeps touching: it sends no second collision enter (see ContactRelay);
//   3. sync out: dynamic bodies, and kinematic ones with a velocity, write their pose to the transform;
//   4. trigger pass: every trigger collider queries the broad-phase with its shapes' bounds and tests each
//      candidate exactly with b2TestOverlap. All triggers are found this way, whatever the body types (Box2D
//      makes no contact between two non-dynamic bodies), so enter, stay and exit follow one rule;
//   5. delivery: collision enters in Box2D's order, then trigger changes in the order of the pairs'
//      collider serials. Each event goes to both objects' components; a receiver that is disabled, inactive
//      or being destroyed by then is skipped, and an enter or stay whose colliders were disabled by an
//      earlier event of the step is dropped.
// All buffers are kept across steps, so a step in steady state allocates nothing.
//
// Trigger speed limit: triggers are tested on the poses at the end of each step only, never swept. A
// collider of extent 2r along its path (a circle's diameter) overlaps a trigger of thickness t along that
// path over 2r + t of travel, so it is seen on at least one step as long as
//     speed x step <= 2r + t        (speed <= TriggerSpeedLimit(r, t, step))
// and may pass unseen when it moves farther than that in one step. At the default step of 0.02 s a circle
// of radius 0.1 meets a trigger of thickness 0.05 for sure up to 12.5 units per second. The limit holds for
// the relative speed of the two colliders and at every time scale (the step is game time). Continuous
// collision (Body::SetBullet) sweeps solid contacts only.

#include "engine/core/EngineSystem.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/physics/ContactRelay.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/TriggerTracker.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace pv
{

class Body;
class Collider;
class Engine;
enum class BodyType : std::uint8_t;

/// Box2D's body type for ours (defined with Body).
b2BodyType ToB2(BodyType type);

/// The physics system (see the file comment). Add it with Engine::AddSystem<PhysicsWorld>() or let the
/// first body or collider add it through PhysicsWorld::Of.
class PhysicsWorld final : public EngineSystem
{
public:
    /// Mask of every layer.
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The engine's physics world, added on first use.
    static PhysicsWorld& Of(Engine& engine);

    /// Gravity, units per second squared ((0, 0) by default).
    Vector2 GetGravity() const;
    void SetGravity(const Vector2& gravity);
    /// Solver iterations per step (8 velocity, 3 position by default).
    void SetIterations(int velocityIterations, int positionIterations);
    /// Approach speed (units per second) above which restitution applies; low by default (0.01) so that
    /// bouncing bodies keep bouncing at slow speeds. Applies to colliders built from now on.
    void SetRestitutionThreshold(float speed);
    float GetRestitutionThreshold() const { return m_restitutionThreshold; }

    /// The layer matrix.
    const LayerMatrix& GetLayerMatrix() const { return m_layers; }
    /// Replaces the layer matrix; existing contacts and overlaps are re-checked at the next step.
    void SetLayerMatrix(const LayerMatrix& matrix);
    /// Switches one pair of layers on or off.
    void SetLayersInteract(int a, int b, bool interacts);

    /// Steps the world now by dt seconds and delivers its events (the engine calls this each physics step;
    /// tests may call it directly). Not allowed from inside a collision or trigger hook.
    void Step(float dt);

    /// First collider (by enable order) on a layer of the mask whose shapes contain the point.
    Ref<Collider> OverlapPoint(const Vector2& point, std::uint32_t layerMask = kAllLayers,
                               bool includeTriggers = true);
    /// Every such collider, appended to out in enable order.
    void OverlapPointAll(const Vector2& point, std::vector<Ref<Collider>>& out,
                         std::uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    /// First collider overlapping a box (centre, full size, rotation in degrees).
    Ref<Collider> OverlapBox(const Vector2& center, const Vector2& size, float degrees = 0.0f,
                             std::uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    /// Every collider overlapping the box, appended to out in enable order.
    void OverlapBoxAll(const Vector2& center, const Vector2& size, float degrees,
                       std::vector<Ref<Collider>>& out, std::uint32_t layerMask = kAllLayers,
                       bool includeTriggers = true);

    /// Highest speed (units per second) at which a collider of half-extent `radius` along its path always
    /// meets a trigger of `thickness` along that path on some step end: (2 x radius + thickness) / step.
    static constexpr float TriggerSpeedLimit(float radius, float thickness, float step = 0.02f)
    {
        return (2.0f * radius + thickness) / step;
    }

    /// Brings Box2D up to date with the transforms and collider settings (every step and query does this).
    void SyncTransforms();
    /// Step fraction of the last frame for interpolation (0..1).
    float GetInterpolationAlpha() const { return m_alpha; }
    /// The Box2D world (for diagnostics; do not create or destroy bodies through it).
    const b2World& GetB2World() const { return *m_world; }

    void OnAttach(Engine& engine) override;
    void OnPhysicsStep(float dt) override;
    void OnAfterPhysics(float alpha) override;
    void OnShutdown() override;

private:
    friend class Body;
    friend class Collider;

    // Registration from the components' hooks.
    void RegisterBody(Body& body);
    void UnregisterBody(Body& body);
    void DestroyBody(Body& body);
    void RegisterCollider(Collider& collider);
    void UnregisterCollider(Collider& collider);
    void MarkDirty(Collider& collider);

    // Step parts.
    void SyncBody(Body& body);
    void SyncOwnBody(Collider& collider);
    void Rebuild(Collider& collider);
    void DestroyFixtures(Collider& collider);
    void DestroyOwnBody(Collider& collider);
    void Refilter(Collider& collider);
    void WriteBack();
    void FindTriggerOverlaps();
    void Deliver();
    void DeliverCollisions();
    void DeliverTriggers(std::span<const TriggerChange> changes);
    template <class Test>
    void CollectMatches(const b2AABB& bounds, std::uint32_t layerMask, bool includeTriggers,
                        std::vector<Ref<Collider>>& out, bool firstOnly, Test&& test);
    void CollectPoint(const Vector2& point, std::uint32_t layerMask, bool includeTriggers,
                      std::vector<Ref<Collider>>& out, bool firstOnly);
    void CollectBox(const Vector2& center, const Vector2& size, float degrees, std::uint32_t layerMask,
                    bool includeTriggers, std::vector<Ref<Collider>>& out, bool firstOnly);

    std::unique_ptr<b2World> m_world;
    LayerMatrix m_layers;
    ContactRelay m_relay;
    TriggerTracker m_triggers;
    Engine* m_engine = nullptr;
    int m_velocityIterations = 8;
    int m_positionIterations = 3;
    float m_restitutionThreshold = 0.01f;
    float m_alpha = 0.0f;
    std::uint32_t m_nextSerial = 0;
    bool m_stepping = false;

    std::vector<Body*> m_bodies;               // registered (enabled) bodies
    std::vector<Collider*> m_colliders;        // registered (enabled) colliders
    std::vector<Collider*> m_triggerColliders; // registered colliders built as triggers
    std::vector<Collider*> m_dirty;            // registered colliders waiting for a rebuild
    std::vector<b2Fixture*> m_candidates;      // broad-phase results, reused
    std::vector<Ref<Collider>> m_matches;      // query results, reused
};

} // namespace pv
