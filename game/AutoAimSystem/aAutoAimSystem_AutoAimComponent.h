#pragma once
// aAutoAimComponent: a shooter's choice of what to aim at, with the ids it
// must never choose, a held (locked) target and automatic re-selection.
// Limitations: no target is ever selected (no frustum search, scoring or
// reticule yet), so getAutoAimTargetPosition always answers false.
#include <cstdint>

#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aAutoAimComponentFoundation;
class kGameObjectManager;
class kiGameLevel;

class aAutoAimComponent : public kPooledObject
{
public:
    aAutoAimComponent() = default;
    virtual ~aAutoAimComponent() = default;
    aAutoAimComponent(const aAutoAimComponent&) = delete;
    aAutoAimComponent& operator=(const aAutoAimComponent&) = delete;

    bool initialise(const aAutoAimComponentFoundation& foundation, kiGameLevel& level,
                    kGameObjectManager& manager, const kTransform& transform, std::int32_t ownerId,
                    kString& error);
    void tick(float) {}
    void setTransform(const kTransform& transform) { m_eye = transform; }
    bool getAutoAimTargetPosition(kVectorF3& out) const;
    void refreshAutoAim() {}
    void setHoldTarget(bool hold) { m_holdTarget = hold; }
    void setAutomaticRefresh(bool on) { m_automaticRefresh = on; }
    void processResetMessage();

    // The ids never chosen; the owner fills them.
    ktArray<std::int32_t>& getExcludedIds() { return m_excludedIds; }
    const aAutoAimComponentFoundation* getFoundation() const { return m_foundation; }
    bool isHoldingTarget() const { return m_holdTarget; }
    bool isRefreshingAutomatically() const { return m_automaticRefresh; }
    const kTransform& getTransform() const { return m_eye; }

private:
    const aAutoAimComponentFoundation* m_foundation = nullptr;
    kiGameLevel* m_level = nullptr;
    kGameObjectManager* m_manager = nullptr;
    std::int32_t m_ownerId = -1;
    kTransform m_eye;
    bool m_automaticRefresh = false;
    bool m_holdTarget = false;
    bool m_targetLost = true;
    kVectorF3 m_targetPosition{0.0f, 0.0f, 0.0f};
    ktArray<std::int32_t> m_excludedIds;
};
