// The demo level's game objects, loaded from the built disc through the
// game's own start-up (engine systems, framework and object systems, the
// disc's boot file with its data folders) and the level loader with the text
// paks a play state registers: every placed object is made by its class
// with the values its records resolve to, and the enemy can be beaten.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/Application/kApplication_TessanSystems.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "engine/SaveSystem/kSaveSystem.h"
#include "engine/SoundSystem/kSoundSystem_Instance.h"
#include "engine/SoundSystem/kSoundSystem_SoundManager.h"
#include "engine/VideoSystem/kVideoSystem.h"
#include "engine/WorldSystem/kWorldSystem_FindComponent.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "framework/MessageSystem/kMessageSystem_MessageHandler.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "framework/StateSystem/kStateEngineSystem_State.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackComponent.h"
#include "game/AttackSystem/aAttackSystem_MeleeAttackData.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/AudioSystem/aAudioSystem_LoopingSound.h"
#include "game/PropSystem/aPropSystem_PropArchetypeComponent.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"
#include "game/CameraSystem/aCameraSystem_CameraZone.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"
#include "game/CheckpointSystem/aCheckpointSystem_Zone.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/EnemySystem/aEnemySystem_Archetypes.h"
#include "game/EnemySystem/aEnemySystem_Enemy.h"
#include "game/GameEngine/aGameEngine_QuorvObjectsSystems.h"
#include "game/GameEngine/aQuorvel.h"
#include "game/PickupSystem/aPickupSystem_Archetypes.h"
#include "game/PickupSystem/aPickupSystem_Pickup.h"
#include "game/PropSystem/aPropSystem_Prop.h"
#include "game/TriggerSystem/aTriggerSystem_LevelCompleteZone.h"
#include "platform/Disc/plDisc_Folder.h"
#include "platform/Disc/plDisc_Sim.h"
#include "platform/Nand/plNand_FileSystem.h"
#include "platform/Nand/plNand_Sim.h"
#include "tests/support/aTestSupport_StandInPlayer.h"
#include "tests/support/kTestSupport_FlatCollision.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"

