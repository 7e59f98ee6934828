#pragma once
// aAvatar: the common base of every character (heroes through aPlayer,
// NPCs, enemies and vehicles). It owns and wires the parts a character
// needs: body, life, melee attacks, state engine, movement, visuals, audio
// and a control manager with a normal and a scripted controller; each frame
// it runs them in a fixed order, and it answers the engine and other
// objects through its interfaces (collision and ground callbacks, hits from
// its body, auto-aim, dialog, linked gates) and through its named messages.
// aAvatar makes no controller of its own, so only derived classes are ever
// created.
// Limitations:
// [ ] a ground-follow vector on the dynamics body: height synching switches only its
//     ground-object-following flag
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Geom.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "framework/DynamicsSystem/kDynamicsSystem_Body.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"
#include "game/AutoAimSystem/aAutoAimSystem_AutoAimTarget.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarArchetype.h"
#include "game/AvatarSystem/aAvatarSystem_ControlManager.h"
#include "game/AvatarSystem/aAvatarSystem_LifeComponent.h"
#include "game/AvatarSystem/aAvatarSystem_MovementComponent.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsComponent.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"
#include "game/DialogSystem/aDialogSystem_DialogListener.h"
#include "game/PropSystem/aPropSystem_LinkedGate.h"

class aAudioComponent;
class aControllerCommandStructure;
class aMeleeAttackComponent;
class aScriptedAvatarController;
class aiAvatarController;
class kStateEngine;

