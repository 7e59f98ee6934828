/*
 * Reads platform definitions from the archetype's data, builds the platforms once the robot
 * exists, and turns their enter and leave messages into delayed state variables. The archetype
 * parses the texts at load time; onPostCreate then creates one attachment per definition and sends
 * it its box and the robot's id. From there a platform reports back through
 * message_zoneStatusChanged, which only notes the pending zone and starts a timer, and tick does
 * the publishing when that timer runs out. The list of platform handles is shared by creation,
 * collision filtering and destruction, and must match what is registered with the manager.
 */
#include "game/EnemySystem/aEnemySystem_GiantRobot.h"

#include <cstdlib>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/EnemySystem/aEnemySystem_BossBar.h"
#include "game/EnemySystem/aEnemySystem_DefinitionLexer.h"
#include "game/EnemySystem/aEnemySystem_GiantRobotBodyPart.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aGiantRobotArchetype, aEnemyArchetype)
TESSAN_DEFINE_FACTORY(aGiantRobotArchetype, aEnemyArchetype)
TESSAN_DEFINE_TYPEINFO(aGiantRobot, aEnemy)

const char* const aGiantRobotArchetype::ERROR_PREREQUISITE =
    "Failed to add the body parts to the Giant Robots Prerequisites.";
const char* const aGiantRobotArchetype::ERROR_BONE =
    "Body Part Definitions must start with the name of the bone you wish to have a platform on.";
const char* const aGiantRobotArchetype::ERROR_COLON =
    "Body Part Definitions must have a semicolon following the bone name, but before the extends.";
const char* const aGiantRobotArchetype::ERROR_FLOATS =
    "There must be three floats separated by commas to represent the extends of the platform on the body "
    "part.";
const char* const aGiantRobotArchetype::ERROR_EXTRA =
    "There is additional or erroneous data specified in the body part definitions of the Giant Robot.";
const kToken aGiantRobot::NO_ZONE("None");

namespace
{
const kToken ZONE_VARIABLES[aGiantRobot::TRACKED_PLAYERS] = {kToken("player1CurrentZone"),
                                                             kToken("player2CurrentZone")};
const kToken DEFAULT_NODE("DEFAULT");
} // namespace

kGameObject* aGiantRobotArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aEnemyInstantiate<aGiantRobot>(*this, record, err);
}

bool aGiantRobotArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                      kiGameLevel& level, kString& err)
{
    if (!aEnemyArchetype::initialise(record, manager, level, err) ||
        !aReadRecordItem(record, kToken("zoneRefreshTime"), m_zoneRefreshTime, err) ||
        !aReadRecordItem(record, kToken("bodyPartsName"), m_bodyPartsName, err))
        return false;
    // The platforms' archetype has to be a prerequisite because onPostCreate creates attachments
    // from it by name.
    if (!addPrerequisite(m_bodyPartsName))
    {
        err = ERROR_PREREQUISITE;
        return false;
    }
    ktArray<kToken> texts;
    if (!aReadRecordItem(record, kToken("bodyPartDefinitions"), texts, err))
        return false;
    // One malformed text fails the whole archetype, although the definitions parsed before it are
    // already in the list.
    for (const kToken& text : texts)
        if (!parseBodyPartDefinition(text, m_definitions, err))
            return false;
    return true;
}