namespace
{
class DemoLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The save system starts with the engine: its slots go to a folder
        // of the test's own.
        pl::nandSetFolder(nand.path().c_str());
        std::string why;
        pl::discRemoveAllFiles();
        ASSERT_TRUE(pl::discMountRoot(kTestPath("QUORVEL_BUILT_DISC").c_str(), why)) << why;
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(ktSingleton<kNativeAsyncFileRequestsWii>::create(heap, 16));
        ASSERT_TRUE(ktSingleton<kNativeAsyncFileRequestsWii>::get()->initialise());
        ASSERT_EQ(ktSingleton<kNativeAsyncFileRequestsWii>::get()->addAsyncFile(
                      kFileSystemPAK::cDefaultPakFileName()),
                  0);
        app.registerClasses();
        ktArray<kString> args;
        ASSERT_TRUE(systems.initialise(false, args));
        ASSERT_TRUE(app.onInitialise());
        ASSERT_TRUE(load());
    }
    void TearDown() override
    {
        // As the play state ends a level: the objects' audio lets go of the
        // world's sound instances before the level takes them away.
        if (aAudioSystem* audio = aAudioSystem::get())
            audio->onLevelDestroyed();
        delete level;
        level = nullptr;
        app.onKill();
        systems.kill();
        // As in the game, these two outlive the engine systems' kill.
        kSaveSystem::destroy();
        kVideoSystem::destroy();
        ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
        kErrorSystem::destroy();
        pl::discUnmountRoot();
        pl::discRemoveAllFiles();
    }

    // The level as a play state loads it: the act's sounds, the data paks of the DDF,
    // state-engine, body and attack systems with it, the checkpoint system
    // told of each object.
    bool load()
    {
        level = new kGameLevel();
        if (!level->initialise(&inventory, *kDDFSystem::get(), 1, false))
            return false;
        level->registerPakOwner(*kDDFSystem::get());
        level->registerPakOwner(*ktSingleton<kStateEngineSystem>::get());
        level->registerPakOwner(*aBodySystem::get());
        level->registerPakOwner(*aAttackSystem::get());
        level->registerGameLevelSystem(checkpoints);
        level->registerLevelEventListener(deathListener);
        // With the act's own sounds (its "Sound" in LEVELS.XML), whose cues
        // the objects play.
        ktArray<kTokenPath> sounds;
        sounds.add(kTokenPath("SOUNDS\\LEVEL"));
        level->startLoad(kTokenPath("LEVELS\\DEMO.TBW"), ktArray<kToken>(), kTokenPath("LEVELS\\DEMOSKY.TBW"),
                         sounds);
        float progress = 0.0f;
        for (int guard = 0; guard < 1000; ++guard)
        {
            pump();
            keResult result = K_RESULT_FAILED;
            const bool done = level->updateLoad(result, progress);
            if (result != K_RESULT_SUCCEEDED && result != K_RESULT_WAITING)
                ADD_FAILURE() << "step " << level->getCurrentStep() + 1 << " answered " << result << ": "
                              << level->getLastError().c_str();
            if (done)
                return result != K_RESULT_FAILED;
        }
        ADD_FAILURE() << "the level never finished loading";
        return false;
    }
    // What the main loop does around the game: disc reads, engine systems
    // (their task scheduler measures its budget on the running clock, so
    // the clock is not frozen here; what the tests check depends only on
    // the level's own fixed steps).
    void pump()
    {
        ktSingleton<kNativeAsyncFileRequestsWii>::get()->pollAsyncReadRequests(false);
        systems.startFrame();
        systems.heartBeat();
        systems.endFrame();
    }
    kGameObject* object(const char* name)
    {
        return level->getGameObjectManager().getGameObject(kToken(name));
    }
    // A floor slab with its top at z = 0 in the level's collision, so that
    // the characters stand rather than fall.
    void addFloor()
    {
        kCollisionComponent* collision = findWorldComponent<kCollisionComponent>(*level->getWorld());
        ASSERT_NE(collision, nullptr);
        kCollisionBox* box = collision->loadCollisionBox(kVectorF3(100.0f, 100.0f, 1.0f),
                                                         kObjectMask::getMaskFromToken(kToken("Floor")), 0);
        ASSERT_NE(box, nullptr);
        auto* floor = static_cast<kCollisionInstance*>(box->createInstance(
            kTransform(kVectorF3(0.0f, 0.0f, -1.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f))));
        ASSERT_NE(floor, nullptr);
        floor->setListener(&floorListener);
        floor->submitActivationTransaction();
        for (int i = 0; i < 4; ++i)
            level->getWorld()->flushSceneDatabase();
        ASSERT_TRUE(floor->isActive());
    }
    // Frames of the level at 60 Hz for the given time, watched from where
    // the grunt is (the level's floor is not this test's business: the
    // grunt may be falling), so that it and its neighbours stay active; or
    // from `at`, when given.
    void run(float seconds, const kVectorF3* at = nullptr)
    {
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int frame = 0; frame < frames; ++frame)
        {
            ktArray<kVectorF3> focus;
            const kGameObject* grunt = object("Grunt");
            focus.add(at ? *at : grunt ? grunt->getPosition() : kVectorF3(0.0f, 16.0f, 0.5f));
            pump();
            level->tick(1.0f / 60.0f, focus);
        }
    }

    // Records the ids of the enemies whose deaths the level announces.
    struct tDeaths final : kiMessageHandler
    {
        explicit tDeaths(std::vector<std::int32_t>& out) : ids(out) {}
        bool processMessage(const kToken& name, const kMessageVariantArray& args) override
        {
            if (name == kToken("message_enemyDeath") && args.getCount() > 0)
                ids.push_back(args[0].get<std::int32_t>());
            return true;
        }
        std::vector<std::int32_t>& ids;
    };
    std::vector<std::int32_t> deaths;
    tDeaths deathListener{deaths};
    flattest::tPlainListener floorListener;

    kTestTempFolder nand{"quorvel_demolevel_nand"};
    kTessanSystems systems;
    aQuorvel app;
    kInventory inventory;
    aCheckpointSystem checkpoints;
    kGameLevel* level = nullptr;
};

