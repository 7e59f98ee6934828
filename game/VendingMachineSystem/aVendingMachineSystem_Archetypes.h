#pragma once
// aVendingMachineArchetype: what all vending machines of one kind share:
// their three cues (sale, can buy, cannot buy), the solid box of the
// machine (its z extent is also the height of the action box and of the
// goods' orbit), the action box, the optional model, and the orbit the
// goods float on. Registered by class name in the archetype factories.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"

class kCollisionBox;
class kPropElement;

class aVendingMachineArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    // The solid box's own object mask: the raw classes "Wall" and "Floor"
    // (bits 0 and 2), whatever the mask registry says.
    static constexpr kMask SOLID_MASK = 5;
    static const char* const ERROR_COLLISION_BOX;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    const kToken& getSoundCueNamePurchase() const { return m_cuePurchase; }
    const kToken& getSoundCueNameNo() const { return m_cueNo; }
    const kToken& getSoundCueNameYes() const { return m_cueYes; }
    const kVectorF3& getExtents() const { return m_extents; }
    kCollisionBox* getCollisionBox() const { return m_box; }
    const aActionableArchetypeComponent& getActionableData() const { return m_actionable; }
    kPropElement* getPropElement() const { return m_prop; }
    float getScaling() const { return m_scaling; }
    float getOrbitHeight() const { return m_orbitHeight; }
    float getOrbitGravity() const { return m_orbitGravity; }
    float getOrbitRadius() const { return m_orbitRadius; }
    float getOrbitMaxInitialOffset() const { return m_orbitMaxInitialOffset; }
    float getOrbitMaxInitialVelocity() const { return m_orbitMaxInitialVelocity; }

private:
    kToken m_cuePurchase;
    kToken m_cueNo;
    kToken m_cueYes;
    kVectorF3 m_extents;
    kCollisionBox* m_box = nullptr;
    aActionableArchetypeComponent m_actionable;
    kPropElement* m_prop = nullptr;
    float m_scaling = 1.0f;
    float m_orbitHeight = 0.0f;
    float m_orbitGravity = 0.0f;
    float m_orbitRadius = 0.0f;
    float m_orbitMaxInitialOffset = 0.0f;
    float m_orbitMaxInitialVelocity = 0.0f;
};

void registerFactory_aVendingMachineArchetype();
