// The demo level that levelpack writes into the build's disc loads through
// all nine steps from MAIN.PAK, with its sky world, as the game would load
// it, with the engine's worldable systems, the display renderer and the
// asset system in place. Its world holds what the level was made of: the
// ground, three platforms and four walls as visual and collision instances
// and two lights; rays find the surfaces where the level's plan puts them;
// and a frame drawn from a camera above the start shows the textured ground
// over the lower half of the picture. Its object records resolve against the
// disc's own DDF files (the objects' classes are the game's, whose tests make
// them: here none is registered, so every object is left out with a line
// saying so, and the step that makes the objects answers that the level
// loaded with problems).
#include <cmath>

#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/VisualSystem/kVisualSystem_Instance.h"
#include "framework/GameLevelSystem/kGameLevelSystem_TestSupport.h"
#include "platform/Video/plVideo_Sim.h"
#include "tests/support/kTestSupport_DemoLevel.h"
#include "tests/support/kTestSupport_Golden.h"
#include "tests/support/kTestSupport_Paths.h"

using namespace leveltest;

namespace
{
class DemoDiscTest : public LevelFixture
{
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // What the engine's start-up makes for a level.
        ASSERT_TRUE(demolevel::startWorldSystems());
    }
    void TearDown() override
    {
        for (kGameLevel* game : levels)
            delete game;
        levels.clear();
        demolevel::stopWorldSystems();
        LevelFixture::TearDown();
        kRenderer::destroy();
        demolevel::unmountDisc();
        pl::gxSimRasterise(false);
    }
    bool mountDemoDisc()
    {
        std::string why;
        const bool mounted = demolevel::mountDisc(kTestPath("QUORVEL_BUILT_DISC").c_str(), why);
        EXPECT_TRUE(mounted) << why;
        return mounted;
    }
    // Loads the demo level and primes it; the frames priming took, or -1.
    int loadAndPrime(kGameLevel& game)
    {
        // The level's records resolve against the disc's own DDF files.
        ktArray<char> ddfPak;
        EXPECT_TRUE(kFileSystem::get()->readWholeFile(kTokenPath("GAMEDATA\\DDF\\DDF_PAK.PAK"), ddfPak));
        EXPECT_TRUE(pak().loadBuffer(ddfPak.begin(), ddfPak.getCount()));
        game.registerPakOwner(m_ddfOwner);
        const std::vector<int> results =
            demolevel::load(game, kTokenPath("LEVELS\\DEMO.TBW"), kTokenPath("LEVELS\\DEMOSKY.TBW"));
        EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 1, 1})) << game.getLastError().c_str();
        return game.getWorld() ? demolevel::prime(game) : -1;
    }
    // The picture one frame of the level (or of nothing) shows.
    static kGoldenImage drawFrame(kGameLevel& game, bool draw)
    {
        pl::gxSimRasterise(true);
        demolevel::drawFrame(game, demolevel::overview(), draw);
        const void* shown = pl::viGetShownFrameBuffer();
        return shown ? kGoldenFromXfb(static_cast<const std::uint8_t*>(shown)) : kGoldenImage();
    }
    tPakOwner m_ddfOwner{"ddf"};
};

template <class T> int countOf(const ktArray<kInstance*>& instances)
{
    int n = 0;
    for (kInstance* i : instances)
        n += tessan_cast<T>(i) != nullptr;
    return n;
}

TEST_F(DemoDiscTest, TheDemoLevelLoadsThroughAllNineStepsAndPrimes)
{
    ASSERT_TRUE(mountDemoDisc());
    ASSERT_EQ(pl::discConvertPathToEntry("LEVELS/DEMO.TBW"), -1) << "only the archive holds the level";
    kGameLevel& game = makeLevel(1);
    EXPECT_GE(loadAndPrime(game), 0);
    EXPECT_EQ(game.getCurrentStep(), 9);
    EXPECT_NE(game.getSkyWorld(), nullptr);
}

TEST_F(DemoDiscTest, TheWorldHoldsTheLevelsPiecesAndEveryVisualHasItsGeometry)
{
    ASSERT_TRUE(mountDemoDisc());
    kGameLevel& game = makeLevel(1);
    ASSERT_GE(loadAndPrime(game), 0);
    kWorld& world = *game.getWorld();
    ktArray<kInstance*> instances;
    world.getInstances(instances);
    // Ground, three platforms, four walls: each drawn and solid; the act's
    // goal (a finish line, two posts and a banner): drawn, not solid; an
    // ambient and a directional light.
    EXPECT_EQ(countOf<kVisualInstance>(instances), 12);
    EXPECT_EQ(countOf<kCollisionInstance>(instances), 8);
    EXPECT_EQ(countOf<kLightInstance>(instances), 2);
    EXPECT_EQ(instances.getCount(), 22);
    for (kInstance* i : instances)
        if (auto* visual = tessan_cast<kVisualInstance>(i))
        {
            EXPECT_TRUE(visual->getStateFlags() & kInstance::INSTANCE_ACTIVE);
            EXPECT_EQ(visual->getGeometryCount(), 1u) << "each piece is one mesh";
        }
    int lit = 0;
    for (kInstance* i : instances)
        if (auto* light = tessan_cast<kLightInstance>(i))
            lit += light->getLight().m_type == kLight::LIGHT_DIRECTIONAL ? 1 : 0;
    EXPECT_EQ(lit, 1);
}

