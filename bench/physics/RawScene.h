#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>

namespace pv::bench
{

/// The benchmark scene built on Box2D alone: the same bodies as the engine side, static sensors for the
/// triggers and a listener that counts begin contacts.
class RawScene
{
public:
    RawScene();

    /// Moves the kinematic boxes the way the engine side's code does, then steps the world once.
    void Step();

    /// Begin contacts seen so far (solid and sensor).
    std::uint64_t BeginContacts() const { return m_listener.begins; }
    /// The world, read-only.
    const b2World& World() const { return *m_world; }

private:
    struct Listener : b2ContactListener
    {
        void BeginContact(b2Contact* contact) override
        {
            b2WorldManifold manifold;
            contact->GetWorldManifold(&manifold);
            begins += 1;
        }
        std::uint64_t begins = 0;
    };

    std::unique_ptr<b2World> m_world;
    Listener m_listener;
    std::array<b2Body*, 49> m_boxes{};
    int m_stepCount = 0;
};

} // namespace pv::bench
