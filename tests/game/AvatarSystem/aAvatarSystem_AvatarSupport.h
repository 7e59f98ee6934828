#pragma once
// What the avatar tests share: a test avatar class driven by a computer
// controller (aAvatar itself makes no controller), its archetype, stand-ins
// that record what reaches the avatar's audio and melee-attack components,
// a level that records gameplay events and chooses the difficulty, and a
// fixture with the body, attack, audio and state-engine systems, the
// visuals test world and an avatar type's DDF file.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "aAvatarSystem_VisualsSupport.h"
#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "framework/QuerySystem/kQuerySystem.h"
#include "game/AttackSystem/aAttackSystem.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/AvatarSystem/aAvatarSystem_Archetypes.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/AvatarSystem/aAvatarSystem_ComputerAvatarController.h"
#include "game/BodySystem/aBodySystem.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "support/aTestSupport_ScriptedAudio.h"
#include "tests/game/AttackSystem/aAttackSystem_TestPak.h"
#include "tests/support/aTestSupport_BodyPak.h"

namespace avatartest
{
inline std::vector<std::string> g_calls;

class tRecordingAudio : public aAudioComponent
{
public:
    void playSoundCue(const kToken& cue) override { g_calls.push_back(std::string("cue ") + cue.str()); }
};

// Recording audio parts put in an avatar's place: the audio system frees
// only the components it made, so the fixture frees these once the avatars
// are gone.
inline std::vector<aAudioComponent*> g_recordingAudio;
template <class T> T& replaceAudio(aAudioComponent*& slot)
{
    aAudioSystem::get()->releaseAudioComponent(*slot, true, 0.0f);
    auto* audio = new (aAudioSystem::get()->getHeap()) T();
    slot = audio;
    g_recordingAudio.push_back(audio);
    return *audio;
}

class tRecordingMelee : public aMeleeAttackComponent
{
public:
    void startAttacking(const kToken& name) override
    {
        m_attacking = true;
        g_calls.push_back(std::string("attack ") + name.str());
    }
    void tick(float, float, const kTransform&, const kVectorF3&, const kVectorF3&, std::int32_t, bool& hit,
              aDamageMask& attackMask) override
    {
        ++ticks;
        hit = hitNext;
        attackMask = mask;
    }
    int ticks = 0;
    bool hitNext = false;
    aDamageMask mask;
};

} // namespace avatartest

class aTestAvatar : public aAvatar
{
public:
    ~aTestAvatar() override { delete m_controller; }
    bool createController(const kGameObjectRecord&, kString& error) override
    {
        m_controller = new (getHeap()) aComputerAvatarController();
        aControllerCommandStructure commands;
        if (!m_controller || !m_controller->initialise(commands, error))
            return false;
        setController(m_controller, commands);
        return true;
    }
    void performRangedAttack() override { ++rangedAttacks; }

    // The recording stand-ins take the real parts' places.
    avatartest::tRecordingAudio& recordAudio()
    {
        return avatartest::replaceAudio<avatartest::tRecordingAudio>(m_audio);
    }
    avatartest::tRecordingMelee& recordMelee()
    {
        aAttackSystem::get()->releaseMeleeAttackComponent(*m_meleeAttack);
        auto* melee = new (aAttackSystem::get()->getHeap()) avatartest::tRecordingMelee();
        m_meleeAttack = melee;
        return *melee;
    }
    void setCrushedThisFrame() { m_crushedThisFrame = true; }

    int rangedAttacks = 0;

private:
    aComputerAvatarController* m_controller = nullptr;
};

class aTestAvatarArchetype : public aAvatarArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        auto* avatar = new (getHeap()) aTestAvatar();
        if (avatar && !avatar->initialise(record, *this, err))
        {
            delete avatar;
            return nullptr;
        }
        return avatar;
    }
};
void registerFactory_aTestAvatarArchetype();