class aAvatar : public kGameObject,
                public kiStateEngineOwner,
                public kABCCollisionListener,
                public kiGroundObjectListener,
                public aiBodyComponentOwner,
                public aiAutoAimTarget,
                public aiDialogListener,
                public aiLinkedGuardian
{
public:
    static const kTypeInfo s_typeinfo;

    static const kToken POST_DAMAGE_INVINCIBILITY_STRING;
    static const kToken DEBUG_INVINCIBILITY;
    static const kToken DAMAGE_TYPE_CRUSHING;
    static const kToken DAMAGE_TYPE_FREEZING;
    static const kToken GAMEPLAY_EVENT_AVATAR_DEATH;
    static const kToken GAMEPLAY_EVENT_AVATAR_DAMAGED;
    static const kToken HIT_EVENT;
    static const kToken HIT_TARGET_EVENT;
    static const kToken FROZEN_BOOL;
    static const kToken AIRBORNE_BOOL;
    static const kToken HEALTH_RATIO_FLOAT;
    static const kToken SCRIPTED_SEQUENCE_BOOL;
    static const kToken MOVING_SOLID_TYPE;
    static const kToken LINKED_TO_PROP;
    static const kToken PICKUP_KEY_CUE;
    static const kToken EVENT_ON_RESPAWN;
    static const kToken FUNCNAME_MESSAGE_SHAKE_CAMERA;
    static const char* const CONTROLLER_MISSING_ERROR;
    // Consecutive crushed frames that kill.
    static constexpr std::int32_t CRUSH_FRAME_LIMIT = 5;
    // The number of messages onActivate registers.
    static constexpr std::int32_t MESSAGE_COUNT = 47;

    aAvatar();
    ~aAvatar() override;

    // kGameObject.
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    std::ptrdiff_t getThunk(const char* name) const override;
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    void tick(float seconds) override;
    bool processMessage(const kToken& message, const kMessageVariantArray& args) override;
    void onScriptedSequenceStart() override;
    void onScriptedSequenceEnd() override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;
    void onDeactivate() override;
    void onAttachmentMovement(const kTransform& before, const kTransform& after) override;

    // The interfaces' operations, then the avatar's own, in slot order.
    void onCollide(kCollisionInstance& own, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    void playAnimation(const kToken& name, kAnimationParams params, float loopValue, bool force) override;
    void onGroundObjectChange(kABCCollisionListener* listener) override;
    void onGroundContactStatusChange(bool) override {}
    bool getBodyPartName(const kCollisionInstance* instance, kToken& name) const override;
    bool canBeTargeted() const override;
    void onDialogStreamed() override {}
    void onDialogStopped() override {}
    void onDialogIgnored() override {}
    virtual bool isDead() const { return m_life.isDead(); }
    virtual bool isVisible() const { return !m_visuals.isInvisible(); }
    virtual bool isFrozen() const { return m_frozenTime > 0.0f; }
    virtual void feedValuesIntoStateEngine(float seconds);
    virtual bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                              kString& error);
    virtual void doProcessResetMessage(bool keep);
    virtual bool canBePushed() { return !isDead(); }
    virtual bool createController(const kGameObjectRecord& record, kString& error);
    virtual void sufferDamage(std::int32_t attackerId, const aDamageMask& mask, const kVectorF3& direction,
                              float damage, std::int32_t bodyPart, bool invulnerable);
    virtual void sufferDeath(std::int32_t damageMask);
    virtual void doMovement(float seconds);
    virtual void performRangedAttack() {}
    virtual void doTeleport(const kVectorF3& position);
    virtual void handleHitMessage(std::int32_t attackerId, std::int32_t damageMask,
                                  const kVectorF3& direction, float damage, const kToken& bodyPart);
    virtual void onInstantKill(std::int32_t damageMask) { sufferDeath(damageMask); }
    virtual void shoot() { m_shootRequested = true; }
    // Only the gate "linkedToProp" names is kept, by its object's handle.
    void onObjectLinked(aiLinkedGate* gate) override;
    void onDestroyLinkNotify(kGameObject* object) override;

    // The creation sequence; the archetype destroys the avatar when it fails.
    bool initialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype, kString& error);
    const aAvatarArchetype& getArchetype() const
    {
        return *static_cast<const aAvatarArchetype*>(kGameObject::getArchetype());
    }
    // keep true: the soft reset that keeps health and invincibility.
    void reset(bool keep);
    // The soft reset leaves a dead avatar alone.
    void processResetMessage(bool keep);
    void setController(aiAvatarController* controller, const aControllerCommandStructure& record);
    void addAttachment(const kToken& attachment, const kToken& key, const kVectorF3& offset);
    // createAttachment for an object that rides a node of the avatar's model
    // (a shield, a power-up's glow, a prompt above the head). A point on a
    // bone the model does not have is never evaluated, so the object would
    // stay where it was made while the avatar moves on: once the model can
    // be asked (at a tick), an attachment whose node it lacks is carried in
    // the avatar's own space at the same offset instead.
    kGameObject* createNodeAttachment(const kToken& archetype, const kToken& bone, const kTransform& offset);
    void removeAttachment(const kToken& key) { m_visuals.removeAttachment(key); }
    // Takes effect at the end of the next tick; until then a reset keeps
    // the choice instead of reading the body's flag back.
    void setHeightSynch(bool on)
    {
        m_heightSynching = on;
        m_heightSynchPending = true;
    }
    void setFrozen(bool frozen);
    void resetFrozenTimer();
    // The damage that gets through resistances, invincibility and death.
    float getResistedDamage(float damage, const aDamageMask& mask, bool invulnerable) const;
    void slideBack(const kVectorF3& direction, float durationFactor, float speedScale);
    // Spawns each named projectile at the muzzle, its pitch turned toward
    // target when that stays within maxAimCosine of the muzzle's aim.
    void fireProjectile(const kTransform& muzzle, const ktArray<kToken>& projectiles, std::int32_t creatorId,
                        const kVectorF3& target, float maxAimCosine);
    void bc_defaultHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                       float damage, std::int32_t bodyPart, bool invulnerable);
    void processAttacks(float seconds);
    void setOfficialGroundContactStatus(bool grounded);

    // The rotation that turns the facing axis (0, -1, 0) onto direction
    // (unit length) by the shortest arc; a half turn about z when opposite.
    static kQuatF4 facingRotation(const kVectorF3& direction);

    // What derived classes and tests read.
    aLifeComponent& getLife() { return m_life; }
    const aLifeComponent& getLife() const { return m_life; }
    aMovementComponent& getMovement() { return m_movement; }
    aVisualsComponent& getVisuals() { return m_visuals; }
    const aVisualsComponent& getVisuals() const { return m_visuals; }
    aControlManager& getControlManager() { return m_controlManager; }
    const aControlManager& getControlManager() const { return m_controlManager; }
    aBodyComponent* getBodyComponent() const { return m_body; }
    aMeleeAttackComponent* getMeleeAttack() const { return m_meleeAttack; }
    aAudioComponent* getAudio() const { return m_audio; }
    kStateEngine* getStateEngine() const { return m_stateEngine; }
    aScriptedAvatarController* getScriptedController() const { return m_scriptedController; }
    aiAvatarController* getNormalController() const { return m_normalController; }
    const kToken& getLinkedToProp() const { return m_linkedToProp; }
    // Null once a script destroyed the gate.
    aiLinkedGate* getLinkedGate() const { return m_linkedGate.get(); }
    bool isShootRequested() const { return m_shootRequested; }
    bool hasOfficialGroundContact() const { return m_officialGroundContact; }
    float getFallStartHeight() const { return m_fallStartHeight; }
    bool isHeightSynching() const { return m_heightSynching; }
    float getFrozenTime() const { return m_frozenTime; }
    std::int32_t getCrushFrameCount() const { return m_crushFrameCount; }
    const kVectorF3& getKnockbackDirection() const { return m_knockbackDirection; }
    const kVectorF3& getPreKnockbackDirection() const { return m_preKnockbackDirection; }
    kVectorF3 getForward() const;