bool aGiantRobotArchetype::parseBodyPartDefinition(const kToken& text, tBodyPartDefinitions& definitions,
                                                   kString& err)
{
    using namespace aDefinitionLexer;
    kLexer lexer;
    if (!start(lexer, text))
    {
        err = ERROR_BONE;
        return false;
    }
    // Filled in locally and added only at the very end, so a malformed text leaves the caller's
    // list as it was.
    tBodyPartDefinition definition;
    definition.boneName = kToken(lexer.getLastMatch().c_str());
    if (!lexer.checkToken(COLON))
    {
        err = ERROR_COLON;
        return false;
    }
    float* components[3] = {&definition.extents.x, &definition.extents.y, &definition.extents.z};
    // One to three numbers are accepted. "Head: 1, 2" reads two and stops for want of a comma,
    // leaving z at its default. "Head: 1," fails with ERROR_FLOATS, since a comma must be followed
    // by a number.
    for (std::int32_t read = 0; read < 3;)
    {
        if (!lexer.checkToken(FLOAT))
        {
            err = ERROR_FLOATS;
            return false;
        }
        // strtod stops at the "f" the pattern allows.
        *components[read++] = static_cast<float>(std::strtod(lexer.getLastMatch().c_str(), nullptr));
        // The count is tested first, so a comma after the third number is not consumed: "Head: 1,
        // 2, 3, 4" leaves text behind and ends in ERROR_EXTRA below.
        if (read == 3 || !lexer.checkToken(COMMA))
            break;
    }
    if (!lexer.isFinished())
    {
        err = ERROR_EXTRA;
        return false;
    }
    definitions.add(definition);
    return true;
}

// ------------------------------------------------------------------ robot

aGiantRobot::~aGiantRobot()
{
    kGameObjectManager* manager = getGameObjectManager();
    for (const kGameObjectHandle& handle : m_bodyParts)
        if (kGameObject* part = handle.get(); part && manager)
        {
            // Deregistering comes first so that destroying the part does not call detachReference,
            // which would delete from m_bodyParts while this loop walks it.
            manager->deregisterReference(*part, *this);
            manager->destroyGameObject(*part);
        }
    m_bodyParts.clear();
}

bool aGiantRobot::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                               kString& err)
{
    if (!aEnemy::doInitialise(record, archetype, err))
        return false;
    if (kDynamicsBody* body = getBody())
    {
        body->m_sweepIterations = 0;
        body->setGroundListener(nullptr);
    }
    // Has to precede reset, which publishes currentZone; the state machine would otherwise not
    // start from NO_ZONE.
    for (tPlayerZoneInfo& zone : m_playerZones)
        zone.currentZone = zone.pendingZone = NO_ZONE;
    reset(false);
    return true;
}

void aGiantRobot::doProcessResetMessage(bool keep)
{
    aEnemy::doProcessResetMessage(keep);
    reset(keep);
}

void aGiantRobot::reset(bool)
{
    // Publishes the current zones again, whatever keep says. Timers and pending zones are left
    // alone, so a change already under way is still published later.
    for (std::int32_t player = 0; player < TRACKED_PLAYERS; ++player)
        setStateVariable(ZONE_VARIABLES[player], m_playerZones[player].currentZone);
}

void aGiantRobot::onPostCreate(const kGameObjectRecord& record, kString& err)
{
    aEnemy::onPostCreate(record, err);
    kGameObjectManager* manager = getGameObjectManager();
    if (!manager)
        return;
    for (const aGiantRobotArchetype::tBodyPartDefinition& definition :
         getArchetype().getBodyPartDefinitions())
    {
        kGameObject* part =
            createAttachment(getArchetype().getBodyPartsName(), definition.boneName, kTransform());
        // A definition whose attachment cannot be made is skipped, and the robot goes on with the
        // platforms it has.
        if (!part)
            continue;
        // The order must match the parameters of the part's message_setCollisionInstance: bone,
        // extents, owner id. The bone name also becomes the zone name the part reports.
        kMessageVariantArray args;
        args.add(definition.boneName);
        args.add(definition.extents);
        args.add(getID());
        part->processMessage(aGiantRobotBodyPart::MESSAGE_SET_COLLISION_INSTANCE, args);
        // Listed only while the manager will tell us of its end; a part
        // that cannot be listed would stay in the level with no robot to
        // take it along, so it goes at once.
        if (!manager->registerReference(*part, *this))
            manager->destroyGameObject(*part);
        else if (!m_bodyParts.add(part))
        {
            manager->deregisterReference(*part, *this);
            manager->destroyGameObject(*part);
        }
    }
}

