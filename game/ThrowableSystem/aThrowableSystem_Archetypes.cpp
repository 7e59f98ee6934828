/*
 * Reads throwable archetypes from their records and creates the matching game objects. Each
 * initialise runs its base's version first, then reads its own items through a chain of && that
 * stops at the first failure, so a false return may leave later fields at their defaults. Loading
 * goes up the same chain: onLoad preloads what initialise found, and onDeload gives it back. The
 * concrete kinds override instantiateGameObject to build their own object class, which later casts
 * its archetype back to the type that built it.
 */
#include "game/ThrowableSystem/aThrowableSystem_Archetypes.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/PropSystem/aPropSystem_Archetypes.h"
#include "game/ThrowableSystem/aThrowableSystem_TNT.h"
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObject.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

// The second argument of each entry is the class's direct base in the header, so a change of base
// there has to be made here too.
TESSAN_DEFINE_TYPEINFO(aThrowableObjectArchetype, kGameObjectArchetype)
TESSAN_DEFINE_BASE_FACTORY(aThrowableObjectArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aThrowablePropArchetype, aThrowableObjectArchetype)
TESSAN_DEFINE_BASE_FACTORY(aThrowablePropArchetype, aThrowableObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aThrowablePropSmallArchetype, aThrowablePropArchetype)
TESSAN_DEFINE_FACTORY(aThrowablePropSmallArchetype, aThrowablePropArchetype)
TESSAN_DEFINE_TYPEINFO(aThrowablePropLargeArchetype, aThrowablePropArchetype)
TESSAN_DEFINE_FACTORY(aThrowablePropLargeArchetype, aThrowablePropArchetype)
TESSAN_DEFINE_TYPEINFO(aTNTArchetype, aThrowablePropSmallArchetype)
TESSAN_DEFINE_FACTORY(aTNTArchetype, aThrowablePropSmallArchetype)

const kToken aThrowableObjectArchetype::DDFVALUE_IS_HEAVY("isHeavy");
const kToken aThrowablePropSmallArchetype::DDFVALUE_ANIM_IDLE_THROWN("animIdleThrown");
const kToken aThrowablePropSmallArchetype::DDFVALUE_ANIM_HELD("animHeld");
const kToken aThrowablePropSmallArchetype::DDFVALUE_ANIM_THROW("animThrow");
const kToken aTNTArchetype::DDFVALUE_FUSE_TIME("fuseTime");
const kToken aTNTArchetype::DDFVALUE_EXPLOSION_EFFECT("explosionEffect");
const kToken aTNTArchetype::DDFVALUE_NUMBER_EFFECTS("numberEffects");

bool aThrowableObjectArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                           kiGameLevel& level, kString& err)
{
    // The || chain ends at the first step that fails, with err left as that step set it. The model
    // is looked up last, so m_propElement stays null when an earlier step fails.
    if (!kGameObjectArchetype::initialise(record, manager, level, err) ||
        !aReadRecordItem(record, DDFVALUE_IS_HEAVY, m_isHeavy, err) ||
        !aPropArchetype::readPropElement(record, level, aPropArchetype::DDFVALUE_PROP_XML_FILE, m_propElement,
                                         err))
        return false;
    kWorld* world = level.getWorld();
    // The action box is set up against a world, so a level without one fails here, before world is
    // dereferenced. It reports the same error text as a missing prop element.
    if (!world)
    {
        err = aPropArchetype::ERROR_PROP_ELEMENT;
        return false;
    }
    return m_actionable.initialise(record, *world, err) &&
           m_projectile.initialise(*this, record, manager, level, err);
}

// Initialise must have succeeded first, since m_propElement is used as it stands. Each call here
// is matched by one in onDeload; a preload added to one needs its release in the other.
void aThrowableObjectArchetype::onLoad() const
{
    kGameObjectArchetype::onLoad();
    m_actionable.onLoad(*this);
    preloadAssets(m_propElement);
}

void aThrowableObjectArchetype::onDeload() const
{
    kGameObjectArchetype::onDeload();
    m_actionable.onDeload(*this);
    unPreloadAssets(m_propElement);
}

bool aThrowablePropArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                         kiGameLevel& level, kString& err)
{
    // The object mask is asked for only after the base has read the record, because && evaluates
    // from left to right.
    return aThrowableObjectArchetype::initialise(record, manager, level, err) &&
           m_propData.initialise(*this, record, manager, level, kObjectMask(getObjectMask()), err);
}

void aThrowablePropArchetype::onLoad() const
{
    aThrowableObjectArchetype::onLoad();
    m_propData.onLoad(*this);
}

void aThrowablePropArchetype::onDeload() const
{
    // Released in the reverse of the onLoad order, so the prop data goes while the base's model
    // assets are still loaded.
    m_propData.onDeload(*this);
    aThrowableObjectArchetype::onDeload();
}

bool aThrowablePropArchetype::addPrerequisite(const kToken& archetypeName)
{
    // Naming the class makes this a direct call to the game object version; an unqualified call
    // would come back here and recurse.
    return kGameObjectArchetype::addPrerequisite(archetypeName);
}

kGameObject* aThrowablePropSmallArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                 kString& err)
{
    // Passing *this with its concrete type is what lets aThrowablePropSmall cast getArchetype()
    // back to this class.
    return aInstantiateObject<aThrowablePropSmall>(*this, record, err);
}

bool aThrowablePropSmallArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                              kiGameLevel& level, kString& err)
{
    return aThrowablePropArchetype::initialise(record, manager, level, err) &&
           aReadRecordItem(record, DDFVALUE_ANIM_IDLE_THROWN, m_animIdleThrown, err) &&
           aReadRecordItem(record, DDFVALUE_ANIM_HELD, m_animHeld, err) &&
           aReadRecordItem(record, DDFVALUE_ANIM_THROW, m_animThrow, err);
}

kGameObject* aThrowablePropLargeArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                 kString& err)
{
    return aInstantiateObject<aThrowablePropLarge>(*this, record, err);
}

// Without this override a TNT record would produce a plain aThrowablePropSmall, with no fuse and
// no blast.
kGameObject* aTNTArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aTNT>(*this, record, err);
}

bool aTNTArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                               kiGameLevel& level, kString& err)
{
    // The animations of the small kind are read first, so a TNT record must supply whatever a
    // small throwable's record must.
    return aThrowablePropSmallArchetype::initialise(record, manager, level, err) &&
           aReadRecordItem(record, DDFVALUE_FUSE_TIME, m_fuseTime, err) &&
           aReadRecordItem(record, DDFVALUE_EXPLOSION_EFFECT, m_explosionEffect, err) &&
           aReadRecordItem(record, DDFVALUE_NUMBER_EFFECTS, m_numberEffects, err);
}
