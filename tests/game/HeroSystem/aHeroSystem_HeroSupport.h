#pragma once
// What the hero tests share: the DDF text of a hero type (every item the
// avatar, player, pad controller, hero base and standard hero read), a level
// that records its level events, has an inventory on request and keeps its
// players, stand-ins that record the hero's melee multipliers and audio, and
// a fixture that makes heroes of a named class.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/PlayerSystem/aPlayerSystem_PlayerTestSupport.h"
#include "framework/InventorySystem/kInventorySystem_Inventory.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarSupport.h"
#include "game/HeroSystem/aHeroSystem_Archetypes.h"
#include "game/HeroSystem/aHeroSystem_HeroPlayerController.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeapon.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "support/kTestSupport_SeededRand.h"

namespace herotest
{
using avatartest::g_calls;

// The declarations, each replaced as avatartest::declaration does.
inline std::string items(const std::vector<const char*>& declarations,
                         const std::map<std::string, std::string>& replace)
{
    std::string text;
    for (const char* d : declarations)
        text += avatartest::declarationWith(d, replace);
    return text;
}

// A hero type of the class typeName: power levels at 10 and 20 points of at
// most 30; a point lost per two of damage from 5 damage on, at most 3 a hit;
// idles "idleA" and "idleB"; speech idles "talkA" (stream "LINE1", prop
// "Mug") and "talkB"; a 4-second speech countdown; no prop idles; three
// shockwaves; no default ranged weapon unless replaced.
inline std::string heroDDF(const std::map<std::string, std::string>& replace = {},
                           const char* typeName = "aHeroBase")
{
    std::string text = avatartest::avatarDDF(replace, typeName, "\"avatar\", \"player\"");
    text += items(
        {"float controlDriveAerialMoveSpeedInUnitsPerSecond = 12.5;",
         "string playerSwapInEffectName = \"SwapFx\";", "string soundCueNamePickupVeltrium = \"CueV\";",
         "string soundCueNamePickupHealth = \"CueH\";", "string soundCueNamePickupCoin = \"CueC\";",
         "string typeOfDefaultGameCamera = \"aOrbitalCamera\";", "float safePlaceTestCoolDown = 0.5;",
         // The pad controller and its ledge grabbing.
         "string[] grabbableLedgeSurfaceMask = {\"Ledge\"};", "string[] wallSurfaceMask = {\"Wall\"};",
         "float animNodeOffsetWhenHanging = 2.0;", "float ledgeGrabReenableCoolDown = 1.0;",
         "vector findLedgeRayCastAnimNodeOffset = (0, -1, 2);", "float findLedgeRayCastLength = 3.0;",
         "float acceptableLedgeSurfaceAndGravityDirectionAngleCos = -0.5;",
         "float chargeAttackTimeThreshold = 0.5;", "float areaAttackCoolDown = 2.0;",
         "string strafeLeftAnimName = \"left\";", "string strafeRightAnimName = \"right\";",
         "string strafeForwardsAnimName = \"forwards\";", "string strafeBackwardsAnimName = \"backwards\";",
         // The hero base.
         "vector heavyObjectThrowVelocity = (0, -10, 5);",
         "vector heavyObjectThrowDownVelocity = (0, -2, 0);", "vector heavyObjectDropVelocity = (0, 0, 0);",
         "vector lightObjectThrowVelocity = (0, -20, 5);", "vector lightObjectDropVelocity = (0, 0, 1);",
         "int[] powerLevelThresholds = {10, 20};", "int powerPointCountMaximum = 30;",
         "string[] additionalMeleeAutoAimIgnores = {};",
         "string[] slamShockwaveEffectNames = {\"Wave1\", \"Wave2\", \"Wave3\"};",
         "float powerPointLostToHealthLostRatio = 0.5;", "float minimumDamageToLoosePowerPoints = 5.0;",
         "int maximumPowerPointsLostOnHit = 3;", "float speechIdleCountDownTime = 4.0;",
         "string[] idleAnimations = {\"idleA\", \"idleB\"};",
         "string[] speechIdleAnimations = {\"talkA\", \"talkB\"};",
         "string[] speechIdleStreams = {\"LINE1\"};", "string[] speechIdleProps = {\"Mug\"};",
         "string[] propIdleAnimations = {};", "float propIdleChance = 0.5;",
         "string fallingDeathCameraName = \"FallCam\";", "float comboStackingWindowTime = 1.5;",
         "float attackSpeedHACK = 1.25;", "bool isDeathmatchVersion = false;",
         // The standard hero.
         "bool reticuleDisplayInViewport = false;", "float autoAimDistance = 100.0;",
         "float pullBackDistance = 5.0;", "float XYAutoAimArc = 60.0;", "float YZAutoAimArc = 120.0;",
         "string[] targetableMask = {\"enemy\"};", "string[] targetableExcludeMask = {};",
         "string[] targetPriorityList = {};", "float trackingRefreshTime = 0.5;",
         "string[] meleeWeaponPropFileNames = {};",
         "string meleeWeaponStateEngineFileName = \"SE\\\\TESTAVATAR.XML\";",
         "string[] meleeWeaponPropBoneNames = {};", "bool hasDefaultRangedWeapon = false;",
         "string rangedWeaponPropBoneName = \"GunBone\";",
         "string soundCueNamePickupRangedWeapon = \"CueGun\";"},
        replace);
    for (const auto& r : replace)
        if (text.find(" " + r.first + " =") == std::string::npos && text.find(r.second) == std::string::npos)
            text += r.second + "\n";
    return text;
}

// The items of a gun's data, for a default weapon or a weapon pickup.
inline std::string gunItems(const char* weaponName = "Blaster", float coolDown = 0.0f)
{
    return std::string("string[] projectileNames = {\"Bolt\"};\nfloat coolDownTime = ") +
           std::to_string(coolDown) +
           ";\nfloat kickBackDurationFactor = 0.5;\nfloat kickBackSpeedScale = 2.0;\nbool isRapidFire = "
           "true;\n"
           "bool runAndFire = true;\nfloat length = 2.0;\nstring weaponName = \"" +
           weaponName +
           "\";\nstring defaultMesh = \"GUN.XML\";\nstring[] overrideMeshes = {};\n"
           "string soundCueNameFire = \"\";\nstring soundCueNameFireNoAmmo = \"\";\n"
           "string soundCueNameIdleLoop = \"\";\nstring soundCueNameRapidFireLoop = \"\";\n"
           "string soundCueNameRapidFireStart = \"\";\nstring soundCueNameRapidFireStop = \"\";\n"
           "float rapidFireLoopFadeTime = 0.0;\n";
}

// A level that records its level events, may have an inventory and keeps
// its players in registration order.
class tHeroLevel : public playertest::tPlayersLevel<avatartest::tAvatarLevel>
{
public:
    void broadcastLevelEvent(const kToken& name, const kMessageVariantArray& args) const override
    {
        std::string line = std::string("level ") + name.str();
        for (std::int32_t i = 0; i < args.getCount(); ++i)
        {
            const kMessageVariant& a = args[i];
            if (a.getType() == kMessageVariant::tagOf<std::int32_t>())
                line += " " + std::to_string(a.get<std::int32_t>());
            else if (a.getType() == kMessageVariant::tagOf<bool>())
                line += a.get<bool>() ? " true" : " false";
            else if (a.getType() == kMessageVariant::tagOf<kToken>())
                line += std::string(" ") + a.get<kToken>().str();
        }
        g_calls.push_back(line);
    }
    kCamera* getCamera(std::int32_t player) const override
    {
        return camera ? camera : playertest::tPlayersLevel<avatartest::tAvatarLevel>::getCamera(player);
    }
    kInventory* getInventory() override { return hasInventory ? &inventory : nullptr; }
    const kInventory* getInventory() const override { return hasInventory ? &inventory : nullptr; }

