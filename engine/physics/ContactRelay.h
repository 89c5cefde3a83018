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
/// listener records each solid contact that begins between two colliders for delivery after the step.
///
/// Touching pairs are tracked by the colliders' serial numbers with a count of their touching fixture
/// contacts, so a collider of several fixtures begins one touch, and a rebuild of a collider's fixtures
/// (its scale changed) does not end the touch: contacts that end while a rebuild is under way hold their
/// pair, and a held pair that touches again in the next step sends no new begin. Held pairs that do not
/// touch again are dropped at the end of that step.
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

    explicit ContactRelay(const LayerMatrix& layers) : m_layers(&layers)
    {
        m_begins.reserve(256);
        m_touching.reserve(256);
    }

    /// The collider a fixture belongs to (set as its user data).
    static Collider* ColliderOf(const b2Fixture* fixture)
    {
        return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
    }

    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    /// While set, contacts that end keep their pair touching (set around a collider's rebuild).
    void SetRebuilding(bool rebuilding) { m_rebuilding = rebuilding; }
    /// Forgets the begins of the previous step.
    void ClearBegins() { m_begins.clear(); }
    /// After a world step: drops the held pairs that did not touch again.
    void EndStep();
    /// Forgets everything (begins and touching pairs).
    void Clear();
    /// Contacts that began since ClearBegins, in the order Box2D reported them.
    const std::vector<Begin>& Begins() const { return m_begins; }
    /// Number of collider pairs touching (or held by a rebuild).
    std::size_t TouchingPairCount() const { return m_touching.size(); }

private:
    struct Touching
    {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        int contacts = 0; ///< touching fixture contacts; 0 while held by a rebuild
    };
    std::vector<Touching>::iterator Find(std::uint32_t low, std::uint32_t high);
    void RecordBegin(b2Contact* contact, Collider& a, Collider& b);

    const LayerMatrix* m_layers;
    std::vector<Begin> m_begins;
    std::vector<Touching> m_touching; // sorted by (low, high)
    bool m_rebuilding = false;
};

} // namespace pv
