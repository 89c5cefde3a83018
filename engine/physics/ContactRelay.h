#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

namespace pv
{

class Collider;
class LayerMatrix;

/// Box2D's contact filter and listener for one world. The filter keeps trigger colliders out of Box2D's
/// solid contacts (triggers are found by the world's own overlap pass) and applies the layer matrix; the
/// listener records each solid contact that begins between two colliders (once per collider pair when a
/// collider has several fixtures) for delivery after the step.
class ContactRelay final : public b2ContactFilter, public b2ContactListener
{
public:
    /// A solid contact that began during the step, from A's point of view as Box2D ordered it.
    struct Begin
    {
        Ref<Collider> a;
        Ref<Collider> b;
        std::uint32_t serialA = 0;
        std::uint32_t serialB = 0;
        Vector2 normal;       ///< from A towards B
        Vector2 velocityAtoB; ///< velocity of A relative to B at the first point
        int pointCount = 0;
        Vector2 points[2];
    };

    explicit ContactRelay(const LayerMatrix& layers) : m_layers(&layers) { m_begins.reserve(256); }

    /// The collider a fixture belongs to (set as its user data).
    static Collider* ColliderOf(const b2Fixture* fixture)
    {
        return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
    }

    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    void BeginContact(b2Contact* contact) override;

    /// Forgets the contacts of the previous step.
    void Clear() { m_begins.clear(); }
    /// Contacts that began since Clear, in the order Box2D reported them.
    const std::vector<Begin>& Begins() const { return m_begins; }

private:
    static bool AlreadyTouching(const b2Contact* contact, const Collider* a, const Collider* b);

    const LayerMatrix* m_layers;
    std::vector<Begin> m_begins;
};

} // namespace pv
