/*
 * Turns an avatar type's archetype record into elements, lookup tables and small parsed structures
 * that the rest of the class only reads. initialise drives the work in a fixed sequence: visual
 * data with both elements and the traces, then attachments, hit and knockback mappings, the death
 * animation and finally damage effects. Attachment and damage-effect items are single strings,
 * each taken apart by a short-lived lexer with the same three tokens. Both of those loaders add to
 * one list of spawnable names. onLoad and onDeload pass the element pointers on, so they belong
 * after a successful initialise.
 */
#include "game/AvatarSystem/aAvatarSystem_VisualsComponentFoundation.h"

#include <cstdlib>

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/BrevindoCommon/kBrevindoCommon_Lexer.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponentFoundation.h"

// A default-constructed token stands for "no bone"; parseAttachment insists on at least one
// character in a bone name.
const kToken aVisualsComponentFoundation::ATTACHMENT_NAME_NOT_MAPPED_TO_A_BONE;
const char* const aVisualsComponentFoundation::ATTACHMENT_ERROR =
    "Failed to load attachment name for bone name mappings from DDF";
const char* const aVisualsComponentFoundation::DAMAGE_EFFECT_FORM_ERROR =
    "Failed to parse - each item must take the form \"[EFFECT_NAME, <LOOPING_SOUND_NAME,> LIFE_RATIO]\"";
const char* const aVisualsComponentFoundation::DAMAGE_EFFECT_RATIO_ERROR =
    "Failure to parse because a life ratio is outside the 0 to 1 scale";

namespace
{
enum : std::int32_t
{
    TOKEN_NAME = 1,
    TOKEN_COMMA = 2,
    TOKEN_NUMBER = 3,
};

void registerTokens(kLexer& lexer)
{
    // The star lets this pattern match nothing, which is why name() also checks the match length.
    // It takes word characters, blanks and a literal bar, so a name ends at a comma, dot or
    // hyphen.
    lexer.registerToken(TOKEN_NAME, kString("[\\w|\\s]*"));
    lexer.registerToken(TOKEN_COMMA, kString(","));
    lexer.registerToken(TOKEN_NUMBER, kString("-?[0-9]+(\\.[0-9]+)?f?"));
}

// A name that matched at least one character.
bool name(kLexer& lexer, kToken& out)
{
    if (!lexer.checkToken(TOKEN_NAME) || lexer.getLastMatchLength() == 0)
        return false;
    out = kToken(lexer.getLastMatch().c_str());
    return true;
}

bool number(kLexer& lexer, float& out)
{
    if (!lexer.checkToken(TOKEN_NUMBER))
        return false;
    // The pattern permits a trailing f; strtof stops in front of it, so 0.5f gives 0.5.
    out = std::strtof(lexer.getLastMatch().c_str(), nullptr);
    return true;
}

// Gives null when there is no animation system, which loadVisualData reports as a failed actor
// element.
kAnimationComponent* animationComponent(kWorld& world)
{
    kAnimationSystem* system = kAnimationSystem::get();
    return system ? world.getWorldComponentAs<kAnimationComponent>(*system) : nullptr;
}
} // namespace

aVisualsComponentFoundation::~aVisualsComponentFoundation()
{
    // The traces are the one thing owned here; the elements come from the animation component and
    // are not deleted. m_traces stays null when its description did not load, and delete accepts
    // that.
    delete m_traces;
}

// Needs both names, the comma between them and nothing after. The tokens are written as parsing
// proceeds, so attachment may already have changed when this returns false; loadAttachments passes
// fresh locals for each entry.
bool aVisualsComponentFoundation::parseAttachment(const kString& text, kToken& attachment, kToken& bone)
{
    kLexer lexer;
    registerTokens(lexer);
    if (!lexer.loadString(text))
        return false;
    return name(lexer, attachment) && lexer.checkToken(TOKEN_COMMA) && name(lexer, bone) &&
           lexer.isFinished();
}

