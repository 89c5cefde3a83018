/*
 * Keeps a Box2D world in step with the scene: registered bodies and colliders get Box2D bodies and
 * fixtures, and the results flow back as transforms and events. Registration only marks colliders
 * dirty; their fixtures are built when transforms are next synced, at the start of a step or a
 * query. A step syncs transforms in, runs Box2D while the relay records contacts, writes poses
 * back, searches for trigger overlaps itself, and only then calls the handlers. Serial numbers
 * given at registration tell a collider from its earlier registrations and fix the order of query
 * results. The candidate list is scratch space shared by the trigger search and the queries.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Collision.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TriggerContact.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ShapeSet.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <cassert>
#include <numbers>

namespace pv
{

namespace
{

// Transform rotations are in degrees and Box2D angles in radians: multiply going in (90 becomes
// about 1.5708), divide coming back.
constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

// ---- helpers --------------------------------------------------------------------------------------------

template <class T>
void SwapRemove(std::vector<T*>& list, std::int32_t& index, std::int32_t T::*indexField)
{
    // An index of -1 means "not listed", so callers may remove without checking first.
    if (index < 0)
    {
        return;
    }
    // The last element fills the gap, so removal takes constant time but does not keep the order:
    // removing A (index 0) from [A, B, C] gives [C, B], with C's index set to 0.
    T* last = list.back();
    list[static_cast<std::size_t>(index)] = last;
    last->*indexField = index;
    list.pop_back();
    // `index` refers to the removed element's own field. This must come last, because when that
    // element is also the last one the line that updates `last` writes its old index back.
    index = -1;
}

// Colliders are built from the x and y of the world scale; z has no meaning in 2D and is dropped.
Vector2 ScaleOf(const Transform& transform)
{
    const Vector3 s = transform.GetLossyScale();
    return {s.x, s.y};
}

// Broad-phase collector: every fixture whose fat bounds touch the query box.
class CandidateCollector final : public b2QueryCallback
{
public:
    // Keeps a pointer to the list, so the list must outlive the collector. It is appended to, not
    // cleared.
    explicit CandidateCollector(std::vector<b2Fixture*>& out) : m_out(&out) {}
    bool ReportFixture(b2Fixture* fixture) override
    {
        m_out->push_back(fixture);
        // Returning false would end the Box2D query at this fixture.
        return true;
    }

private:
    std::vector<b2Fixture*>* m_out;
};

// Largest separation of B's vertices from A's edges (negative: B reaches inside every edge of A).
float MaxSeparation(const b2PolygonShape& a, const b2Transform& xfA, const b2PolygonShape& b,
                    const b2Transform& xfB)
{
    // With B's vertices brought into A's frame, A's normals and vertices can be used as stored.
    const b2Transform xf = b2MulT(xfA, xfB); // B in A's frame
    float best = -b2_maxFloat;
    for (int i = 0; i < a.m_count; ++i)
    {
        const b2Vec2 n = a.m_normals[i];
        // For each edge of A, finds the vertex of B lying furthest behind it; the largest of these
        // values over all edges is the result. Two unit boxes 0.8 apart in x: the facing edge
        // gives 0.3 - 0.5 = -0.2, the others -1 and -1.8, so the result is -0.2.
        float deepest = b2_maxFloat;
        for (int j = 0; j < b.m_count; ++j)
        {
            deepest = std::min(deepest, b2Dot(n, b2Mul(xf, b.m_vertices[j]) - a.m_vertices[i]));
        }
        best = std::max(best, deepest);
    }
    return best;
}

// Interiors closer than this still count as touching, not overlapping (edges shared by a grid of boxes).
constexpr float kTouchTolerance = 1e-4f;

// True when the two shapes' interiors meet (shapes that only touch do not count). Polygons are tested on
// their true outline, without the skin Box2D adds for the solver.
bool ShapesOverlap(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB)
{
    if (a.GetType() == b2Shape::e_polygon && b.GetType() == b2Shape::e_polygon)
    {
        const auto& pa = static_cast<const b2PolygonShape&>(a);
        const auto& pb = static_cast<const b2PolygonShape&>(b);
        // Both directions are needed, since the separating line may lie along an edge of either
        // polygon. Boxes that share an edge give about 0, which is not below -0.0001, so they do
        // not overlap.
        return MaxSeparation(pa, xfA, pb, xfB) < -kTouchTolerance &&
               MaxSeparation(pb, xfB, pa, xfA) < -kTouchTolerance;
    }
    b2DistanceInput input;
    input.proxyA.Set(&a, 0);
    input.proxyB.Set(&b, 0);
    input.transformA = xfA;
    input.transformB = xfB;
    // Without radii the distance runs between the cores of the shapes. A circle's core is its
    // centre, so circle radii are added back below, while the skin of a polygon stays out.
    input.useRadii = false;
    b2SimplexCache cache;
    // A count of 0 marks the cache as empty, so b2Distance starts from scratch rather than reading
    // uninitialised indices.
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    const float radiusA = a.GetType() == b2Shape::e_circle ? a.m_radius : 0.0f;
    const float radiusB = b.GetType() == b2Shape::e_circle ? b.m_radius : 0.0f;
    // Two circles of radius 0.5 with centres 0.9 apart overlap, as 0.9 < 0.9999; at 1.0 apart they
    // only touch.
    return output.distance < radiusA + radiusB - kTouchTolerance;
}

bool Receives(const Component& component)
{
    return component.IsActiveAndEnabled() && !component.IsDestroying();
}

template <class Fn>
void SendToObject(SceneObject& object, Fn&& fn)
{
    const std::size_t count =
        object.GetComponentCount(); // components added by a handler wait for the next event
    for (std::size_t i = 0; i < count; ++i)
    {
        Component& component = object.GetComponentAt(i);
        // Checked right before each call, so a component disabled by an earlier handler of the
        // same event is passed over.
        if (Receives(component))
        {
            fn(component);
        }
    }
}

} // namespace

// ---- construction -------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : m_world(std::make_unique<b2World>(b2Vec2(0.0f, 0.0f))), m_relay(m_layers)
{
    m_world->SetAllowSleeping(false); // stay events and moved triggers need every body awake
    // Box2D stores only the pointer, so the relay has to stay at this address for as long as the
    // world steps.
    m_world->SetContactFilter(&m_relay);
    m_world->SetContactListener(&m_relay);
    // These sizes only avoid early reallocation; they are not limits.
    m_bodies.reserve(256);
    m_colliders.reserve(512);
    m_triggerColliders.reserve(64);
    m_dirty.reserve(256);
    m_candidates.reserve(256);
    m_matches.reserve(64);
}

PhysicsWorld::~PhysicsWorld()
{
    // Components still registered (an engine torn down without its shutdown) forget their Box2D objects;
    // the b2World frees them.
    for (Body* body : m_bodies)
    {
        body->m_world = nullptr;
        body->m_body = nullptr;
        body->m_colliders.clear();
        body->m_registryIndex = -1;
    }
    for (Collider* collider : m_colliders)
    {
        collider->m_world = nullptr;
        collider->m_attachedBody = nullptr;
        collider->m_ownBody = nullptr;
        // Loops over m_fixtures stop at this count, so zeroing it is enough to keep the stale
        // fixture pointers from being read.
        collider->m_fixtureCount = 0;
        collider->m_registryIndex = -1;
        collider->m_triggerIndex = -1;
    }
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine)
{
    return engine.AddSystem<PhysicsWorld>();
}

// ---- settings -----------------------------------------------------------------------------------------

Vector2 PhysicsWorld::GetGravity() const
{
    const b2Vec2 g = m_world->GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(const Vector2& gravity)
{
    m_world->SetGravity({gravity.x, gravity.y});
}

// Values below 1 are raised to 1, so each solver phase is given at least one pass.
void PhysicsWorld::SetIterations(int velocityIterations, int positionIterations)
{
    m_velocityIterations = std::max(1, velocityIterations);
    m_positionIterations = std::max(1, positionIterations);
}

// Rebuild copies this value into each fixture, so a change reaches a collider when its fixtures
// are next built. Negative speeds become 0.
void PhysicsWorld::SetRestitutionThreshold(float speed)
{
    m_restitutionThreshold = std::max(0.0f, speed);
}

// The new table is stored before the refilter. Box2D then checks existing contacts again and looks
// for newly allowed pairs during the next step; the trigger search reads the table directly.
void PhysicsWorld::SetLayerMatrix(const LayerMatrix& matrix)
{
    m_layers = matrix;
    for (Collider* collider : m_colliders)
    {
        Refilter(*collider);
    }
}

// Works on a copy and goes through SetLayerMatrix, so each call refilters every collider. To
// change many pairs, fill one matrix and set it once.
void PhysicsWorld::SetLayersInteract(int a, int b, bool interacts)
{
    LayerMatrix matrix = m_layers;
    matrix.SetInteracts(a, b, interacts);
    SetLayerMatrix(matrix);
}

// ---- engine hooks -------------------------------------------------------------------------------------

void PhysicsWorld::OnAttach(Engine& engine)
{
    m_engine = &engine;
}

void PhysicsWorld::OnPhysicsStep(float dt)
{
    Step(dt);
}

// Values outside the range are clamped, so 1.2 is stored as 1.
void PhysicsWorld::OnAfterPhysics(float alpha)
{
    m_alpha = std::clamp(alpha, 0.0f, 1.0f);
}

void PhysicsWorld::OnShutdown()
{
    m_triggers.Clear();
    m_relay.Clear();
}

// ---- registration -------------------------------------------------------------------------------------

void PhysicsWorld::RegisterBody(Body& body)
{
    // A body that already belongs to a world, this one or another, is left as it is.
    if (body.m_world != nullptr)
    {
        return;
    }
    Transform& transform = body.GetTransform();
    const Vector3 p = transform.GetPosition();
    b2BodyDef def;
    def.type = ToB2(body.GetType());
    def.position.Set(p.x, p.y);
    def.angle = transform.GetRotation() * kRadiansPerDegree;
    body.m_world = this;
    body.m_body = m_world->CreateBody(&def);
    body.ApplySettings();
    // Records the version just read, so the next SyncBody does not take the starting pose for a
    // move.
    body.m_syncedVersion = transform.GetVersion();
    body.m_builtScale = ScaleOf(transform);
    // Previous and current pose start out equal, so there is no older pose to blend from.
    body.m_previousPosition = body.m_currentPosition = {p.x, p.y};
    body.m_previousAngle = body.m_currentAngle = def.angle;
    body.RecordSyncedPose();
    body.m_simulated = false;
    body.m_registryIndex = static_cast<std::int32_t>(m_bodies.size());
    m_bodies.push_back(&body);
    // The move itself happens in Rebuild, at the next SyncTransforms.
    body.MarkCollidersDirty(); // colliders of the object move from their own static bodies onto this one
}

void PhysicsWorld::UnregisterBody(Body& body)
{
    if (body.m_world != this)
    {
        return;
    }
    // Keep the motion so that re-enabling the body resumes it.
    body.m_velocity = body.GetVelocity();
    body.m_angularVelocity = body.GetAngularVelocity();
    // Fixtures go first: DestroyBody frees whatever is still attached, which would leave dangling
    // pointers in the colliders. Each collider is marked dirty so that the next sync gives it a
    // static body of its own.
    for (Collider* collider : body.m_colliders)
    {
        DestroyFixtures(*collider);
        collider->m_attachedBody = nullptr;
        MarkDirty(*collider);
    }
    body.m_colliders.clear();
    m_world->DestroyBody(body.m_body);
    body.m_body = nullptr;
    SwapRemove(m_bodies, body.m_registryIndex, &Body::m_registryIndex);
    body.m_world = nullptr;
}

// Creates no fixtures yet; the collider joins the simulation at the next SyncTransforms. Each
// registration takes a new serial, so a collider that was disabled and enabled again is not
// mistaken for its earlier self in pending events.
void PhysicsWorld::RegisterCollider(Collider& collider)
{
    if (collider.m_world != nullptr)
    {
        return;
    }
    collider.m_world = this;
    collider.m_serial = ++m_nextSerial;
    collider.m_registryIndex = static_cast<std::int32_t>(m_colliders.size());
    m_colliders.push_back(&collider);
    MarkDirty(collider);
}

void PhysicsWorld::UnregisterCollider(Collider& collider)
{
    if (collider.m_world != this)
    {
        return;
    }
    // The fixtures may sit on a Body's b2Body or on the collider's own one, so they are removed
    // before either link is dropped.
    DestroyFixtures(collider);
    DestroyOwnBody(collider);
    if (Body* body = collider.m_attachedBody)
    {
        std::erase(body->m_colliders, &collider);
        collider.m_attachedBody = nullptr;
    }
    // The dirty list holds raw pointers, so an unregistered collider must not stay in it until the
    // next sync.
    if (collider.m_dirty)
    {
        std::erase(m_dirty, &collider);
        collider.m_dirty = false;
    }
    // Does nothing for a collider that is not a trigger, because its index is -1.
    SwapRemove(m_triggerColliders, collider.m_triggerIndex, &Collider::m_triggerIndex);
    SwapRemove(m_colliders, collider.m_registryIndex, &Collider::m_registryIndex);
    collider.m_world = nullptr;
}

// The flag keeps a collider in the list once, so several changes between two syncs cost a single
// rebuild. Colliders outside this world are ignored.
void PhysicsWorld::MarkDirty(Collider& collider)
{
    if (collider.m_world == this && !collider.m_dirty)
    {
        collider.m_dirty = true;
        m_dirty.push_back(&collider);
    }
}

// ---- sync in ------------------------------------------------------------------------------------------

void PhysicsWorld::SyncTransforms()
{
    // Both of these passes can mark colliders dirty after a scale change, so they run before the
    // dirty list is worked through.
    for (Body* body : m_bodies)
    {
        SyncBody(*body);
    }
    for (Collider* collider : m_colliders)
    {
        if (collider->m_ownBody != nullptr)
        {
            SyncOwnBody(*collider);
        }
        // A new layer leaves the shapes alone, so filtering again is enough and the fixtures
        // survive. Colliders without fixtures pick up their layer in Rebuild.
        if (collider->m_fixtureCount > 0 && collider->m_layer != collider->GetObject().GetLayer())
        {
            Refilter(*collider);
        }
    }
    // Rebuilding may not add to the list, so a plain index walk is safe.
    // Contacts that end while fixtures are rebuilt keep their pair touching (see ContactRelay).
    m_relay.SetRebuilding(true);
    for (std::size_t i = 0; i < m_dirty.size(); ++i)
    {
        Collider& collider = *m_dirty[i];
        // Without this reset MarkDirty would never list the collider again.
        collider.m_dirty = false;
        Rebuild(collider);
    }
    m_relay.SetRebuilding(false);
    m_dirty.clear();
}

void PhysicsWorld::SyncBody(Body& body)
{
    const Transform& transform = body.GetTransform();
    const std::uint64_t version = transform.GetVersion();
    // An unchanged version means nothing was written since the last sync, which spares resting
    // bodies the comparisons below.
    if (version == body.m_syncedVersion)
    {
        return;
    }
    body.m_syncedVersion = version;
    // A new version need not mean a new pose. If only the scale changed, the body must not be
    // teleported, as that would reset its interpolation.
    if (!body.PoseIsSynced())
    {
        // Moved or turned by code or a tween: a teleport that keeps the velocity and starts the
        // interpolation over.
        const Vector3 p = transform.GetPosition();
        const float angle = transform.GetRotation() * kRadiansPerDegree;
        const b2Vec2 position(p.x, p.y);
        // SetTransform refreshes the broad-phase entry of each fixture on the body, so it is
        // skipped when Box2D already holds exactly this pose.
        if (!(body.m_body->GetPosition() == position) || body.m_body->GetAngle() != angle)
        {
            body.m_body->SetTransform(position, angle);
        }
        body.m_previousPosition = body.m_currentPosition = {p.x, p.y};
        body.m_previousAngle = body.m_currentAngle = angle;
        body.RecordSyncedPose();
    }
    const Vector2 scale = ScaleOf(transform);
    // Box2D bodies have no scale; it is baked into the shapes, so a change means building the
    // fixtures again.
    if (!(scale == body.m_builtScale))
    {
        body.m_builtScale = scale;
        for (Collider* collider : body.m_colliders)
        {
            MarkDirty(*collider);
        }
    }
}

// The counterpart of SyncBody for a collider without a Body: its private static body simply
// follows the transform, with no velocity or interpolation to look after.
void PhysicsWorld::SyncOwnBody(Collider& collider)
{
    const Transform& transform = collider.GetTransform();
    const std::uint64_t version = transform.GetVersion();
    if (version == collider.m_syncedVersion)
    {
        return;
    }
    collider.m_syncedVersion = version;
    const Vector3 p = transform.GetPosition();
    collider.m_ownBody->SetTransform({p.x, p.y}, transform.GetRotation() * kRadiansPerDegree);
    // The built scale is not updated here; Rebuild does that when it makes the new shapes.
    if (!(ScaleOf(transform) == collider.m_builtScale))
    {
        MarkDirty(collider);
    }
}

// Replaces the fixtures from the collider's present state. They go on the object's Body if it is
// registered here, otherwise on a static body owned by the collider, so this is also where a
// collider changes from one to the other.
void PhysicsWorld::Rebuild(Collider& collider)
{
    DestroyFixtures(collider);
    SceneObject& object = collider.GetObject();
    const Transform& transform = object.GetTransform();
    Body* body = object.GetComponent<Body>();
    // A Body that is not registered in this world has no b2Body to attach to here, so the collider
    // is treated as having none.
    if (body != nullptr && body->m_world != this)
    {
        body = nullptr;
    }

    b2Body* target = nullptr;
    if (body != nullptr)
    {
        DestroyOwnBody(collider);
        if (collider.m_attachedBody != body)
        {
            // Leaves the former Body's list, so that only one Body ever holds this collider.
            if (collider.m_attachedBody != nullptr)
            {
                std::erase(collider.m_attachedBody->m_colliders, &collider);
            }
            body->m_colliders.push_back(&collider);
            collider.m_attachedBody = body;
        }
        target = body->m_body;
    }
    else
    {
        if (collider.m_attachedBody != nullptr)
        {
            std::erase(collider.m_attachedBody->m_colliders, &collider);
            collider.m_attachedBody = nullptr;
        }
        // An existing static body is reused; SyncOwnBody keeps its pose up to date.
        if (collider.m_ownBody == nullptr)
        {
            const Vector3 p = transform.GetPosition();
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(p.x, p.y);
            def.angle = transform.GetRotation() * kRadiansPerDegree;
            collider.m_ownBody = m_world->CreateBody(&def);
            // Stops SyncOwnBody from setting the same pose again until the transform next changes.
            collider.m_syncedVersion = transform.GetVersion();
        }
        target = collider.m_ownBody;
    }

    collider.m_builtScale = ScaleOf(transform);
    collider.m_layer = object.GetLayer();
    // Remembers which kind the fixtures were built as; m_trigger is the requested setting, while
    // the queries and the trigger list go by the built one.
    collider.m_builtTrigger = collider.m_trigger;
    const ShapeSet shapes = collider.BuildShapes(collider.m_builtScale);
    // The collider's own material wins, then the Body's, then the defaults (friction 0.4,
    // restitution 0).
    const PhysicsMaterial material = collider.m_material                     ? *collider.m_material
                                     : (body != nullptr && body->m_material) ? *body->m_material
                                                                             : PhysicsMaterial{};
    b2FixtureDef def;
    def.friction = material.friction;
    def.restitution = material.restitution;
    def.restitutionThreshold = m_restitutionThreshold;
    def.density = collider.m_density;
    def.isSensor = collider.m_trigger;
    // The link from a fixture back to its component; contacts and queries hand out fixtures, and
    // the events need the collider.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&collider);
    for (int i = 0; i < shapes.Count(); ++i)
    {
        // CreateFixture clones the shape, so the local ShapeSet may go away when this method
        // returns.
        def.shape = &shapes.Get(i);
        collider.m_fixtures[static_cast<std::size_t>(i)] = target->CreateFixture(&def);
    }
    collider.m_fixtureCount = shapes.Count();

    // Keeps membership in the trigger list equal to the built kind; a collider that stays a
    // trigger keeps its slot.
    const bool listed = collider.m_triggerIndex >= 0;
    if (collider.m_builtTrigger && !listed)
    {
        collider.m_triggerIndex = static_cast<std::int32_t>(m_triggerColliders.size());
        m_triggerColliders.push_back(&collider);
    }
    else if (!collider.m_builtTrigger && listed)
    {
        SwapRemove(m_triggerColliders, collider.m_triggerIndex, &Collider::m_triggerIndex);
    }
}

void PhysicsWorld::DestroyFixtures(Collider& collider)
{
    for (int i = 0; i < collider.m_fixtureCount; ++i)
    {
        // A reference to the slot, so that the stored pointer itself is cleared. The fixture is
        // asked for its body because that may be either a Body's or the collider's own.
        b2Fixture*& fixture = collider.m_fixtures[static_cast<std::size_t>(i)];
        fixture->GetBody()->DestroyFixture(fixture);
        fixture = nullptr;
    }
    collider.m_fixtureCount = 0;
}

// Destroying a b2Body frees its fixtures too, so callers run DestroyFixtures first to keep
// m_fixtures from dangling.
void PhysicsWorld::DestroyOwnBody(Collider& collider)
{
    if (collider.m_ownBody != nullptr)
    {
        m_world->DestroyBody(collider.m_ownBody);
        collider.m_ownBody = nullptr;
    }
}

void PhysicsWorld::Refilter(Collider& collider)
{
    // Trigger tests and queries compare this stored layer, not the object's, so it is brought up
    // to date together with the contacts.
    collider.m_layer = collider.GetObject().GetLayer();
    for (int i = 0; i < collider.m_fixtureCount; ++i)
    {
        collider.m_fixtures[static_cast<std::size_t>(i)]->Refilter();
    }
}

// ---- step ---------------------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt)
{
    // The flag stays set until delivery has ended, so a handler that calls Step gets an error
    // instead of a nested step that would change the lists being walked.
    if (m_stepping)
    {
        Log::Error("PhysicsWorld::Step called from a physics event; ignored");
        return;
    }
    m_stepping = true;
    SyncTransforms();
    // Contacts of the previous step are dropped just before Box2D reports new ones.
    m_relay.ClearBegins();
    m_world->Step(dt, m_velocityIterations, m_positionIterations);
    m_relay.EndStep();
    // Runs before delivery, so handlers see transforms that match the step they are told about.
    WriteBack();
    FindTriggerOverlaps();
    // Comes last because handlers may run queries, which sync transforms and overwrite the
    // candidate list the trigger search has been using.
    Deliver();
    m_stepping = false;
}

void PhysicsWorld::WriteBack()
{
    for (Body* body : m_bodies)
    {
        const b2Body& b = *body->m_body;
        // Static bodies and kinematic ones at rest are not written back, so their transform stays
        // in charge of the pose.
        const bool moves = body->m_type == BodyType::Dynamic ||
                           (body->m_type == BodyType::Kinematic &&
                            (b.GetLinearVelocity().LengthSquared() > 0.0f || b.GetAngularVelocity() != 0.0f));
        body->m_simulated = moves;
        if (!moves)
        {
            continue;
        }
        const b2Vec2 p = b.GetPosition();
        const float angle = b.GetAngle();
        // Shifted even when the body did not move, so that previous and current become equal once
        // it comes to rest.
        body->m_previousPosition = body->m_currentPosition;
        body->m_previousAngle = body->m_currentAngle;
        const bool moved = !(body->m_currentPosition == Vector2{p.x, p.y});
        const bool turned = body->m_currentAngle != angle;
        body->m_currentPosition = {p.x, p.y};
        body->m_currentAngle = angle;
        // Leaving the transform untouched keeps its version unchanged, so a resting body costs
        // nothing in the next sync.
        if (!moved && !turned)
        {
            continue;
        }
        Transform& transform = body->GetTransform();
        if (transform.GetObject().GetParent() == nullptr)
        {
            // The object has no parent, so local and world pose are the same and one call sets
            // everything. If the angle did not change, the stored degrees are kept, as converting
            // from radians again could alter them by rounding.
            const float degrees = turned ? angle / kRadiansPerDegree : transform.GetLocalRotation();
            transform.SetLocal({p.x, p.y, transform.GetLocalPosition().z}, degrees,
                               transform.GetLocalScale());
        }
        else
        {
            // Under a parent the pose has to go through the world-space setters. The z position is
            // kept, since physics knows only x and y.
            transform.SetPosition({p.x, p.y, transform.GetPosition().z});
            if (turned)
            {
                transform.SetRotation(angle / kRadiansPerDegree);
            }
        }
        // Taken after the writes above; otherwise the next SyncBody would see them as a move made
        // by code.
        body->m_syncedVersion = transform.GetVersion();
        body->RecordSyncedPose();
    }
}

// Looks for overlaps with its own queries rather than Box2D's sensor contacts. Box2D makes no
// contact between two static bodies, whereas a query finds their fixtures, so a trigger and a
// collider that both lack a Body still meet.
void PhysicsWorld::FindTriggerOverlaps()
{
    m_triggers.BeginStep();
    for (Collider* trigger : m_triggerColliders)
    {
        for (int f = 0; f < trigger->m_fixtureCount; ++f)
        {
            const b2Fixture& fixture = *trigger->m_fixtures[static_cast<std::size_t>(f)];
            const b2Transform& xf = fixture.GetBody()->GetTransform();
            b2AABB box;
            fixture.GetShape()->ComputeAABB(&box, xf, 0);
            m_candidates.clear();
            CandidateCollector collector(m_candidates);
            m_world->QueryAABB(&collector, box);
            for (b2Fixture* candidate : m_candidates)
            {
                Collider* other = ContactRelay::ColliderOf(candidate);
                // Skips the trigger itself, other colliders on the same object, and layers that do
                // not interact. The cheap checks come before the exact shape test.
                if (other == nullptr || other == trigger || &other->GetObject() == &trigger->GetObject() ||
                    !m_layers.Interacts(trigger->m_layer, other->m_layer))
                {
                    continue;
                }
                if (ShapesOverlap(*fixture.GetShape(), xf, *candidate->GetShape(),
                                  candidate->GetBody()->GetTransform()))
                {
                    // One pair can arrive several times, as two triggers find each other and a
                    // collider may have several fixtures; the serials identify the pair.
                    m_triggers.Add(trigger->m_serial, *trigger, other->m_serial, *other);
                }
            }
        }
    }
}

// ---- delivery -----------------------------------------------------------------------------------------

namespace
{

// The collider is still the one that took part in the step and may still send and receive events.
bool IsLive(const Ref<Collider>& ref, std::uint32_t serial)
{
    const Collider* collider = ref.Get();
    // The serial check rejects a collider that a handler unregistered and registered again after
    // the step.
    return collider != nullptr && collider->GetSerial() == serial && collider->IsInWorld() &&
           collider->IsActiveAndEnabled() && !collider->IsDestroying();
}

} // namespace

void PhysicsWorld::Deliver()
{
    DeliverCollisions();
    // Collision handlers have all run by now, so whatever they disabled or destroyed is taken into
    // account by the trigger events.
    DeliverTriggers(m_triggers.EndStep());
}

void PhysicsWorld::DeliverCollisions()
{
    const std::vector<ContactRelay::Begin>& begins = m_relay.Begins();
    // Handlers run inside this loop. Step refuses calls from them, so the list is not cleared for
    // a new step while it is being walked.
    for (std::size_t i = 0; i < begins.size(); ++i)
    {
        const ContactRelay::Begin& begin = begins[i];
        // Checked once per contact, not per side: if the first side's handler disables a collider,
        // the second side is still told about the hit.
        if (!IsLive(begin.a, begin.serialA) || !IsLive(begin.b, begin.serialB))
        {
            continue;
        }
        for (int side = 0; side < 2; ++side)
        {
            Collider* selfPtr = side == 0 ? begin.a.Get() : begin.b.Get();
            Collider* otherPtr = side == 0 ? begin.b.Get() : begin.a.Get();
            // The first side's handler may have destroyed a collider, so the references are read
            // again for each side.
            if (selfPtr == nullptr || otherPtr == nullptr)
            {
                continue;
            }
            Collider& self = *selfPtr;
            Collider& other = *otherPtr;
            Collision collision;
            collision.other = Ref<SceneObject>(other.GetObject());
            collision.otherCollider = Ref<Collider>(other);
            collision.collider = Ref<Collider>(self);
            // The two sides get opposite vectors: with a recorded normal of (0, 1), side a
            // receives (0, -1) and side b (0, 1). The velocity is flipped the other way round,
            // negated for side b.
            collision.normal = side == 0 ? -begin.normal : begin.normal;
            collision.relativeVelocity = side == 0 ? begin.velocityAtoB : -begin.velocityAtoB;
            collision.pointCount = begin.pointCount;
            collision.points[0] = begin.points[0];
            collision.points[1] = begin.points[1];
            SendToObject(self.GetObject(), [&](Component& c) { c.OnCollisionEnter(collision); });
        }
    }
}

void PhysicsWorld::DeliverTriggers(std::span<const TriggerChange> changes)
{
    for (const TriggerChange& change : changes)
    {
        const bool exit = change.phase == TriggerPhase::Exit;
        // A pair that ended is no longer among the current ones, so an exit's index refers to the
        // previous step's list.
        TriggerPair& pair = exit ? m_triggers.Previous()[change.index] : m_triggers.Current()[change.index];
        // An enter or stay needs both colliders still in play when the event comes up; once it is sent to
        // the first side the second side gets it too, so every delivered enter is matched by an exit.
        const bool live = IsLive(pair.low, pair.lowSerial) && IsLive(pair.high, pair.highSerial);
        if (change.phase == TriggerPhase::Enter)
        {
            pair.entered = live;
        }
        // An enter that was held back also silences the stays and the exit that follow. An exit
        // does not need live colliders, so disabling a collider inside a trigger still ends a pair
        // whose enter was delivered.
        if (!pair.entered || (!exit && !live))
        {
            continue;
        }
        for (int side = 0; side < 2; ++side)
        {
            const bool low = side == 0;
            // Uses the stored object rather than going through the collider, which may already be
            // gone when an exit is sent.
            SceneObject* receiver = (low ? pair.lowObject : pair.highObject).Get();
            if (receiver == nullptr)
            {
                continue;
            }
            TriggerContact contact;
            contact.other = low ? pair.highObject : pair.lowObject;
            contact.otherCollider = low ? pair.high : pair.low;
            contact.collider = low ? pair.low : pair.high;
            switch (change.phase)
            {
            case TriggerPhase::Enter:
                SendToObject(*receiver, [&](Component& c) { c.OnTriggerEnter(contact); });
                break;
            case TriggerPhase::Stay:
                SendToObject(*receiver, [&](Component& c) { c.OnTriggerStay(contact); });
                break;
            case TriggerPhase::Exit:
                SendToObject(*receiver, [&](Component& c) { c.OnTriggerExit(contact); });
                break;
            }
        }
    }
}

// ---- queries ------------------------------------------------------------------------------------------

template <class Test>
void PhysicsWorld::CollectMatches(const b2AABB& bounds, std::uint32_t layerMask, bool includeTriggers,
                                  std::vector<Ref<Collider>>& out, bool firstOnly, Test&& test)
{
    // Picks up transforms and colliders changed since the last step, so a query made right after
    // moving an object sees it in its new place.
    SyncTransforms();
    m_candidates.clear();
    CandidateCollector collector(m_candidates);
    m_world->QueryAABB(&collector, bounds);
    // Enable order; a collider of several fixtures counts once.
    std::sort(m_candidates.begin(), m_candidates.end(),
              [](const b2Fixture* x, const b2Fixture* y) {
                  // Serials rise with each registration, which gives a repeatable order and puts
                  // the fixtures of one collider next to each other, so comparing with the last
                  // match is enough to drop duplicates.
                  return ContactRelay::ColliderOf(x)->GetSerial() < ContactRelay::ColliderOf(y)->GetSerial();
              });
    const Collider* last = nullptr;
    for (const b2Fixture* candidate : m_candidates)
    {
        Collider* collider = ContactRelay::ColliderOf(candidate);
        // Bit n of the mask stands for layer n: a mask of 8 accepts layer 3 alone.
        if (collider == last || ((layerMask >> collider->m_layer) & 1u) == 0 ||
            (!includeTriggers && collider->m_builtTrigger))
        {
            continue;
        }
        if (test(*candidate))
        {
            // Set only on a match, so a collider whose first fixture misses is still tested with
            // its other fixtures.
            last = collider;
            out.emplace_back(collider);
            if (firstOnly)
            {
                return;
            }
        }
    }
}

namespace
{

// Takes the full size, while SetAsBox expects half extents: a size of (2, -4) gives 1 and 2. The
// lower limit keeps a size of 0 from producing a degenerate polygon. Centre and angle are baked
// into the vertices.
b2PolygonShape QueryBox(const Vector2& center, const Vector2& size, float degrees)
{
    b2PolygonShape box;
    box.SetAsBox(std::max(0.5f * std::fabs(size.x), ShapeSet::kMinExtent),
                 std::max(0.5f * std::fabs(size.y), ShapeSet::kMinExtent), {center.x, center.y},
                 degrees * kRadiansPerDegree);
    return box;
}

// A tiny box around the point that only picks candidates; the exact answer comes from TestPoint.
b2AABB PointBounds(const Vector2& point)
{
    b2AABB bounds;
    bounds.lowerBound = {point.x - b2_epsilon, point.y - b2_epsilon};
    bounds.upperBound = {point.x + b2_epsilon, point.y + b2_epsilon};
    return bounds;
}

} // namespace

void PhysicsWorld::CollectPoint(const Vector2& point, std::uint32_t layerMask, bool includeTriggers,
                                std::vector<Ref<Collider>>& out, bool firstOnly)
{
    const b2Vec2 p(point.x, point.y);
    CollectMatches(PointBounds(point), layerMask, includeTriggers, out, firstOnly,
                   [&](const b2Fixture& fixture) { return fixture.TestPoint(p); });
}

void PhysicsWorld::CollectBox(const Vector2& center, const Vector2& size, float degrees,
                              std::uint32_t layerMask, bool includeTriggers, std::vector<Ref<Collider>>& out,
                              bool firstOnly)
{
    const b2PolygonShape box = QueryBox(center, size, degrees);
    // The box's vertices are already in world space, so it is tested with no further transform.
    const b2Transform identity(b2Vec2_zero, b2Rot(0.0f));
    b2AABB bounds;
    box.ComputeAABB(&bounds, identity, 0);
    // The bounds select candidates around the turned box; ShapesOverlap then drops those that only
    // touch it or lie in the corners of the bounds.
    CollectMatches(
        bounds, layerMask, includeTriggers, out, firstOnly,
        [&](const b2Fixture& fixture)
        { return ShapesOverlap(box, identity, *fixture.GetShape(), fixture.GetBody()->GetTransform()); });
}

Ref<Collider> PhysicsWorld::OverlapPoint(const Vector2& point, std::uint32_t layerMask, bool includeTriggers)
{
    // The list is a member so that its storage is reused from one query to the next.
    m_matches.clear();
    // Stops at the first match, which is the matching collider with the lowest serial, the one
    // registered earliest.
    CollectPoint(point, layerMask, includeTriggers, m_matches, true);
    return m_matches.empty() ? Ref<Collider>() : m_matches.front();
}

// Matches are appended; whatever `out` already holds stays in front and is not checked for
// duplicates.
void PhysicsWorld::OverlapPointAll(const Vector2& point, std::vector<Ref<Collider>>& out,
                                   std::uint32_t layerMask, bool includeTriggers)
{
    CollectPoint(point, layerMask, includeTriggers, out, false);
}

Ref<Collider> PhysicsWorld::OverlapBox(const Vector2& center, const Vector2& size, float degrees,
                                       std::uint32_t layerMask, bool includeTriggers)
{
    m_matches.clear();
    CollectBox(center, size, degrees, layerMask, includeTriggers, m_matches, true);
    // With no match the result is an empty reference.
    return m_matches.empty() ? Ref<Collider>() : m_matches.front();
}

// Appends to `out` like OverlapPointAll, in order of registration.
void PhysicsWorld::OverlapBoxAll(const Vector2& center, const Vector2& size, float degrees,
                                 std::vector<Ref<Collider>>& out, std::uint32_t layerMask,
                                 bool includeTriggers)
{
    CollectBox(center, size, degrees, layerMask, includeTriggers, out, false);
}

} // namespace pv
