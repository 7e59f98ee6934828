#pragma once
// aProp: the placed prop of a level: an animated model with an action box
// (aActionableComponent), the shared prop behaviour (aPropComponent: hits,
// breaking, falling, stacking, cues), auto-aim eligibility, and a gate that
// opens (plays its linked animation, stops taking hits and collisions)
// when every guardian linked to it has died. Its own virtual operations
// are the hooks derived props override (the turret, the tug-of-war prop).
// aItemActivatedProp acts only when the level's inventory holds enough of
// its item, and may use the items up.
#include <cstddef>
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/ActionableSystem/aActionableSystem_Actionable.h"
#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimTarget.h"
#include "game/PropSystem/aPropSystem_LinkedGate.h"
#include "game/PropSystem/aPropSystem_PropComponent.h"
#include "game/PropSystem/aPropSystem_PropInterfaces.h"

class aDamageMask;
class aPropArchetype;
class kPropInstance;

class aProp : public kGameObject,
              public aiActionable,
              public kABCCollisionListener,
              public aiAutoAimTarget,
              public aiStackableProp,
              public aiLinkedGuardian,
              public aiLinkedGate
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken DDFVALUE_LINKED_ANIM_NAME;
    static const char* const ERROR_PROP_INSTANCE;

    aProp() = default;
    ~aProp() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;
    void onDeactivate() override;

    bool initialise(const kGameObjectRecord& record, const aPropArchetype& archetype, kString& err);

    // The hooks, in their fixed order.
    void onAction(kGameObject& actor) override;
    bool shouldAllowAction(kGameObject& actor) const override;
    void onEnteredActionableRadius(kGameObject& actor) override;
    void onExitedActionableRadius(kGameObject& actor) override;
    void onCollide(kCollisionInstance& self, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    bool canBeTargeted() const override;
    bool isFalling() const override;
    void supportedPropAdded(aiStackableProp& prop) override;
    void supportedPropRemoved(aiStackableProp& prop) override;
    void supportingPropRemoved() override;
    virtual void sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& position,
                              float amount, const kToken& bodyPart);
    void onObjectLinked(aiLinkedGate* gate) override;
    void onDestroyLinkNotify(kGameObject* object) override;
    void doObjectLink(aiLinkedGuardian* guardian) override;
    void onLinkDestroy(aiLinkedGuardian* guardian) override;
    virtual void message_onHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                               float amount, const kToken& bodyPart);

    // The prop breaks under hits.
    bool isBreakable() const;
    bool isGate() const { return m_hasLinkedAnimation; }
    std::int32_t getLiveGuardianCount() const { return m_liveGuardians; }
    const ktArray<std::uint64_t>& getGuardians() const { return m_guardians; }
    aPropComponent& getPropComponent() { return m_prop; }
    const aPropComponent& getPropComponent() const { return m_prop; }
    aActionableComponent& getActionComponent() { return m_action; }
    kPropInstance* getModel() const { return m_model; }

protected:
    aActionableComponent m_action;
    aPropComponent m_prop;
    kPropInstance* m_model = nullptr;
    bool m_hasLinkedAnimation = false;
    kToken m_linkedAnimation;
    std::int32_t m_liveGuardians = 0;
    // Only compared with the guard that reports its end, never called.
    // The link ids of the guards that linked themselves (see
    // aiLinkedGuardian::getLinkId).
    ktArray<std::uint64_t> m_guardians;
};

class aItemActivatedProp : public aProp
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken DDFVALUE_REQUIRED_ITEM_NAME;
    static const kToken DDFVALUE_REQUIRED_ITEM_COUNT;
    static const kToken DDFVALUE_USE_CONSUMES_ITEMS;
    static const kToken EVENT_ON_NOT_ENOUGH_ITEMS;
    static const char* const ERROR_NO_ITEM_NAME;
    static const char* const ERROR_NEGATIVE_COUNT;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    // The prop, then the three items, all read; false at the end when any
    // of them left an error.
    bool initialise(const kGameObjectRecord& record, const aPropArchetype& archetype, kString& err);
    void onAction(kGameObject& actor) override;

    const kToken& getRequiredItem() const { return m_requiredItem; }
    std::int32_t getRequiredCount() const { return m_requiredCount; }
    bool usesUpItems() const { return m_useConsumesItems; }

private:
    kToken m_requiredItem;
    std::int32_t m_requiredCount = 0;
    bool m_useConsumesItems = false;
};