protected:
    void registerMessages();
    void setStateVariable(const kToken& name, bool value);
    void playSoundCue(const kToken& cue);

    // Message handlers of the avatar itself.
    void onRespawnMessage(const kVectorF3& position, const kVectorF3& facing);
    void onBroadcastMessage(const kToken& event);
    void onSlideBackMessage(float durationFactor, float speedScale, const kVectorF3& direction);
    void onDealDamage(kGameObject* attacker, float damage, std::int32_t mask, const kVectorF3& direction,
                      const kToken& bodyPart);
    void onInstantKillVerb(kGameObject*, std::int32_t mask) { onInstantKill(mask); }
    void onShootMessage();
    void onSpawnEffect(const kToken& effect, const kToken& place, bool following);
    void onShakeCamera(float a, float b);
    void onSetKnockbackDirection();
    void onResetPreKnockbackDirection();
    void onAttachAttachment(const kToken& attachment, const kToken& key);
    void onDetachAttachment(const kToken& key) { m_visuals.removeAttachment(key); }
    void onRevive() { doProcessResetMessage(false); }
    void onBodyPartIgnoresAttacks(const kToken& part, bool ignores);
    void onClearDamageEffects() { m_visuals.clearDamageEffects(m_audio); }
    void onStartInvincibility(const kToken& name)
    {
        m_life.startInvincibility(name, aLifeComponent::NO_TIME_LIMIT);
    }
    void onStartTimedInvincibility(const kToken& name, float seconds)
    {
        m_life.startInvincibility(name, seconds);
    }
    void onExtendTimedInvincibility(const kToken& name, float seconds)
    {
        m_life.addToInvincibilityTime(name, seconds);
    }
    void onStopInvincibility(const kToken& name) { m_life.stopInvincibility(name); }
    void onSetGravity(bool on);
    void onDefaultDeath(float) { m_visuals.setDefaultDeathAnimation(); }
    void onEnableDebugInvincibility()
    {
        m_life.startInvincibility(DEBUG_INVINCIBILITY, aLifeComponent::NO_TIME_LIMIT);
    }
    void onDisableDebugInvincibility() { m_life.stopInvincibility(DEBUG_INVINCIBILITY); }
    void onCommitSuicide();

    aLifeComponent m_life;
    aMeleeAttackComponent* m_meleeAttack = nullptr;
    bool m_shootRequested = false;
    aBodyComponent* m_body = nullptr;
    aMovementComponent m_movement;
    aVisualsComponent m_visuals;
    aAudioComponent* m_audio = nullptr;
    aControlManager m_controlManager;
    kStateEngine* m_stateEngine = nullptr;
    kVectorF3 m_preKnockbackDirection;
    kVectorF3 m_knockbackDirection;
    aScriptedAvatarController* m_scriptedController = nullptr;
    aiAvatarController* m_normalController = nullptr;
    bool m_officialGroundContact = false;
    float m_groundContactChangeTime = 0.0f;
    float m_fallStartHeight = 0.0f;
    bool m_heightSynching = false;
    bool m_heightSynchPending = false;
    float m_frozenTime = 0.0f;
    bool m_attackSoundPlayed = false;
    kToken m_linkedToProp;
    // By handle, not by address: a script may destroy the gate while its
    // guard lives; the guard's end then tells no one.
    ktInterfaceHandle<aiLinkedGate> m_linkedGate;
    std::int32_t m_crushFrameCount = 0;
    bool m_crushedThisFrame = false;
    // Node attachments whose node has not been looked for yet, by id (one
    // may be gone before the model can be asked).
    ktArray<std::int32_t> m_uncheckedNodeAttachments;
    void keepNodeAttachmentsOnTheModel();
};
