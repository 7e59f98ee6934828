// Collision shapes in world files: they come back with their masks and
// sizes, a box's radius comes from its extents, and a shape whose size is
// not finite, negative or enormous fails the load with a message naming the
// record rather than reaching the broad phase.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_Pebble.h"
#include "engine/WorldSystem/kWorldSystem_SphereView.h"
#include "engine/WorldSystem/kWorldSystem_ViewerSetup.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace
{
// Each test runs a world through text: textWorld builds and saves one, replaceValue edits a single
// value by string search, and load reads the result back with the messages it raised. SetUp
// registers the factories before it creates the world system, which both the save and the load go
// through. Tests don't delete the worlds they load; TearDown releases them.
struct CollisionWorldFile : ::testing::Test
{
    void SetUp() override
    {
        registerFactory_kWorld();
        registerFactory_kWorldComponent();
        registerFactory_kElement();
        registerFactory_kInstance();
        registerFactory_kPebble();
        registerFactory_kViewerSetup();
        registerFactory_kSphereView();
        registerFactory_kCollisionComponent();
        registerFactory_kCollisionElement();
        registerFactory_kCollisionBox();
        registerFactory_kCollisionSphere();
        registerFactory_kCollisionInstance();
        ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), *kMemorySystem::get().getDefaultHeap()));
    }
    void TearDown() override
    {
        // Has to come before destroy, since the worlds are released through the system itself.
        kWorldSystem::get()->releaseAllWorlds();
        kWorldSystem::destroy();
    }

    // A world with a box and a sphere shape, each placed once, as text.
    static std::string textWorld()
    {
        kWorld world;
        world.initialise();
        auto* collision = new kCollisionComponent(world);
        world.addWorldComponent(collision);
        // The half extents 3, 4, 0 give a radius of sqrt(9 + 16 + 0) = 5, exact in a float. The
        // four masks of the two shapes are all different, so a swapped or shared mask shows up
        // after the load.
        kCollisionBox* box = collision->loadCollisionBox({3, 4, 0}, 0x4, 0x8);
        kCollisionSphere* sphere = collision->loadCollisionSphere(2.5f, 0x10, 0x20);
        box->createInstance(kTransform({1, 2, 3}, 1.0f, kQuatF4(0, 0, 0, 1)));
        sphere->createInstance(kTransform({7, 8, 9}, 1.0f, kQuatF4(0, 0, 0, 1)));
        // Commits the instances just requested, so that the save finds them in the scene database.
        world.flushSceneDatabase();
        kScribe writer(kScribe::TEXT_WRITE);
        EXPECT_TRUE(kWorldSystem::get()->saveWorld(world, writer));
        writer.close();
        const ktArray<char>& saved = writer.getSavedBytes();
        // Copied out because the writer and the world are locals that end with this call.
        return std::string(saved.begin(), saved.end());
    }

    // The outcome of a load: world is null if it failed, and messages holds the scribe's errors,
    // one to a line.
    struct tResult
    {
        kWorld* world = nullptr;
        std::string messages;
    };
    static tResult load(const std::string& text)
    {
        tResult result;
        kScribe scribe(static_cast<std::int32_t>(text.size()), text.data(), kScribe::TEXT_READ);
        result.world = kWorldSystem::get()->loadWorld(scribe);
        scribe.close();
        // Read after close, so an error raised while closing is included.
        for (const kString& m : scribe.getErrorMessages())
            result.messages += std::string(m.c_str()) + "\n";
        // A world returned by a scribe that has failed still counts as a failed load.
        if (scribe.failed())
            result.world = nullptr;
        return result;
    }

    // The text with the value after the first "field:" following "after" replaced.
    static std::string replaceValue(const std::string& text, const std::string& after,
                                    const std::string& field, const std::string& value)
    {
        // Both searches are plain substring matches: "Radius:" would also match the end of
        // "SphereRadius:", so "after" must lead to the right record first. The checks are EXPECT
        // because ASSERT can't be used in a function that returns a value.
        std::size_t at = text.find(after);
        EXPECT_NE(at, std::string::npos) << after;
        at = text.find(field + ":", at);
        EXPECT_NE(at, std::string::npos) << field;
        // Skips the name, the colon and one space: for "Radius: 5" that is 6 + 2 = 8 characters,
        // landing on the 5. The value must end in a newline, which is kept.
        const std::size_t start = at + field.size() + 2;
        const std::size_t end = text.find('\n', start);
        return text.substr(0, start) + value + text.substr(end);
    }

    // Picks out the elements that cast to T, in database order; the pointers are valid only as
    // long as the world.
    template <class T> static std::vector<T*> elementsOf(kWorld& world)
    {
        std::vector<T*> out;
        for (kElement* e : world.getSceneDatabase().getElements())
            if (T* t = tessan_cast<T>(e))
                out.push_back(t);
        return out;
    }
};