// Every object the level places is made by the class its archetype's
// typeName names, where the level put it.
TEST_F(DemoLevelTest, EveryPlacedObjectIsMadeByItsClassWhereItWasPlaced)
{
    const struct
    {
        const char* name;
        const kTypeInfo* type;
        kVectorF3 position;
    } placed[] = {
        {"HeroStart", &aCheckpoint::s_typeinfo, kVectorF3(0.0f, 0.0f, 0.0f)},
        // A crate stands on the ground with its origin, its box's centre, its
        // half height (CRATE.DDF's extents) above it.
        {"CrateLeft", &aProp::s_typeinfo, kVectorF3(-3.0f, 6.0f, 0.6f)},
        {"CrateRight", &aProp::s_typeinfo, kVectorF3(3.0f, 6.0f, 0.6f)},
        {"Coin", &aPickup::s_typeinfo, kVectorF3(0.0f, 10.0f, 0.5f)},
        {"Grunt", &aEnemy::s_typeinfo, kVectorF3(0.0f, 16.0f, 0.5f)},
        {"Checkpoint", &aCheckpointZone::s_typeinfo, kVectorF3(0.0f, 18.5f, 0.0f)},
        {"SouthCamera", &aCameraZone_Rail::s_typeinfo, kVectorF3(0.0f, -15.0f, 1.5f)},
        {"MiddleCamera", &aCameraZone_Rail::s_typeinfo, kVectorF3(0.0f, -1.0f, 1.5f)},
        {"NorthCamera", &aCameraZone_Rail::s_typeinfo, kVectorF3(0.0f, 13.0f, 1.5f)},
        {"LevelEnd", &aTriggerZone_LevelComplete::s_typeinfo, kVectorF3(-14.0f, 19.75f, 0.0f)},
        {"Generator", &aProp::s_typeinfo, kVectorF3(14.0f, -14.0f, 0.6f)},
    };
    EXPECT_EQ(level->getGameObjectManager().getObjectCount(), std::size(placed));
    for (const auto& p : placed)
    {
        SCOPED_TRACE(p.name);
        kGameObject* o = object(p.name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->typeinfo(), p.type) << o->typeinfo()->getName();
        EXPECT_NEAR(kVectorF3(o->getPosition() - p.position).length(), 0.0f, 1e-5f);
    }
}

