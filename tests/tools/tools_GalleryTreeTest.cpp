// The texture gallery's world (tools/level/gallery_g1tex.h) written to a
// world file and read back: each exhibit comes back static, in the node of
// the baked sphere tree that holds it wholly, and the frustum walk from a
// known camera passes over whole groups out of view, while the exhibits the
// root holds are drawn from anywhere. The nodes, the exhibits' spheres and
// what each camera sees are worked out by hand from the gallery's layout:
//  - the root (0, 0, 2) r 45 holds the nine runners (their spheres, 24 m
//    round their south-west corners, fit no group) and the transform panel
//    (5.6 m out from the start group's centre, 2.4 m round: beyond its
//    6.5 m); the two environment panels are not exhibits but the models of
//    effect objects, so no node holds them;
//  - the start group (0, 1, 1) r 6.5 holds the blend backing and pane, and
//    its three children (r 2.5 round the panels' corners) the palette, glow
//    and bump panels;
//  - the fog panel's group (12, 19, 5) r 7 holds it; the north group
//    (0, 20.5, 2) r 21 holds the ribbon (14 m out, 11 m round: 6.8 + 11 is
//    within 21); the south group (0, -20.5, 2) r 21 holds no exhibit.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/Application/kApplication_RegisterClasses.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/Math/kMath.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_SphereView.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "tools/level/gallery_g1tex.h"

namespace
{
using tNames = std::set<std::string>;

const tNames RUNNERS = {"RUNPAL8.NIF", "RUNPALA8.NIF", "RUNPAL4.NIF", "RUN565.NIF", "RUN4443.NIF",
                        "RUNRGBA.NIF", "RUNRGB.NIF",   "RUNDXT1.NIF", "RUNI8.NIF"};

tNames with(tNames names, std::initializer_list<const char*> more)
{
    names.insert(more.begin(), more.end());
    return names;
}

// The exhibit's file, from its element's first path.
std::string fileOf(const kInstance& instance)
{
    const auto* element = tessan_cast<kVisualElement>(instance.getElement());
    if (!element || element->getSetup().m_rings.isEmpty() || element->getSetup().m_rings[0].getPaths().isEmpty())
        return "?";
    const std::string path = element->getSetup().m_rings[0].getPaths()[0].asString('\\').c_str();
    return path.substr(path.find_last_of('\\') + 1);
}

// The static instances a node holds itself.
tNames staticsOf(const kSphereTreeNode& node)
{
    tNames names;
    for (const kSphereTreeNode::tInstanceList* list : {&node.getRenderables(), &node.getOthers()})
        for (const kInstance& instance : *list)
            if (instance.getPropertyMask() & kInstance::PROPERTY_STATIC)
                names.insert(fileOf(instance));
    return names;
}

struct GalleryTree : ::testing::Test
{
    kWorld* loaded = nullptr;

    void SetUp() override
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        registerTessanClasses();
        ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), heap) &&
                    kCollisionSystem::create(kString("kCollisionSystem"), heap) &&
                    kLightSystem::create(kString("kLightSystem"), heap) &&
                    kVisualSystem::create(kString("kVisualSystem"), heap));
        kWorldSystem& worlds = *kWorldSystem::get();
        worlds.registerWorldableSystem(*kCollisionSystem::get());
        worlds.registerWorldableSystem(*kLightSystem::get());
        worlds.registerWorldableSystem(*kVisualSystem::get());
        // Made as levelpack makes it, written as the level file holds it.
        kWorld* built = new (heap) kWorld();
        ASSERT_TRUE(built && worlds.addWorld(built));
        std::string error;
        ASSERT_TRUE(galleryg1tex::buildWorld(*built, error)) << error;
        kScribe writer(kScribe::TEXT_WRITE);
        ASSERT_TRUE(worlds.saveWorld(*built, writer));
        writer.close();
        worlds.releaseWorld(*built);
        const ktArray<char>& bytes = writer.getSavedBytes();
        kScribe reader(bytes.getCount(), bytes.begin(), kScribe::TEXT_READ);
        loaded = worlds.loadWorld(reader);
        reader.close();
        ASSERT_TRUE(loaded && !reader.failed());
    }
    void TearDown() override
    {
        if (kWorldSystem::get())
            kWorldSystem::get()->releaseAllWorlds();
        kVisualSystem::destroy();
        kLightSystem::destroy();
        kCollisionSystem::destroy();
        kWorldSystem::destroy();
    }

    // The exhibits in the nodes the frustum walk finds visible from eye,
    // looking at target (50 degrees high, 4:3, 1 to 150 m: the start
    // camera's lens).
    tNames drawnFrom(const kVectorF3& eye, const kVectorF3& target) const
    {
        const kCameraParams camera(eye, target, kVectorF3(0, 0, 1), 1.0f, 150.0f, 50.0f * kMath::K_PI / 180.0f, 4.0f / 3.0f,
                                   kViewport::FULLSCREEN, kCameraParams::PROJECTION_PERSPECTIVE);
        kFrustum frustum;
        camera.getFrustum(frustum);
        frustum.recalculate();
        kSphereTreeNode::tNodeList visible;
        loaded->getSphereView().getRoot().findVisible(frustum, visible);
        tNames names;
        for (const kSphereTreeNode* node : visible)
            for (const std::string& name : staticsOf(*node))
                names.insert(name);
        return names;
    }
};

