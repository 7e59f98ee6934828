#pragma once
// aBull: a boss that trots to the players, gores them and shoots from its
// horns; its phases are its state machine's. The class adds what the
// machine cannot do itself: a dizzy period with an effect over its head,
// the horn bullet, a half turn at the next animation start, a flag variable
// that toggles on a fixed rhythm (false 5 s, true 5 s, false 15 s, ...), the
// anvil-hit event, a push away from walls, and the boss health bar of
// player 0 (and of player 1 when exactly two players play).
// aBullArchetype: the enemy's items, the dizzy period, the two radii the
// machine compares with, the horn bullet and the dizzy effect.
#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"
#include "game/EnemySystem/aEnemySystem_Enemy.h"

class aBullArchetype : public aEnemyArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const char* const ERROR_EMPTY_BULLET;
    static const char* const ERROR_BULLET_PREREQUISITE;
    static const char* const ERROR_EMPTY_DIZZY_EFFECT;
    static const char* const ERROR_DIZZY_EFFECT_PREREQUISITE;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    float getMaxDizzyPeriod() const { return m_maxDizzyPeriod; }
    float getGoreFromStrafeRadius() const { return m_goreFromStrafeRadius; }
    float getTrotRadius() const { return m_trotRadius; }
    const kToken& getHornBulletName() const { return m_hornBulletName; }
    const kToken& getDizzyEffectName() const { return m_dizzyEffectName; }
    const kVectorF3& getDizzyEffectOffset() const { return m_dizzyEffectOffset; }

private:
    float m_maxDizzyPeriod = 0.0f;
    float m_goreFromStrafeRadius = 0.0f;
    float m_trotRadius = 0.0f;
    kToken m_hornBulletName;
    kToken m_dizzyEffectName;
    kVectorF3 m_dizzyEffectOffset;
};
void registerFactory_aBullArchetype();

class aBull : public aEnemy, public kABCAnimationListener, public kiGameObjectReferent
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken DIZZY_ATTACHMENT;
    static const kToken FLAG_HELD;
    // Seconds "flagHeld" stays true, and stays false after the first time.
    static constexpr float FLAG_HELD_TIME = 5.0f;
    static constexpr float FLAG_FREE_TIME = 15.0f;

    aBull() = default;
    ~aBull() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void tick(float seconds) override;
    void onActivate() override;
    void onDeactivate() override;
    void onCollide(kCollisionInstance& own, kCollisionInstance& other, kABCCollisionListener* otherListener,
                   const kContactData& contact) override;
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& err) override;
    void doProcessResetMessage(bool keep) override;
    void onAnimationStart(const kToken& animation) override;
    void detachReference(kGameObject&) override {}

    const aBullArchetype& getArchetype() const
    {
        return *static_cast<const aBullArchetype*>(kGameObject::getArchetype());
    }
    void reset(bool keep);

    float getDizzyTimer() const { return m_dizzyTimer; }
    bool isFlipPending() const { return m_flipPending; }
    float getFlagTimer() const { return m_flagTimer; }
    bool isFlagHeld() const { return m_flagHeld; }

    // Message handlers.
    void onAnvilHit();
    void onStartDizzyPeriod();
    void onFlipHalfCircle() { m_flipPending = true; }
    void onShootHornBullet();

private:
    float m_dizzyTimer = 0.0f;
    bool m_flipPending = false;
    float m_flagTimer = FLAG_HELD_TIME;
    bool m_flagHeld = false;
    bool m_listening = false;
};