void aGiantRobot::onActivate()
{
    aEnemy::onActivate();
    registerMessage(aGiantRobotBodyPart::MESSAGE_ZONE_STATUS_CHANGED,
                    ktMessageFunc(this, &aGiantRobot::message_zoneStatusChanged, getHeap()));
}

void aGiantRobot::message_zoneStatusChanged(const kToken& zone, const kToken& objectName, bool entered)
{
    kGameObjectManager* manager = getGameObjectManager();
    kiGameLevel* level = getGameLevel();
    kGameObject* object = manager ? manager->getGameObject(objectName) : nullptr;
    if (!object || !level)
        return;
    // Platforms report whatever attaches to them, so objects that are not one of the tracked
    // players are dropped here.
    const std::int32_t player = level->getLogicalPlayerNumberFromGameObject(*object);
    if (player < 0 || player >= TRACKED_PLAYERS)
        return;
    tPlayerZoneInfo& info = m_playerZones[player];
    const bool leavingCurrent = !entered && zone == info.currentZone;
    // A running timer is never restarted, so steady hopping cannot put off the publishing. With a
    // refresh time of 0.5, leaving A at 0 starts the timer, entering B at 0.2 only changes the
    // pending zone, and B is published at about 0.5. The refresh time must be above 0, because
    // tick passes over timers that are not.
    if (info.refreshTimer <= 0.0f && (leavingCurrent || (entered && info.currentZone == NO_ZONE)))
        info.refreshTimer = getArchetype().getZoneRefreshTime();
    if (entered)
        info.pendingZone = zone;
    else if (leavingCurrent)
        info.pendingZone = NO_ZONE;
}

void aGiantRobot::tick(float seconds)
{
    for (std::int32_t player = 0; player < TRACKED_PLAYERS; ++player)
    {
        tPlayerZoneInfo& info = m_playerZones[player];
        // Zero means no change is waiting. A timer of 0.5 with ticks of 0.2 goes to 0.3, then 0.1,
        // and runs out on the third tick.
        if (info.refreshTimer <= 0.0f)
            continue;
        info.refreshTimer -= seconds;
        if (info.refreshTimer > 0.0f)
            continue;
        info.refreshTimer = 0.0f;
        // A player who left a platform and came back in time ends with both zones equal, and
        // nothing is published.
        if (info.pendingZone != info.currentZone)
        {
            info.currentZone = info.pendingZone;
            setStateVariable(ZONE_VARIABLES[player], info.currentZone);
        }
    }
    aEnemy::tick(seconds);
    aBossBar::broadcast(*this, aBossBar::AMOUNT, true, m_life.getHealthRatio());
}

bool aGiantRobot::isOwnBodyPart(const kGameObject* object) const
{
    // Handles are built from non-const pointers, hence the cast; the object is only compared, not
    // changed.
    return object && m_bodyParts.exists(kGameObjectHandle(const_cast<kGameObject*>(object)));
}

void aGiantRobot::onCollide(kCollisionInstance& own, kCollisionInstance& other,
                            kABCCollisionListener* otherListener, const kContactData& contact)
{
    // The listener is resolved to its game object by interface name, the same name the part
    // answers in getThunk.
    if (isOwnBodyPart(internal_query_concrete<kGameObject>("kABCCollisionListener", otherListener)))
        return;
    aAvatar::onCollide(own, other, otherListener, contact);
}

void aGiantRobot::onGroundObjectChange(kABCCollisionListener* listener)
{
    // Detaching comes first, so stepping off onto nothing leaves the robot unattached.
    detach();
    kGameObject* ground = internal_query_concrete<kGameObject>("kABCCollisionListener", listener);
    // The platforms hang from the robot's own bones, so attaching to one would make the robot
    // follow itself.
    if (ground && !isOwnBodyPart(ground))
        attachToObjectSpace(*ground, DEFAULT_NODE);
}

void aGiantRobot::detachReference(kGameObject& object)
{
    // The part is already on its way out, so its handle is just dropped; destroying it here as
    // well would be a second destruction.
    m_bodyParts.del(kGameObjectHandle(&object));
}
