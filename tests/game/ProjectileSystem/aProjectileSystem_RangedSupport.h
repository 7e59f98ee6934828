#pragma once
// What the ranged-combat tests share: the visuals test world (animation
// components, the actor and prop files on the in-memory disc) with a
// collision component and a floor whose top is z = 0, sphere queries, a
// level that records its level and gameplay events, recording targets
// (their messages, their body parts), spawned effects that record where
// they appeared and whom they were told came first, and the scripted sound
// engine.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/QuerySystem/kQuerySystem.h"
#include "game/AttackSystem/aAttackSystem_MeleeSupport.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsSupport.h"
#include "game/InterfaceSystem/aInterfaceSystem_SpawnedChild.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponOwner.h"
#include "support/aTestSupport_ScriptedAudio.h"
#include "support/kTestSupport_FlatCollision.h"
#include "support/kTestSupport_RecordingLevel.h"
#include "tools/anim/animformat.h"

namespace rangedtest
{
// Walls, moving solids and floors are the first three classes registered
// at start-up.
inline const bool s_solidsFirst = []
{
    for (const char* name : {"Wall", "MovingSolid", "Floor"})
        kObjectMask::registerObjectType(kToken(name));
    return true;
}();

struct tEffect
{
    std::string kind;
    kTransform at;
    std::int32_t creator;
};
inline std::vector<tEffect> g_effects;

// A spawned effect: it records itself when told its creator.
class kTestEffect : public objtest::kTestThing, public aiSpawnedChild
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == aiSpawnedChild::INTERFACE_NAME ? interfaceOffset<aiSpawnedChild>(this)
                                                                   : -1;
    }
    void setCreator(std::int32_t creatorId) override
    {
        g_effects.push_back({getArchetype()->getDDFName().str(), getTransform(), creatorId});
    }
};

class kTestEffectArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<kTestEffect>(record, err);
    }
};

// A gun holder that records what its gun and its attached projectiles
// tell it: "cooldown", "spent", "attach 1", "attach 0".
struct tRecordingWeaponOwner : aiRangedWeaponOwner
{
    virtual ~tRecordingWeaponOwner() = default;
    void youPickedUpRangedWeapon(const aRangedWeaponData&, std::int32_t, const kGameObjectArchetype&,
                                 const kToken&) override
    {
    }
    void rangedWeaponCoolDownStateModified() override { calls.push_back("cooldown"); }
    void rangedWeaponAmmoSpent() override { calls.push_back("spent"); }
    void projectileAttaching(bool attached) override { calls.push_back(attached ? "attach 1" : "attach 0"); }
    std::vector<std::string> calls;
};

// A struck object (see the melee tests' target).
class kRangedTargetArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<meleetest::kMeleeTarget>(record, err);
    }
};

void registerFactory_kTestEffectArchetype();
void registerFactory_kRangedTargetArchetype();

// The level of the ranged tests: the test world, its sphere queries, and a
// log of level events and gameplay events.
class tRangedLevel : public kRecordingGameLevel
{
public:
    tRangedLevel() : kRecordingGameLevel(calls) {}
    kWorld* getWorld() override { return world; }
    kSphereQuery* createSphereQuery() override { return queries.createSphereQuery(); }
    void releaseSphereQuery(kSphereQuery& query) override { queries.releaseSphereQuery(query); }
    kGameObject* getActualPlayerObject(std::int32_t i) const override
    {
        return i >= 0 && i < static_cast<std::int32_t>(players.size()) ? players[i] : nullptr;
    }
    std::int32_t getActualPlayerObjectCount() const override
    {
        return static_cast<std::int32_t>(players.size());
    }
    // The calls of one name, in order.
    std::vector<kRecordedCall> named(const char* name) const
    {
        std::vector<kRecordedCall> out;
        for (const kRecordedCall& c : calls)
            if (c.name == kToken(name))
                out.push_back(c);
        return out;
    }

    kCallLog calls;
    kWorld* world = nullptr;
    kQuerySystem queries;
    std::vector<kGameObject*> players;
};

// DDF item declarations ("float speed") with their values.
using tItems = std::vector<std::pair<std::string, std::string>>;