// The enemy is made from the level's derived archetype: its health is the
// derived archetype's, its other values those of the grunt's DDF file and
// the files that file inherits; its stun effect is loaded with it, its body
// is read from its body file and its state machine from its own file.
TEST_F(DemoLevelTest, TheEnemyHasItsDerivedArchetypesHealthAndItsDDFsValues)
{
    auto* grunt = tessan_cast<aEnemy>(object("Grunt"));
    ASSERT_NE(grunt, nullptr);
    EXPECT_FLOAT_EQ(grunt->getLife().getMaxHealth(), 60.0f) << "the derived archetype's, not the DDF's 30";
    EXPECT_FLOAT_EQ(grunt->getLife().getHealth(), 60.0f);
    const aEnemyArchetype& type = static_cast<const aEnemyArchetype&>(grunt->getArchetype());
    EXPECT_EQ(type.getTypeName(), kToken("aEnemy"));
    EXPECT_FLOAT_EQ(type.getMeleeAttackRadius(), 2.0f);
    EXPECT_EQ(type.getStunHitAnimation(), kToken("hit"));
    EXPECT_TRUE(type.isObjectType(kToken("Enemy")));
    bool stars = false;
    for (const kGameObjectArchetype* prerequisite : type.getPrerequisites())
        stars |= prerequisite->getTypeName() == kToken("aEffect");
    EXPECT_TRUE(stars) << "the stun effect loads with the enemy";
    // Its body is the grunt's body file: a body and a head.
    const aBodyComponent* body = grunt->getBodyComponent();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getBodyPartCount(), 2);
    EXPECT_EQ(body->getBodyPartIndex(kToken("BODY")), 0);
    EXPECT_EQ(body->getBodyPartIndex(kToken("HEAD")), 1);
    // Its sweeping sphere is its BODY's (0.8) and rides 0.3 above it, which
    // hovers 0.5 above the floor: the sphere's bottom is at its feet, on the
    // floor, like its model's (GRUNT.TMF: its body's bottom 0.5 below its
    // root), neither sunk into the floor nor floating over it.
    const kDynamicsBody* dynamics = grunt->getBody();
    ASSERT_NE(dynamics, nullptr);
    EXPECT_FLOAT_EQ(dynamics->m_sphereRadius, 0.8f);
    EXPECT_FLOAT_EQ(dynamics->m_groundHeight, 0.5f);
    EXPECT_NEAR(dynamics->m_groundHeight + dynamics->m_sphereOffset - dynamics->m_sphereRadius, 0.0f, 1e-5f)
        << "the sphere's bottom is not at the grunt's feet";
    // With no hero in the level it idles.
    run(0.5f);
    ASSERT_NE(grunt->getStateEngine(), nullptr);
    const kState* state = grunt->getStateEngine()->getWorkingData()->getCurrentState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getName(), kToken("Idle"));
}

// The field's camera zones are three rows from wall to wall (boxes of half
// sizes (21, 7, 6) about y = -15, -1 and 13, 1.5 above the grass, so that
// they meet at y = -8 and 6), ranked alike, each with its own 50 degree
// view out to 150 units. Each row's camera rides a rail from the west wall
// (x = -20) to the east wall (x = 20) as the target's place along that line
// goes, trailing it by one unit once it has moved more than that: the
// middle and northern rows' 15 units south of the row's middle and 10 above
// the grass, the southern row's 7 units south (a unit outside the south
// wall) and 14 above. Each looks at a fixed point 10000 units north of its
// middle, 36 degrees below its camera (58 for the southern row), so the
// view looks due north, turned by less than a tenth of a degree wherever
// the camera stands on its rail.
TEST_F(DemoLevelTest, TheFieldsCameraRowsRideLevelWithTheHeroLookingDueNorth)
{
    const struct
    {
        const char* name;
        float middleY, cameraY, cameraZ, pitchDeg;
    } rows[] = {
        {"SouthCamera", -15.0f, -22.0f, 14.0f, 58.0f},
        {"MiddleCamera", -1.0f, -16.0f, 10.0f, 36.0f},
        {"NorthCamera", 13.0f, -2.0f, 10.0f, 36.0f},
    };
    // The target's route across a row, with the camera's x: from the rail's
    // west end, east to the middle (trailing a unit), on east, half a unit
    // back (within the trailing unit: it stays), far west, and past the
    // east wall (the rail ends there).
    const struct
    {
        float targetX, cameraX;
    } route[] = {
        {0.0f, -1.0f}, {10.0f, 9.0f}, {9.5f, 9.0f}, {-19.5f, -18.5f}, {30.0f, 20.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* zone = tessan_cast<aCameraZone_Rail>(object(row.name));
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->getArchetype()->getTypeName(), kToken("aCameraZone_Rail"));
        EXPECT_NEAR(kVectorF3(zone->getBounds() - kVectorF3(21.0f, 7.0f, 6.0f)).length(), 0.0f, 1e-5f);
        EXPECT_EQ(zone->getPriority(), 0);
        EXPECT_FLOAT_EQ(zone->getDrawDistance(), 150.0f);
        EXPECT_FLOAT_EQ(zone->getFovVertical(), 50.0f);
        EXPECT_FALSE(zone->usesDefaultFov());
        EXPECT_FLOAT_EQ(zone->getMovementThreshold(), 1.0f / 40.0f) << "one unit of a rail 40 long";
        EXPECT_NE(zone->getObjectMask().toMask() & kObjectMask::getMaskFromToken(kToken("CameraZone")), 0u);
        ASSERT_NE(zone->getCollisionInstance(), nullptr);
        for (const auto& step : route)
        {
            SCOPED_TRACE(::testing::Message() << "target at x " << step.targetX);
            // Anywhere in the row, at any height: only its place along the
            // row counts.
            const kVectorF3 target(step.targetX, row.middleY + 3.0f, 2.5f);
            const kVectorF3 eye = zone->updatePosition(target);
            EXPECT_NEAR(kVectorF3(eye - kVectorF3(step.cameraX, row.cameraY, row.cameraZ)).length(), 0.0f, 1e-3f);
            const kVectorF3 look = zone->updateLookAt(target) - eye;
            const float across = std::sqrt(look.x * look.x + look.y * look.y);
            EXPECT_LT(std::fabs(std::atan2(look.x, look.y)) * 57.2957795f, 0.12f) << "due north";
            EXPECT_NEAR(std::atan2(-look.z, across) * 57.2957795f, row.pitchDeg, 0.05f);
        }
    }
}

