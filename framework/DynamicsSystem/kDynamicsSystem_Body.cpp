#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"

bool kDynamicsBody::sweepToInner(kVectorF3& from, kVectorF3& to, const kVectorF3&)
{
    from = to;
    return false;
}

bool kDynamicsBody::sweepTo(const kVectorF3& target)
{
    kVectorF3 from = m_position;
    kVectorF3 to = target;
    const bool blocked = sweepToInner(from, to, target - m_position);
    m_position = from;
    return blocked;
}
