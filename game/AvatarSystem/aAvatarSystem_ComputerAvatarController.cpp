/*
 * Lets a program-driven avatar follow a patrol path chosen by name. setPatrolPath looks the path
 * up through the object manager that onPostCreate stores, then keeps a handle to it and an
 * iterator made by it. While an iterator is held, each tick runs updatePathIterator, which steps
 * it on or drops it once the handle no longer resolves. The controller has to give the iterator
 * back, and releasePatrolPath is the one place that does.
 */
#include "game/AvatarSystem/aAvatarSystem_ComputerAvatarController.h"

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/PathSystem/aPathSystem_Path.h"
#include "game/TOWSystem/aTOWSystem_TOWController.h"

const kToken aComputerAvatarController::WAYPOINT_REACHED_EVENT("WAYPOINT_REACHED");

aComputerAvatarController::~aComputerAvatarController()
{
    releasePatrolPath();
}

bool aComputerAvatarController::initialise(aControllerCommandStructure& record, kString& error)
{
    if (!aAvatarControllerBase::initialise(record, error))
        return false;
    reset(false, record);
    return true;
}

void aComputerAvatarController::processResetMessage(bool keep, aControllerCommandStructure& record)
{
    aAvatarControllerBase::processResetMessage(keep, record);
    reset(keep, record);
}

void aComputerAvatarController::updateTOWController(aTOWController_Analog& analog,
                                                    aTOWController_Button& button) const
{
    analog.setInputOverride();
    button.setInputOverride();
}

void aComputerAvatarController::onPostCreate(const kGameObjectManager& manager, kiGameLevel& level,
                                             kCollisionComponent& collision, float radius)
{
    aAvatarControllerBase::onPostCreate(manager, level, collision, radius);
    m_objectManager = &manager;
}

bool aComputerAvatarController::setPatrolPath(const kToken& name)
{
    if (name.isEmpty())
        return true;
    // The old path goes before the lookup, so a name that fails leaves no path rather than the
    // previous one.
    releasePatrolPath();
    kGameObject* object = m_objectManager ? m_objectManager->getGameObject(name) : nullptr;
    if (const aPath* path = tessan_cast<aPath>(object))
    {
        m_patrolPath = object;
        m_pathIterator = path->createIterator();
    }
    // One test covers a missing object manager, an unknown name, an object that is not a path and
    // a path that made no iterator, because the release above left the pointer null.
    if (!m_pathIterator)
    {
        releasePatrolPath();
        return false;
    }
    return true;
}

void aComputerAvatarController::releasePatrolPath()
{
    // Not through the path: the level's end may have destroyed it already.
    if (m_pathIterator)
        aPath::releaseIterator(*m_pathIterator);
    m_pathIterator = nullptr;
    m_patrolPath.reset();
}

bool aComputerAvatarController::pathIsValid() const
{
    return m_pathIterator && m_patrolPath.get();
}

const aPath* aComputerAvatarController::getPatrolPath() const
{
    return m_pathIterator ? m_pathIterator->getPath() : nullptr;
}

void aComputerAvatarController::setClosestWaypoint()
{
    m_pathIterator->setClosestWaypoint(m_avatarTransform.getTranslate());
}

void aComputerAvatarController::updatePathIterator()
{
    if (!m_patrolPath.get())
    {
        releasePatrolPath();
        m_reachedWaypoint = false;
        return;
    }
    // The flag speaks of the waypoint held before the step: when it is true, the iterator has
    // already been moved on from that waypoint.
    m_reachedWaypoint = m_pathIterator->update(m_avatarTransform.getTranslate());
    if (m_reachedWaypoint)
        m_pathIterator->incrementWaypoint();
}
