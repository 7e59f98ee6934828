/*
 * Fills a weapon-carrying hero type from its archetype record and makes the heroes of that type.
 * Initialisation builds on the hero base's part, sets up the auto-aim and melee foundations, and
 * creates default ranged weapon data only when the record asks for it. The pointer to that data is
 * what the other steps share: load and unload are passed on to it when it exists, and the
 * destructor frees it.
 */
#include "game/HeroSystem/aHeroSystem_StandardHeroArchetype.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/HeroSystem/aHeroSystem_StandardHero.h"
#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"

TESSAN_DEFINE_TYPEINFO(aStandardHeroArchetype, aHeroBaseArchetype)
TESSAN_DEFINE_FACTORY(aStandardHeroArchetype, aHeroBaseArchetype)

// Declared for the data's authors; nothing reads it.
const kToken aStandardHeroArchetype::DDFVALUE_DEFAULT_RANGED_WEAPON("defaultRangedWeapon");
const char* const aStandardHeroArchetype::RANGED_WEAPON_DATA_ALLOCATION_ERROR =
    "Failed to allocate memory for ranged weapon data.";

aStandardHeroArchetype::~aStandardHeroArchetype()
{
    // The type owns this data; for a type without a default weapon the pointer is still null and
    // the delete does nothing.
    delete m_defaultRangedWeaponData;
}

kGameObject* aStandardHeroArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return makeHero<aStandardHero>(record, err);
}

bool aStandardHeroArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                        kiGameLevel& level, kString& err)
{
    if (!aHeroBaseArchetype::initialise(record, manager, level, err))
        return false;
    // The hero base has made sure of the world.
    if (!m_autoAimFoundation.initialise(record, *level.getWorld(), err))
        return false;
    ktArray<kToken> propNames, boneNames;
    kToken stateEngineName;
    if (!aReadRecordItem(record, kToken("meleeWeaponPropFileNames"), propNames, err) ||
        !aReadRecordItem(record, kToken("meleeWeaponStateEngineFileName"), stateEngineName, err) ||
        !aReadRecordItem(record, kToken("meleeWeaponPropBoneNames"), boneNames, err))
        return false;
    // The record gives the props as plain tokens, while the foundation takes paths, so each name
    // is converted in its order.
    ktArray<kTokenPath> propFiles;
    for (const kToken& name : propNames)
        propFiles.add(kTokenPath(name));
    if (!m_poweredWeaponFoundation.initialise(propFiles, kTokenPath(stateEngineName), boneNames, level, err))
        return false;
    bool hasDefault = false;
    if (!aReadRecordItem(record, kToken("hasDefaultRangedWeapon"), hasDefault, err))
        return false;
    if (hasDefault)
    {
        // Stored in the member before it is initialised, so if that fails the destructor still
        // frees it.
        m_defaultRangedWeaponData = new (getHeap()) aRangedWeaponData();
        if (!m_defaultRangedWeaponData)
        {
            err = RANGED_WEAPON_DATA_ALLOCATION_ERROR;
            return false;
        }
        // The weapon data reads from the hero's own record, not from a separate one.
        if (!m_defaultRangedWeaponData->initialise(record, level, err))
            return false;
        // Runs only after the data has initialised, and makes each of its projectiles a
        // prerequisite of this hero type.
        for (const kToken& projectile : m_defaultRangedWeaponData->getProjectileNames())
            addPrerequisite(projectile);
    }
    // Read even without a default weapon, so both items must be readable for every type.
    return aReadRecordItem(record, kToken("rangedWeaponPropBoneName"), m_rangedWeaponBoneName, err) &&
           aReadRecordItem(record, kToken("soundCueNamePickupRangedWeapon"), m_pickupSoundCueName, err);
}

void aStandardHeroArchetype::onLoad() const
{
    aHeroBaseArchetype::onLoad();
    if (m_defaultRangedWeaponData)
        m_defaultRangedWeaponData->onLoad(*this);
}

void aStandardHeroArchetype::onDeload() const
{
    aHeroBaseArchetype::onDeload();
    if (m_defaultRangedWeaponData)
        m_defaultRangedWeaponData->onDeload(*this);
}