// The items as DDF text, each with the test's value where it gives one; an
// item changed to the empty text is left out.
inline std::string items(const tItems& list, const std::map<std::string, std::string>& changes)
{
    std::string extra;
    for (const auto& [declaration, value] : list)
    {
        const std::string name = declaration.substr(declaration.rfind(' ') + 1);
        const auto changed = changes.find(name);
        if (changed != changes.end() && changed->second.empty())
            continue;
        extra += declaration + " = " + (changed == changes.end() ? value : changed->second) + ";\n";
    }
    return extra;
}

// Every item of a projectile kind, with the test's changes.
inline std::string projectileDDF(const std::map<std::string, std::string>& changes,
                                 const char* typeName = "aProjectile")
{
    const tItems list = {
        {"string[] collidesWithMask", "{\"Wall\", \"Floor\", \"MovingSolid\", \"Enemy\"}"},
        {"string[] noLandingMask", "{}"},
        {"string[] damageType", "{\"Blunt\"}"},
        {"float radius", "0.0"},
        {"string collisionEffect", "\"Spark\""},
        {"string flashEffect", "\"\""},
        {"string trailEffect", "\"\""},
        {"string trailNode", "\"\""},
        {"float trailFrequency", "0.1"},
        {"float damage", "3.0"},
        {"float proceduralKnockBackDurationFactor", "0.0"},
        {"float proceduralKnockBackSpeedScale", "0.0"},
        {"float life", "0.0"},
        {"float gravity", "0.0"},
        {"float bounce", "0.0"},
        {"float wallContactOffset", "0.5"},
        {"string[] passThroughMask", "{}"},
        {"bool activatesOnTimeout", "false"},
        {"bool playsCollisionEffectOnSolids", "true"},
        {"bool dieAtEndOfAnimation", "false"},
        {"bool checkForContactTags", "false"},
        {"string soundCueNameBounce", "\"\""},
        {"vector direction", "(0, -1, 0)"},
        {"float speed", "30.0"},
        {"bool isAttached", "false"},
        {"float onLandRadius", "0.0"},
        {"bool canCollideWithOwnerWhenLanded", "false"},
        {"string[] animationNames", "{}"},
        {"bool destroyOnNonSolidCollision", "false"},
        {"bool onlySpawnContactEffectOnDestroy", "false"},
        {"element propElement", "null"},
        {"string projectileMesh", "\"SHADOW.XML\""},
    };
    const std::string extra = items(list, changes);
    return objtest::ddfText(typeName, extra.c_str(), "", "\"Projectile\"");
}

using avvistest::gunModel;
using avvistest::gunTemplate;

inline std::string gunDDF(const std::map<std::string, std::string>& changes)
{
    const tItems list = {
        {"string defaultMesh", "\"GUN.XML\""},
        {"string[] overrideMeshes", "{\"Ruko, BARE.XML\"}"},
        {"string[] projectileNames", "{\"Bullet\", \"\"}"},
        {"float coolDownTime", "0.5"},
        {"float kickBackDurationFactor", "0.25"},
        {"float kickBackSpeedScale", "4.0"},
        {"bool isRapidFire", "false"},
        {"bool runAndFire", "true"},
        {"float length", "2.0"},
        {"string weaponName", "\"Blaster\""},
        {"string soundCueNameFire", "\"Fire\""},
        {"string soundCueNameFireNoAmmo", "\"Click\""},
        {"string soundCueNameIdleLoop", "\"Hum\""},
        {"string soundCueNameRapidFireLoop", "\"Rattle\""},
        {"string soundCueNameRapidFireStart", "\"SpinUp\""},
        {"string soundCueNameRapidFireStop", "\"SpinDown\""},
        {"float rapidFireLoopFadeTime", "0.25"},
    };
    const std::string extra = items(list, changes);
    return objtest::ddfText("kTestThing", extra.c_str());
}