namespace avatartest
{
// A level with the test world that records its gameplay events.
class tAvatarLevel : public avvistest::tVisualLevel
{
public:
    void recordGameplayEvent(const kToken& event, std::int32_t a, std::int32_t b) override
    {
        g_calls.push_back(std::string("gameplay ") + event.str() + " " + std::to_string(a) + " " +
                          std::to_string(b));
    }
    eDifficulty getDifficulty() const override { return difficulty; }
    eDifficulty difficulty = DIFFICULTY_NORMAL;
    // The melee attacks' queries over the test world.
    kSphereQuery* createSphereQuery() override
    {
        if (world)
            queries.initialise(*world);
        return queries.createSphereQuery();
    }
    void releaseSphereQuery(kSphereQuery& query) override { queries.releaseSphereQuery(query); }
    kQuerySystem queries;

    // Level events are also kept with their arguments, for the tests that
    // read them.
    void broadcastLevelEvent(const kToken& name, const kMessageVariantArray& args) const override
    {
        tVisualLevel::broadcastLevelEvent(name, args);
        levelEvents.push_back({name, args});
    }
    mutable std::vector<std::pair<kToken, kMessageVariantArray>> levelEvents;
    // The logical players: the objects of players, or logicalPlayers of
    // them when that is set.
    kGameObject* getLogicalPlayer(std::int32_t i) const override
    {
        return i >= 0 && i < static_cast<std::int32_t>(players.size()) ? players[i] : nullptr;
    }
    std::int32_t getLogicalPlayerCount() const override
    {
        return logicalPlayers >= 0 ? logicalPlayers : static_cast<std::int32_t>(players.size());
    }
    // As the game's level answers it.
    const kGameObjectHandle* getLogicalPlayerArray(std::int32_t& seats) const override
    {
        seats = std::min(getLogicalPlayerCount(), static_cast<std::int32_t>(players.size()));
        handles.assign(players.begin(), players.end());
        return handles.data();
    }
    mutable std::vector<kGameObjectHandle> handles;
    std::int32_t getLogicalPlayerNumberFromGameObject(const kGameObject& object) const override
    {
        for (std::size_t i = 0; i < players.size(); ++i)
            if (players[i] == &object)
                return static_cast<std::int32_t>(i);
        return -1;
    }
    std::vector<kGameObject*> players;
    std::int32_t logicalPlayers = -1;
};

// Hides or restores a system singleton, to make a creation step fail.
template <class S> struct tSingletonSwap : S
{
    static S* swap(S* other)
    {
        S* old = S::s_self;
        S::s_self = other;
        return old;
    }
};
struct tStateSystemSwap : ktSingleton<kStateEngineSystem>
{
    static kStateEngineSystem* swap(kStateEngineSystem* other)
    {
        kStateEngineSystem* old = self;
        self = other;
        return old;
    }
};

// One DDF declaration and its line end, or the entry of replace for its
// item name instead (item name -> whole declaration, "" leaves it out).
inline std::string declarationWith(const char* declaration, const std::map<std::string, std::string>& replace)
{
    const std::string text(declaration);
    const std::string head = text.substr(0, text.find(" ="));
    const auto found = replace.find(head.substr(head.rfind(' ') + 1));
    return (found == replace.end() ? text : found->second) + "\n";
}

// The DDF text of an avatar type: every item the avatar and its parts read,
// an entry of replace (item name -> whole declaration, "" to leave the item
// out) taking the place of the default one.
inline std::string avatarDDF(const std::map<std::string, std::string>& replace = {},
                             const char* typeName = "aTestAvatar", const char* mask = "\"avatar\"")
{
    std::string text = objtest::ddfText(typeName, "", "", mask);
    for (const char* d : {"float HACKscaling = 1.0;",
                          "int weight = 10;",
                          "float hoverHeight = 0.5;",
                          "float geometrySphereOffset = 0.25;",
                          "int sweepRecursionDepth = 3;",
                          "float groundRayRadius = 0.5;",
                          "bool applyGravity = false;",
                          "float invincibleOnDamageTime = 0.0;",
                          "float freezingTime = 0.0;",
                          "bool takesFallDamage = false;",
                          "bool trackGroundOrientation = false;",
                          "float switchToFallingChangeTimeThreshold = 0.25;",
                          "float switchToGroundedChangeTimeThreshold = 0.1;",
                          "string[] additionalSlideBackOnDeathMask = {};",
                          "string[] doesNotCauseInvincibilityMask = {};",
                          "string[] damageResistances = {};",
                          "float easyHealthMultiplier = 0.5;",
                          "float hardHealthMultiplier = 2.0;",
                          "float easyAnimSpeedMultiplier = 0.75;",
                          "float hardAnimSpeedMultiplier = 1.5;",
                          "string bodyDataFileName = \"BODY.BDF\";",
                          "string[] notifiesStateEngineOnCollisionMask = {};",
                          "string stateMachineName = \"SE\\\\TESTAVATAR.XML\";",
                          "string attackDataFileName = \"ATTACK.ADF\";",
                          "bool notifiesStateEngineOnHitTarget = true;",
                          "string defaultDamageCausedSoundCue = \"\";",
                          "string[] damageCausedSoundCues = {};",
                          "string defaultDamageReceivedSoundCue = \"\";",
                          "string[] damageReceivedSoundCues = {};",
                          "string[] noDamageReceivedSoundCues = {};",
                          "string[] attackSoundCues = {};",
                          "string actorFileName = \"HERO.XML\";",
                          "string deactivatedAnimationName = \"idle\";",
                          "string[] defaultTextureNames = {};",
                          "string shadowActorFileName = \"SHADOW.XML\";",
                          "bool isProjectedShadowCaster = false;",
                          "vector defaultColour = (1, 1, 1);",
                          "vector damageFadeColour = (1, 0, 0);",
                          "string[] hitEffects = {};",
                          "string defaultHitEffect = \"\";",
                          "string noDamageHitEffect = \"\";",
                          "string slidebackToken = \"\";",
                          "string[] knockbackAnimations = {};",
                          "string defaultDeathAnimationName = \"die\";",
                          "string[] damageEffectsLocations = {};",
                          "string[] damageEffects = {};",
                          "float maxHealth = 100.0;",
                          "float additionalPlayersHealthModifier = 0.0;",
                          "bool notifiesGameLevelOnDeath = false;",
                          "string eventToSendGameLevelOnDeath = \"\";",
                          "bool notifiesGameLevelOnSpawn = false;",
                          "string eventToSendGameLevelOnSpawn = \"\";",
                          "string defaultDeathCallbackFunction = \"death_defaultHandler\";",
                          "string[] deathCallbackFunctions = {};",
                          "int turnRate = 360;",
                          "float slideBackSpeed = 10.0;",
                          "float slideBackDecay = 2.0;",
                          "float aerialAccelerationInUnitsPerSecondSquared = 10.0;",
                          "bool moveInControllerDirection = true;",
                          "bool movesIn3D = false;",
                          "string linkedToProp = \"\";"})
        text += declarationWith(d, replace);
    return text;
}

class AvatarFixture : public avvistest::VisualsFixture
{
public:
    // The avatars' body: one part on no bone.
    static constexpr float BODY_RADIUS = 1.0f;
    static constexpr const char* BODY_FILE = "<BodyData><BodyParts><BodyPart type=\"Primary\">"
                                             "<Name value=\"BODY\"/><AttachmentBone value=\"NONE\"/>"
                                             "<Radius value=\"1.0\"/></BodyPart></BodyParts></BodyData>";
    kCollisionComponent* bodyCollision = nullptr;

protected:
    // The audio parts reach a scripted sound engine: the test world has no
    // sound component of its own.
    aScriptedAudio scriptedAudio;

