/*
 * Exercises scene objects and their components in a running engine: handles, delayed destruction,
 * transforms, lookups and changes to the hierarchy. Each test builds its own TestHarness, creates
 * objects through its Engine and steps frames where an effect has to wait for one. Destroying
 * marks an object or component at first: lookups stop finding it straight away, but its handles
 * stay valid until the flush at the end of the frame. This is why several tests look both before
 * and after StepFrames.
 */
#include "engine/core/ComponentSlot.h"
#include "engine/core/Engine.h"
#include "engine/core/HandleTable.h"
#include "engine/testing/TestHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pv::test
{
namespace
{

using testing::TestHarness;

struct Marker : Component
{
    int value = 0;
};
struct Other : Component
{
};

// Compares each axis with an absolute tolerance, since turning by 90 degrees in floating point
// leaves tiny remainders where the exact result is zero.
void ExpectNear(const Vector3& a, const Vector3& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Object, WeakHandleReadsNoneAfterTheEndOfFrameFlush)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& object = engine.CreateObject("o");
    Marker& marker = object.AddComponent<Marker>();
    const Ref<SceneObject> objectRef(object);
    const Ref<Marker> markerRef(marker);
    // A handle to a derived component converts to one of its base type and follows the same
    // component, so it must run out together with markerRef.
    const Ref<Component> baseRef = markerRef;
    ASSERT_TRUE(objectRef && markerRef && baseRef);

    object.Destroy();
    EXPECT_TRUE(objectRef.IsValid()) << "still valid until the flush";
    EXPECT_TRUE(object.IsDestroying());
    EXPECT_TRUE(marker.IsDestroying());

    // The flush frees the object and its marker, so from here on only the handles may be asked,
    // not the two references.
    harness.StepFrames(1);
    EXPECT_FALSE(objectRef.IsValid());
    EXPECT_EQ(objectRef.Get(), nullptr);
    EXPECT_TRUE(objectRef == nullptr);
    EXPECT_FALSE(markerRef);
    EXPECT_FALSE(baseRef);

    // A new object may reuse the slot; the old handle must not see it.
    SceneObject& next = engine.CreateObject("next");
    EXPECT_FALSE(objectRef.IsValid());
    EXPECT_TRUE(next.GetRef().IsValid());
}

TEST(Object, DestroyingAComponentLeavesItsObject)
{
    TestHarness harness;
    SceneObject& object = harness.GetEngine().CreateObject("o");
    Marker& marker = object.AddComponent<Marker>();
    object.AddComponent<Other>();
    const Ref<Marker> ref(marker);
    harness.GetEngine().Destroy(marker);
    EXPECT_EQ(object.GetComponent<Marker>(), nullptr) << "a component being destroyed is no longer found";
    EXPECT_TRUE(ref) << "but its handle holds until the flush";
    harness.StepFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(object.GetRef());
    EXPECT_EQ(object.GetComponentCount(), 1u);
    EXPECT_NE(object.GetComponent<Other>(), nullptr);
}

TEST(Object, DestroyAfterWaitsGameTime)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& object = engine.CreateObject("o");
    const Ref<SceneObject> ref(object);
    // Thirty steps cover the half second, which fits a step of 1/60 s: after 29 steps about 0.483
    // s have passed and the object is still there, and the 30th step reaches 0.5 s.
    engine.DestroyAfter(object, 0.5f);
    harness.StepFrames(29);
    EXPECT_TRUE(ref);
    harness.StepFrames(1);
    EXPECT_FALSE(ref);
}

TEST(Object, WorldValuesFollowTheParentChain)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& parent = engine.CreateObject("parent");
    // The arguments are position, rotation in degrees and scale.
    parent.GetTransform().SetLocal({10, 0, 0}, 90.0f, {2, 2, 1});
    SceneObject& child = parent.CreateChild("child");
    child.GetTransform().SetLocalPosition({1, 0, 0});
    child.GetTransform().SetLocalRotation(10.0f);
    child.GetTransform().SetLocalScale({3, 1, 1});

    ExpectNear(child.GetTransform().GetPosition(), {10, 2, 0}); // (1,0) scaled by 2, turned 90 degrees
    // Rotations add along the chain: 90 from the parent and 10 of its own.
    EXPECT_NEAR(child.GetTransform().GetRotation(), 100.0f, 1e-4f);
    // Scales multiply axis by axis, 2 x 3 and 2 x 1, without regard to the rotation between them.
    ExpectNear(child.GetTransform().GetLossyScale(), {6, 2, 1});

    child.GetTransform().SetPosition({10, 4, 0});
    // The world offset from the parent is (0, 4). Turned back by 90 degrees it is (4, 0), and
    // divided by the parent's scale of 2 it is (2, 0).
    ExpectNear(child.GetTransform().GetLocalPosition(), {2, 0, 0});
    ExpectNear(
        child.GetTransform().InverseTransformPoint(child.GetTransform().TransformPoint({0.5f, 0.25f, 0})),
        {0.5f, 0.25f, 0});

    // Re-parenting keeps the world placement by default, or the local values on request.
    child.SetParent(nullptr);
    ExpectNear(child.GetTransform().GetPosition(), {10, 4, 0});
    EXPECT_NEAR(child.GetTransform().GetRotation(), 100.0f, 1e-4f);
    ExpectNear(child.GetTransform().GetLocalScale(), {6, 2, 1});
    // With false the local values stay and the world placement changes instead: (10, 4) scaled by
    // 2 and turned 90 degrees is (-8, 20), so the child now sits at (2, 20).
    child.SetParent(&parent, false);
    ExpectNear(child.GetTransform().GetLocalPosition(), {10, 4, 0});
}