// The disc of the ranged tests: the guns (GUN.XML with a muzzle, BARE.XML
// without), the projectile's prop (SHADOW.XML) and their models and clips.
inline bool mountRangedDisc()
{
    using Bytes = std::vector<std::uint8_t>;
    const auto text = [](const char* s) { return Bytes(s, s + std::strlen(s)); };
    const std::vector<char> mesh = dstest::Nif({});
    assetdisc::unmount();
    return assetdisc::mount(disctest::archive({
        disctest::file("GUN.XML", text(gunTemplate("GUN.TMF"))),
        disctest::file("BARE.XML", text(gunTemplate("BARE.TMF"))),
        disctest::file("SHADOW.XML", text(R"(<ActorTemplate><Model File="A.TMF"/><Animations>
<Animation Name="Default" File="IDLE.TAF"/></Animations></ActorTemplate>)")),
        disctest::file("GUN.TMF", animformat::model(gunModel(true))),
        disctest::file("BARE.TMF", animformat::model(gunModel(false))),
        disctest::file("A.TMF", animformat::model(animtest::armModel())),
        disctest::file("A.NIF", Bytes(mesh.begin(), mesh.end())),
        disctest::file("IDLE.TAF", avvistest::clip(1.0f, false)),
        disctest::file("ONCE.TAF", avvistest::clip(0.5f, false)),
    }));
}

// Every item of an auto-aim kind, with the test's changes.
inline std::string aimDDF(const std::map<std::string, std::string>& changes)
{
    const tItems list = {
        {"bool reticuleDisplayInViewport", "true"},
        {"float autoAimDistance", "20.0"},
        {"float pullBackDistance", "1.0"},
        {"float XYAutoAimArc", "60.0"},
        {"float YZAutoAimArc", "60.0"},
        {"string[] targetableMask", "{\"Enemy\", \"Boss\", \"Crate\"}"},
        {"string[] targetableExcludeMask", "{}"},
        {"string[] targetPriorityList", "{\"Boss\", \"Enemy\"}"},
        {"float trackingRefreshTime", "0.5"},
        {"string reticuleLoopingAnimName", "\"Loop\""},
        {"string reticuleReleaseLockOnAnimName", "\"Release\""},
        {"string reticuleLockOnAnimName", "\"Lock\""},
        {"string reticuleLockOnLoopingAnimName", "\"LockLoop\""},
    };
    const std::string extra = items(list, changes);
    return objtest::ddfText("kTestThing", extra.c_str());
}

class RangedFixture : public avvistest::VisualsFixture
{
protected:
    void SetUp() override
    {
        // Tables of cases run SetUp again after a TearDown.
        handedOver = false;
        VisualsFixture::SetUp();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kCollisionSystem::create(kString("kCollisionSystem"), heap));
        ASSERT_TRUE(aAudioSystem::create(kString("aAudioSystem"), heap));
        flat = std::make_unique<flattest::tFlatCollision>(*world, false);
        registerFactory_kTestEffectArchetype();
        registerFactory_kRangedTargetArchetype();
        rangedLevel.world = world;
        rangedLevel.manager = &manager;
        rangedLevel.queries.initialise(*world);
        g_effects.clear();
    }
    void TearDown() override
    {
        manager.clear();
        aAudioSystem::destroy();
        flat.reset();
        VisualsFixture::TearDown();
        kCollisionSystem::destroy();
    }
    // The manager on the ranged level.
    keResult initialiseLevel()
    {
        handedOver = true;
        kString err;
        const keResult result = manager.initialise(records, rangedLevel, err);
        EXPECT_TRUE(err.isEmpty()) << err.c_str();
        return result;
    }
    meleetest::kMeleeTarget* target(const char* name)
    {
        return static_cast<meleetest::kMeleeTarget*>(manager.getGameObject(kToken(name)));
    }
    // A shape of that class whose hits reach the named target.
    kCollisionInstance& shapeOf(const char* name, const kVectorF3& at, float radius, const char* type)
    {
        return flat->sphere(at, radius, flattest::mask(type),
                            static_cast<kABCCollisionListener*>(target(name)));
    }
    // One frame of the objects (all of them near the focus) and the world.
    void frame(float dt, const kVectorF3& focus = kVectorF3())
    {
        ktArray<kVectorF3> positions;
        positions.add(focus);
        manager.update(dt, positions, world);
        step(dt);
    }

    std::unique_ptr<flattest::tFlatCollision> flat;
    tRangedLevel rangedLevel;
    aScriptedAudio audio;
};
} // namespace rangedtest
