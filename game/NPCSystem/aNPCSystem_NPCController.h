#pragma once
// aNPCController: the controller of every NPC and enemy. It decides nothing:
// each frame it measures the closest player that enemies may see, whether
// that player is within the awareness radius (engagement, announced to the
// level), the patrol path's progress, the distance to and the facing toward
// the chosen focus, and turns the NPC toward that focus. What it measures
// goes into the command record as state-machine variables (written only when
// they change), events and commands; the NPC's state machine decides.
#include <typeinfo>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Transform.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/AvatarSystem/aAvatarSystem_ComputerAvatarController.h"

class aiPlayer;
class kGameObjectRecord;
class kiConstraint;

class aNPCController : public aComputerAvatarController
{
public:
    // Per-object items, read in this order.
    static const kToken DDFVALUE_AWARENESS_RADIUS;
    static const kToken DDFVALUE_DRIFT_SPEED;
    static const kToken DDFVALUE_FOLLOWS_PATH_FORWARDS_INITIALLY;
    static const kToken DDFVALUE_START_WAYPOINT;
    static const kToken DDFVALUE_PATROL_PATH;

    // The focus names setFocus understands.
    static const kToken FOCUS_NONE;
    static const kToken FOCUS_PLAYER;
    static const kToken FOCUS_NEXT_WAYPOINT;
    static const kToken FOCUS_RANDOM_DIRECTION;
    static const kToken FOCUS_CODE_SET_TARGET;

    // Distance variables move only when the squared distance moves by this.
    static constexpr float DISTANCE_SQUARED_REPORT_STEP = 2.25f;
    // Facing within this many radians, the headings compared as they are.
    static constexpr float FACING_TOLERANCE = 0.2f;

    aNPCController();
    ~aNPCController() override;

    // The base's, then the five items from the object record (each placed
    // NPC may override its archetype), then the full reset. False with err
    // set at the first missing item.
    bool initialise(const kGameObjectRecord& record, aControllerCommandStructure& commands, kString& err);

    void processResetMessage(bool keep, aControllerCommandStructure& record) override;
    void tick(float seconds, const kTransform& avatarTransform, aControllerCommandStructure& record) override;
    // The base's, then the patrol path named by the record.
    void onPostCreate(const kGameObjectManager& manager, kiGameLevel& level, kCollisionComponent& collision,
                      float radius) override;

    // A new random direction is drawn each time; snap turns at once in the
    // next frame only.
    void setFocus(const kToken& name, bool snap);
    // A horizontal direction (b - 0.5, a - 0.5, 0) from two random
    // fractions a then b, each at least 0.01.
    static kVectorF3 drawRandomDirection();
    void setAutoAim(bool on) { m_autoAim = on; }
    bool getAutoAim() const { return m_autoAim; }
    // Refused without a patrol path.
    void driftToNextWaypoint(bool on);
    bool isDrifting() const { return m_drifting; }
    // The target of the last frame's turn when it used the aim bone.
    bool getAutoAimTargetPosition(kVectorF3& out) const;
    // The aim bone's transform, set by the NPC each frame.
    void setAimTransform(const kTransform& transform) { m_aimTransform = transform; }
    // The NPC's position constraint, or null; held through its object, so
    // that a constraint a script destroys reads as none from then on.
    void setConstraint(const kiConstraint* constraint);
    bool isEngaged() const { return m_engaged; }
    const kToken& getFocus() const { return m_focus; }
    const kVectorF3& getRandomDirection() const { return m_randomDirection; }

protected:
    void reset(bool keep, aControllerCommandStructure& record);

private:
    // The focus as one of the names setFocus understands, told once when
    // the focus is set rather than by comparing names every frame.
    enum class tFocus : std::uint8_t
    {
        NONE,
        PLAYER,
        NEXT_WAYPOINT,
        RANDOM_DIRECTION,
        CODE_SET_TARGET,
        OTHER
    };

