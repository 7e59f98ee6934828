#pragma once
// aCheckpointSystem: the level's checkpoints, numbered in the order the level
// creates them; a removed checkpoint leaves the others their numbers.
// aCheckpoint: a placed point where players start and come back to life,
// with the world positions they are placed at and the way they face.
#include <cstdint>

#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aCheckpointArchetype;

class aCheckpoint : public kGameObject
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    static constexpr std::int32_t INVALID_CHECKPOINT_NUMBER = -1;

    aCheckpoint() = default;
    // A checkpoint made outside a level, numbered and facing as given.
    aCheckpoint(std::int32_t number, const kVectorF3& faceDirection) : m_number(number), m_face(faceDirection)
    {
    }

    // The base, then "playerSpawnPositions" and "playerFaceDirection" from
    // the checkpoint's own frame into the world's; a face direction too
    // short to turn into a unit vector becomes zero.
    bool initialise(const kGameObjectRecord& record, const aCheckpointArchetype& archetype, kString& err);

    std::int32_t getNumber() const { return m_number; }
    void setNumber(std::int32_t number) { m_number = number; }
    const kVectorF3& getPlayerFaceDirection() const { return m_face; }
    void addSpawnPosition(const kVectorF3& position) { m_spawns.add(position); }
    // The spawn position of that player number; a number past the list gets
    // the last position, and a checkpoint without any gets its own place.
    kVectorF3 getSpawnPosition(std::int32_t player) const;

private:
    std::int32_t m_number = INVALID_CHECKPOINT_NUMBER;
    kVectorF3 m_face;
    ktArray<kVectorF3> m_spawns;
};

class aCheckpointSystem : public kiGameLevelSystem
{
public:
    static const kToken OBJECT_TYPE_CHECKPOINT;

    aCheckpointSystem() = default;
    ~aCheckpointSystem() override { m_checkpoints.clear(); }
    aCheckpointSystem(const aCheckpointSystem&) = delete;
    aCheckpointSystem& operator=(const aCheckpointSystem&) = delete;

    // Numbers the checkpoint by its place in the list and appends it; the
    // caller keeps it (the level, for the checkpoints it creates).
    void addCheckpoint(aCheckpoint* checkpoint);
    void clear() { m_checkpoints.clear(); }
    // Null when the index is out of range.
    aCheckpoint* getCheckpoint(std::int32_t index) const;
    std::int32_t getCheckpointCount() const { return m_checkpoints.getCount(); }

    void tick(float) override {}
    // Objects of the class "Checkpoint" that are checkpoints join the list
    // as the level creates them, and leave it as it destroys them.
    void onGameObjectCreate(kGameObject& object) override;
    void onGameObjectDestroy(kGameObject& object) override;
    ktTokenMask<kObjectMask> getObjectsOfInterest() const override;
    void onLevelRegister(kiGameLevel&) override {}
    void onLevelDeregister(kiGameLevel&) override {}

private:
    // By handle: onGameObjectDestroy drops a checkpoint as the level
    // destroys it, and one deleted without it answers null, never read.
    ktArray<kGameObjectHandle> m_checkpoints;
};