// Parses into a local and assigns effect only after form and ratio have both passed, so a failure
// leaves the caller's value as it was.
bool aVisualsComponentFoundation::parseDamageEffect(const kString& text, tDamageEffect& effect,
                                                    kString& error)
{
    kLexer lexer;
    registerTokens(lexer);
    tDamageEffect parsed;
    // "EFFECT, RATIO" first; failing that, "EFFECT, SOUND, RATIO" from the start.
    bool ok = lexer.loadString(text) && name(lexer, parsed.effect) && lexer.checkToken(TOKEN_COMMA) &&
              number(lexer, parsed.lifeRatio) && lexer.isFinished();
    if (!ok)
    {
        // The first try may have stored a name before failing: for SMOKE,HISS,0.25 it takes SMOKE,
        // then finds no number at HISS. Clearing the result and reloading the text lets the second
        // try read all three parts.
        parsed = tDamageEffect();
        ok = lexer.loadString(text) && name(lexer, parsed.effect) && lexer.checkToken(TOKEN_COMMA) &&
             name(lexer, parsed.loopingSound) && lexer.checkToken(TOKEN_COMMA) &&
             number(lexer, parsed.lifeRatio) && lexer.isFinished();
    }
    if (!ok)
    {
        error = DAMAGE_EFFECT_FORM_ERROR;
        return false;
    }
    // Both ends are allowed. The number pattern accepts a minus sign, so SMOKE,-0.5 has a valid
    // form and is refused here with the ratio message, as is SMOKE,1.5.
    if (parsed.lifeRatio < 0.0f || parsed.lifeRatio > 1.0f)
    {
        error = DAMAGE_EFFECT_RATIO_ERROR;
        return false;
    }
    effect = parsed;
    return true;
}

// Meant to run once per object, since the lists are appended to. A failure leaves what was loaded
// before it in place.
bool aVisualsComponentFoundation::initialise(const kArchetypeRecord& record, float scale, kWorld& world,
                                             kString& error)
{
    m_scale = scale;
    error.empty();
    if (!loadVisualData(record, world, error) || !loadAttachments(record, error))
        return false;

    ktArray<kToken> hitEffects;
    kToken defaultHitEffect;
    if (!aReadRecordItem(record, "hitEffects", hitEffects, error) ||
        !aReadRecordItem(record, "defaultHitEffect", defaultHitEffect, error) ||
        !aReadRecordItem(record, "noDamageHitEffect", m_noDamageHitEffect, error))
        return false;
    error.empty();
    if (!m_hitEffects.initialise(hitEffects, defaultHitEffect, error))
        return false;

    ktArray<kToken> knockbacks;
    // The slideback token must be read before the knockback mapper is initialised, because it is
    // handed over as the default there.
    if (!aReadRecordItem(record, "slidebackToken", m_slidebackToken, error) ||
        !aReadRecordItem(record, "knockbackAnimations", knockbacks, error))
        return false;
    error.empty();
    if (!m_knockbackAnimations.initialise(knockbacks, m_slidebackToken, error))
        return false;

    if (!aReadRecordItem(record, "defaultDeathAnimationName", m_defaultDeathAnimation, error))
        return false;
    return loadDamageEffects(record, error);
}

