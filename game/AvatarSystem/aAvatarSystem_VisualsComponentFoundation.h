#pragma once
// aVisualsComponentFoundation: how every avatar of one type looks and
// reacts visually, read once from the type's DDF: its actor and blob-shadow
// elements, default textures and emittance colours, the bones named
// attachments go on, the effect a hit spawns and the knockback animation a
// damage type plays, the damage effects that appear as health runs low,
// and (when the type has them) its weapon traces.
// Attachments are written "NAME, BONE"; damage effects
// "EFFECT, LIFE_RATIO" or "EFFECT, LOOPING_SOUND, LIFE_RATIO". Names are
// kept as the item's lexer returns them (trailing blanks included); an
// empty name does not parse.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/DamageSystem/aDamageSystem_PrioritizedDamageMaskToStringMapper.h"

class aTraceComponentFoundation;
class kArchetypeRecord;
class kElement;
class kGameObjectArchetype;
class kWorld;

class aVisualsComponentFoundation
{
public:
    struct tDamageEffect
    {
        float lifeRatio = 0.0f;
        kToken effect;
        // Empty when the effect has no looping sound.
        kToken loopingSound;
    };

    static const kToken ATTACHMENT_NAME_NOT_MAPPED_TO_A_BONE;
    static const char* const ATTACHMENT_ERROR;
    static const char* const DAMAGE_EFFECT_FORM_ERROR;
    static const char* const DAMAGE_EFFECT_RATIO_ERROR;

    aVisualsComponentFoundation() = default;
    virtual ~aVisualsComponentFoundation();
    aVisualsComponentFoundation(const aVisualsComponentFoundation&) = delete;
    aVisualsComponentFoundation& operator=(const aVisualsComponentFoundation&) = delete;

    // Stores the scale and reads everything, stopping with false (the
    // reason in error) at the first failure.
    bool initialise(const kArchetypeRecord& record, float scale, kWorld& world, kString& error);
    // Keep and release the actor's and the shadow's assets with the archetype.
    void onLoad(const kGameObjectArchetype& archetype) const;
    void onDeload(const kGameObjectArchetype& archetype) const;

    const kToken& getAttachmentBone(const kToken& attachment) const;
    const kToken& getHitEffect(const aDamageMask& mask) const { return m_hitEffects.getString(mask); }
    const kToken& getNoDamageHitEffect() const { return m_noDamageHitEffect; }
    const kToken& getKnockbackAnimationName(const aDamageMask& mask) const
    {
        return m_knockbackAnimations.getString(mask);
    }

    const aTraceComponentFoundation* getTraces() const { return m_traces; }
    kElement* getActorElement() const { return m_actorElement; }
    kElement* getShadowElement() const { return m_shadowElement; }
    const ktArrayMap<kToken, kToken>& getAttachmentBones() const { return m_attachmentBones; }
    const ktArray<kToken>& getSpawnableNames() const { return m_spawnableNames; }
    const kToken& getDeactivatedAnimation() const { return m_deactivatedAnimation; }
    const kToken& getSlidebackToken() const { return m_slidebackToken; }
    const kToken& getDefaultDeathAnimation() const { return m_defaultDeathAnimation; }
    const ktArray<kToken>& getDefaultTextures() const { return m_defaultTextures; }
    bool isProjectedShadowCaster() const { return m_projectedShadowCaster; }
    float getScale() const { return m_scale; }
    const ktArray<tDamageEffect>& getDamageEffects() const { return m_damageEffects; }
    const ktArrayMap<std::int32_t, kToken>& getDamageEffectLocations() const
    {
        return m_damageEffectLocations;
    }
    const kColour& getDamageFadeColour() const { return m_damageFadeColour; }
    const kColour& getDefaultColour() const { return m_defaultColour; }

    // One item's text as an attachment ("NAME, BONE") or a damage effect;
    // false when it does not have the form (or, for an effect, the ratio
    // lies outside 0..1), with the message in error.
    static bool parseAttachment(const kString& text, kToken& name, kToken& bone);
    static bool parseDamageEffect(const kString& text, tDamageEffect& effect, kString& error);

private:
    bool loadVisualData(const kArchetypeRecord& record, kWorld& world, kString& error);
    bool loadAttachments(const kArchetypeRecord& record, kString& error);
    bool loadDamageEffects(const kArchetypeRecord& record, kString& error);

    aTraceComponentFoundation* m_traces = nullptr;
    kElement* m_actorElement = nullptr;
    kElement* m_shadowElement = nullptr;
    ktArrayMap<kToken, kToken> m_attachmentBones;
    kToken m_noDamageHitEffect;
    aPrioritizedDamageMaskToStringMapper m_hitEffects;
    aPrioritizedDamageMaskToStringMapper m_knockbackAnimations;
    ktArray<kToken> m_spawnableNames;
    kToken m_deactivatedAnimation;
    kToken m_slidebackToken;
    kToken m_defaultDeathAnimation;
    ktArray<kToken> m_defaultTextures;
    bool m_projectedShadowCaster = false;
    float m_scale = 1.0f;
    ktArray<tDamageEffect> m_damageEffects;
    ktArrayMap<std::int32_t, kToken> m_damageEffectLocations;
    kColour m_damageFadeColour;
    kColour m_defaultColour;
};
