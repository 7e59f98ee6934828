#pragma once
// aTugOfWarProp: the placed prop that starts tug-of-war contests and is
// their trigger. Participants are placed at and attached to its bones (the
// n-th participant at the n-th bone), it plays its own start, loop and
// outcome animations, and it broadcasts "onTugOfWarWin" or
// "onTugOfWarLose" with (prop, participant) for each participant. An
// object staying in a collide prop's sphere starts one contest; leaving
// and entering again starts another. Destroying the prop ends its running
// contests, letting their participants go.
// The objects touching the sphere are kept by handle from the collision pass
// that lists them, not by address with a reference registered when the prop
// ticks: an object another shape's listener destroys in that same pass is
// deleted before the prop ticks (the registration came too late to hear it),
// and is then passed over. A handle needs no registering, so the prop holds
// no references and has no detachReference.
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "game/PropSystem/aPropSystem_Prop.h"
#include "game/TOWSystem/aTOWSystem_TOWTrigger.h"

class aTugOfWarPropArchetype;

class aTugOfWarProp : public aProp, public aiTOWTrigger
{
public:
    static const kToken EVENT_TOW_SUCCEED;
    static const kToken EVENT_TOW_FAIL;

    ~aTugOfWarProp() override;
    std::ptrdiff_t getThunk(const char* name) const override;
    bool initialise(const kGameObjectRecord& record, const aTugOfWarPropArchetype& archetype, kString& err);
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onCollide(kCollisionInstance& self, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    void onAction(kGameObject& actor) override;
    bool shouldAllowAction(kGameObject& actor) const override;
    void sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& position,
                      float amount, const kToken& bodyPart) override;

    // aiTOWTrigger.
    void transformOverTime(const kTransform& transform, float seconds) override;
    std::int32_t getGameObjectID() override { return getID(); }
    bool hasAttachmentBones() override;
    const kToken& getAttachmentBoneName(std::int32_t n) override;
    void onStartTOWInteraction() override { m_interacting = true; }
    void onEndTOWInteraction() override { m_interacting = false; }
    void onExitTOW() override { m_interacting = false; }
    void onParticipantSucceed(aiTOWParticipant& participant) override;
    void onParticipantFail(aiTOWParticipant& participant) override;
    void startTOWAnim(const kToken& animation, bool manual) override;
    void setTOWAnimPercent(float percent) override;

    bool isInteracting() const { return m_interacting; }
    kCollisionInstance* getTriggerSphereInstance() const { return m_triggerSphereInstance; }

private:
    void startTugOfWar(kGameObject& object);
    void updateActionCollision();
    kTransform sphereTransform(const kTransform& propTransform) const;

    const aTugOfWarPropArchetype* m_towArchetype = nullptr;
    bool m_interacting = false;
    ktArray<std::uint32_t> m_boneIds;
    bool m_bonesResolved = false;
    ktArray<kGameObjectHandle> m_touchingBefore;
    ktArray<kGameObjectHandle> m_touchingNow;
    kCollisionInstance* m_triggerSphereInstance = nullptr;
};
