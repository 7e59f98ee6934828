#pragma once
// aAutoAimComponent: picks, for a shooter, the collision shape of a game
// object to aim at, keeps it while it stays plausible, and drives the HUD
// reticule that marks it through level events. Candidates come from a
// sphere query of the shooter's targetable types, must lie in a narrow
// aiming frustum ahead of an eye pulled back behind the shooter, must not
// be excluded and must agree to be aimed at (aiAutoAimTarget); they are
// ranked by the priority list, then by how straight ahead and how near they
// are. A held target is reconsidered every tracking refresh time, kept while
// it stays inside a wide keeping frustum, and never swapped while locked.
// Any shooter may own one (heroes, vehicles, turrets).
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Frustum.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aAutoAimComponentFoundation;
class kCollisionInstance;
class kGameObject;
class kGameObjectManager;
class kSphereQuery;
class kiGameLevel;

class aAutoAimComponent : public kPooledObject
{
public:
    static constexpr const char* MESSAGE_RETICULE_ACTIVATE = "message_reticuleActivate";
    static constexpr const char* MESSAGE_RETICULE_SET_WORLD_POS = "message_reticuleSetWorldPos";
    static constexpr const char* MESSAGE_RETICULE_SET_ANIMATION = "message_reticuleSetAnimation";
    static constexpr const char* TARGET_AQUIRED_ANIMATION = "TargetAquired";
    // How long a one-shot reticule animation plays before its loop.
    static constexpr float RETICULE_ONE_SHOT_TIME = 0.3f;
    // The keeping frustum reaches this many times as far and as wide.
    static constexpr float KEEPING_SCALE = 20.0f;

    aAutoAimComponent() = default;
    virtual ~aAutoAimComponent();
    aAutoAimComponent(const aAutoAimComponent&) = delete;
    aAutoAimComponent& operator=(const aAutoAimComponent&) = delete;

    // Reset afterwards: no target, automatic refresh off, reticule hidden.
    // False with "Failed to create sphere query." when the level has none.
    bool initialise(const aAutoAimComponentFoundation& foundation, kiGameLevel& level,
                    kGameObjectManager& manager, const kTransform& ownerTransform, std::int32_t ownerId,
                    kString& error);
    // The shooter's transform; the eye sits the pull-back distance behind it.
    void setTransform(const kTransform& t);
    void tick(float dt);
    // Selects the best target now; true when one was found.
    bool refreshAutoAim();
    // The held target's position; false (out untouched) without one.
    bool getAutoAimTargetPosition(kVectorF3& out) const;
    void setAutomaticRefresh(bool on);
    void setHoldTarget(bool hold);
    void processResetMessage();
    bool isTargetValid(const kVectorF3& eye, const kVectorF3& target, const kQuatF4& inverseRotation,
                       const kFrustum& frustum, const kGameObject* object) const;
    // 0 to 1: half for lying straight ahead (within the arc), half for
    // nearness; measured across the ground only.
    float calculateDesirability(const kVectorF3& eye, const kVectorF3& target, const kVectorF3& facing) const;

    ktArray<std::int32_t>& getExcludedIds() { return m_excludedIds; }
    bool isTargetLost() const { return m_targetLost; }
    bool isLocked() const { return m_locked; }
    bool isAutomaticRefresh() const { return m_automaticRefresh; }
    bool isHoldingTarget() const { return m_holdTarget; }
    std::int32_t getTargetId() const { return m_targetId; }
    const kCollisionInstance* getTargetInstance() const;
    const kTransform& getEyeTransform() const { return m_eyeTransform; }
    const kFrustum& getAimingFrustum() const { return m_aimingFrustum; }
    const kFrustum& getKeepingFrustum() const { return m_keepingFrustum; }

private:
    void processAutomaticRefresh(float dt);
    // The best candidate into the target fields; true when one was found.
    bool selectTarget();
    // The held target still exists and lies in the keeping frustum (its
    // transform brought up to date first).
    bool isHeldTargetStillValid();
    void updateTargetDirtyFlag(bool lost);
    void setReticuleVisibility(bool visible);
    void setReticuleAnimation(const kToken& name, bool looping);
    void onAnimationEnd();
    void updateReticuleTransform();

    kSphereQuery* m_sphereQuery = nullptr;
    kiGameLevel* m_level = nullptr;
    kGameObjectManager* m_manager = nullptr;
    const aAutoAimComponentFoundation* m_foundation = nullptr;
    float m_refreshTimer = 0.0f;
    bool m_automaticRefresh = false;
    bool m_holdTarget = false;
    kTransform m_eyeTransform;
    kFrustum m_aimingFrustum;
    kFrustum m_keepingFrustum;
    ktArray<std::int32_t> m_excludedIds;
    bool m_locked = false;
    float m_reticuleAnimationTimer = 0.0f;
    std::int32_t m_ownerId = -1;
    bool m_targetLost = true;
    kTransform m_targetTransform;
    std::int32_t m_targetId = -1;
    // The target's shape is not kept here but by the sphere query (hold,
    // getHeld), which lets it go when the world destroys it: the object may
    // live on with a new shape.
};