TEST(Object, TransformVersionChangesWithOwnOrAncestorChanges)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& root = engine.CreateObject("root");
    SceneObject& mid = root.CreateChild("mid");
    SceneObject& leaf = mid.CreateChild("leaf");
    SceneObject& other = engine.CreateObject("other");

    // Versions are compared only for being equal or different; the test relies on no particular
    // step between them.
    auto v = leaf.GetTransform().GetVersion();
    other.GetTransform().SetLocalPosition({1, 1, 0});
    EXPECT_EQ(leaf.GetTransform().GetVersion(), v) << "unrelated changes leave it alone";
    (void)leaf.GetTransform().GetPosition();
    EXPECT_EQ(leaf.GetTransform().GetVersion(), v) << "reading does not change it";

    // The order matters. The first three change the root, the middle and the leaf itself; the
    // fourth takes the leaf away and the fifth brings it back under mid, so the chain is whole
    // again for the check after the loop.
    const std::vector<std::function<void()>> changes = {
        [&] {
            root.GetTransform().SetLocalScale({2, 2, 1});
        },
        [&] { mid.GetTransform().SetLocalRotation(5.0f); },
        [&] {
            leaf.GetTransform().SetLocalPosition({0, 1, 0});
        },
        [&] { leaf.SetParent(&other); },
        [&] { leaf.SetParent(&mid, false); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i)
    {
        changes[i]();
        const auto now = leaf.GetTransform().GetVersion();
        EXPECT_NE(now, v) << "change " << i;
        v = now;
    }
    // Cached world values are recomputed after an ancestor change.
    const Vector3 before = leaf.GetTransform().GetPosition();
    // The read just above has filled the cache, so a stale value would show here. Root has no
    // parent, so its own scale of 2 does not apply to its position and the leaf shifts by exactly
    // 100.
    root.GetTransform().SetLocalPosition({100, 0, 0});
    ExpectNear(leaf.GetTransform().GetPosition(), before + Vector3{100, 0, 0});
}

TEST(Object, LookupsSeeOnlyActiveObjects)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& a = engine.CreateObject("Brick");
    a.SetTag("Brick");
    SceneObject& b = engine.CreateObject("Brick");
    b.SetTag("Brick");
    b.AddComponent<Marker>().value = 2;
    SceneObject& hidden = engine.CreateObject("Hidden");
    hidden.SetTag("brick"); // tags compare case-sensitively
    hidden.AddComponent<Other>();
    hidden.SetActive(false);

    // Both objects carry the tag; the one created first is returned, and the list below keeps the
    // same order.
    EXPECT_EQ(engine.FindWithTag("Brick"), &a);
    std::vector<SceneObject*> all;
    engine.FindAllWithTag("Brick", all);
    EXPECT_EQ(all, (std::vector<SceneObject*>{&a, &b}));
    // The one object tagged in lower case is inactive, and the two active ones differ in case, so
    // neither route gives a result.
    EXPECT_EQ(engine.FindWithTag("brick"), nullptr);
    EXPECT_EQ(engine.Find("Hidden"), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Other>(), nullptr);
    ASSERT_NE(engine.FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Marker>()->value, 2);

    a.Destroy();
    EXPECT_EQ(engine.FindWithTag("Brick"), &b) << "an object being destroyed is not found";

    SceneObject& popup = engine.CreateObject("Canvas");
    SceneObject& inner = popup.CreateChild("Panel").CreateChild("Ranking Popup(Clone)");
    // A path names the objects from the root down, separated by slashes. A bare name also finds an
    // object deep in a tree, while FindChild starts below the object it is called on and leaves
    // that object's own name out.
    EXPECT_EQ(engine.Find("Canvas/Panel/Ranking Popup(Clone)"), &inner);
    EXPECT_EQ(engine.Find("Ranking Popup(Clone)"), &inner);
    EXPECT_EQ(popup.FindChild("Panel/Ranking Popup(Clone)"), &inner);
    EXPECT_EQ(popup.FindChild("Missing"), nullptr);
}

