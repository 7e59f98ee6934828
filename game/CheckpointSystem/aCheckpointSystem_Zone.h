#pragma once
// aCheckpointZone: a checkpoint with a trigger box and a marker model. The
// first thing to touch the box tells the level that the checkpoint is
// reached, naming the last player then outside the safe box around it (so
// that the play state can bring that player over) and the player who
// touched it; the marker then fades out and the reached cue plays, not
// placed in the world. Later contacts do nothing.
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "game/CheckpointSystem/aCheckpointSystem.h"

class aCheckpointZoneArchetype;
class kRenderableInstance;

class aCheckpointZone : public aCheckpoint, public kABCCollisionListener
{
public:
    static const kTypeInfo s_typeinfo;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }

    ~aCheckpointZone() override;
    std::ptrdiff_t getThunk(const char* name) const override;
    // The checkpoint's items, then "bounds", "collidesWithMask",
    // "elementOffset" and "safeBounds"; the box and the marker are placed.
    bool initialise(const kGameObjectRecord& record, const aCheckpointZoneArchetype& archetype, kString& err);
    void onCollide(kCollisionInstance& self, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    void tick(float dt) override;

    bool isReached() const { return m_reached; }
    bool isFading() const { return m_fading; }
    float getFadeDuration() const { return m_fadeDuration; }
    float getFadeTimer() const { return m_fadeTimer; }
    const kVectorF3& getSafeBounds() const { return m_safeBounds; }
    kCollisionInstance* getBox() const { return m_box; }

private:
    const aCheckpointZoneArchetype* m_zoneArchetype = nullptr;
    bool m_reached = false;
    kCollisionInstance* m_box = nullptr;
    kRenderableInstance* m_marker = nullptr;
    kVectorF3 m_safeBounds;
    float m_fadeTimer = 0.0f;
    float m_fadeDuration = 1.0f;
    bool m_fading = false;
};
