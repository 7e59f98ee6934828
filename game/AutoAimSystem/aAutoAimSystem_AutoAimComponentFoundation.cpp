#include "game/AutoAimSystem/aAutoAimSystem_AutoAimComponentFoundation.h"

#include <cmath>

#include "engine/Math/kMath.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

namespace
{
kMask maskOf(const ktArray<kToken>& names)
{
    kMask mask = 0;
    for (const kToken& name : names)
        mask |= kObjectMask::getMaskFromToken(name);
    return mask;
}
} // namespace

bool aAutoAimComponentFoundation::initialise(const kArchetypeRecord& record, kWorld&, kString& error)
{
    ktArray<kToken> targetable, excluded, priorities;
    if (!aReadRecordItem(record, kToken("reticuleDisplayInViewport"), m_reticuleDisplayInViewport, error) ||
        !aReadRecordItem(record, kToken("autoAimDistance"), m_autoAimDistance, error) ||
        !aReadRecordItem(record, kToken("pullBackDistance"), m_pullBackDistance, error) ||
        !aReadRecordItem(record, kToken("XYAutoAimArc"), m_xyArc, error))
        return false;
    m_xyArc *= kMath::K_DEG_TO_RAD;
    m_xyCosine = std::cos(m_xyArc * 0.5f);
    if (!aReadRecordItem(record, kToken("YZAutoAimArc"), m_yzArc, error))
        return false;
    m_yzArc *= kMath::K_DEG_TO_RAD;
    m_yzCosine = std::cos(m_yzArc * 0.5f);
    if (!aReadRecordItem(record, kToken("targetableMask"), targetable, error) ||
        !aReadRecordItem(record, kToken("targetableExcludeMask"), excluded, error) ||
        !aReadRecordItem(record, kToken("targetPriorityList"), priorities, error) ||
        !aReadRecordItem(record, kToken("trackingRefreshTime"), m_trackingRefreshTime, error))
        return false;
    m_targetableMask = maskOf(targetable);
    m_targetableExcludeMask = maskOf(excluded);
    m_targetPriorityList.clear();
    for (const kToken& name : priorities)
        m_targetPriorityList.add(kObjectMask::getMaskFromToken(name));
    if (!m_reticuleDisplayInViewport)
        return true;
    return aReadRecordItem(record, kToken("reticuleLoopingAnimName"), m_reticuleLoopingAnimName, error) &&
           aReadRecordItem(record, kToken("reticuleReleaseLockOnAnimName"), m_reticuleReleaseLockOnAnimName,
                           error) &&
           aReadRecordItem(record, kToken("reticuleLockOnAnimName"), m_reticuleLockOnAnimName, error) &&
           aReadRecordItem(record, kToken("reticuleLockOnLoopingAnimName"), m_reticuleLockOnLoopingAnimName,
                           error);
}
