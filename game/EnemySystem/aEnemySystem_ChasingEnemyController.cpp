/*
 * Chooses whom to chase and turns a spot name into a world position. Each tick lets the base
 * controller act, picks the closest eligible player, overrides the facing and then works out the
 * spot, which the enemy reads back when it moves. The player's position and forward direction stay
 * stored between ticks, so with no eligible player the last known ones remain in use. A name set
 * between ticks takes effect at the next one.
 */
#include "game/EnemySystem/aEnemySystem_ChasingEnemyController.h"

#include "engine/External/kExternal_System.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerInterface.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

const kToken aChasingEnemyController::DDFVALUE_IN_FRONT_DISTANCE("inFrontDistance");
const kToken aChasingEnemyController::DDFVALUE_IN_FRONT_VARIANCE("inFrontDistancePercentageVariance");
const kToken aChasingEnemyController::DDFVALUE_BEHIND_DISTANCE("behindDistance");
const kToken aChasingEnemyController::DDFVALUE_BEHIND_VARIANCE("behindDistancePercentageVariance");
const kToken aChasingEnemyController::DDFVALUE_LEFT_DISTANCE("leftDistance");
const kToken aChasingEnemyController::DDFVALUE_LEFT_VARIANCE("leftDistancePercentageVariance");
const kToken aChasingEnemyController::DDFVALUE_RIGHT_DISTANCE("rightDistance");
const kToken aChasingEnemyController::DDFVALUE_RIGHT_VARIANCE("rightDistancePercentageVariance");
const kToken aChasingEnemyController::TARGET_NONE("none");
const kToken aChasingEnemyController::TARGET_PLAYER("player");
const kToken aChasingEnemyController::TARGET_IN_FRONT_OF_PLAYER("inFrontOfPlayer");
const kToken aChasingEnemyController::TARGET_LEFT_OF_PLAYER("leftOfPlayer");
const kToken aChasingEnemyController::TARGET_RIGHT_OF_PLAYER("rightOfPlayer");
const kToken aChasingEnemyController::TARGET_BEHIND_PLAYER("behindPlayer");

namespace
{
// The direction an unrotated player faces; rotating it by the player's rotation gives the forward
// direction in the world.
const kVectorF3 FORWARD_AXIS(0.0f, -1.0f, 0.0f);
} // namespace

bool aChasingEnemyController::initialise(const kGameObjectRecord& record,
                                         aControllerCommandStructure& commands, kString& err)
{
    // The base items come first, and the first failure ends the reading, which makes
    // makeController delete this controller.
    return aEnemyController::initialise(record, commands, err) &&
           aReadRecordItem(record, DDFVALUE_IN_FRONT_DISTANCE, m_inFrontDistance, err) &&
           aReadRecordItem(record, DDFVALUE_IN_FRONT_VARIANCE, m_inFrontVariance, err) &&
           aReadRecordItem(record, DDFVALUE_BEHIND_DISTANCE, m_behindDistance, err) &&
           aReadRecordItem(record, DDFVALUE_BEHIND_VARIANCE, m_behindVariance, err) &&
           aReadRecordItem(record, DDFVALUE_LEFT_DISTANCE, m_leftDistance, err) &&
           aReadRecordItem(record, DDFVALUE_LEFT_VARIANCE, m_leftVariance, err) &&
           aReadRecordItem(record, DDFVALUE_RIGHT_DISTANCE, m_rightDistance, err) &&
           aReadRecordItem(record, DDFVALUE_RIGHT_VARIANCE, m_rightVariance, err);
}

void aChasingEnemyController::setTargetLocation(const kToken& name)
{
    // Drawn once per call, not per tick: the spread keeps its direction while only its length
    // varies. Naming the same spot again still draws a new direction.
    m_randomOffset = drawRandomDirection();
    m_targetLocationName = name;
}

void aChasingEnemyController::tick(float seconds, const kTransform& avatarTransform,
                                   aControllerCommandStructure& record)
{
    aEnemyController::tick(seconds, avatarTransform, record);
    // Has to come before the facing and the spot, as both use the player data it stores.
    updatePlayer();
    // After the NPC controller's own turn, so this one wins.
    record.turnToFace(m_playerPosition - m_avatarTransform.getTranslate(), false);
    updateTargetLocation();
}

void aChasingEnemyController::updatePlayer()
{
    const kVectorF3 position = m_avatarTransform.getTranslate();
    float best = 0.0f;
    bool found = false;
    // Without a level the count is 0 and the stored player data stays untouched.
    const std::int32_t count = m_level ? m_level->getLogicalPlayerCount() : 0;
    for (std::int32_t i = 0; i < count && i < CHASED_PLAYER_SLOTS; ++i)
    {
        kGameObject* object = m_level->getLogicalPlayer(i);
        const aiPlayer* player = aiPlayer::fromObject(object);
        // Slots that hold no player are skipped, as are players who are dead, hidden from enemies
        // or not controlled by a human.
        if (!player || player->isPlayerDead() || !player->isPlayerVisibleToEnemies() ||
            !player->isPlayerHumanControlled())
            continue;
        // Squared lengths sort like lengths and save the root. The strict comparison below lets
        // the lower slot win a tie.
        const float d = (object->getPosition() - position).squaredLength();
        if (!found || d < best)
        {
            found = true;
            best = d;
            m_playerPosition = object->getPosition();
            m_playerForward = object->getTransform().rotation.rotate(FORWARD_AXIS);
        }
    }
}

void aChasingEnemyController::updateTargetLocation()
{
    // Unit length makes the distance items count in world units.
    const kVectorF3 forward = m_playerForward.normalized();
    const kToken& name = m_targetLocationName;
    // A name that matches no branch leaves x and y of the last spot in place.
    if (name == TARGET_PLAYER)
        m_targetLocation = m_playerPosition;
    else if (name == TARGET_NONE)
        m_targetLocation = m_avatarTransform.getTranslate();
    else if (name == TARGET_IN_FRONT_OF_PLAYER || name == TARGET_BEHIND_PLAYER)
    {
        const bool front = name == TARGET_IN_FRONT_OF_PLAYER;
        const float distance = front ? m_inFrontDistance : m_behindDistance;
        const float variance = front ? m_inFrontVariance : m_behindVariance;
        // Drawn anew every tick, so the spot slides along the fixed spread direction; r lies
        // within 0 to 1 as long as rand gives 0 to 32767.
        const float r = static_cast<float>(kSystem::rand()) / 32767.0f;
        // The variance acts as a fraction of the distance. With distance 200, variance 0.25 and r
        // 0.5 the spot lies 200 units before or behind the player, then shifts 200 * 0.5 * 0.25 =
        // 25 units along the spread direction.
        m_targetLocation = m_playerPosition + forward * (front ? distance : -distance) +
                           m_randomOffset.normalized() * (distance * r * variance);
    }
    else if (name == TARGET_LEFT_OF_PLAYER || name == TARGET_RIGHT_OF_PLAYER)
    {
        // The side axis: forward x up.
        const kVectorF3 side(forward.y, -forward.x, 0.0f);
        // The side axis points to the player's right. A forward of (0, -1, 0) gives the side (-1,
        // 0, 0), so a left distance of 150 puts the spot at the player's x + 150.
        m_targetLocation = name == TARGET_LEFT_OF_PLAYER ? m_playerPosition - side * m_leftDistance
                                                         : m_playerPosition + side * m_rightDistance;
    }
    // Applies to every name, "none" included: that spot has the enemy's own x and y but the
    // player's height.
    m_targetLocation.z = m_playerPosition.z;
}
