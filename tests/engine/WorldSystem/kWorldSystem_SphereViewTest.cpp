// The sphere tree: where dynamic instances hang, what a frustum walk draws,
// and a tree that survives a save and a load.
#include <gtest/gtest.h>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "kWorldSystem_TestWorld.h"

namespace
{
using namespace worldtest;

// Each node comes from new and is never deleted by the tests; they hand it to adoptChildren, which
// hangs it under its parent.
kSphereTreeNode* node(float x, float y, float z, float radius)
{
    kSphereTreeNode* n = new kSphereTreeNode();
    n->setSphere(kSphere(kVectorF3(x, y, z), radius));
    return n;
}

// Searches by address rather than by value, in pre-order: a node's renderables, then its others,
// then each child's subtree. Null means that no node below root holds the instance, which is how
// the tests show that something stayed out of the tree.
const kSphereTreeNode* holderOf(const kSphereTreeNode& root, const kInstance& instance)
{
    for (const kInstance& i : root.getRenderables())
        if (&i == &instance)
            return &root;
    for (const kInstance& i : root.getOthers())
        if (&i == &instance)
            return &root;
    for (const kSphereTreeNode& child : root.getChildren())
        if (const kSphereTreeNode* found = holderOf(child, instance))
            return found;
    return nullptr;
}

TEST(SphereTree, DynamicInstancesHangInTheTightestContainingNode)
{
    tWorld w;
    kSphereTreeNode& root = w.bakedRoot(1000);
    kSphereTreeNode* big = node(0, 0, 0, 100);
    kSphereTreeNode* small = node(10, 0, 0, 20);
    kSphereTreeNode* twin = node(10, 0, 0, 20);
    kSphereTreeNode* inner = node(10, 0, 0, 5);
    kSphereTreeNode* top[] = {big, small, twin};
    // The tree is root (1000) over big (100), small (20) and twin (20), with inner (5) under
    // small. Twin has the same sphere as small, so only their order in this array can decide
    // between them.
    root.adoptChildren(top, 3);
    small->adoptChildren(&inner, 1);
    tElement* element = w.element();
    // A node can take an instance when centre distance plus instance radius is at most the node's
    // radius; among such children the smallest sum wins, level by level. For the instance at x 14
    // with radius 3, big gives 17 and small and twin give 7 each, so small wins as the first.
    // Inner also gives 7, more than its radius of 5, so the descent ends in small.
    struct
    {
        const char* name;
        kVectorF3 at;
        float radius;
        const kSphereTreeNode* expected;
    } cases[] = {
        {"larger than every child stays in the root", kVectorF3(0, 0, 0), 150, &root},
        {"inside big only", kVectorF3(-50, 0, 0), 10, big},
        {"smallest d + radius, first of equals", kVectorF3(14, 0, 0), 3, small},
        {"as large as a child at distance 0 descends", kVectorF3(10, 0, 0), 5, inner},
        {"touching from inside counts", kVectorF3(25, 0, 0), 5, small},
    };
    std::vector<tInstance*> instances;
    for (const auto& c : cases)
        instances.push_back(new tInstance(*element, c.at, c.radius));
    // Changes are submitted first and take effect in the flush, so the tree is read only after
    // one.
    w.world->flushSceneDatabase();
    for (std::size_t i = 0; i < instances.size(); ++i)
        EXPECT_EQ(holderOf(root, *instances[i]), cases[i].expected) << cases[i].name;

    // Moving re-hangs it; destroying unlinks it, the nodes stay.
    instances[1]->submitTransformTransaction(kTransform(kVectorF3(10, 0, 0), 1, kQuatF4(0, 0, 0, 1)));
    w.world->flushSceneDatabase();
    // At x 10 with radius 10 the sums are 20 for big and 10 for small, so small wins. Inner's sum
    // is also 10, twice its radius.
    EXPECT_EQ(holderOf(root, *instances[1]), small) << "radius 10 does not fit in inner";
    instances[3]->submitDestroyTransaction();
    w.world->flushSceneDatabase();
    // Instance 3 was the one hung in inner, so its list must be empty again. The count below is
    // root, big, small, twin and inner: an emptied node is not removed.
    EXPECT_TRUE(inner->getOthers().isEmpty());
    EXPECT_EQ(root.countNodes(), 5);

    // A static instance made at run time is never linked into a baked tree.
    tInstance* fixed = new tInstance(*element, kVectorF3(0, 0, 0), 1, kInstance::PROPERTY_STATIC);
    w.world->flushSceneDatabase();
    EXPECT_EQ(holderOf(root, *fixed), nullptr);
}

// Two dynamic instances start in the loose list of a view that is not finalized. One turns static
// and leaves the list, the other stays until the view is finalized and it moves once more.
TEST(SphereTree, AnUnfinalizedViewKeepsFlatLists)
{
    tWorld w;
    kSphereView& view = w.world->getSphereView();
    tElement* element = w.element();
    tInstance* loose = new tInstance(*element, kVectorF3(0, 0, 0), 1);
    tInstance* fixed = new tInstance(*element, kVectorF3(0, 0, 0), 1);
    w.world->flushSceneDatabase();
    EXPECT_EQ(view.getLooseInstances().getCount(), 2);
    fixed->submitPropertyChangeTransaction(kInstance::PROPERTY_STATIC, true);
    w.world->flushSceneDatabase();
    ASSERT_EQ(view.getInstanceNodes().getCount(), 1) << "a node of its own when it turns static";
    EXPECT_EQ(view.getInstanceNodes()[0]->getOthers().getHead(), fixed);
    EXPECT_EQ(view.getLooseInstances().getHead(), loose);
    EXPECT_EQ(view.getLooseInstances().getCount(), 1);

    // A move leaves a loose instance where it is until the view is baked;
    // then the next move hangs it in the tree.
    loose->submitTransformTransaction(kTransform(kVectorF3(50, 0, 0), 1, kQuatF4(0, 0, 0, 1)));
    // The radius is changed while the view is still flat, and the later fit in the tree depends on
    // it.
    loose->submitRadiusTransaction(2);
    w.world->flushSceneDatabase();
    EXPECT_EQ(view.getLooseInstances().getHead(), loose);
    kSphereTreeNode& root = w.bakedRoot(1000);
    kSphereTreeNode* child = node(50, 0, 0, 10);
    root.adoptChildren(&child, 1);
    // Distance 1 plus radius 2 makes 3, well inside the child's radius of 10, so the instance goes
    // past the root into the child.
    loose->submitTransformTransaction(kTransform(kVectorF3(51, 0, 0), 1, kQuatF4(0, 0, 0, 1)));
    w.world->flushSceneDatabase();
    EXPECT_EQ(holderOf(root, *loose), child);
}

// A camera at the origin looking along +Y, 1 to 100 units deep.
kFrustum cameraFrustum()
{
    kFrustum frustum;
    frustum.initialise(1.0f, 100.0f, 1.0f, 1.0f, false);
    // Eye, target and up vector. The range and the placement are both set before recalculate, so
    // the frustum returned matches them.
    frustum.lookAt(kVectorF3(0, 0, 0), kVectorF3(0, 1, 0), kVectorF3(0, 0, 1));
    frustum.recalculate();
    return frustum;
}

// Checks three things at once: which nodes and instances are drawn, which flag render receives,
// and how the property mask filters. Each tRenderable logs one bool per draw, so the length of its
// log is the number of draws.
TEST(SphereTree, TheFrustumWalkDrawsWhatItSees)
{
    tWorld w;
    kSphereView& view = w.world->getSphereView();
    kSphereTreeNode& root = w.bakedRoot(1000);
    kSphereTreeNode* ahead = node(0, 50, 0, 10);   // wholly inside the frustum
    kSphereTreeNode* behind = node(0, -50, 0, 10); // outside
    kSphereTreeNode* top[] = {ahead, behind};
    root.adoptChildren(top, 2);
    tElement* element = w.element();
    const std::uint32_t VISIBLE = kInstance::PROPERTY_VISIBLE;
    const std::uint32_t CASTER = kInstance::PROPERTY_SHADOW_CASTER;
    const std::uint32_t STATIC = kInstance::PROPERTY_STATIC;
    // Static instances are handed to their nodes as a loaded file does.
    tRenderable* staticAhead = new tRenderable(*element, kVectorF3(0, 50, 0), 2, VISIBLE | STATIC);
    tRenderable* staticFar = new tRenderable(*element, kVectorF3(0, 500, 0), 2, VISIBLE | CASTER | STATIC);
    tRenderable* staticBehind = new tRenderable(*element, kVectorF3(0, -50, 0), 2, VISIBLE | STATIC);
    // At distance 20 from ahead, with radius 2, this does not fit in that node's radius of 10 and
    // stays in the root. The root reaches beyond the frustum, so the instance needs a test of its
    // own.
    tRenderable* caster = new tRenderable(*element, kVectorF3(0, 30, 0), 2, VISIBLE | CASTER);
    // Covers y 98 to 104, so the far plane at 100 cuts through it.
    tRenderable* edge = new tRenderable(*element, kVectorF3(0, 101, 0), 3, VISIBLE);
    tRenderable* hidden = new tRenderable(*element, kVectorF3(0, 30, 0), 2, 0);
    tRenderable* inactive = new tRenderable(*element, kVectorF3(0, 30, 0), 2, VISIBLE);
    // Inactive is left out on purpose: it is visible and stands where caster stands, so only the
    // missing activation can keep it from being drawn. Hidden is the reverse, activated but
    // without the visible property.
    for (tRenderable* r : {staticAhead, staticFar, staticBehind, caster, edge, hidden})
        r->submitActivationTransaction();
    w.world->flushSceneDatabase();
    w.world->flushSceneDatabase();
    // The static ones are inserted by hand after the flush, because a flush does not link static
    // instances into a finalized tree.
    ahead->insert(*staticAhead);
    // Inside a node that lies wholly inside: drawn without a test of its own.
    ahead->insert(*staticFar);
    behind->insert(*staticBehind);

    // The flag is true only for an instance that was tested itself and found wholly inside. Those
    // drawn because their node is inside get false, as does one that crosses a plane. The braces
    // matter in the expected values: they make a vector of one element, where parentheses would
    // give a size.
    view.render(cameraFrustum(), VISIBLE);
    EXPECT_EQ(staticAhead->renders, std::vector<bool>{false});
    EXPECT_EQ(staticFar->renders, std::vector<bool>{false});
    EXPECT_TRUE(staticBehind->renders.empty());
    EXPECT_EQ(caster->renders, std::vector<bool>{true}) << "a dynamic instance wholly inside";
    EXPECT_EQ(edge->renders, std::vector<bool>{false}) << "crossing the far plane";
    EXPECT_TRUE(hidden->renders.empty());
    EXPECT_TRUE(inactive->renders.empty());

    // An instance must have every property in the mask. Only staticFar and caster have both, so
    // their logs grow to 2 while staticAhead and edge stay at 1.
    view.render(cameraFrustum(), VISIBLE | CASTER);
    EXPECT_EQ(staticFar->renders.size(), 2u);
    EXPECT_EQ(caster->renders.size(), 2u);
    EXPECT_EQ(staticAhead->renders.size(), 1u);
    EXPECT_EQ(edge->renders.size(), 1u);
}

// The tree's shape in pre-order: centre x, radius and child count per node,
// and which instances (by radius) each node holds.
std::string shapeOf(const kSphereTreeNode& n)
{
    // The casts drop fractions, so trees compared this way need whole numbers that differ.
    // Renderables are marked R and others O, each followed by the radius.
    std::string text = "(" + std::to_string(static_cast<int>(n.getSphere().x)) + " r" +
                       std::to_string(static_cast<int>(n.getSphere().radius));
    for (const kInstance& i : n.getRenderables())
        text += " R" + std::to_string(static_cast<int>(i.getRadius()));
    for (const kInstance& i : n.getOthers())
        text += " O" + std::to_string(static_cast<int>(i.getRadius()));
    for (const kSphereTreeNode& child : n.getChildren())
        text += " " + shapeOf(child);
    return text + ")";
}

TEST(SphereTree, ASavedTreeLoadsInItsChildOrderWithItsStaticInstances)
{
    ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), *kMemorySystem::get().getDefaultHeap()));
    // Both formats must give back the same tree, so the whole round trip runs once for each.
    for (kScribe::keScribeMode mode : {kScribe::TEXT_WRITE, kScribe::BINARY_WRITE})
    {
        std::string before;
        ktArray<char> bytes;
        {
            // The source world lives only in this block. It is gone before the load, and just the
            // text of its shape and the saved bytes outlive it.
            tWorld w;
            kSphereTreeNode& root = w.bakedRoot(1000);
            kSphereTreeNode* a = node(1, 0, 0, 100);
            kSphereTreeNode* b = node(2, 0, 0, 90);
            kSphereTreeNode* c = node(3, 0, 0, 80);
            kSphereTreeNode* top[] = {a, b, c};
            root.adoptChildren(top, 3);
            kSphereTreeNode* grand[] = {node(4, 0, 0, 7), node(5, 0, 0, 6)};
            b->adoptChildren(grand, 2);
            tElement* element = w.element();
            const std::uint32_t STATIC = kInstance::PROPERTY_STATIC;
            tRenderable* r1 = new tRenderable(*element, kVectorF3(1, 0, 0), 11, STATIC);
            tInstance* o2 = new tInstance(*element, kVectorF3(2, 0, 0), 12, STATIC);
            tRenderable* r3 = new tRenderable(*element, kVectorF3(5, 0, 0), 13, STATIC);
            tInstance* o4 = new tInstance(*element, kVectorF3(5, 0, 0), 14, STATIC);
            // Fits in a, b and c with sums of 17, 16 and 15, so it hangs in c, both before the
            // save and after the load.
            new tInstance(*element, kVectorF3(3, 0, 0), 15); // dynamic: hung again on load
            w.world->flushSceneDatabase();
            a->insert(*r1);
            root.insert(*o2);
            // Insert does not check the fit: radii 13 and 14 go into a node of radius 6. A load
            // that placed static instances by size would therefore give another shape.
            grand[1]->insert(*r3);
            grand[1]->insert(*o4);
            before = shapeOf(root);
            kScribe writer(mode);
            ASSERT_TRUE(kWorldSystem::get()->saveWorld(*w.world, writer));
            writer.close();
            bytes = writer.getSavedBytes();
        }
        const kScribe::keScribeMode readMode =
            mode == kScribe::TEXT_WRITE ? kScribe::TEXT_READ : kScribe::BINARY_READ;
        kScribe reader(bytes.getCount(), bytes.begin(), readMode);
        kWorld* loaded = kWorldSystem::get()->loadWorld(reader);
        reader.close();
        ASSERT_NE(loaded, nullptr);
        ASSERT_FALSE(reader.failed());
        loaded->flushSceneDatabase();
        EXPECT_TRUE(loaded->getSphereView().isFinalized());
        // The literal pins the source tree itself. Comparing only the two shapes would also pass
        // if both had lost the same instance.
        EXPECT_EQ(before, "(0 r1000 O12 (1 r100 R11) (2 r90 (4 r7) (5 r6 R13 O14)) (3 r80 O15))");
        EXPECT_EQ(shapeOf(loaded->getSphereView().getRoot()), before);
        // The loaded world is released through the world system, not deleted by the test, before
        // the next format has its turn.
        kWorldSystem::get()->releaseAllWorlds();
    }
    kWorldSystem::destroy();
}
} // namespace