    void SetUp() override
    {
        VisualsFixture::SetUp();
        g_calls.clear();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        registerFactory_aAvatarArchetype();
        registerFactory_aTestAvatarArchetype();
        // The hurt spheres live in the world's collision component.
        ASSERT_TRUE(kCollisionSystem::create(kString("kCollisionSystem"), heap));
        bodyCollision = new kCollisionComponent(*world);
        world->addWorldComponent(bodyCollision);
        ASSERT_TRUE(aBodySystem::create(kString("aBodySystem"), heap));
        ASSERT_TRUE(loadBodyFiles(*aBodySystem::get(), {{"BODY.BDF", BODY_FILE}}));
        ASSERT_TRUE(aAttackSystem::create(kString("aAttackSystem"), heap));
        aAttackSystem::get()->attachTextPak(&attackPak);
        attackPak.add("ATTACK.ADF", "<ADF><Melee><Attacks><Attack name=\"swing\"><Range value=\"1\"/>"
                                    "<Radius value=\"1\"/><Damage value=\"1\"/>"
                                    "<Knockback duration=\"0\" speed=\"0\"/></Attack>"
                                    "<Attack name=\"strike\"><Range value=\"2\"/><Radius value=\"1\"/>"
                                    "<Damage value=\"30\"/><Knockback duration=\"0\" speed=\"0\"/>"
                                    "<Targets><Vulnerable type=\"Avatar\"/></Targets>"
                                    "<DamageTypes><Type type=\"Blunt\"/></DamageTypes></Attack>"
                                    "<Attack name=\"jab\" copies=\"strike\"><Damage value=\"20\"/></Attack>"
                                    "</Attacks></Melee></ADF>");
        ASSERT_TRUE(aAudioSystem::create(kString("aAudioSystem"), heap));
        avatarLevel.world = world;
        avatarLevel.manager = &manager;
        addStateFile();
    }
    void TearDown() override
    {
        manager.clear();
        for (aAudioComponent* audio : avatartest::g_recordingAudio)
            delete audio;
        avatartest::g_recordingAudio.clear();
        aAudioSystem::destroy();
        aAttackSystem::destroy();
        aBodySystem::destroy();
        VisualsFixture::TearDown();
        kCollisionSystem::destroy();
    }

