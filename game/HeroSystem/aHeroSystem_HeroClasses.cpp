/*
 * Supplies the type records and archetype factories of the concrete heroes, and the few behaviours
 * that set some of them apart. An archetype reads its data once in initialise and later creates
 * heroes through instantiateGameObject; a hero then reaches back to its archetype for shared
 * values, as Grix does for its spin sounds. The ogre instead keeps a variable on itself, which has
 * to be forced to false both at initialisation and after a reset.
 */
#include "game/HeroSystem/aHeroSystem_HeroClasses.h"

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

// The hero gets a type record alone, since heroes are created by their archetype; the archetype
// gets a type record and a factory. The bases named here must match those in the class
// declarations.
#define A_DEFINE_HERO_CLASS(HERO, HERO_BASE, ARCHETYPE, ARCHETYPE_BASE)                                      \
    TESSAN_DEFINE_TYPEINFO(HERO, HERO_BASE)                                                                  \
    TESSAN_DEFINE_TYPEINFO(ARCHETYPE, ARCHETYPE_BASE)                                                        \
    TESSAN_DEFINE_FACTORY(ARCHETYPE, ARCHETYPE_BASE)

A_DEFINE_HERO_CLASS(aBFGRuko, aStandardHero, aBFGRukoArchetype, aStandardHeroArchetype)
A_DEFINE_HERO_CLASS(aRuko, aStandardHero, aRukoArchetype, aStandardHeroArchetype)
A_DEFINE_HERO_CLASS(aPlimm, aStandardHero, aPlimmArchetype, aStandardHeroArchetype)
A_DEFINE_HERO_CLASS(aKestrum, aStandardHero, aKestrumArchetype, aStandardHeroArchetype)
A_DEFINE_HERO_CLASS(aPCHulvak, aStandardHero, aPCHulvakArchetype, aStandardHeroArchetype)
A_DEFINE_HERO_CLASS(aDeathmatchRuko, aRuko, aDeathmatchRukoArchetype, aRukoArchetype)
A_DEFINE_HERO_CLASS(aDeathmatchPlimm, aPlimm, aDeathmatchPlimmArchetype, aPlimmArchetype)
A_DEFINE_HERO_CLASS(aDeathmatchKestrum, aKestrum, aDeathmatchKestrumArchetype, aKestrumArchetype)
A_DEFINE_HERO_CLASS(aVorlan, aStandardHero, aVorlanArchetype, aStandardHeroArchetype)
A_DEFINE_HERO_CLASS(aDeathmatchVorlan, aVorlan, aDeathmatchVorlanArchetype, aVorlanArchetype)
A_DEFINE_HERO_CLASS(aGrix, aStandardHero, aGrixArchetype, aStandardHeroArchetype)
A_DEFINE_HERO_CLASS(aDeathmatchGrix, aGrix, aDeathmatchGrixArchetype, aGrixArchetype)
A_DEFINE_HERO_CLASS(aOgreHero, aHeroBase, aOgreHeroArchetype, aHeroBaseArchetype)

kGameObject* aVorlanArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    // Goes through makeVorlan, not makeHero, so that aVorlan's own initialise is the one called,
    // also for types derived from it.
    return makeVorlan<aVorlan>(record, err);
}

// ------------------------------------------------------------------ Grix

const kToken aGrixArchetype::DDFVALUE_SOUND_CUE_NAME_GRIX_SPIN_UP("soundCueNameGrixSpinUp");
const kToken aGrixArchetype::DDFVALUE_SOUND_CUE_NAME_GRIX_SPIN_LOOP("soundCueNameGrixSpinLoop");
const kToken aGrixArchetype::DDFVALUE_SOUND_CUE_NAME_GRIX_SPIN_DOWN("soundCueNameGrixSpinDown");
const kToken aGrixArchetype::DDFVALUE_SPIN_SOUND_LOOP_CROSSFADE_TIME("spinSoundLoopCrossfadeTime");

bool aGrixArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                kiGameLevel& level, kString& err)
{
    // The chain stops at the first failure, so later items keep their defaults and err tells of
    // the item that failed. The base must come first.
    return aStandardHeroArchetype::initialise(record, manager, level, err) &&
           aReadRecordItem(record, DDFVALUE_SOUND_CUE_NAME_GRIX_SPIN_UP, m_spinUp, err) &&
           aReadRecordItem(record, DDFVALUE_SOUND_CUE_NAME_GRIX_SPIN_LOOP, m_spinLoop, err) &&
           aReadRecordItem(record, DDFVALUE_SOUND_CUE_NAME_GRIX_SPIN_DOWN, m_spinDown, err) &&
           aReadRecordItem(record, DDFVALUE_SPIN_SOUND_LOOP_CROSSFADE_TIME, m_crossfade, err);
}

void aGrix::onStartCharging()
{
    // The cast is unchecked. It holds because aGrix and aDeathmatchGrix are created by
    // aGrixArchetype or a type derived from it.
    const auto& type = static_cast<const aGrixArchetype&>(*kGameObject::getArchetype());
    if (!m_audio)
        return;
    m_audio->playSoundCue(type.getSpinUpCue());
    m_audio->playLoopingTrack(type.getSpinLoopCue(), type.getSpinLoopCrossfadeTime(), 0);
}

void aGrix::onStopCharging()
{
    const auto& type = static_cast<const aGrixArchetype&>(*kGameObject::getArchetype());
    if (!m_audio)
        return;
    // Channel 0 must be the one used in onStartCharging, or the loop would play on after the
    // charge.
    m_audio->playSoundCue(type.getSpinDownCue());
    m_audio->stopLoopingTrack(type.getSpinLoopCrossfadeTime(), 0);
}

// ------------------------------------------------------------------ ogre

const kToken aOgreHero::CAN_DOUBLE_JUMP_BOOL("canDoubleJump");

bool aOgreHero::doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                             kString& error)
{
    if (!aHeroBase::doInitialise(record, archetype, error))
        return false;
    // Set after the base has succeeded; on failure the error is the base's and the variable is not
    // touched.
    setVariable(CAN_DOUBLE_JUMP_BOOL, false);
    return true;
}

void aOgreHero::doProcessResetMessage(bool keep)
{
    // The base goes first so that, whatever its reset does to the variable, it ends up false.
    aHeroBase::doProcessResetMessage(keep);
    setVariable(CAN_DOUBLE_JUMP_BOOL, false);
}
