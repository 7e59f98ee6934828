#pragma once
// aGiantRobot: a boss so large that the players climb it. It puts a
// platform (aGiantRobotBodyPart) on each bone its data names and tracks, for
// players 0 and 1, the platform each stands on; a change is published to its
// state machine ("player1CurrentZone", "player2CurrentZone", "None" when on
// none) once the zone refresh time has passed since the first change, so a
// player hopping between platforms meanwhile is published once, with the
// last one. It ignores collisions with its own platforms and feeds the boss
// bar's amount (its fight and phases are the machine's).
// aGiantRobotArchetype: the enemy's items, the zone refresh time, the
// platforms' archetype and one definition per platform,
// "bone: x, y, z" (fewer numbers leave the rest 0).
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "game/EnemySystem/aEnemySystem_Enemy.h"

class aGiantRobotArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    struct tBodyPartDefinition
    {
        kToken boneName;
        kVectorF3 extents;
    };
    using tBodyPartDefinitions = ktArray<tBodyPartDefinition>;
    static const char* const ERROR_PREREQUISITE;
    static const char* const ERROR_BONE;
    static const char* const ERROR_COLON;
    static const char* const ERROR_FLOATS;
    static const char* const ERROR_EXTRA;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    // One definition text appended to definitions; false with err set when
    // it is malformed.
    static bool parseBodyPartDefinition(const kToken& text, tBodyPartDefinitions& definitions, kString& err);

    float getZoneRefreshTime() const { return m_zoneRefreshTime; }
    const kToken& getBodyPartsName() const { return m_bodyPartsName; }
    const tBodyPartDefinitions& getBodyPartDefinitions() const { return m_definitions; }

private:
    float m_zoneRefreshTime = 0.0f;
    kToken m_bodyPartsName;
    tBodyPartDefinitions m_definitions;
};
void registerFactory_aGiantRobotArchetype();

class aGiantRobot : public aEnemy, public kiGameObjectReferent
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken NO_ZONE;
    // The players whose zones are tracked.
    static constexpr std::int32_t TRACKED_PLAYERS = 2;

    struct tPlayerZoneInfo
    {
        float refreshTimer = 0.0f;
        kToken currentZone;
        kToken pendingZone;
    };

    aGiantRobot() = default;
    // Lets go of and destroys its platforms.
    ~aGiantRobot() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    void tick(float seconds) override;
    void onActivate() override;
    void onCollide(kCollisionInstance& own, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    void onGroundObjectChange(kABCCollisionListener* listener) override;
    void doProcessResetMessage(bool keep) override;
    void detachReference(kGameObject& object) override;

    const aGiantRobotArchetype& getArchetype() const
    {
        return *static_cast<const aGiantRobotArchetype*>(kGameObject::getArchetype());
    }
    void reset(bool keep);
    void message_zoneStatusChanged(const kToken& zone, const kToken& objectName, bool entered);

    const ktArray<kGameObjectHandle>& getBodyParts() const { return m_bodyParts; }
    const tPlayerZoneInfo& getPlayerZone(std::int32_t player) const { return m_playerZones[player]; }

private:
    bool isOwnBodyPart(const kGameObject* object) const;
    void publishZone(std::int32_t player);

    // By handle: detachReference drops a part the level destroys, and one
    // gone without it answers null and is skipped.
    ktArray<kGameObjectHandle> m_bodyParts;
    tPlayerZoneInfo m_playerZones[TRACKED_PLAYERS];
};