// The coin gives a gold coin, counting for the value this coin carries in
// the level rather than the DDF's 1.
TEST_F(DemoLevelTest, TheCoinGivesAGoldCoinOfItsOwnValue)
{
    auto* coin = tessan_cast<aPickup>(object("Coin"));
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(static_cast<const aPickupArchetype*>(coin->getArchetype())->getPickupMessage(),
              kToken("GoldCoin"));
    EXPECT_FLOAT_EQ(coin->getValue(), 5.0f);
    EXPECT_NE(coin->getCollisionInstance(), nullptr);
}

// The props are breakable crates with their models.
TEST_F(DemoLevelTest, TheCratesAreBreakablePropsWithModels)
{
    for (const char* name : {"CrateLeft", "CrateRight"})
    {
        SCOPED_TRACE(name);
        auto* crate = tessan_cast<aProp>(object(name));
        ASSERT_NE(crate, nullptr);
        EXPECT_TRUE(crate->isBreakable());
        EXPECT_NE(crate->getModel(), nullptr);
    }
}

// The generator in the south-east corner (14, -14) is a crate made to
// stand fast: no blow breaks it. It wakes only for a hero within 4 units of
// it; then its idle sound, the level bank's looping "GENERATOR" cue, rises
// from silence to full volume over the half second a looping track fades
// in over and loops on; once the hero has gone it falls asleep again and its
// whine stops at once (a sleeping prop's idle sound is cut, not faded).
TEST_F(DemoLevelTest, TheGeneratorStandsFastAndWhinesWhileAHeroIsNearIt)
{
    auto* generator = tessan_cast<aProp>(object("Generator"));
    ASSERT_NE(generator, nullptr);
    EXPECT_FALSE(generator->isBreakable());
    const aPropComponent& prop = generator->getPropComponent();
    EXPECT_EQ(prop.getData()->getIdleSoundCue(), kToken("GENERATOR"));
    const aAudioComponent* audio = prop.getAudio();
    ASSERT_NE(audio, nullptr);
    // Watched from the grunt, 33 units away: asleep and silent.
    run(0.25f);
    EXPECT_FALSE(generator->isActive());
    EXPECT_EQ(audio->getChannel(0), nullptr) << "no idle sound was asked for";
    const kVectorF3 near(14.0f, -10.5f, 0.5f), away(14.0f, -9.5f, 0.5f);
    run(0.25f, &near);
    ASSERT_TRUE(generator->isActive());
    const aAudioComponent::tLoopingSoundChannel* channel = audio->getChannel(0);
    ASSERT_NE(channel, nullptr) << "the idle sound's channel";
    ASSERT_NE(channel->current, nullptr);
    ASSERT_EQ(channel->tracks.getCount(), 1);
    const aLoopingSound* whine = channel->current;
    EXPECT_NE(whine->getHandle(), -1) << "the cue plays";
    EXPECT_GT(whine->getVolume(), 0.0f);
    EXPECT_LT(whine->getVolume(), 1.0f) << "still fading in a quarter of a second on";
    // Its cue loops: seconds after its wave's tenth of a second it sounds.
    run(3.0f, &near);
    ASSERT_EQ(channel->current, whine);
    EXPECT_EQ(whine->getVolume(), 1.0f);
    ASSERT_NE(audio->getSoundInstance(), nullptr);
    EXPECT_EQ(audio->getSoundInstance()->getSoundState(whine->getHandle()), kSoundManager::STATE_AUDIBLE);
    // A step further than its reach: asleep again (and no longer ticked),
    // and silent: its cue does not loop on.
    const kSoundHandle handle = whine->getHandle();
    run(0.25f, &away);
    EXPECT_FALSE(generator->isActive());
    EXPECT_EQ(channel->current, nullptr);
    EXPECT_TRUE(audio->isSilent());
    EXPECT_NE(audio->getSoundInstance()->getSoundState(handle), kSoundManager::STATE_AUDIBLE);
}

