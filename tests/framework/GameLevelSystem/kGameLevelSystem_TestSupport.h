/*
 * Test doubles append a line to the shared g_log as they are called, so a test can check the order
 * of calls across packs, components, systems, sequences and listeners by comparing one list of
 * strings. The fixture supplies what a level needs around it: registered classes, the world
 * system, an inventory and a temporary folder. A test usually writes its files first, then makes a
 * level and loads it from those paths. Levels made here stay in one list until teardown deletes
 * them, ahead of the world system.
 */
#pragma once
// A level for level tests: DDFs and logging objects from the object tests,
// level files written in a temporary folder, text-pak owners whose loading
// the test finishes, and a world component, level system, sequence and
// listener that write what happens to them into the shared log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoSystems/kBrevindoSystems_BrevindoSystems.h"
#include "framework/GameLevelSystem/kGameLevelSystem_GameLevel.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "framework/RecordSystem/kRecordSystem_GameLevelRecord.h"
#include "support/kTestSupport_DemoLevel.h"
#include "support/kTestSupport_TempFolder.h"

namespace leveltest
{
using objtest::g_log;

struct tPakOwner final : kiTextPakOwner
{
    explicit tPakOwner(std::string n, bool ready = true) : name(std::move(n)), loaded(ready) {}
    void setPakDirectory(const kString&, const kString&) override {}
    // Starting and finishing are separate: the result is startable, while isPakLoaded reports
    // loaded. An owner built with ready false thus starts well but stays unfinished until the test
    // sets loaded.
    bool loadPak(bool synchronous) override
    {
        g_log.push_back("load " + name + (synchronous ? " now" : ""));
        return startable;
    }
    bool isPakLoaded() override
    {
        g_log.push_back("ask " + name);
        return loaded;
    }
    void unloadPak() override { g_log.push_back("unload " + name); }
    std::string name;
    bool loaded;
    bool startable = true;
};

struct tLogComponent final : kWorldComponent
{
    explicit tLogComponent(std::string n) : name(std::move(n)) {}
    void tick(float) override { g_log.push_back("world " + name); }
    std::string name;
};

struct tLevelSystem final : kiGameLevelSystem
{
    void tick(float) override { g_log.push_back("system tick"); }
    void onGameObjectCreate(kGameObject& object) override { g_log.push_back(objtest::entry("created", object.getName())); }
    void onGameObjectDestroy(kGameObject&) override {}
    ktTokenMask<kObjectMask> getObjectsOfInterest() const override
    {
        return ktTokenMask<kObjectMask>(kObjectMask::getMaskFromToken(kToken("thing")));
    }
    void onLevelRegister(kiGameLevel& game) override
    {
        // The text records whether the level already had its world at the moment of registering,
        // which tells an early registration from a late one.
        g_log.push_back(game.getWorld() ? "register with world" : "register without world");
    }
    void onLevelDeregister(kiGameLevel&) override { g_log.push_back("deregister"); }
};

// Runs for a set number of resumes after its start.
struct tSequence final : kiScriptedSequence
{
    tSequence(std::string n, int r) : name(std::move(n)), resumes(r) {}
    bool onStartScriptedSequence() override
    {
        g_log.push_back("start " + name);
        // With resumes at 0 the sequence is over as soon as it starts, and no resume is expected.
        return resumes > 0;
    }
    bool onResumeScriptedSequence() override
    {
        g_log.push_back("resume " + name);
        // The count drops before the comparison: from 2, the first resume leaves 1 and returns
        // true, the second leaves 0 and returns false.
        return --resumes > 0;
    }
    std::string name;
    int resumes;
};

struct tListener final : kiMessageHandler
{
    bool processMessage(const kToken& name, const kMessageVariantArray&) override
    {
        g_log.push_back(objtest::entry("level", name));
        return true;
    }
};

class LevelFixture : public objtest::ObjectFixture
{
protected:
    void SetUp() override
    {
        ObjectFixture::SetUp();
        registerFactory_kWorld();
        registerBrevindoClasses();
        ASSERT_TRUE(kWorldSystem::create("kWorldSystem", heap()));
        ASSERT_TRUE(temp.made());
    }
    // GoogleTest calls this even when an assertion in SetUp failed. A test that deletes a level
    // itself must first take it out of levels, or it would be deleted twice here.
    void TearDown() override
    {
        for (kGameLevel* game : levels)
            delete game;
        kWorldSystem::destroy();
        ObjectFixture::TearDown();
    }
    static kABCHeap& heap() { return *kMemorySystem::get().getDefaultHeap(); }
    kTokenPath file(const char* name) const { return kTokenPath((temp.path() + "/" + name).c_str()); }

    // A level file: an empty world and, unless archetype is null, object A
    // of that archetype at the origin.
    void writeLevel(const char* name, kScribe::keScribeMode mode, const char* archetypeName = "Thing")
    {
        kGameLevelRecord written;
        kWorld* world = new (heap()) kWorld();
        ASSERT_TRUE(kWorldSystem::get()->addWorld(world));
        written.setWorld(world);
        kRecordManager* records2 = new (heap()) kRecordManager();
        records2->setDDFOwner(&system());
        written.setRecordManager(records2);
        if (archetypeName)
        {
            kString err;
            kArchetypeRecord* archetype = records2->loadArchetype(kToken(archetypeName), err);
            ASSERT_NE(archetype, nullptr) << err.c_str();
            // Tests find this object by the name "A"; its id is 1.
            auto* record = new (heap()) kGameObjectRecord(*archetype, kTransform(), kToken("A"), 1);
            ASSERT_TRUE(records2->backwardsCompatibilityAdd(record));
        }
        kString message;
        // A failed ASSERT returns from this helper only, so the calling test carries on unless it
        // checks for the failure.
        ASSERT_TRUE(written.transcribeSelf(file(name), mode, message, &system(), false)) << message.c_str();
    }
    void writeWorld(const char* name)
    {
        kWorld world;
        kScribe scribe(file(name), kScribe::BINARY_WRITE);
        ASSERT_TRUE(kWorldSystem::get()->saveWorld(world, scribe));
        scribe.close();
        ASSERT_FALSE(scribe.failed());
    }
    kGameLevel& makeLevel(std::int32_t players = 2, bool network = false)
    {
        kGameLevel* game = new (heap()) kGameLevel();
        // Listed before initialise runs, so a level that fails to initialise is still deleted at
        // teardown.
        levels.push_back(game);
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
        EXPECT_TRUE(game->initialise(&inventory, system(), players, network));
        return *game;
    }
    // Every updateLoad result until the level reports completion.
    std::vector<int> load(kGameLevel& game, const kTokenPath& path, const kTokenPath& sky = kTokenPath(),
                          std::vector<const char*> extra = {})
    {
        ktArray<kToken> archetypes;
        for (const char* name : extra)
            archetypes.add(kToken(name));
        return demolevel::load(game, path, sky, archetypes);
    }

    kTestTempFolder temp{"quorvel_levels"};
    // Levels are given its address, so it has to outlive them; teardown deletes them before the
    // fixture's members are destroyed.
    kInventory inventory;
    std::vector<kGameLevel*> levels;
};
} // namespace leveltest
