#pragma once
// aAutoAimComponentFoundation: a shooter type's auto-aim settings: the
// search distance, the pull-back of the aiming eye, the horizontal and
// vertical aiming arcs (degrees in the data, radians here, with the cosines
// of their halves), the object types searched and never searched, the
// target priorities, the re-selection interval and the reticule animations.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kArchetypeRecord;
class kWorld;

class aAutoAimComponentFoundation : public kPooledObject
{
public:
    aAutoAimComponentFoundation() = default;
    virtual ~aAutoAimComponentFoundation() = default;
    aAutoAimComponentFoundation(const aAutoAimComponentFoundation&) = delete;
    aAutoAimComponentFoundation& operator=(const aAutoAimComponentFoundation&) = delete;

    // The items in order (the four reticule names only when the reticule
    // is shown); false with the reader's text at the first missing one.
    bool initialise(const kArchetypeRecord& record, kWorld& world, kString& error);

    bool displaysReticule() const { return m_reticuleDisplayInViewport; }
    float getAutoAimDistance() const { return m_autoAimDistance; }
    float getPullBackDistance() const { return m_pullBackDistance; }
    float getXYArc() const { return m_xyArc; }
    float getYZArc() const { return m_yzArc; }
    float getXYCosine() const { return m_xyCosine; }
    float getYZCosine() const { return m_yzCosine; }
    kMask getTargetableMask() const { return m_targetableMask; }
    kMask getTargetableExcludeMask() const { return m_targetableExcludeMask; }
    const ktArray<kMask>& getTargetPriorityList() const { return m_targetPriorityList; }
    float getTrackingRefreshTime() const { return m_trackingRefreshTime; }

private:
    bool m_reticuleDisplayInViewport = false;
    float m_autoAimDistance = 0.0f;
    float m_pullBackDistance = 0.0f;
    float m_xyArc = 0.0f;
    float m_yzArc = 0.0f;
    float m_xyCosine = 1.0f;
    float m_yzCosine = 1.0f;
    kMask m_targetableMask = 0;
    kMask m_targetableExcludeMask = 0;
    ktArray<kMask> m_targetPriorityList;
    float m_trackingRefreshTime = 0.0f;
    kToken m_reticuleLoopingAnimName;
    kToken m_reticuleReleaseLockOnAnimName;
    kToken m_reticuleLockOnAnimName;
    kToken m_reticuleLockOnLoopingAnimName;
};
