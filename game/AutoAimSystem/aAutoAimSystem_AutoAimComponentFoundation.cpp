/*
 * Reads the auto-aim settings from an archetype's record and decides which of two candidates ranks
 * higher. initialise runs its reads as one chain that stops at the first failure, and readArc
 * turns each arc into the radians and cosine that the component's frustums and scoring use. The
 * priority list is kept as object masks, which isHigherPriority walks for each comparison.
 */
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponentFoundation.h"

#include <cmath>

#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/Math/kMath.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

bool aAutoAimComponentFoundation::readArc(const kArchetypeRecord& record, const char* item, float& arc,
                                          float& cosine, kString& error)
{
    float degrees = 0.0f;
    if (!aReadRecordItem(record, kToken(item), degrees, error))
        return false;
    // Written as a negated test so that a NaN is refused too. 60 degrees is stored as 1.047
    // radians with cosine 0.866.
    if (!(degrees > 0.0f))
    {
        error.printf("%s must be above 0 degrees", item);
        return false;
    }
    arc = degrees * kMath::K_DEG_TO_RAD;
    cosine = std::cos(arc / 2.0f);
    return true;
}

bool aAutoAimComponentFoundation::initialise(const kArchetypeRecord& record, kWorld&, kString& error)
{
    ktArray<kToken> priorities;
    if (!aReadRecordItem(record, kToken("reticuleDisplayInViewport"), m_reticuleDisplayInViewport, error) ||
        !aReadRecordItem(record, kToken("autoAimDistance"), m_autoAimDistance, error) ||
        !aReadRecordItem(record, kToken("pullBackDistance"), m_pullBackDistance, error) ||
        !readArc(record, "XYAutoAimArc", m_xyArc, m_xyCosine, error) ||
        !readArc(record, "YZAutoAimArc", m_yzArc, m_yzCosine, error) ||
        !aReadRecordMask<kObjectMask>(record, kToken("targetableMask"), m_targetableMask, error) ||
        !aReadRecordMask<kObjectMask>(record, kToken("targetableExcludeMask"), m_targetableExcludeMask,
                                      error) ||
        !aReadRecordItem(record, kToken("targetPriorityList"), priorities, error) ||
        !aReadRecordItem(record, kToken("trackingRefreshTime"), m_trackingRefreshTime, error))
        return false;
    m_targetPriorityList.clear();
    for (const kToken& name : priorities)
        m_targetPriorityList.add(kObjectMask::getMaskFromToken(name));
    // Without a reticule the animation names may be missing from the record and keep their
    // defaults.
    if (!m_reticuleDisplayInViewport)
        return true;
    return aReadRecordItem(record, kToken("reticuleLoopingAnimName"), m_reticuleLoopingAnim, error) &&
           aReadRecordItem(record, kToken("reticuleReleaseLockOnAnimName"), m_reticuleReleaseLockOnAnim,
                           error) &&
           aReadRecordItem(record, kToken("reticuleLockOnAnimName"), m_reticuleLockOnAnim, error) &&
           aReadRecordItem(record, kToken("reticuleLockOnLoopingAnimName"), m_reticuleLockOnLoopingAnim,
                           error);
}

// The first entry matching either side decides. With a list of A then B, a candidate of type A
// scoring 0.1 replaces a current B scoring 0.9, and a B does not replace an A; two unlisted types
// are compared by score.
bool aAutoAimComponentFoundation::isHigherPriority(kMask currentMask, float currentScore, kMask candidateMask,
                                                   float candidateScore) const
{
    for (kMask entry : m_targetPriorityList)
    {
        if (entry & candidateMask)
            return (entry & currentMask) ? candidateScore > currentScore : true;
        if (entry & currentMask)
            return false;
    }
    return candidateScore > currentScore;
}