// Once their models and meshes have loaded, the objects are drawn: the
// crates' and the grunt's instances each have a render model with a piece
// for every part of their meshes.
TEST_F(DemoLevelTest, TheObjectsAreDrawnWithTheirMeshes)
{
    run(1.0f);
    const struct
    {
        const char* name;
        kAnimationInstance* instance;
        long pieces;
    } drawn[] = {
        {"CrateLeft", tessan_cast<aProp>(object("CrateLeft"))->getModel(), 1},
        {"CrateRight", tessan_cast<aProp>(object("CrateRight"))->getModel(), 1},
        {"Grunt", tessan_cast<aEnemy>(object("Grunt"))->getVisuals().getActor(), 4},
    };
    for (const auto& d : drawn)
    {
        SCOPED_TRACE(d.name);
        ASSERT_NE(d.instance, nullptr);
        ASSERT_EQ(d.instance->getModelCount(), 1u);
        EXPECT_EQ(d.instance->getModel(0)->getGeometryCount(), d.pieces);
    }
}

// The hero start is the level's first checkpoint (where the act's players
// appear), the checkpoint zone its second; both place player 0 on the point
// and player 1 two units to its right, at a hero's hover height (0.5) above
// the ground, facing down the level.
TEST_F(DemoLevelTest, TheHeroStartAndTheCheckpointAreTheLevelsCheckpointsInOrder)
{
    const struct
    {
        const char* name;
        kVectorF3 first;
        kVectorF3 second;
    } expected[] = {
        {"HeroStart", kVectorF3(0.0f, 0.0f, 0.5f), kVectorF3(2.0f, 0.0f, 0.5f)},
        {"Checkpoint", kVectorF3(0.0f, 18.5f, 0.5f), kVectorF3(2.0f, 18.5f, 0.5f)},
    };
    for (std::int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(expected[i].name);
        aCheckpoint* checkpoint = checkpoints.getCheckpoint(i);
        ASSERT_NE(checkpoint, nullptr);
        EXPECT_EQ(checkpoint, object(expected[i].name));
        EXPECT_EQ(checkpoint->getNumber(), i);
        EXPECT_NEAR(kVectorF3(checkpoint->getSpawnPosition(0) - expected[i].first).length(), 0.0f, 1e-5f);
        EXPECT_NEAR(kVectorF3(checkpoint->getSpawnPosition(1) - expected[i].second).length(), 0.0f, 1e-5f);
        EXPECT_NEAR(kVectorF3(checkpoint->getPlayerFaceDirection() - kVectorF3(0.0f, 1.0f, 0.0f)).length(),
                    0.0f, 1e-5f);
    }
    EXPECT_EQ(checkpoints.getCheckpoint(2), nullptr);
}

