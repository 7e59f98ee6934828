#pragma once
// aComputerAvatarController: the base of controllers that a program rather
// than a pad drives. It can walk a patrol path: each tick it steps its path
// iterator on when the avatar has reached the current waypoint. A path a
// script destroys reads as none: the controller lets its iterator go at its
// next tick, and until then the path counts as not valid.
#include "engine/Foundation/kFoundation_Token.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarController.h"

class aPath;
class aPathIterator;

class aComputerAvatarController : public aAvatarControllerBase
{
public:
    // Raised by the controllers built on this one when a waypoint is
    // reached.
    static const kToken WAYPOINT_REACHED_EVENT;

    aComputerAvatarController() = default;
    virtual ~aComputerAvatarController();

    bool initialise(aControllerCommandStructure& record, kString& error);

    void processResetMessage(bool keep, aControllerCommandStructure& record) override;
    // The base's, then the path step (inline: the controllers built on this
    // one start their frame with it).
    void tick(float seconds, const kTransform& avatarTransform, aControllerCommandStructure& record) override
    {
        aAvatarControllerBase::tick(seconds, avatarTransform, record);
        if (m_pathIterator)
            updatePathIterator();
    }
    // Reads no input: the contest decides for the avatar.
    void updateTOWController(aTOWController_Analog& analog, aTOWController_Button& button) const override;
    void onPostCreate(const kGameObjectManager& manager, kiGameLevel& level, kCollisionComponent& collision,
                      float radius) override;

    // Follows the path object of that name. An empty name succeeds and
    // keeps the path held; otherwise false, with no path held, when the name
    // finds no path or the path makes no iterator.
    bool setPatrolPath(const kToken& name);
    void releasePatrolPath();
    bool pathIsValid() const;
    // The path's waypoint nearest the avatar becomes the destination.
    // Requires a valid path.
    void setClosestWaypoint();

    const aPath* getPatrolPath() const;
    aPathIterator* getPathIterator() const { return m_pathIterator; }

protected:
    void reset(bool, aControllerCommandStructure&) {}
    // Requires an iterator; lets it go when its path is gone.
    void updatePathIterator();

    // By handle, not by address: a destroyed path reads as no path.
    kGameObjectHandle m_patrolPath;
    aPathIterator* m_pathIterator = nullptr;
    // Whether this frame's path step found the avatar at its destination
    // (and so stepped on): when it did not, the destination is unchanged and
    // still not reached. Meaningful only while a path is held.
    bool m_reachedWaypoint = false;
    const kGameObjectManager* m_objectManager = nullptr;
};