    bool hasInventory = true;
    kInventory inventory;
    // The camera every player's pad moves by, when set.
    kCamera* camera = nullptr;
};

// The melee multipliers switched, in order.
class tMultiplierMelee : public avatartest::tRecordingMelee
{
public:
    void setMultiplierStatus(const kToken& name, bool on) override
    {
        g_calls.push_back(std::string("multiplier ") + name.str() + (on ? " on" : " off"));
    }
};

// A recording audio part that also logs voice-overs and looping tracks.
class tHeroAudio : public avatartest::tRecordingAudio
{
public:
    void playLoopingTrack(const kToken& cue, float fade, std::int32_t channel) override
    {
        g_calls.push_back(std::string("loop ") + cue.str() + " " + std::to_string(fade) + " " +
                          std::to_string(channel));
    }
    void stopLoopingTrack(float fade, std::int32_t channel) override
    {
        g_calls.push_back("stop loop " + std::to_string(fade) + " " + std::to_string(channel));
    }
    void queueVoiceOver(const kTokenPath& path) override
    {
        g_calls.push_back(std::string("voice ") + path.asString().c_str());
    }
    void clearAllVoiceOvers() override {}
};

// The avatar's parts the tests put stand-ins in place of.
struct tAvatarParts : aAvatar
{
    static constexpr auto AUDIO = &tAvatarParts::m_audio;
    static constexpr auto MELEE = &tAvatarParts::m_meleeAttack;
};

class HeroFixture : public avatartest::AvatarFixture
{
protected:
    void SetUp() override
    {
        AvatarFixture::SetUp();
        registerFactory_aPlayerArchetype();
        registerFactory_aHeroBaseArchetype();
        registerFactory_aStandardHeroArchetype();
        registerFactory_aOgreHeroArchetype();
        registerFactory_aRukoArchetype();
        registerFactory_aBFGRukoArchetype();
        registerFactory_aGrixArchetype();
        registerFactory_aDeathmatchGrixArchetype();
        registerFactory_aVorlanArchetype();
        registerFactory_aDeathmatchVorlanArchetype();
        registerFactory_aTutorialRukoArchetype();
        heroLevel.world = world;
        heroLevel.manager = &manager;
        addStateFile("<Variable name=\"jumpScaling\" type=\"float\"/>"
                     "<Variable name=\"shouldPlayRareIdle\" type=\"bool\"/>"
                     "<Variable name=\"idleAnimationName\" type=\"string\"/>"
                     "<Variable name=\"propIdleAttachment\" type=\"string\"/>"
                     "<Variable name=\"attackSpeedHACK\" type=\"float\"/>"
                     "<Variable name=\"hasRangedWeapon\" type=\"bool\"/>"
                     "<Variable name=\"canRunAndShoot\" type=\"bool\"/>"
                     "<Variable name=\"rangedWeaponAutomatic\" type=\"bool\"/>"
                     "<Variable name=\"rangedWeaponCooldownComplete\" type=\"bool\"/>"
                     "<Variable name=\"rangedWeaponHasAmmo\" type=\"bool\"/>"
                     "<Variable name=\"projectileAttached\" type=\"bool\"/>"
                     "<Variable name=\"fallWhenDeadInAir\" type=\"bool\"/>"
                     "<Variable name=\"canDoubleJump\" type=\"bool\" defaultValue=\"true\"/>"
                     "<Variable name=\"powerLevel\" type=\"int\"/>");
    }

