/*
 * Starts a controller with the base's own reset, which does nothing, and keeps the level it is
 * handed after creation.
 */
#include "game/AvatarSystem/aAvatarSystem_AvatarController.h"

const kVectorF3 aAvatarControllerBase::DEFAULT_FACEDIRECTION(0.0f, -1.0f, 0.0f);

bool aAvatarControllerBase::initialise(aControllerCommandStructure& record, kString&)
{
    reset(false, record);
    return true;
}

void aAvatarControllerBase::onPostCreate(const kGameObjectManager&, kiGameLevel& level, kCollisionComponent&,
                                         float)
{
    m_level = &level;
}
