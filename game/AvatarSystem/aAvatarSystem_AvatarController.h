#pragma once
// aiAvatarController: the brain of an avatar. Once a frame the avatar's
// control manager lets its active controller read whatever drives it and
// fill a fresh command record, which the manager then applies.
// aAvatarControllerBase is the common base of every controller; it keeps
// the level and the avatar's transform of the current frame.
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aControllerCommandStructure;
class aTOWController_Analog;
class aTOWController_Button;
class kCollisionComponent;
class kGameObjectManager;
class kiGameLevel;

class aiAvatarController
{
public:
    // keep is false for the full reset, true for the soft one.
    virtual void processResetMessage(bool keep, aControllerCommandStructure& record) = 0;
    virtual void tick(float seconds, const kTransform& avatarTransform,
                      aControllerCommandStructure& record) = 0;
    // Fills the tug-of-war input controllers while the avatar is in a
    // contest.
    virtual void updateTOWController(aTOWController_Analog& analog, aTOWController_Button& button) const = 0;
    virtual void onPostCreate(const kGameObjectManager& manager, kiGameLevel& level,
                              kCollisionComponent& collision, float radius) = 0;
    // Whether the controller has something to do (the scripted controller
    // takes over from the normal one while it has).
    virtual bool isActive() const = 0;

protected:
    ~aiAvatarController() = default;
};

class aAvatarControllerBase : public aiAvatarController, public kPooledObject
{
public:
    // The local facing axis of avatars.
    static const kVectorF3 DEFAULT_FACEDIRECTION;

    aAvatarControllerBase() = default;
    virtual ~aAvatarControllerBase() { m_level = nullptr; }
    aAvatarControllerBase(const aAvatarControllerBase&) = delete;
    aAvatarControllerBase& operator=(const aAvatarControllerBase&) = delete;

    // Each class's initialise runs its base's first and fails when that
    // fails; the record collects what the resets ask for.
    bool initialise(aControllerCommandStructure& record, kString& error);

    void processResetMessage(bool keep, aControllerCommandStructure& record) override { reset(keep, record); }
    // Keeps the frame's transform; inline, as every controller's tick starts
    // with it.
    void tick(float, const kTransform& avatarTransform, aControllerCommandStructure&) override
    {
        m_avatarTransform = avatarTransform;
    }
    void updateTOWController(aTOWController_Analog&, aTOWController_Button&) const override {}
    void onPostCreate(const kGameObjectManager& manager, kiGameLevel& level, kCollisionComponent& collision,
                      float radius) override;
    bool isActive() const override { return true; }

    kiGameLevel* getLevel() const { return m_level; }
    const kTransform& getAvatarTransform() const { return m_avatarTransform; }

protected:
    void reset(bool, aControllerCommandStructure&) {}

    kiGameLevel* m_level = nullptr;
    kTransform m_avatarTransform;
};