    // The other types a hero level names: the dropped Veltrium, the
    // shockwaves, the falling-death camera, the speech prop and a gun pickup.
    virtual std::map<std::string, std::string> others() const
    {
        const std::string thing = objtest::ddfText("kTestThing");
        return {{"Thing", thing},
                {"GreenVeltriumPlayerLost", thing},
                {"Wave1", thing},
                {"Wave2", thing},
                {"Wave3", thing},
                {"FallCam", thing},
                {"Mug", thing},
                {"Bolt", thing},
                {"BlasterPickup", thing},
                {"PowerUpEffectLevel2", thing},
                {"PowerUpEffectLevel3", thing},
                {"GunData", objtest::ddfText("kTestThing", gunItems("Blaster").c_str())},
                {"OtherGunData", objtest::ddfText("kTestThing", gunItems("Zapper").c_str())}};
    }
    // Records a fixture places next to the hero, of the types of others().
    virtual void addOtherRecords() {}
    // One hero "Hero" of the type at the origin; the level started and the
    // hero activated by a first frame, with a pad so it counts as played.
    void makeHero(const std::map<std::string, std::string>& replace = {}, const char* typeName = "aHeroBase")
    {
        std::map<std::string, std::string> ddfs = others();
        ddfs["Hero"] = heroDDF(replace, typeName);
        std::vector<std::pair<std::string, std::string>> list(ddfs.begin(), ddfs.end());
        setDDFs(list);
        addRecord("Hero", "Hero", 1);
        addRecord("Thing", "Ledge", 2, kVectorF3(0.0f, 0.0f, -1.0f));
        addOtherRecords();
        loadGuns();
        handedOver = true;
        kString err;
        ASSERT_EQ(manager.initialise(records, heroLevel, err), K_RESULT_SUCCEEDED) << err.c_str();
        hero = static_cast<aHeroBase*>(manager.getGameObject(kToken("Hero")));
        ASSERT_NE(hero, nullptr);
        hero->assignController(&pad);
        tickFrame(0.0f);
        audio = &avatartest::replaceAudio<tHeroAudio>(hero->*tAvatarParts::AUDIO);
        aMeleeAttackComponent*& melee = hero->*tAvatarParts::MELEE;
        aAttackSystem::get()->releaseMeleeAttackComponent(*melee);
        melee = new (aAttackSystem::get()->getHeap()) tMultiplierMelee();
        g_calls.clear();
    }
    // The archetype of the "Hero" type alone, loaded through the manager;
    // its load error in loadError.
    const kGameObjectArchetype* loadHeroType(const std::map<std::string, std::string>& replace,
                                             const char* typeName)
    {
        std::map<std::string, std::string> ddfs = others();
        ddfs["Hero"] = heroDDF(replace, typeName);
        std::vector<std::pair<std::string, std::string>> list(ddfs.begin(), ddfs.end());
        setDDFs(list);
        handedOver = true;
        kString err;
        manager.initialise(records, heroLevel, err);
        const kGameObjectArchetype* type = manager.loadArchetype(kToken("Hero"));
        loadError = manager.getLoadArchetypeError().c_str();
        return type;
    }
    // The data of two guns, "Blaster" and "Zapper", as weapon pickups hold them.
    void loadGuns()
    {
        const char* names[] = {"GunData", "OtherGunData"};
        std::unique_ptr<aRangedWeaponData>* slots[] = {&blaster, &zapper};
        for (int i = 0; i < 2; ++i)
        {
            kString err;
            kArchetypeRecord* record = records->loadArchetype(kToken(names[i]), err);
            ASSERT_NE(record, nullptr) << err.c_str();
            *slots[i] = std::make_unique<aRangedWeaponData>();
            ASSERT_TRUE((*slots[i])->initialise(*record, heroLevel, err)) << err.c_str();
        }
    }
    template <class T> T variableOf(const char* name) { return variable<T>(*hero, name); }
    std::int32_t events(const char* name) { return eventCount(*hero, name); }
    bool sendHero(const char* name, const kMessageVariantArray& args = kMessageVariantArray())
    {
        return hero->processMessage(kToken(name), args);
    }
    // The lines of the calls log that start with prefix.
    std::vector<std::string> callsStarting(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : g_calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
    // How many objects of the DDF type exist.
    std::int32_t countOf(const char* ddf)
    {
        std::int32_t n = 0;
        for (std::int32_t id = 1; id < 512; ++id)
            if (kGameObject* o = manager.getGameObject(id))
                if (o->getArchetype() && o->getArchetype()->getDDFName() == kToken(ddf))
                    ++n;
        return n;
    }

    tHeroLevel heroLevel;
    playertest::tPad pad{"pad"};
    aHeroBase* hero = nullptr;
    tHeroAudio* audio = nullptr;
    std::unique_ptr<aRangedWeaponData> blaster, zapper;
    std::string loadError;
};
} // namespace herotest
