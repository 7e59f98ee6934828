/*
 * Loads a hero type's launch velocities from its archetype record; aThrowableComponent later picks
 * one by its state and rotates it into world space.
 */
#include "game/HeroSystem/aHeroSystem_ThrowableComponentFoundation.h"

#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

// The tokens are the field names looked up in the record. "heavy" values serve objects held as
// large, "light" values those held as small.
const kToken aThrowableComponentFoundation::DDFVALUE_HEAVY_OBJECT_THROW_VELOCITY("heavyObjectThrowVelocity");
const kToken
    aThrowableComponentFoundation::DDFVALUE_HEAVY_OBJECT_THROW_DOWN_VELOCITY("heavyObjectThrowDownVelocity");
const kToken aThrowableComponentFoundation::DDFVALUE_HEAVY_OBJECT_DROP_VELOCITY("heavyObjectDropVelocity");
const kToken aThrowableComponentFoundation::DDFVALUE_LIGHT_OBJECT_THROW_VELOCITY("lightObjectThrowVelocity");
const kToken aThrowableComponentFoundation::DDFVALUE_LIGHT_OBJECT_DROP_VELOCITY("lightObjectDropVelocity");

bool aThrowableComponentFoundation::initialise(const kArchetypeRecord& record, kString& error)
{
    // The chain stops at the first failure: if the third read fails, the first two vectors are
    // already filled and the last two keep their zeros.
    return aReadRecordItem(record, DDFVALUE_HEAVY_OBJECT_THROW_VELOCITY, heavyObjectThrowVelocity, error) &&
           aReadRecordItem(record, DDFVALUE_HEAVY_OBJECT_THROW_DOWN_VELOCITY, heavyObjectThrowDownVelocity,
                           error) &&
           aReadRecordItem(record, DDFVALUE_HEAVY_OBJECT_DROP_VELOCITY, heavyObjectDropVelocity, error) &&
           aReadRecordItem(record, DDFVALUE_LIGHT_OBJECT_THROW_VELOCITY, lightObjectThrowVelocity, error) &&
           aReadRecordItem(record, DDFVALUE_LIGHT_OBJECT_DROP_VELOCITY, lightObjectDropVelocity, error);
}
