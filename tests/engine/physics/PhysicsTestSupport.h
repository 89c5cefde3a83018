#pragma once

// Shared scaffolding of the physics tests: a headless engine with a physics world, object builders and a
// component that logs every physics event its object receives.

#include "engine/core/Collision.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/TriggerContact.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PolygonCollider.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pv::physics_test
{

/// Logs the events of its object: kind ("collision", "enter", "stay", "exit"), the other object's name and
/// the physics step they arrived in. An optional reaction runs after logging.
class EventLog : public Component
{
public:
    struct Entry
    {
        std::string kind;
        std::string other;
        std::int64_t step = 0;
        Collision collision; ///< for "collision"
    };

    std::vector<Entry> entries;
    std::function<void(EventLog& self, const Entry& entry)> reaction;

    int Count(const std::string& kind, const std::string& other = "") const
    {
        int n = 0;
        for (const Entry& e : entries)
        {
            n += (e.kind == kind && (other.empty() || e.other == other)) ? 1 : 0;
        }
        return n;
    }
    std::vector<std::int64_t> Steps(const std::string& kind) const
    {
        std::vector<std::int64_t> steps;
        for (const Entry& e : entries)
        {
            if (e.kind == kind)
            {
                steps.push_back(e.step);
            }
        }
        return steps;
    }

    void OnCollisionEnter(const Collision& collision) override
    {
        Add("collision", collision.other, &collision);
    }
    void OnTriggerEnter(const TriggerContact& contact) override { Add("enter", contact.other, nullptr); }
    void OnTriggerStay(const TriggerContact& contact) override { Add("stay", contact.other, nullptr); }
    void OnTriggerExit(const TriggerContact& contact) override { Add("exit", contact.other, nullptr); }

private:
    void Add(const char* kind, const Ref<SceneObject>& other, const Collision* collision)
    {
        Entry& e = entries.emplace_back();
        e.kind = kind;
        e.other = other ? other->GetName() : std::string("<gone>");
        e.step = GetEngine().GetClock().GetPhysicsStepCount();
        if (collision != nullptr)
        {
            e.collision = *collision;
        }
        if (reaction)
        {
            const Entry copy = e;
            reaction(*this, copy);
        }
    }
};

/// A headless engine (60 frames per second, 0.02 s physics steps) with a physics world.
class PhysicsTest : public ::testing::Test
{
protected:
    pv::testing::TestHarness harness;
    Engine& engine = harness.GetEngine();
    PhysicsWorld& world = PhysicsWorld::Of(engine);

    SceneObject& Make(const std::string& name, const Vector2& position, int layer = 0)
    {
        SceneObject& object = engine.CreateObject(name);
        object.GetTransform().SetPosition(Vector3(position));
        object.SetLayer(layer);
        return object;
    }
    /// A static box (collider only) of the given size.
    SceneObject& MakeWall(const std::string& name, const Vector2& position, const Vector2& size,
                          int layer = 0)
    {
        SceneObject& object = Make(name, position, layer);
        object.AddComponent<BoxCollider>(size);
        return object;
    }
    /// The log component of an object (added on first use).
    static EventLog& LogOf(SceneObject& object)
    {
        if (EventLog* log = object.GetComponent<EventLog>())
        {
            return *log;
        }
        return object.AddComponent<EventLog>();
    }
    std::int64_t Steps() const { return engine.GetClock().GetPhysicsStepCount(); }
};

} // namespace pv::physics_test
