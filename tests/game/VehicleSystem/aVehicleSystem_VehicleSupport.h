#pragma once
// What the vehicle tests share: the DDF text of a scooter type and of a
// speeder type (every item the avatar, the player, the controllers, the
// sound and the vehicles read), a disc whose rider model has a "DamageNode"
// and which holds the speeder's three prop models, and a fixture that makes
// the vehicles of a level with a recording audio part and melee part.
#include <map>
#include <string>
#include <vector>

#include "tests/game/HeroSystem/aHeroSystem_HeroSupport.h"
#include "tests/game/ProjectileSystem/aProjectileSystem_RangedSupport.h"
#include "game/ProjectileSystem/aProjectileSystem_Archetypes.h"
#include "game/VehicleSystem/aVehicleSystem_Archetypes.h"
#include "game/VehicleSystem/aVehicleSystem_Scooter.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterAudioComponent.h"
#include "game/VehicleSystem/aVehicleSystem_ScooterController.h"
#include "game/VehicleSystem/aVehicleSystem_Speeder.h"
#include "game/VehicleSystem/aVehicleSystem_SpeederController.h"

namespace vehicletest
{
using avatartest::g_calls;

// The player type's, auto-aim's and projectiles' items every vehicle reads.
inline std::vector<const char*> commonItems()
{
    return {"float controlDriveAerialMoveSpeedInUnitsPerSecond = 12.5;",
            "string playerSwapInEffectName = \"SwapFx\";",
            "string soundCueNamePickupVeltrium = \"CueV\";",
            "string soundCueNamePickupHealth = \"CueH\";",
            "string soundCueNamePickupCoin = \"CueC\";",
            "string typeOfDefaultGameCamera = \"aVehicleCamera\";",
            "float safePlaceTestCoolDown = 0.5;",
            "string[] projectileNames = {\"Bolt\", \"Bolt2\"};",
            "bool reticuleDisplayInViewport = false;",
            "float autoAimDistance = 100.0;",
            "float pullBackDistance = 5.0;",
            "float XYAutoAimArc = 60.0;",
            "float YZAutoAimArc = 120.0;",
            "string[] targetableMask = {\"enemy\"};",
            "string[] targetableExcludeMask = {};",
            "string[] targetPriorityList = {};",
            "float trackingRefreshTime = 0.5;"};
}

// A scooter type: drive 40 units a second, boost factor 2, 1 s of air
// before road gravity lets go, snaps of 2 (normal) and 5 (jumping); its
// controller turns at 90 degrees a second standing and 45 at full speed;
// three shot types "Shot1" (cost 3, 0.25 s, one nudged extra shot),
// "Shot2" (cost 0) and "Shot3" (cost 5).
inline std::string scooterDDF(const std::map<std::string, std::string>& replace = {})
{
    // The scooter's body falls by itself.
    std::map<std::string, std::string> withGravity = replace;
    withGravity.insert({"applyGravity", "bool applyGravity = true;"});
    std::string text = avatartest::avatarDDF(withGravity, "aScooter", "\"avatar\", \"player\"");
    std::vector<const char*> items = commonItems();
    for (const char* d : {"float velocityInUnitsPerSecond = 40.0;",
                          "float boostFactor = 2.0;",
                          "float slipChangeDirectionMinimum = 0.25;",
                          "float slipChangeDirectionMaximum = 1.0;",
                          "float maxFallTime = 1.0;",
                          "float normalMagnetismDistance = 2.0;",
                          "float jumpMagnetismDistance = 5.0;",
                          "string runningEffect = \"RunFx\";",
                          "string[] runningEffectSpawnBones = {\"root\"};",
                          "float powerShotChargeThreshold = 0.5;",
                          "float stationaryTurnRate = 90.0;",
                          "float highSpeedTurnRate = 45.0;",
                          "string soundCueEngineLoopIdle = \"Idle\";",
                          "string soundCueEngineLoopDriving = \"Drive\";",
                          "string soundCueEngineLoopBoost = \"Boost\";",
                          "string soundCueHandbrakeLoop = \"Brake\";",
                          "string soundCueScrapingLoop = \"Scrape\";",
                          "string soundCueJump = \"Jump\";",
                          "string soundCueLand = \"Land\";",
                          "string soundCuePickupBoost = \"PBoost\";",
                          "string soundCuePickupTime = \"PTime\";",
                          "string soundCueRangedWeaponShoot = \"Shot\";",
                          "string leftSpawnEffect = \"LeftFx\";",
                          "string rightSpawnEffect = \"RightFx\";",
                          "string[] shotTypes = {\"Shot1\", \"Shot2\", \"Shot3\"};",
                          "string Shot1 = \"Bolt\";",
                          "vector[] Shot1_nudges = {(1, 0, 0)};",
                          "string[] Shot1_nudgeShots = {\"Bolt2\"};",
                          "float Shot1_cooldown = 0.25;",
                          "int Shot1_cost = 3;",
                          "string Shot2 = \"Bolt2\";",
                          "vector[] Shot2_nudges = {};",
                          "string[] Shot2_nudgeShots = {};",
                          "float Shot2_cooldown = 0.5;",
                          "int Shot2_cost = 0;",
                          "string Shot3 = \"Bolt\";",
                          "vector[] Shot3_nudges = {};",
                          "string[] Shot3_nudgeShots = {};",
                          "float Shot3_cooldown = 0.5;",
                          "int Shot3_cost = 5;"})
        items.push_back(d);
    return text + herotest::items(items, replace);
}

// A speeder type: acceleration 10, at most 50, drag 2, lift 1, pitch rate
// 1 a second, turn amount 0.02 a frame.
inline std::string speederDDF(const std::map<std::string, std::string>& replace = {})
{
    std::string text = avatartest::avatarDDF(replace, "aSpeeder", "\"avatar\", \"player\"");
    std::vector<const char*> items = commonItems();
    for (const char* d : {"float acceleration = 10.0;", "float maximumVelocity = 50.0;", "float drag = 2.0;",
                          "float gravity = 9.8;", "float lift = 1.0;", "float virtTurnAmount = 1.0;",
                          "float turnAmount = 0.02;"})
        items.push_back(d);
    return text + herotest::items(items, replace);
}

// A rider model with a "DamageNode" two units ahead of and one above its
// root, and the speeder's thruster and turret models, whose turret has a
// "DamageNode" one unit ahead.
inline void mountVehicleDisc(bool withTurret = true)
{
    assetdisc::unmount();
    animformat::Model rider;
    rider.bones = {{"root", animformat::IDENTITY, 255, 0}, {"DamageNode", {0, -2, 1, 1, 0, 0, 0, 1}, 0, 0}};
    rider.skinned = {{animformat::IDENTITY, {0, 1}}};
    const std::vector<char> mesh = dstest::Nif({});
    const std::string prop = "<ActorTemplate><Model File=\"G.TMF\"/><Mesh File=\"A.NIF\"/><Animations>"
                             "<Animation Name=\"Default\" File=\"IDLE.TAF\"/></Animations></ActorTemplate>";
    const auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    std::vector<pakformat::File> files = {
        disctest::file("HERO.XML", text(avvistest::heroTemplate())),
        disctest::file("SHADOW.XML", text("<ActorTemplate><Model File=\"A.TMF\"/><Animations>"
                                          "<Animation Name=\"Default\" File=\"IDLE.TAF\"/></Animations>"
                                          "</ActorTemplate>")),
        disctest::file("A.TMF", animformat::model(rider)),
        disctest::file("G.TMF", animformat::model(avvistest::gunModel(true))),
        disctest::file("A.NIF", avvistest::Bytes(mesh.begin(), mesh.end())),
        disctest::file("IDLE.TAF", avvistest::clip(1.0f, false)),
        disctest::file("W.TAF", avvistest::clip(2.0f, true)),
        disctest::file("R.TAF", avvistest::clip(2.0f, true)),
        disctest::file("ONCE.TAF", avvistest::clip(0.5f, false)),
        disctest::file("GAMEDATA\\GAMEOBJECT\\AVATAR\\PLAYER\\SPEEDER\\THRUSTERLEFT.XML", text(prop)),
        disctest::file("GAMEDATA\\GAMEOBJECT\\AVATAR\\PLAYER\\SPEEDER\\THRUSTERRIGHT.XML", text(prop)),
    };
    if (withTurret)
        files.push_back(
            disctest::file("GAMEDATA\\GAMEOBJECT\\AVATAR\\PLAYER\\SPEEDER\\TURRET.XML", text(prop)));
    ASSERT_TRUE(assetdisc::mount(disctest::archive(files)));
}

class VehicleFixture : public herotest::HeroFixture
{
protected:
    void SetUp() override
    {
        HeroFixture::SetUp();
        registerFactory_aScooterArchetype();
        registerFactory_aSpeederArchetype();
        registerFactory_aProjectileArchetype();
        mountVehicleDisc(withTurret);
        addStateFile("<Variable name=\"outOfTime\" type=\"bool\"/>"
                     "<Variable name=\"leftSpawnEffect\" type=\"string\"/>"
                     "<Variable name=\"rightSpawnEffect\" type=\"string\"/>"
                     "<Variable name=\"leanAmount\" type=\"int\"/>");
    }
    std::map<std::string, std::string> others() const override
    {
        const std::string thing = objtest::ddfText("kTestThing");
        std::map<std::string, std::string> ddfs;
        for (const char* name : {"Thing", "LeftFx", "RightFx", "RunFx", "SwapFx", "SHIELD"})
            ddfs[name] = thing;
        ddfs["Bolt"] =
            rangedtest::projectileDDF({{"collidesWithMask", "{\"Enemy\"}"}, {"collisionEffect", "\"\""}});
        ddfs["Bolt2"] = ddfs["Bolt"];
        return ddfs;
    }
    // The level with a scooter "Scooter" at the origin (and a speeder
    // "Speeder" 3 to its side when asked, both within reach of the focus); the first frame run, the pads
    // assigned, the sound and melee parts recording.
    void makeVehicles(const std::map<std::string, std::string>& scooterItems = {}, bool withSpeeder = false,
                      const std::map<std::string, std::string>& speederItems = {})
    {
        std::map<std::string, std::string> ddfs = others();
        ddfs["Scooter"] = scooterDDF(scooterItems);
        if (withSpeeder)
            ddfs["Speeder"] = speederDDF(speederItems);
        setDDFs(std::vector<std::pair<std::string, std::string>>(ddfs.begin(), ddfs.end()));
        addRecord("Scooter", "Scooter", 1);
        if (withSpeeder)
            addRecord("Speeder", "Speeder", 2, kVectorF3(3.0f, 0.0f, 0.0f));
        handedOver = true;
        kString err;
        ASSERT_EQ(manager.initialise(records, heroLevel, err), K_RESULT_SUCCEEDED) << err.c_str();
        // The wall-bump effects are made by name.
        ASSERT_NE(manager.loadArchetype(kToken("LeftFx")), nullptr);
        ASSERT_NE(manager.loadArchetype(kToken("RightFx")), nullptr);
        scooter = static_cast<aScooter*>(manager.getGameObject(kToken("Scooter")));
        ASSERT_NE(scooter, nullptr);
        scooter->assignController(&pad);
        if (withSpeeder)
        {
            this->speeder = static_cast<aSpeeder*>(manager.getGameObject(kToken("Speeder")));
            ASSERT_NE(this->speeder, nullptr);
            this->speeder->assignController(&speederPad);
        }
        tickFrame(0.0f);
        audio = &avatartest::replaceAudio<herotest::tHeroAudio>(scooter->*herotest::tAvatarParts::AUDIO);
        // The scooter's sound follows the recording part.
        kString cueErr;
        kArchetypeRecord* type = records->loadArchetype(kToken("Scooter"), cueErr);
        ASSERT_NE(type, nullptr);
        kGameObjectRecord record(*type, kTransform(), kToken("Scooter"), 1);
        ASSERT_TRUE(scooter->getScooterAudio()->initialise(record, *audio, cueErr)) << cueErr.c_str();
        aMeleeAttackComponent*& melee = scooter->*herotest::tAvatarParts::MELEE;
        aAttackSystem::get()->releaseMeleeAttackComponent(*melee);
        recordingMelee = new (aAttackSystem::get()->getHeap()) avatartest::tRecordingMelee();
        melee = recordingMelee;
        g_calls.clear();
    }
    // The error of making a "Scooter" (or "Speeder") of the items.
    std::string creationErrorOf(const char* ddf, const std::string& text)
    {
        std::map<std::string, std::string> ddfs = others();
        ddfs[ddf] = text;
        setDDFs(std::vector<std::pair<std::string, std::string>>(ddfs.begin(), ddfs.end()));
        handedOver = true;
        kString err;
        manager.initialise(records, heroLevel, err);
        kGameObjectArchetype* type = manager.loadArchetype(kToken(ddf));
        if (!type)
            return manager.getLoadArchetypeError().c_str();
        kGameObjectRecord& record = addRecord(ddf, ddf, 1);
        kString text2;
        kGameObject* made = type->instantiateGameObject(record, text2);
        EXPECT_EQ(made, nullptr);
        if (made)
            delete made;
        return text2.c_str();
    }
    bool sendScooter(const char* name, const kMessageVariantArray& args = kMessageVariantArray())
    {
        return scooter->processMessage(kToken(name), args);
    }
    // One frame of the level and its pending transactions.
    void frame(float seconds) { tickFrame(seconds); }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(g_calls);
        return out;
    }

    bool withTurret = true;
    aScooter* scooter = nullptr;
    aSpeeder* speeder = nullptr;
    playertest::tPad speederPad{"speederPad"};
    herotest::tHeroAudio* audio = nullptr;
    avatartest::tRecordingMelee* recordingMelee = nullptr;
};
} // namespace vehicletest