// Blunt blows on its body take the enemy's health down; the third kills it:
// the level hears of the death, the grunt plays its death and then leaves
// the level.
TEST_F(DemoLevelTest, TheEnemyCanBeBeatenToDeath)
{
    auto* grunt = tessan_cast<aEnemy>(object("Grunt"));
    ASSERT_NE(grunt, nullptr);
    const std::int32_t id = grunt->getID();
    const std::int32_t blunt = static_cast<std::int32_t>(aDamageMask::fromName(kToken("Blunt")).toMask());
    run(0.5f);
    const float expected[] = {35.0f, 10.0f, 0.0f};
    for (float health : expected)
    {
        EXPECT_FALSE(grunt->isDead());
        grunt->handleHitMessage(object("CrateLeft")->getID(), blunt, kVectorF3(0.0f, 1.0f, 0.0f), 25.0f,
                                kToken("BODY"));
        EXPECT_FLOAT_EQ(grunt->getLife().getHealth(), health);
        // Past the moment of invincibility each blow leaves.
        run(1.0f);
    }
    EXPECT_TRUE(grunt->isDead());
    EXPECT_EQ(deaths, std::vector<std::int32_t>{id});
    run(5.0f);
    EXPECT_EQ(level->getGameObjectManager().getGameObject(id), nullptr) << "the dead grunt fades and goes";
}
// A hero far off leaves the grunt idle; within its awareness it turns on
// the hero, and within reach it swings.
TEST_F(DemoLevelTest, TheEnemyTurnsOnAHeroWithinItsAwarenessAndSwingsWithinItsReach)
{
    addFloor();
    atStandInPlayer<kGameObject> hero;
    level->registerPlayerObject(hero);
    auto* grunt = tessan_cast<aEnemy>(object("Grunt"));
    ASSERT_NE(grunt, nullptr);
    const struct
    {
        float y;
        const char* state;
    } steps[] = {{4.0f, "Idle"}, {10.0f, "Alert"}, {14.5f, "Swing"}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.state);
        hero.setPosition(kVectorF3(0.0f, step.y, 0.0f));
        run(0.5f);
        const kState* state = grunt->getStateEngine()->getWorkingData()->getCurrentState();
        ASSERT_NE(state, nullptr);
        EXPECT_STREQ(state->getName().str(), step.state);
    }
    // The swing is the attack file's: ten blunt damage to players within
    // one and a half units, knocking them back.
    const aMeleeAttackComponent* melee = grunt->getMeleeAttack();
    ASSERT_NE(melee, nullptr);
    EXPECT_TRUE(melee->isAttacking());
    const aMeleeAttackData* swing = melee->getCurrentAttack();
    ASSERT_NE(swing, nullptr);
    EXPECT_FLOAT_EQ(swing->getDamage(), 10.0f);
    EXPECT_FLOAT_EQ(swing->getRange(), 1.5f);
    EXPECT_FLOAT_EQ(swing->getKnockbackSpeed(), 4.0f);
    EXPECT_EQ(swing->getTargetMask().toMask(), kObjectMask::getMaskFromToken(kToken("Player")));
    EXPECT_TRUE(swing->getDamageMask().sharesAny(aDamageMask::fromName(kToken("Blunt"))));
    level->deregisterPlayerObject(hero);
}
} // namespace