TEST_F(GalleryTree, EachExhibitComesBackStaticInTheNodeThatHoldsIt)
{
    const kSphereView& view = loaded->getSphereView();
    ASSERT_TRUE(view.isFinalized());
    const kSphereTreeNode& root = view.getRoot();
    EXPECT_EQ(staticsOf(root), with(RUNNERS, {"XFORM.NIF"}));
    std::vector<const kSphereTreeNode*> groups;
    for (const kSphereTreeNode& node : root.getChildren())
        groups.push_back(&node);
    ASSERT_EQ(groups.size(), 4u) << "the start group, the fog panel's, the south and the north";
    EXPECT_EQ(staticsOf(*groups[0]), (tNames{"BLENDBK.NIF", "BLEND.NIF"}));
    std::vector<tNames> panels;
    for (const kSphereTreeNode& node : groups[0]->getChildren())
        panels.push_back(staticsOf(node));
    EXPECT_EQ(panels, (std::vector<tNames>{{"PALETTE.NIF"}, {"GLOW.NIF"}, {"BUMP.NIF"}}));
    EXPECT_EQ(staticsOf(*groups[1]), tNames{"FOGPANEL.NIF"});
    EXPECT_TRUE(staticsOf(*groups[2]).empty());
    EXPECT_EQ(staticsOf(*groups[3]), tNames{"RIBBON.NIF"});
}

TEST_F(GalleryTree, TheFrustumWalkPassesOverTheGroupsOutOfView)
{
    const tNames all = with(RUNNERS, {"XFORM.NIF", "BLENDBK.NIF", "BLEND.NIF",
                                      "PALETTE.NIF", "GLOW.NIF", "BUMP.NIF", "FOGPANEL.NIF", "RIBBON.NIF"});
    struct
    {
        const char* camera;
        kVectorF3 eye, target;
        tNames drawn;
    } cases[] = {
        // The start camera: 8 m behind and 6 m above the camera zone,
        // looking at the hero. Every group lies ahead of it or round it.
        {"the start camera", kVectorF3(0, -14, 7.5f), kVectorF3(0, 0, 0.5f), all},
        // Before the north wall looking south: the fog panel's group lies
        // 12 m to the side of the eye and barely behind it, 3.8 m outside
        // the frustum's side; the north group holds the eye.
        {"at the north wall looking south", kVectorF3(0, 18, 3), kVectorF3(0, -20, 1),
         with(RUNNERS, {"XFORM.NIF", "BLENDBK.NIF", "BLEND.NIF", "PALETTE.NIF",
                        "GLOW.NIF", "BUMP.NIF", "RIBBON.NIF"})},
        // Behind the start looking south: every group but the south one
        // lies behind the near plane; the root holds the eye, so its own
        // exhibits are drawn.
        {"behind the start looking south", kVectorF3(0, -10, 2), kVectorF3(0, -30, 2),
         with(RUNNERS, {"XFORM.NIF"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawnFrom(c.eye, c.target), c.drawn) << c.camera;
}
} // namespace

namespace
{
// Every upright exhibit within Bolt's reach stops him as a wall does: a
// ray run north from the start's side at a height he stands or jumps at
// meets a "Wall" box on the exhibit's plane (y 1.0, the backing's too), and
// the way between the palette and the glow panels, where he walks north,
// stays open at his height. Positions from the gallery's layout: panels
// 1.6 m wide from their lower west corner, the backing 2 m wide from x -1,
// z 2.6 to 3.8.
TEST_F(GalleryTree, EverySolidExhibitStopsBoltAndTheWayNorthStaysOpen)
{
    auto* collision = loaded->getWorldComponentAs<kCollisionComponent>(*kCollisionSystem::get());
    ASSERT_NE(collision, nullptr);
    // The game activates the collision instances near its players; here
    // every one, so that the queries meet the whole level.
    ktArray<kInstance*> instances;
    loaded->getInstances(instances);
    for (kInstance* instance : instances)
        if (tessan_cast<kCollisionInstance>(instance))
            instance->submitActivationTransaction();
    for (int i = 0; i < 4; ++i)
        loaded->flushSceneDatabase();
    const kMask wall = kObjectMask::getMaskFromToken(kToken("Wall"));
    const struct
    {
        const char* exhibit;
        float x, z;
        bool stops;
    } cases[] = {
        {"palette panel", -2.4f, 1.0f, true},
        {"palette panel, under its lower edge", -2.4f, 0.2f, true},
        {"glow panel", 2.4f, 1.0f, true},
        {"bump panel", 4.4f, 1.0f, true},
        {"transform panel", 6.4f, 1.0f, true},
        {"environment-mapped panel", -4.6f, 1.0f, true},
        {"environment-bumped panel above it", -4.6f, 3.0f, true},
        {"blend backing over the start", 0.0f, 3.2f, true},
        {"the way north between the panels", 0.0f, 1.0f, false},
    };
    for (const auto& c : cases)
    {
        kRaycastData hit;
        const kCollisionInstance* met = collision->raycast(
            kVectorF3(c.x, -1.0f, c.z), kVectorF3(0.0f, 1.0f, 0.0f), 3.0f, wall, 0, nullptr, hit);
        EXPECT_EQ(met != nullptr, c.stops) << c.exhibit;
        if (met && c.stops)
        {
            EXPECT_NEAR(hit.distance, 2.0f, 0.1f) << c.exhibit << ": met on its own plane";
        }
    }
}
} // namespace
