/*
 * Turns checkpoint records into world-space spawn places and a facing, and keeps the level's list
 * of checkpoints. The create and destroy callbacks apply the same test, so what joins the list is
 * also what leaves it. Numbers are given on joining and not reassigned afterwards.
 */
#include "game/CheckpointSystem/aCheckpointSystem.h"

#include "engine/Math/kMath_Transform.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/CheckpointSystem/aCheckpointSystem_Archetypes.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aCheckpoint, kGameObject)

const kToken aCheckpointSystem::OBJECT_TYPE_CHECKPOINT("Checkpoint");

bool aCheckpoint::initialise(const kGameObjectRecord& record, const aCheckpointArchetype& archetype,
                             kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    ktArray<kVectorF3> spawns;
    kVectorF3 face;
    // Both items are read into locals first, so a failed read leaves m_spawns and m_face
    // untouched.
    if (!aReadRecordItem(record, kToken("playerSpawnPositions"), spawns, err) ||
        !aReadRecordItem(record, kToken("playerFaceDirection"), face, err))
        return false;
    for (const kVectorF3& spawn : spawns)
        m_spawns.add(spawn * getTransform());
    // A direction is only rotated; the whole transform used for the spawns would add the
    // checkpoint's position to it.
    m_face = getTransform().rotation.rotate(face);
    m_face.normalize();
    return true;
}

kVectorF3 aCheckpoint::getSpawnPosition(std::int32_t player) const
{
    // The play states use the answer as a place without checking it, so
    // every number gets one.
    if (m_spawns.isEmpty())
        return getPosition();
    if (player < 0)
        return m_spawns[0];
    // With two spawn positions, players 0 and 1 get their own and player 3 shares the second.
    return player < m_spawns.getCount() ? m_spawns[player] : m_spawns[m_spawns.getCount() - 1];
}

void aCheckpointSystem::addCheckpoint(aCheckpoint* checkpoint)
{
    checkpoint->setNumber(m_checkpoints.getCount());
    m_checkpoints.add(checkpoint);
}

aCheckpoint* aCheckpointSystem::getCheckpoint(std::int32_t index) const
{
    // The index is a place in the list, not a checkpoint's number; the two can differ once a
    // checkpoint has been removed.
    return index >= 0 && index < m_checkpoints.getCount()
               ? static_cast<aCheckpoint*>(m_checkpoints[index].get())
               : nullptr;
}

void aCheckpointSystem::onGameObjectCreate(kGameObject& object)
{
    // Both tests must pass: the cast yields null for other classes, and the type check keeps out
    // checkpoints of another object type.
    aCheckpoint* checkpoint = tessan_cast<aCheckpoint>(&object);
    if (checkpoint && object.isObjectType(OBJECT_TYPE_CHECKPOINT))
        addCheckpoint(checkpoint);
}

void aCheckpointSystem::onGameObjectDestroy(kGameObject& object)
{
    aCheckpoint* checkpoint = tessan_cast<aCheckpoint>(&object);
    if (checkpoint && object.isObjectType(OBJECT_TYPE_CHECKPOINT))
        m_checkpoints.del(kGameObjectHandle(checkpoint));
}

ktTokenMask<kObjectMask> aCheckpointSystem::getObjectsOfInterest() const
{
    return ktTokenMask<kObjectMask>(ktTokenMask<kObjectMask>::getMaskFromToken(OBJECT_TYPE_CHECKPOINT));
}
