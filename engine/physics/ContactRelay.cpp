#include "engine/physics/ContactRelay.h"

#include "engine/physics/Collider.h"
#include "engine/physics/LayerMatrix.h"

namespace pv
{

bool ContactRelay::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const Collider* a = ColliderOf(fixtureA);
    const Collider* b = ColliderOf(fixtureB);
    if (a == nullptr || b == nullptr || a == b || a->m_builtTrigger || b->m_builtTrigger)
    {
        return false;
    }
    return m_layers->Interacts(a->m_layer, b->m_layer);
}

void ContactRelay::BeginContact(b2Contact* contact)
{
    Collider* a = ColliderOf(contact->GetFixtureA());
    Collider* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
    {
        return;
    }
    if ((a->m_fixtureCount > 1 || b->m_fixtureCount > 1) && AlreadyTouching(contact, a, b))
    {
        return;
    }
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    Begin& begin = m_begins.emplace_back();
    begin.a = Ref<Collider>(a);
    begin.b = Ref<Collider>(b);
    begin.serialA = a->m_serial;
    begin.serialB = b->m_serial;
    begin.normal = {manifold.normal.x, manifold.normal.y};
    begin.pointCount = contact->GetManifold()->pointCount;
    for (int i = 0; i < begin.pointCount; ++i)
    {
        begin.points[i] = {manifold.points[i].x, manifold.points[i].y};
    }
    const b2Vec2 at = begin.pointCount > 0 ? manifold.points[0]
                                           : 0.5f * (contact->GetFixtureA()->GetBody()->GetWorldCenter() +
                                                     contact->GetFixtureB()->GetBody()->GetWorldCenter());
    const b2Vec2 va = contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(at);
    const b2Vec2 vb = contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(at);
    begin.velocityAtoB = {va.x - vb.x, va.y - vb.y};
}

bool ContactRelay::AlreadyTouching(const b2Contact* contact, const Collider* a, const Collider* b)
{
    for (const b2ContactEdge* edge = contact->GetFixtureA()->GetBody()->GetContactList(); edge;
         edge = edge->next)
    {
        const b2Contact* other = edge->contact;
        if (other == contact || !other->IsTouching())
        {
            continue;
        }
        const Collider* oa = ColliderOf(other->GetFixtureA());
        const Collider* ob = ColliderOf(other->GetFixtureB());
        if ((oa == a && ob == b) || (oa == b && ob == a))
        {
            return true;
        }
    }
    return false;
}

} // namespace pv