    // The avatars' state machine: the variables the avatar and its parts
    // set, and those of extraVariables (<Variable> elements); its states are
    // one idle state "A" unless states gives others ("A" the default).
    void addStateFile(const std::string& extraVariables = "",
                      const std::string& states = setest::classic("A"))
    {
        const std::string text = setest::seFile(
            "<Variable name=\"frozen\" type=\"bool\"/><Variable name=\"airborne\" type=\"bool\"/>"
            "<Variable name=\"scriptedSequence\" type=\"bool\"/><Variable name=\"healthRatio\" "
            "type=\"float\"/>"
            "<Variable name=\"moveSpeedRatio\" type=\"float\"/><Variable name=\"moving\" type=\"bool\"/>"
            "<Variable name=\"deathAnimationName\" type=\"string\"/>"
            "<Variable name=\"knockbackAnimationName\" type=\"string\"/>"
            "<Variable name=\"tempAnimationName\" type=\"string\"/>"
            "<Variable name=\"scriptedAnimationToPlay\" type=\"string\"/>"
            "<Variable name=\"scriptedAnimationPlaySpeed\" type=\"float\"/>" +
                extraVariables,
            states);
        loadStateFiles({{"SE\\TESTAVATAR.XML", text}});
    }
    // The state system's pak holds these files (path, text) and no others.
    void loadStateFiles(const std::vector<std::pair<std::string, std::string>>& files)
    {
        kTextPakConsole builder(kTokenPath("BUILD.PAK"), kString(), kString("SEL"));
        for (const auto& [path, text] : files)
            ASSERT_TRUE(builder.addFile(kTokenPath(path.c_str()), setest::toString(text)));
        kScribe scribe(kScribe::BINARY_WRITE);
        builder.transcribe(scribe);
        scribe.close();
        const ktArray<char>& bytes = scribe.getSavedBytes();
        auto& pak = *static_cast<kTextPak*>(states().getTextPak());
        pak.unload();
        ASSERT_TRUE(pak.loadBuffer(bytes.begin(), bytes.getCount()));
    }