TEST_F(CollisionWorldFile, ShapesComeBackAndTheBoxRadiusFollowsItsExtents)
{
    // The saved radius is overwritten with 99, so the 5 expected below can't have been read from
    // the file.
    const std::string text = replaceValue(textWorld(), "kCollisionBox Version", "Radius", "99.000000");
    const tResult result = load(text);
    ASSERT_NE(result.world, nullptr) << result.messages << text;
    const std::vector<kCollisionBox*> boxes = elementsOf<kCollisionBox>(*result.world);
    const std::vector<kCollisionSphere*> spheres = elementsOf<kCollisionSphere>(*result.world);
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(spheres.size(), 1u);
    EXPECT_EQ(boxes[0]->getRadius(), 5.0f) << "recomputed from the extents";
    EXPECT_EQ(boxes[0]->getColliderMask(), 0x4u);
    EXPECT_EQ(boxes[0]->getCollidesWithMask(), 0x8u);
    EXPECT_EQ(spheres[0]->getRadius(), 2.5f);
    EXPECT_TRUE(boxes[0]->hasState(kElement::ELEMENT_LOADED));
    int found = 0;
    for (kInstance& i : result.world->getSceneDatabase().getInstances())
    {
        auto* placed = tessan_cast<kCollisionInstance>(&i);
        ASSERT_NE(placed, nullptr);
        const kPlacedGeom& g = placed->getPlacedGeom();
        // Whatever is not a box is checked as the sphere.
        if (g.getGeomType() == kGeom::BOX)
        {
            EXPECT_EQ(g.getColliderMask(), 0x4u);
            EXPECT_EQ(g.getRadius(), 5.0f);
            EXPECT_EQ(g.centre.x, 1.0f);
        }
        else
        {
            EXPECT_EQ(g.getCollidesWithMask(), 0x20u);
            EXPECT_EQ(g.getRadius(), 2.5f);
        }
        ++found;
    }
    // Without this count an empty instance list would pass the loop unchecked.
    EXPECT_EQ(found, 2);
    // The distance rings activate the shapes, which puts them in the broad phase.
    result.world->tick(0.1f); // inserted
    result.world->tick(0.1f); // ringed: activation requested
    // Commits the activation that the second tick only requested.
    result.world->flushSceneDatabase();
    for (kInstance& i : result.world->getSceneDatabase().getInstances())
    {
        EXPECT_TRUE(i.isActive());
        // A link count above zero means the geom is in at least one cell of the hash space. The
        // cast needs no check here because the earlier loop asserted it for the instances.
        EXPECT_GT(tessan_cast<kCollisionInstance>(&i)->getPlacedGeom().linkCount, 0);
    }
}

TEST_F(CollisionWorldFile, BadSizesFailNamingTheRecord)
{
    const std::string good = textWorld();
    struct tCase
    {
        // Where the search starts; field and value then say what to replace, and named is the text
        // the error must contain.
        const char* record;
        const char* field;
        const char* value;
        const char* named;
    };
    // 1e30 and 100000 are finite and positive, so only their size can fail them. A nan compares
    // false with every bound, so a check that only asks whether a value is below zero or above a
    // limit would let it through.
    const tCase cases[] = {
        {"kCollisionBox Version", "X", "nan", "kCollisionBox \"Extents X\""},
        {"kCollisionBox Version", "Y", "-1.000000", "kCollisionBox \"Extents Y\""},
        {"kCollisionBox Version", "Z", "1e30", "kCollisionBox \"Extents Z\""},
        {"kCollisionBox Version", "X", "inf", "kCollisionBox \"Extents X\""},
        {"kCollisionSphere Version", "SphereRadius", "-0.5", "kCollisionSphere \"SphereRadius\""},
        {"kCollisionSphere Version", "SphereRadius", "100000", "kCollisionSphere \"SphereRadius\""},
    };
    for (const tCase& c : cases)
    {
        // Each case edits the good text afresh, so exactly one value is bad per load.
        const tResult result = load(replaceValue(good, c.record, c.field, c.value));
        EXPECT_EQ(result.world, nullptr) << c.named << " " << c.value;
        EXPECT_NE(result.messages.find(c.named), std::string::npos) << result.messages;
    }
}
} // namespace