bool aVisualsComponentFoundation::loadVisualData(const kArchetypeRecord& record, kWorld& world,
                                                 kString& error)
{
    kAnimationComponent* animations = animationComponent(world);
    kToken file;
    if (!aReadRecordItem(record, "actorFileName", file, error))
        return false;
    const kTokenPath actorPath(file);
    // A missing component and a failed load both end as a null element, so one check covers them.
    m_actorElement = animations ? animations->loadActorElement(actorPath) : nullptr;
    if (!m_actorElement)
    {
        error = kString("Actor element creation failed while trying to create from file ") +
                actorPath.asString('\\') + ".";
        return false;
    }
    ktArray<kToken> textures;
    if (!aReadRecordItem(record, "deactivatedAnimationName", m_deactivatedAnimation, error) ||
        !aReadRecordItem(record, "defaultTextureNames", textures, error))
        return false;
    for (const kToken& texture : textures)
        m_defaultTextures.addUnique(texture);

    if (!aReadRecordItem(record, "shadowActorFileName", file, error))
        return false;
    const kTokenPath shadowPath(file);
    m_shadowElement = animations ? animations->loadPropElement(shadowPath, kToken("Default")) : nullptr;
    if (!m_shadowElement)
    {
        error = kString("Shadow element creation failed while trying to create from file ") +
                shadowPath.asString('\\') + ".";
        return false;
    }
    kVectorF3 defaultColour, fadeColour;
    if (!aReadRecordItem(record, "isProjectedShadowCaster", m_projectedShadowCaster, error) ||
        !aReadRecordItem(record, "defaultColour", defaultColour, error) ||
        !aReadRecordItem(record, "damageFadeColour", fadeColour, error))
        return false;
    m_defaultColour = kColour(defaultColour);
    m_damageFadeColour = kColour(fadeColour);

    // Traces are an extra: a description that does not load leaves the
    // type without them and does not touch the error text.
    auto* traces = new aTraceComponentFoundation();
    kString ignored;
    if (traces->initialise(record, world, ignored))
        m_traces = traces;
    else
        delete traces;
    return true;
}

bool aVisualsComponentFoundation::loadAttachments(const kArchetypeRecord& record, kString& error)
{
    const ktArray<kToken>* attachments = nullptr;
    // A record without this item is accepted and leaves the map empty, whereas one malformed entry
    // fails the whole load.
    if (!record.getValue<ktArray<kToken>>(kToken("attachments"), attachments))
        return true;
    for (const kToken& entry : *attachments)
    {
        kToken attachment, bone;
        if (!parseAttachment(kString(entry), attachment, bone))
        {
            error = ATTACHMENT_ERROR;
            return false;
        }
        m_spawnableNames.addUnique(attachment);
        // With HAT,HEAD followed by HAT,SPINE, the spawnable list holds HAT once and the later
        // bone, SPINE, is kept.
        m_attachmentBones.replace(attachment, bone);
    }
    return true;
}

bool aVisualsComponentFoundation::loadDamageEffects(const kArchetypeRecord& record, kString& error)
{
    ktArray<kToken> locations, effects;
    if (!aReadRecordItem(record, "damageEffectsLocations", locations, error) ||
        !aReadRecordItem(record, "damageEffects", effects, error))
        return false;
    for (const kToken& entry : effects)
    {
        tDamageEffect effect;
        if (!parseDamageEffect(kString(entry), effect, error))
            return false;
        // Only the effect's name joins the spawnable list, not its looping sound. Repeated effects
        // stay separate entries in m_damageEffects, in record order, so one effect may appear at
        // several ratios.
        m_spawnableNames.addUnique(effect.effect);
        m_damageEffects.add(effect);
    }
    // Locations are keyed by their place in the record: the first gets 0, the second 1.
    std::int32_t index = 0;
    for (const kToken& location : locations)
        m_damageEffectLocations.replace(index++, location);
    return true;
}

void aVisualsComponentFoundation::onLoad(const kGameObjectArchetype& archetype) const
{
    archetype.preloadAssets(m_actorElement);
    archetype.preloadAssets(m_shadowElement);
}

void aVisualsComponentFoundation::onDeload(const kGameObjectArchetype& archetype) const
{
    archetype.unPreloadAssets(m_actorElement);
    archetype.unPreloadAssets(m_shadowElement);
}

// The reference points into the map or at the static token, so it must not outlive this object.
const kToken& aVisualsComponentFoundation::getAttachmentBone(const kToken& attachment) const
{
    const auto* found = m_attachmentBones.find(attachment);
    return found == m_attachmentBones.end() ? ATTACHMENT_NAME_NOT_MAPPED_TO_A_BONE : found->data();
}
