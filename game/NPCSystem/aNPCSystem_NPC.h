#pragma once
// aNPC: the computer-driven character, an avatar steered by its own
// aNPCController. Its state machine decides; the NPC turns the machine's
// requests ("se_" messages) into animation names (a style's variants are
// drawn at random), facing requests, patrol drifting, spawned death effects
// and loot, and its own removal: at once with death effects, else after a
// two-second fade (or when it goes to sleep during the fade). It plays an
// idle or an engaged looping sound as the controller reports engagement.
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/AvatarSystem/aAvatarSystem_Avatar.h"
#include "game/NPCSystem/aNPCSystem_Archetypes.h"

class aNPCController;

class aNPC : public aAvatar
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken EVENT_ON_DESTROY;
    static const kToken SPAWN_POSITION;
    static const kToken GROUNDED_DIE_STYLE;
    static const kToken DDFVALUE_OBJECTS_TO_SPAWN_ON_DEATH;
    static const char* const CONTROLLER_ALLOCATION_ERROR;
    // Seconds a removal without death effects fades for.
    static constexpr float FADE_OUT_TIME = 2.0f;
    // The messages onActivate registers.
    static constexpr std::int32_t MESSAGE_COUNT = 13;

    aNPC() = default;
    ~aNPC() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onPostCreate(const kGameObjectRecord& record, kString& err) override;
    // The avatar's frame, then the fade (inline: enemies start their frame
    // with it).
    void tick(float seconds) override
    {
        aAvatar::tick(seconds);
        if (m_fadeOutTimer > 0.0f)
        {
            m_fadeOutTimer -= seconds;
            m_fadeAlpha = m_fadeOutTimer * 0.5f;
            // The last step may overshoot below 0; the model stays at 0.
            m_visuals.setTransparency(m_fadeAlpha > 0.0f ? m_fadeAlpha : 0.0f);
            if (m_fadeOutTimer <= 0.0f)
                destroySelf();
        }
    }
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;
    // A fade still running when the NPC goes to sleep (its players walked
    // away) ends there: asleep it never ticks, and a beaten NPC left in the
    // level would stay counted by whatever waits for its removal.
    void onDeactivate() override;
    void feedValuesIntoStateEngine(float seconds) override { aAvatar::feedValuesIntoStateEngine(seconds); }
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;
    bool createController(const kGameObjectRecord& record, kString& err) override;

    const aNPCArchetype& getArchetype() const
    {
        return *static_cast<const aNPCArchetype*>(kGameObject::getArchetype());
    }
    void setController(aNPCController* controller, const aControllerCommandStructure& commands);
    aNPCController* getController() const { return m_controller; }
    // Asks the manager to remove the NPC, tells its listeners and its gate,
    // stops its looping sound; once.
    void destroySelf();
    // Gimmick variables, looping sound off; keep false also ends a fade.
    void reset(bool keep);

    // What tests read.
    bool isDestroyed() const { return m_destroyed; }
    float getFadeOutTimer() const { return m_fadeOutTimer; }
    float getFadeAlpha() const { return m_fadeAlpha; }
    const ktArrayMap<kToken, ktPair<std::int32_t, std::int32_t>>& getAnimationStyleTable() const
    {
        return m_styles;
    }

    // Message handlers.
    void onSetPatrolPath(const kToken& path);
    void onKillMe();
    void onSetConstraintStatus(bool on) { setConstraintEnabled(on); }
    void onTurnToFaceFocus(const kToken& focus);
    void onSnapToFaceFocus(const kToken& focus);
    void onSetAnimation(const kToken& style);
    void onSetRandomAnimation(const kToken& style);
    void onDriftToNextWaypoint(bool on);
    void onSpawnObjectsOnDeath();
    void onSetClosestWaypoint();
    void onSetAutoAim(bool on);
    void onPlayLoopingSound(bool engaged);
    void onDefaultNPCDeath();

private:
    // A fresh variant of the style, stored as its current one; 0 when the
    // table has no such style.
    std::int32_t drawVariant(const kToken& style);
    static kToken variantName(const kToken& style, std::int32_t variant);

    aNPCController* m_controller = nullptr;
    // Per style: (number of variants, current variant).
    ktArrayMap<kToken, ktPair<std::int32_t, std::int32_t>> m_styles;
    float m_fadeOutTimer = 0.0f;
    float m_fadeAlpha = 1.0f;
    bool m_destroyed = false;
    ktArray<kToken> m_objectsToSpawnOnDeath;
};