TEST(Object, ComponentLookupsOnObjectChildrenAndParents)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& root = engine.CreateObject("root");
    root.AddComponent<Other>();
    SceneObject& c1 = root.CreateChild("c1");
    SceneObject& c2 = root.CreateChild("c2");
    Marker& m1 = c1.AddComponent<Marker>();
    Marker& m2 = c2.AddComponent<Marker>();
    SceneObject& deep = c2.CreateChild("deep");

    EXPECT_EQ(root.GetComponentInChildren<Marker>(), &m1);
    c1.SetActive(false);
    // With c1 inactive the search moves on to c2; passing true brings c1 back as the first match.
    EXPECT_EQ(root.GetComponentInChildren<Marker>(), &m2) << "inactive children are skipped by default";
    EXPECT_EQ(root.GetComponentInChildren<Marker>(true), &m1);
    std::vector<Marker*> markers;
    root.GetComponentsInChildren<Marker>(markers, true);
    EXPECT_EQ(markers, (std::vector<Marker*>{&m1, &m2}));
    // The search goes upward from deep, which has no Marker, and stops at c2. It never looks down,
    // so root finds nothing two lines further on although both its children have one.
    EXPECT_EQ(deep.GetComponentInParent<Marker>(), &m2);
    EXPECT_NE(deep.GetComponentInParent<Other>(), nullptr);
    EXPECT_EQ(root.GetComponentInParent<Marker>(), nullptr);
}

TEST(Object, HierarchyKeepsChildOrderAndRefusesCycles)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& root = engine.CreateObject("root");
    SceneObject& a = root.CreateChild("a");
    SceneObject& b = root.CreateChild("b");
    SceneObject& c = root.CreateChild("c");
    EXPECT_EQ(&root.GetChild(1), &b);
    EXPECT_EQ(c.GetSiblingIndex(), 2u);
    c.SetSiblingIndex(0);
    EXPECT_EQ(&root.GetChild(0), &c);
    // An index past the end means the last place, here 2. This also restores the order a, b, c
    // that the walk below expects.
    c.SetSiblingIndex(99);
    EXPECT_EQ(&root.GetChild(2), &c);

    // The request is dropped without an error and root remains a root; accepting it would make a
    // loop that no walk up the parents could leave.
    root.SetParent(&a); // a is inside root's subtree
    EXPECT_EQ(root.GetParent(), nullptr);

    // Taking children away while walking them is deferred until the walk ends.
    SceneObject& elsewhere = engine.CreateObject("elsewhere");
    std::vector<std::string> seen;
    root.ForEachChild(
        [&](SceneObject& child)
        {
            seen.push_back(child.GetName());
            child.SetParent(&elsewhere);
        });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(root.GetChildCount(), 0u);
    // By the time the walk returns, the delayed moves have been carried out, in the order they
    // were asked for.
    EXPECT_EQ(elsewhere.GetChildCount(), 3u);
    EXPECT_EQ(&elsewhere.GetChild(0), &a);
}

TEST(Object, DestroyingAParentDestroysTheSubtree)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& root = engine.CreateObject("root");
    SceneObject& child = root.CreateChild("child");
    const Ref<SceneObject> childRef(child);
    // Taken while root and child exist but before the Marker does. The Marker adds one live handle
    // and the flush ends three, which makes two fewer than this count.
    const std::size_t liveBefore = HandleTable::LiveCount();
    child.AddComponent<Marker>();
    root.Destroy();
    EXPECT_TRUE(child.IsDestroying());
    harness.StepFrames(1);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(engine.GetObjectCount(), 0u);
    EXPECT_EQ(HandleTable::LiveCount(), liveBefore - 2);
}

// Counts its frame hooks; the padding gives it an allocation size of its own.
struct FrameCounter : Component
{
    int* updates = nullptr;
    char padding[328] = {};
    explicit FrameCounter(int* counter) : updates(counter) {}
    void OnUpdate() override { ++*updates; }
};

// Adds a component to its object's parent, which the same flush has already taken down.
struct AddsToParentOnDestroy : Component
{
    int* updates = nullptr;
    explicit AddsToParentOnDestroy(int* counter) : updates(counter) {}
    // The late component gets the counter of this one, so any frame hook it still ran would show
    // up in lateUpdates.
    void OnDestroy() override { GetObject().GetParent()->AddComponent<FrameCounter>(updates); }
};