    // Requires a valid path.
    void updatePathInformation(aControllerCommandStructure& record);
    void updatePlayerInformation(aControllerCommandStructure& record);
    // The closest player that counts (see counts) and its squared distance:
    // from the level's seat array when it has one of at most the cached
    // seats, else seat by seat.
    aiPlayer* closestInSeats(const kGameObjectHandle* seats, std::int32_t count, const kVectorF3& position,
                             float& distanceSquared);
    aiPlayer* closestBySeat(const kVectorF3& position, float& distanceSquared);
    // A player enemies may go for: alive and visible to them.
    static bool counts(aiPlayer* player);
    void updateTargetDistance(aControllerCommandStructure& record);
    void updateFacing(aControllerCommandStructure& record);
    // The facing answer (and the heading, when the NPC turned) for the
    // offset to the target.
    void measureFacing(const kVectorF3& offset);
    void faceTarget(aControllerCommandStructure& record);
    // The level message and gameplay event of an engagement change.
    void announceEngagement(bool engaged) const;
    static tFocus focusKind(const kToken& name);
    // Writes name = sqrt(squared) when squared moved far enough from last.
    static void reportDistance(const kToken& name, float squared, float& last,
                               aControllerCommandStructure& record);
    // The player interface of logical player slot's object: the slot's
    // cached answer, else the search, whose answer the slot then keeps.
    aiPlayer* playerInterface(std::int32_t slot, kGameObject& object);
    aiPlayer* lookUpPlayerInterface(std::int32_t slot, kGameObject& object);

    // Every frame asks each logical player for its player interface, which
    // is a search by name through the object's classes. The answer depends
    // on the object's class alone, so it is kept per slot for as long as the
    // slot holds an object at the same address of the same class.
    struct tPlayerSlot
    {
        const kGameObject* object = nullptr;
        const std::type_info* type = nullptr;
        aiPlayer* player = nullptr;
    };
    static constexpr std::int32_t CACHED_PLAYER_SLOTS = 4;

    // What every frame reads or writes comes first, packed into as few
    // cache lines as it fits: a level's controllers are ticked one after the
    // other, each from cold memory.
    float m_awarenessRadius = 0.0f;
    float m_lastClosestDistanceSquared = kMath::K_FLOAT_MAX;
    float m_lastTargetDistanceSquared = kMath::K_FLOAT_MAX;
    bool m_snap = false;
    bool m_autoAimTargetValid = false;
    bool m_autoAim = false;
    bool m_drifting = false;
    bool m_lastNextWaypointAvailable = false;
    bool m_lastFacing = false;
    bool m_lastInConstraints = false;
    bool m_inRange = false;
    bool m_engaged = false;
    tFocus m_focusKind = tFocus::NONE;
    // The facing test's heading and answer, kept with the rotation and the
    // offset to the target they were measured from: standing or not
    // turning, they do not change.
    bool m_facingKnown = false;
    bool m_facingNow = false;
    float m_heading = 0.0f;
    float m_headingX = 0.0f;
    float m_headingY = 0.0f;
    kToken m_focus;
    // The object's constraint, copied by handle: null once destroyed.
    ktInterfaceHandle<kiConstraint> m_constraint;
    kVectorF3 m_closestPlayerPosition;
    kVectorF3 m_targetPosition;
    kVectorF3 m_waypointDestination;
    kQuatF4 m_facingRotation;
    kVectorF3 m_facingOffset;
    tPlayerSlot m_playerSlots[CACHED_PLAYER_SLOTS];

    float m_driftSpeed = 0.0f;
    bool m_followsPathForwardsInitially = true;
    std::int32_t m_startWaypoint = 0;
    kToken m_patrolPathName;
    kVectorF3 m_codeSetTarget;
    kVectorF3 m_randomDirection;
    kTransform m_aimTransform;
    // Kept so that no frame builds an empty argument list.
    kMessageVariantArray m_noArguments;
};
