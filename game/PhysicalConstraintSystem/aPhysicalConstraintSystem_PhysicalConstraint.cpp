/*
 * Keeps positions inside an oriented box and tests whether they are in it. Both operations turn
 * the world position into the box's own axes with toLocal, where each axis can be handled alone;
 * the clamp then turns the result back. The extents come from the object record or setExtents.
 */
#include "game/PhysicalConstraintSystem/aPhysicalConstraintSystem_PhysicalConstraint.h"

#include <algorithm>
#include <cstring>

#include "engine/External/kExternal_System.h"
#include "engine/Math/kMath.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aPhysicalConstraint, kGameObject)

const kToken aPhysicalConstraint::DDFVALUE_EXTENTS("extents");
bool aPhysicalConstraint::s_drawConstraints = false;

std::ptrdiff_t aPhysicalConstraint::getThunk(const char* name) const
{
    // The caller gets the offset of the interface within this object, or -1 for a name not known
    // here.
    if (std::strcmp(name, "kiConstraint") == 0)
        return interfaceOffset<kiConstraint>(this);
    return -1;
}

bool aPhysicalConstraint::initialise(const kGameObjectRecord& record, const kGameObjectArchetype& archetype,
                                     kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    if (!aReadRecordItem(record, DDFVALUE_EXTENTS, m_extents, err))
        return false;
    const float blue = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float green = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float red = static_cast<float>(kSystem::rand()) / 32767.0f;
    m_debugColour = kColour(red, green, blue, 0.2f);
    return true;
}

kVectorF3 aPhysicalConstraint::toLocal(const kVectorF3& position) const
{
    // The conjugate undoes the rotation only for a quaternion of unit length.
    return getTransform().rotation.conjugated().rotate(position - getPosition());
}

void aPhysicalConstraint::repositionWithinConstraints(float radius, kTransform& transform) const
{
    kVectorF3 local = toLocal(transform.getTranslate());
    const auto clampAxis = [radius](float value, float extent)
    {
        // Extent 10 and radius 3 clamp 9 to 7. Extent 2 and radius 3 would give -1, so the floor
        // of 0 keeps the clamp's bounds in order and puts the value at 0.
        const float inner = std::max(extent - radius, 0.0f);
        return std::clamp(value, -inner, inner);
    };
    local.x = clampAxis(local.x, m_extents.x);
    local.y = clampAxis(local.y, m_extents.y);
    local.z = clampAxis(local.z, m_extents.z);
    transform.setTranslate(getPosition() + getTransform().rotation.rotate(local));
}

bool aPhysicalConstraint::isPositionWithinConstraints(const kVectorF3& position) const
{
    const kVectorF3 local = toLocal(position);
    // Extents are half sizes: 10 covers -10 to 10 on that axis.
    return kMath::fabsf(local.x) < m_extents.x && kMath::fabsf(local.y) < m_extents.y &&
           kMath::fabsf(local.z) < m_extents.z;
}