    // An empty level again: no objects, archetypes or records.
    void fresh()
    {
        manager.clear();
        if (records && !handedOver)
            delete records;
        records = new (*kMemorySystem::get().getDefaultHeap()) kRecordManager();
        records->setDDFOwner(&system());
        handedOver = false;
    }
    // The manager on the avatar level, with the placed records added so far.
    keResult start()
    {
        handedOver = true;
        kString err;
        const keResult result = manager.initialise(records, avatarLevel, err);
        initialiseError = err.c_str();
        return result;
    }
    aTestAvatar* avatar(const char* name)
    {
        return static_cast<aTestAvatar*>(manager.getGameObject(kToken(name)));
    }

    // A state-engine reading of one avatar.
    static std::int32_t eventCount(aAvatar& a, const char* name)
    {
        return a.getStateEngine()->getWorkingData()->eventOccurranceCount(kToken(name));
    }
    template <class T> static T variable(aAvatar& a, const char* name)
    {
        T value{};
        EXPECT_TRUE(a.getStateEngine()->getWorkingData()->getVariable(kToken(name), value, true)) << name;
        return value;
    }
    std::vector<std::string> takeCalls()
    {
        std::vector<std::string> calls;
        calls.swap(g_calls);
        return calls;
    }

    // One avatar "Hero" of the type at the origin; the level started.
    void make(const std::map<std::string, std::string>& replace = {})
    {
        setDDFs({{"Avatar", avatarDDF(replace)}, {"Thing", objtest::ddfText("kTestThing")}});
        addRecord("Avatar", "Hero", 1);
        ASSERT_EQ(start(), K_RESULT_SUCCEEDED) << initialiseError;
        hero = avatar("Hero");
        ASSERT_NE(hero, nullptr) << initialiseError;
    }
    // The level's frame with a focus at the origin, so the hero is active.
    void tickFrame(float seconds = 1.0f / 60.0f)
    {
        ktArray<kVectorF3> focus;
        focus.add(kVectorF3());
        manager.update(seconds, focus, nullptr);
    }
    bool send(const char* name, const kMessageVariantArray& args = kMessageVariantArray())
    {
        return hero->processMessage(kToken(name), args);
    }
    static std::int32_t mask(const char* type)
    {
        return static_cast<std::int32_t>(aDamageMask::fromName(kToken(type)).toMask());
    }
    // A hit through the default body message.
    void hit(float damage, const char* type = "Blunt", kVectorF3 direction = kVectorF3(1, 0, 0))
    {
        hero->bc_defaultHit(7, mask(type), direction, damage, -1, false);
    }

    // An object of the "Avatar" type made straight from its archetype; the
    // creation's error text in creationError.
    kGameObject* instantiate()
    {
        start();
        kGameObjectArchetype* type = manager.loadArchetype(kToken("Avatar"));
        EXPECT_NE(type, nullptr) << manager.getLoadArchetypeError().c_str();
        if (!type)
            return nullptr;
        kGameObjectRecord& record = addRecord("Avatar", "Hero", 1);
        creationError.empty();
        return type->instantiateGameObject(record, creationError);
    }

    aTestAvatar* hero = nullptr;
    kString creationError;

    // The object made last (objects are numbered on from the records' ids).
    kGameObject* newest()
    {
        kGameObject* found = nullptr;
        for (std::int32_t id = 1; id < 256; ++id)
            if (kGameObject* o = manager.getGameObject(id))
                found = o;
        return found;
    }

    tAvatarLevel avatarLevel;
    attacktest::tLoadedPak attackPak;
    std::string initialiseError;
};
} // namespace avatartest