TEST(Object, ComponentAddedToAnObjectBeingDestroyedLeavesNoStaleEntry)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    int lateUpdates = 0;
    SceneObject& parent = engine.CreateObject("parent");
    parent.CreateChild("child").AddComponent<AddsToParentOnDestroy>(&lateUpdates);
    parent.Destroy();
    harness.StepFrames(1);
    EXPECT_EQ(lateUpdates, 0);

    // A new component may take the freed memory; it must run its frame hook once per frame.
    int updates = 0;
    // FrameCounter has an unusual size, so the allocator may well hand out the block the late one
    // had. An entry left over for that address would then call the hook a second time in the
    // frame, and updates would be 2.
    engine.CreateObject("survivor").AddComponent<FrameCounter>(&updates);
    harness.StepFrames(1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(lateUpdates, 0);
}

// Layers run from 0 to 31, and a value outside is moved to the nearer end: 40 becomes 31 and -1
// becomes 0.
TEST(Object, LayerIsClampedAndTagsDefault)
{
    TestHarness harness;
    SceneObject& o = harness.GetEngine().CreateObject("o");
    EXPECT_EQ(o.GetTag(), "Untagged");
    o.SetLayer(40);
    EXPECT_EQ(o.GetLayer(), 31);
    o.SetLayer(-1);
    EXPECT_EQ(o.GetLayer(), 0);
}

} // namespace
} // namespace pv::test

namespace pv::test
{
namespace
{

// Hooks that change the hierarchy while the engine walks it: every child leaves its parent from its own
// disable hook. Each must be disabled once and end up as an active root.
TEST(Object, HooksMayReparentWhileTheEngineWalksChildren)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    struct Leaver : Component
    {
        int disables = 0;
        int enables = 0;
        void OnEnable() override { ++enables; }
        void OnDisable() override
        {
            ++disables;
            // Leaving an inactive parent makes the object active again at once, so OnEnable runs
            // as a result of this call, while the engine is still switching off the parent's
            // children.
            GetObject().SetParent(nullptr);
        }
    };
    SceneObject& parent = engine.CreateObject("parent");
    std::vector<Leaver*> leavers;
    for (int i = 0; i < 3; ++i)
    {
        leavers.push_back(&parent.CreateChild("c" + std::to_string(i)).AddComponent<Leaver>());
    }
    // Each child removes itself from the list being walked. A walk that simply went on by index
    // would skip the neighbour that moved up, and that child would keep its parent.
    parent.SetActive(false);
    EXPECT_EQ(parent.GetChildCount(), 0u);
    for (Leaver* l : leavers)
    {
        EXPECT_EQ(l->disables, 1);
        // One enable comes from adding the component to an active object, the second from becoming
        // a root.
        EXPECT_EQ(l->enables, 2) << "re-enabled as an active root";
        EXPECT_EQ(l->GetObject().GetParent(), nullptr);
        EXPECT_TRUE(l->GetObject().IsActiveInHierarchy());
    }
}

TEST(Object, AComponentSlotAnswersAsGetComponentWhileTheComponentsChange)
{
    TestHarness harness;
    Engine& engine = harness.GetEngine();
    SceneObject& object = engine.CreateObject("o");
    object.AddComponent<Other>();
    // One slot serves the whole test on purpose: what it remembers from an earlier lookup must not
    // show through after the components have changed. A new slot per check would have nothing to
    // remember.
    ComponentSlot slot;
    const auto same = [&] { return slot.Get<Marker>(object) == object.GetComponent<Marker>(); };
    EXPECT_EQ(slot.Get<Marker>(object), nullptr);

    Marker& first = object.AddComponent<Marker>(); // added after a lookup that found none
    EXPECT_EQ(slot.Get<Marker>(object), &first);
    Marker& second = object.AddComponent<Marker>();
    EXPECT_EQ(slot.Get<Marker>(object), &first) << "the first one still comes first";

    engine.Destroy(first); // being destroyed: no longer found, though it lives until the flush
    EXPECT_TRUE(same());
    // The remembered answer is now a component on its way out, so the slot has to move on to the
    // second before the flush, not after it.
    EXPECT_EQ(slot.Get<Marker>(object), &second);
    harness.StepFrames(1);
    // The memory of first is gone by now, and the slot must still give second.
    EXPECT_EQ(slot.Get<Marker>(object), &second);

    engine.Destroy(second);
    harness.StepFrames(1);
    // With both gone the slot must return to null instead of the last component it found.
    EXPECT_EQ(slot.Get<Marker>(object), nullptr);
    EXPECT_TRUE(same());
}

} // namespace
} // namespace pv::test
