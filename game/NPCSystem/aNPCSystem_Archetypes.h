#pragma once
// aNPCArchetype: the archetype of computer-driven characters. To the
// avatar's items it adds the death effects, the gimmicks (optional
// behaviours the state machine is told about), a special death effect that
// is only kept loaded, the idle and engaged looping sound cues and the
// animation styles: names with a number of variants ("Attack, 3" gives the
// animations Attack1 to Attack3).
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarArchetype.h"

class aNPCArchetype : public aAvatarArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_DEATH_EFFECTS;
    static const kToken DDFVALUE_GIMMICKS;
    static const kToken DDFVALUE_SPECIAL_DEATH_EFFECT;
    static const kToken DDFVALUE_IDLE_LOOPING_SOUND_CUE_NAME;
    static const kToken DDFVALUE_ENGAGED_LOOPING_SOUND_CUE_NAME;
    static const kToken DDFVALUE_ANIMATION_STYLES;
    // A cue equal to it plays no looping sound.
    static const kToken NO_LOOPING_SOUND_CUE_NAME;
    static const char* const ERROR_DEATH_EFFECT;
    static const char* const ERROR_SPECIAL_DEATH_EFFECT;
    static const char* const ERROR_STYLE_COUNT;
    static const char* const ERROR_STYLE_FORMAT;

    // An aNPC initialised from record; null (err set) when that fails.
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    // The avatar's items, then this class's, in order; false with err set
    // at the first that is missing or malformed. For this class's items err
    // reads "DDF <ddf>, archetype <name>, item <item>: <reason>".
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;

    const ktArray<kToken>& getDeathEffects() const { return m_deathEffects; }
    const ktArray<kToken>& getGimmicks() const { return m_gimmicks; }
    const ktArrayMap<kString, std::int32_t>& getAnimationStyles() const { return m_animationStyles; }
    const kToken& getSpecialDeathEffect() const { return m_specialDeathEffect; }
    const kToken& getIdleLoopingSoundCue() const { return m_idleLoopingSoundCue; }
    const kToken& getEngagedLoopingSoundCue() const { return m_engagedLoopingSoundCue; }

    // Each entry "Name, count" into out (sorted by name); false with err
    // set at the first malformed entry or count below 1.
    static bool parseAnimationStyles(const ktArray<kToken>& styles, ktArrayMap<kString, std::int32_t>& out,
                                     kString& err);

private:
    ktArray<kToken> m_deathEffects;
    ktArray<kToken> m_gimmicks;
    ktArrayMap<kString, std::int32_t> m_animationStyles;
    kToken m_specialDeathEffect;
    kToken m_idleLoopingSoundCue;
    kToken m_engagedLoopingSoundCue;
};
void registerFactory_aNPCArchetype();
