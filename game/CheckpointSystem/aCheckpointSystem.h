#pragma once
// aCheckpointSystem: the level's checkpoints, by number. aCheckpoint: where
// players respawn and which way they face.
// Limitations: only what the play states ask of it so far: checkpoints are
// added by hand, not yet read from the level's objects, and the system is a
// level system that does nothing when the level ticks.
#include <cstdint>

#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"

class aCheckpoint
{
public:
    static constexpr std::int32_t INVALID_CHECKPOINT_NUMBER = -1;

    aCheckpoint(std::int32_t number, const kVectorF3& faceDirection) : m_number(number), m_face(faceDirection)
    {
    }
    virtual ~aCheckpoint() = default;

    std::int32_t getNumber() const { return m_number; }
    const kVectorF3& getPlayerFaceDirection() const { return m_face; }
    void addSpawnPosition(const kVectorF3& position) { m_spawns.add(position); }
    // One of the checkpoint's spawn positions, chosen by the player index
    // (the face-direction origin when it has none).
    const kVectorF3& getSpawnPosition(std::int32_t player) const;

private:
    std::int32_t m_number;
    kVectorF3 m_face;
    ktArray<kVectorF3> m_spawns;
    static const kVectorF3 s_origin;
};

class aCheckpointSystem : public kiGameLevelSystem
{
public:
    aCheckpointSystem() = default;
    ~aCheckpointSystem() override;
    aCheckpointSystem(const aCheckpointSystem&) = delete;
    aCheckpointSystem& operator=(const aCheckpointSystem&) = delete;

    // Takes the checkpoint; its number is its index.
    void addCheckpoint(aCheckpoint* checkpoint) { m_checkpoints.add(checkpoint); }
    void clear();
    // Null when the number is out of range.
    aCheckpoint* getCheckpoint(std::int32_t number) const;
    std::int32_t getCheckpointCount() const { return m_checkpoints.getCount(); }

    void tick(float) override {}
    void onGameObjectCreate(kGameObject&) override {}
    void onGameObjectDestroy(kGameObject&) override {}
    ktTokenMask<kObjectMask> getObjectsOfInterest() const override { return ktTokenMask<kObjectMask>(); }
    void onLevelRegister(kiGameLevel&) override {}
    void onLevelDeregister(kiGameLevel&) override { clear(); }

private:
    ktArray<aCheckpoint*> m_checkpoints;
};
