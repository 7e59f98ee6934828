#pragma once
// aHeroBaseArchetype: what all heroes of one type share on top of the player
// type: the data of their throwable and power-up components, the rules for
// losing power points when hurt, the lists the heroes draw their idles,
// speech idles and prop idles from, the slam shockwave of each power level,
// the falling-death camera and a few values the derived heroes read. It
// creates aHeroBase objects and is the base of the standard and ogre hero
// archetypes.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "game/HeroSystem/aHeroSystem_PowerUpComponentFoundation.h"
#include "game/HeroSystem/aHeroSystem_ThrowableComponentFoundation.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerArchetype.h"

class aHeroBaseArchetype : public aPlayerArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    struct tSpeechIdleData
    {
        kToken animation;
        // The dialog to prime; empty for none.
        kToken stream;
        // The archetype put into "propIdleAttachment"; empty for none.
        kToken prop;
    };
    struct tPropIdleData
    {
        kToken animation;
        kToken attachment;
    };

    // The two lexer expressions of a prop idle entry.
    static const kString ALPHA_EXP;
    static const kString COMMA_EXP;
    static const char* const VELTRIUM_PREREQUISITE_ERROR;
    static const char* const PROP_IDLE_ANIMATION_ERROR;
    static const char* const PROP_IDLE_SEPARATOR_ERROR;
    static const char* const PROP_IDLE_ATTACHMENT_ERROR;
    static const char* const PROP_IDLE_EXTRA_ERROR;

    aHeroBaseArchetype() = default;
    ~aHeroBaseArchetype() override = default;

    // An aHeroBase initialised from record; null (err set) when that fails.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    // The player type's data, the dropped pickup as a prerequisite, both
    // component foundations, then the sixteen items in order.
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override { aPlayerArchetype::onLoad(); }
    void onDeload() const override { aPlayerArchetype::onDeload(); }

    // Levels 1 to 3 take their own entry, any other level the first; a list
    // too short for the level gives the first entry, an empty one the empty
    // name.
    const kToken& getSlamShockwaveEffectName(std::int32_t level) const;
    // Random entries; an empty list gives empty names.
    const kToken& getRandomIdleAnimation() const;
    const tSpeechIdleData& getRandomSpeechIdle() const;
    const tPropIdleData& getRandomPropIdleData() const;
    // False without prop idles; else a draw at or below the chance.
    bool shouldPlayPropAnimation() const;
    // min(floor(count x rand / 32767), count - 1), and 0 for an empty count.
    static std::int32_t calcRandomIndex(std::int32_t count);
    // Appends an entry "animation, attachment" per list entry; false at the
    // first bad one with its message (earlier entries stay).
    bool readPropIdle(const ktArray<kToken>& list, kString& error);

    const aThrowableComponentFoundation& getThrowableFoundation() const { return m_throwableFoundation; }
    const aPowerUpComponentFoundation& getPowerUpFoundation() const { return m_powerUpFoundation; }
    const kObjectMask& getAdditionalMeleeAutoAimIgnores() const { return m_additionalMeleeAutoAimIgnores; }
    float getPowerPointLostToHealthLostRatio() const { return m_powerPointLostToHealthLostRatio; }
    float getMinimumDamageToLoosePowerPoints() const { return m_minimumDamageToLoosePowerPoints; }
    std::int32_t getMaximumPowerPointsLostOnHit() const { return m_maximumPowerPointsLostOnHit; }
    const ktArray<kToken>& getIdleAnimations() const { return m_idleAnimations; }
    const ktArray<tSpeechIdleData>& getSpeechIdles() const { return m_speechIdles; }
    float getSpeechIdleCountDownTime() const { return m_speechIdleCountDownTime; }
    const ktArray<tPropIdleData>& getPropIdles() const { return m_propIdles; }
    float getPropIdleChance() const { return m_propIdleChance; }
    float getComboStackingWindowTime() const { return m_comboStackingWindowTime; }
    float getAttackSpeed() const { return m_attackSpeed; }
    const ktArray<kToken>& getSlamShockwaveEffectNames() const { return m_slamShockwaveEffectNames; }
    const kToken& getFallingDeathCameraName() const { return m_fallingDeathCameraName; }
    bool isDeathmatchVersion() const { return m_isDeathmatchVersion; }

protected:
    // Creates a hero of class T on the archetype's heap and initialises it;
    // null (err set) when that fails.
    template <class T> kGameObject* makeHero(const kGameObjectRecord& record, kString& err)
    {
        T* hero = new (getHeap()) T();
        if (!hero)
            return nullptr;
        if (!hero->initialise(record, *this, err))
        {
            delete hero;
            return nullptr;
        }
        return hero;
    }

private:
    aThrowableComponentFoundation m_throwableFoundation;
    aPowerUpComponentFoundation m_powerUpFoundation;
    kObjectMask m_additionalMeleeAutoAimIgnores;
    float m_powerPointLostToHealthLostRatio = 0.0f;
    float m_minimumDamageToLoosePowerPoints = 0.0f;
    std::int32_t m_maximumPowerPointsLostOnHit = 0;
    ktArray<kToken> m_idleAnimations;
    ktArray<tSpeechIdleData> m_speechIdles;
    float m_speechIdleCountDownTime = 0.0f;
    ktArray<tPropIdleData> m_propIdles;
    float m_propIdleChance = 0.0f;
    float m_comboStackingWindowTime = 0.0f;
    float m_attackSpeed = 0.0f;
    ktArray<kToken> m_slamShockwaveEffectNames;
    kToken m_fallingDeathCameraName;
    bool m_isDeathmatchVersion = false;
};
