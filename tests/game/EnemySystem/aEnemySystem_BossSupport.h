#pragma once
// What the boss and ranged-enemy tests add to the enemy tests: a shot (a
// spawned object that records where it appeared and whom it was told made
// it), a listener that counts an object's events, and the test disc again
// with a boss actor ("BOSS.XML") whose model has a "DamageNode" two units in
// front of its root and one up, and a "WeaponNode" one unit to its right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aEnemySystem_EnemySupport.h"
#include "game/InterfaceSystem/aInterfaceSystem_SpawnedChild.h"

namespace bosstest
{
struct tShot
{
    std::string type;
    kVectorF3 at;
    std::int32_t creator;
};
inline std::vector<tShot> g_shots;

class tRecordedShot : public objtest::kTestThing, public aiSpawnedChild
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        return std::string(name) == aiSpawnedChild::INTERFACE_NAME ? interfaceOffset<aiSpawnedChild>(this)
                                                                   : -1;
    }
    void setCreator(std::int32_t creatorId) override
    {
        g_shots.push_back({getArchetype()->getDDFName().str(), getPosition(), creatorId});
    }
};

// The disc of the visuals tests with the boss actor and the gun.
inline bool mountBossDisc()
{
    using Bytes = std::vector<std::uint8_t>;
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    animformat::Model boss;
    boss.bones = {{"root", animformat::IDENTITY, 255, 0},
                  {"DamageNode", {0, -2, 1, 1, 0, 0, 0, 1}, 0, 0},
                  {"WeaponNode", {1, 0, 0, 1, 0, 0, 0, 1}, 0, 0}};
    boss.skinned = {{animformat::IDENTITY, {0, 1, 2}}};
    const std::vector<char> mesh = dstest::Nif({});
    const std::string animations = "<Animations><Animation Name=\"idle\" File=\"IDLE.TAF\"/>"
                                   "<Animation Name=\"once\" File=\"ONCE.TAF\"/></Animations>";
    assetdisc::unmount();
    return assetdisc::mount(disctest::archive({
        disctest::file("HERO.XML", text(avvistest::heroTemplate())),
        disctest::file("BOSS.XML", text("<ActorTemplate><Radius Value=\"3\"/><Model File=\"B.TMF\"/>"
                                        "<Mesh File=\"A.NIF\"/>" +
                                        animations + "</ActorTemplate>")),
        disctest::file("SHADOW.XML", text("<ActorTemplate><Model File=\"A.TMF\"/><Animations><Animation "
                                          "Name=\"Default\" File=\"IDLE.TAF\"/></Animations></ActorTemplate>")),
        disctest::file("GUN.XML", text(avvistest::gunTemplate("GUN.TMF"))),
        disctest::file("A.TMF", animformat::model(animtest::armModel())),
        disctest::file("B.TMF", animformat::model(boss)),
        disctest::file("GUN.TMF", animformat::model(avvistest::gunModel(true))),
        disctest::file("A.NIF", Bytes(mesh.begin(), mesh.end())),
        disctest::file("IDLE.TAF", avvistest::clip(1.0f, false)),
        disctest::file("ONCE.TAF", avvistest::clip(0.5f, false)),
    }));
}
} // namespace bosstest

class tRecordedShotArchetype : public objtest::kTestThingArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return make<bosstest::tRecordedShot>(record, err);
    }
};
void registerFactory_tRecordedShotArchetype();

namespace bosstest
{
class BossFixture : public enemytest::EnemyFixture
{
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        registerFactory_tRecordedShotArchetype();
        g_shots.clear();
        ASSERT_TRUE(mountBossDisc());
    }
    // The boss's model is in place, so its bones are known.
    void showModel(aEnemy& boss) { ASSERT_TRUE(activate(*boss.getVisuals().getActor())); }
    // Counts the "name" events obj sends, as "heard Plain from <sender>" log
    // lines.
    void listen(kGameObject& object, const char* name)
    {
        kEventFuncCallback heard{ktMessageFunc(static_cast<objtest::kTestThing*>(plain),
                                               &objtest::kTestThing::onSender, plain->getHeap())};
        ASSERT_TRUE(object.registerEventCallback(heard, *plain, kToken(name), kMessageVariantArray(), true));
    }
    static int heard(const std::string& sender)
    {
        int n = 0;
        for (const std::string& line : objtest::g_log)
            n += line == "heard Plain from " + sender;
        return n;
    }
    static std::string shotDDF() { return objtest::ddfText("tRecordedShot"); }
    // The load error of the "Enemy" type among the enemy tests' types and
    // these others.
    std::string bossError(const std::string& ddf, const std::map<std::string, std::string>& types)
    {
        std::map<std::string, std::string> ddfs = {
            {"Enemy", ddf}, {"Spark", objtest::ddfText("kTestThing")}, {"Thing", objtest::ddfText("kTestThing")}};
        for (const auto& [name, text] : types)
            ddfs[name] = text;
        setDDFs(ddftest::tFiles(ddfs.begin(), ddfs.end()));
        start();
        kGameObjectArchetype* type = manager.loadArchetype(kToken("Enemy"));
        EXPECT_EQ(type, nullptr);
        return manager.getLoadArchetypeError().c_str();
    }
};
} // namespace bosstest
