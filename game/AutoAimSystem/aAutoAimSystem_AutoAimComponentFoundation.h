#pragma once
// aAutoAimComponentFoundation: the auto-aim settings of one kind of shooter,
// read from its archetype's record: how far and in what arcs it searches,
// which object types it may pick and which first, how often a held target
// is reconsidered, and the reticule's animations.
#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/Foundation/kFoundation_Token.h"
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

    // The items in their fixed order; false at the first one missing, or
    // for an arc of 0 degrees or less (the scoring and the frustums divide
    // by it), with the item named in error.
    bool initialise(const kArchetypeRecord& record, kWorld& world, kString& error);
    // Whether a candidate of that type and score should replace the current
    // best: an earlier entry of the priority list beats a later one and a
    // listed type an unlisted one; within one class only a strictly greater
    // score wins.
    bool isHigherPriority(kMask currentMask, float currentScore, kMask candidateMask,
                          float candidateScore) const;

    bool shouldDisplayReticuleInViewport() const { return m_reticuleDisplayInViewport; }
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
    const kToken& getReticuleLoopingAnimName() const { return m_reticuleLoopingAnim; }
    const kToken& getReticuleReleaseLockOnAnimName() const { return m_reticuleReleaseLockOnAnim; }
    const kToken& getReticuleLockOnAnimName() const { return m_reticuleLockOnAnim; }
    const kToken& getReticuleLockOnLoopingAnimName() const { return m_reticuleLockOnLoopingAnim; }

private:
    // An arc in degrees, stored in radians with the cosine of its half.
    static bool readArc(const kArchetypeRecord& record, const char* item, float& arc, float& cosine,
                        kString& error);

    bool m_reticuleDisplayInViewport = false;
    float m_autoAimDistance = 0.0f;
    float m_pullBackDistance = 0.0f;
    float m_xyArc = 0.0f;
    float m_yzArc = 0.0f;
    float m_xyCosine = 0.0f;
    float m_yzCosine = 0.0f;
    kMask m_targetableMask = 0;
    kMask m_targetableExcludeMask = 0;
    ktArray<kMask> m_targetPriorityList;
    float m_trackingRefreshTime = 0.0f;
    kToken m_reticuleLoopingAnim;
    kToken m_reticuleReleaseLockOnAnim;
    kToken m_reticuleLockOnAnim;
    kToken m_reticuleLockOnLoopingAnim;
};