TEST_F(DemoDiscTest, RaysMeetTheGroundPlatformsAndWallsWhereThePlanPutsThem)
{
    ASSERT_TRUE(mountDemoDisc());
    kGameLevel& game = makeLevel(1);
    ASSERT_GE(loadAndPrime(game), 0);
    auto* collision = game.getWorld()->getWorldComponentAs<kCollisionComponent>(*kCollisionSystem::get());
    ASSERT_NE(collision, nullptr);
    // The game's start-up gives Wall bit 0 and Floor bit 2.
    constexpr kMask WALL = 0x1, FLOOR = 0x4;
    struct tRay
    {
        kVectorF3 from, direction;
        float distance;
        kMask collider;
    };
    const tRay rays[] = {
        {{0, 0, 10}, {0, 0, -1}, 10.0f, FLOOR},  // the ground's top is z = 0
        {{6, 4, 10}, {0, 0, -1}, 8.5f, FLOOR},   // a platform's top at 1.5
        {{10, -3, 10}, {0, 0, -1}, 7.0f, FLOOR}, // one at 3.0
        {{-6, 8, 10}, {0, 0, -1}, 8.0f, FLOOR},  // one at 2.0
        {{0, 0, 1}, {0, 1, 0}, 20.0f, WALL},     // the north wall's inner face
        {{0, 0, 1}, {0, -1, 0}, 20.0f, WALL},    // the south wall's
        {{0, 0, 1}, {1, 0, 0}, 20.0f, WALL},     // a turned wall, east
        {{0, 0, 1}, {-1, 0, 0}, 20.0f, WALL},    // and west
    };
    for (const tRay& ray : rays)
    {
        kRaycastData hit;
        kCollisionInstance* found =
            collision->raycast(ray.from, ray.direction, 50.0f, 0xFFFFFFFFu, 0, nullptr, hit);
        ASSERT_NE(found, nullptr) << ray.from.x << "," << ray.from.y << "," << ray.from.z;
        EXPECT_NEAR(hit.distance, ray.distance, 1e-3f)
            << ray.from.x << "," << ray.from.y << "," << ray.from.z;
        EXPECT_EQ(found->getPlacedGeom().getColliderMask(), ray.collider);
        EXPECT_NEAR(hit.normal.dot(ray.direction), -1.0f, 1e-3f) << "the face turned to the ray";
    }
}

TEST_F(DemoDiscTest, AFrameOfTheLevelShowsTheTexturedGroundInTheLowerHalf)
{
    ASSERT_TRUE(mountDemoDisc());
    kGameLevel& game = makeLevel(1);
    ASSERT_GE(loadAndPrime(game), 0);
    demolevel::frame(game.getWorld());
    const kGoldenImage empty = drawFrame(game, false);
    const kGoldenImage shot = drawFrame(game, true);
    ASSERT_EQ(shot.width, 640u);
    ASSERT_GE(shot.height, 448u);
    ASSERT_EQ(empty.width, shot.width);
    // Below the middle the camera looks down onto the ground: nearly every
    // pixel differs from the cleared picture, and the grass is green.
    std::uint32_t differ = 0, green = 0, total = 0;
    std::uint64_t greenSum = 0;
    for (std::uint32_t y = shot.height / 2; y < shot.height; ++y)
        for (std::uint32_t x = 0; x < shot.width; x += 2)
        {
            const std::uint8_t* a = shot.at(x, y);
            const std::uint8_t* b = empty.at(x, y);
            ++total;
            differ += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
            green += a[1] > a[0] + 20 && a[1] > a[2] + 20;
            greenSum += a[1];
        }
    EXPECT_GT(differ, total * 9 / 10) << differ << " of " << total;
    EXPECT_GT(green, total * 3 / 4) << green << " of " << total;
    // The grass's greens are 120 and 150: the lights bring them near that,
    // where the material's own glow alone gives about a quarter of it.
    EXPECT_GT(greenSum, 80u * total) << "mean green " << greenSum / total;
    if (differ <= total * 9 / 10 || green <= total * 3 / 4 || greenSum <= 80 * total)
        ADD_FAILURE() << kGoldenKeep("demo_level_frame", shot);
}
} // namespace
