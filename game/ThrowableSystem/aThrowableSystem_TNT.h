#pragma once
// aTNT: a small throwable with a fuse. Thrown at a game object it blows up
// on impact; landed, it lights and blows up when the fuse has burnt down,
// creating a countdown of number effects and flashing ever faster; any hit
// blows it up at once. The blast is the explosion effect object created by
// name at the spot; the TNT itself only goes.
#include <cstdint>

#include "engine/Math/kMath_Colour.h"
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObject.h"

class aTNTArchetype;

class aTNT : public aThrowablePropSmall
{
public:
    static const kTypeInfo s_typeinfo;
    static const kColour FLASH_COLOUR;
    static const kColour UNFLASHED_COLOUR;
    static const kToken EVENT_ON_DESTROY;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    bool initialise(const kGameObjectRecord& record, const aTNTArchetype& archetype, kString& err);
    void tick(float dt) override;
    void onActivate() override;
    void onDeactivate() override;
    void onProjectileImpact(const kCollisionInstance& hit, const kVectorF3& point,
                            const kVectorF3& normal) override;
    void onProjectileLand(const kVectorF3& position, const kVectorF3& normal) override;
    void onHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction, float amount,
               const kToken& bodyPart) override;

    // The blast: "onDestroy", the TNT handed over for destruction and the
    // explosion effect created. Only the first call acts.
    void doExplode();

    bool isLit() const { return m_lit; }
    float getFuseLeft() const { return m_fuseLeft; }
    bool isFlashOn() const { return m_flashOn; }
    float getFlashPeriod() const { return m_flashPeriod; }
    float getFlashLength() const { return m_flashLength; }

private:
    const aTNTArchetype& getTNTArchetype() const;
    void countdownStep(float dt);
    void flashStep(float dt);
    void spawn(const kToken& archetypeName);

    bool m_lit = false;
    float m_fuseLeft = 0.0f;
    bool m_flashOn = false;
    float m_flashPeriod = 0.0f;
    float m_flashPhase = 0.0f;
    float m_flashLength = 0.0f;
    bool m_exploded = false;
};
