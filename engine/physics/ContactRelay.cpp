/*
 * Decides which fixture pairs Box2D may collide and turns its fixture-level callbacks into begins
 * per collider pair. BeginContact and EndContact keep a sorted list of touching pairs with a
 * contact count, and a pair new to the list is also captured as a begin for delivery after the
 * step. EndStep must follow the world step, since pairs held by a rebuild get their chance to
 * touch again during it.
 */
#include "engine/physics/ContactRelay.h"

#include "engine/physics/Collider.h"
#include "engine/physics/LayerMatrix.h"

#include <algorithm>

namespace pv
{

bool ContactRelay::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const Collider* a = ColliderOf(fixtureA);
    const Collider* b = ColliderOf(fixtureB);
    // The trigger state checked is the one the fixtures were built with; a == b means two fixtures
    // of one collider.
    if (a == nullptr || b == nullptr || a == b || a->m_builtTrigger || b->m_builtTrigger)
    {
        return false;
    }
    return m_layers->Interacts(a->m_layer, b->m_layer);
}

std::vector<ContactRelay::Touching>::iterator ContactRelay::Find(std::uint32_t low, std::uint32_t high)
{
    return std::lower_bound(m_touching.begin(), m_touching.end(), Touching{low, high, 0},
                            [](const Touching& x, const Touching& y)
                            { return x.low < y.low || (x.low == y.low && x.high < y.high); });
}

void ContactRelay::BeginContact(b2Contact* contact)
{
    Collider* a = ColliderOf(contact->GetFixtureA());
    Collider* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
    {
        return;
    }
    const std::uint32_t low = std::min(a->m_serial, b->m_serial);
    const std::uint32_t high = std::max(a->m_serial, b->m_serial);
    const auto it = Find(low, high);
    // lower_bound gives the first pair not ordered before the key, which may be a different pair,
    // so both serials are compared. If the pair is absent, inserting at that spot keeps the list
    // sorted.
    if (it != m_touching.end() && it->low == low && it->high == high)
    {
        ++it->contacts; // another fixture of a touching pair, or a pair held across a rebuild
        return;
    }
    m_touching.insert(it, Touching{low, high, 1});
    RecordBegin(contact, *a, *b);
}

void ContactRelay::EndContact(b2Contact* contact)
{
    const Collider* a = ColliderOf(contact->GetFixtureA());
    const Collider* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
    {
        return;
    }
    const std::uint32_t low = std::min(a->m_serial, b->m_serial);
    const std::uint32_t high = std::max(a->m_serial, b->m_serial);
    const auto it = Find(low, high);
    if (it == m_touching.end() || it->low != low || it->high != high)
    {
        return;
    }
    if (it->contacts > 0)
    {
        --it->contacts;
    }
    // During a rebuild a count of 0 stays listed, so the next BeginContact raises it to 1 without
    // a new begin.
    if (it->contacts == 0 && !m_rebuilding)
    {
        m_touching.erase(it);
    }
}

void ContactRelay::EndStep()
{
    std::erase_if(m_touching, [](const Touching& t) { return t.contacts == 0; });
}

void ContactRelay::Clear()
{
    m_begins.clear();
    m_touching.clear();
}

void ContactRelay::RecordBegin(b2Contact* contact, Collider& a, Collider& b)
{
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    Begin& begin = m_begins.emplace_back();
    begin.a = Ref<Collider>(&a);
    begin.b = Ref<Collider>(&b);
    begin.serialA = a.m_serial;
    begin.serialB = b.m_serial;
    begin.normal = {manifold.normal.x, manifold.normal.y};
    begin.pointCount = contact->GetManifold()->pointCount;
    for (int i = 0; i < begin.pointCount; ++i)
    {
        begin.points[i] = {manifold.points[i].x, manifold.points[i].y};
    }
    // With no points, the midpoint of the mass centres is used: (0, 0) and (2, 0) give (1, 0).
    // Velocities are read now, before this contact is solved, because the impact changes them.
    const b2Vec2 at = begin.pointCount > 0 ? manifold.points[0]
                                           : 0.5f * (contact->GetFixtureA()->GetBody()->GetWorldCenter() +
                                                     contact->GetFixtureB()->GetBody()->GetWorldCenter());
    const b2Vec2 va = contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(at);
    const b2Vec2 vb = contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(at);
    begin.velocityAtoB = {va.x - vb.x, va.y - vb.y};
}

} // namespace pv
