/*
 * Loads the parts of a melee weapon that belong to the hero type and from which weapon instances
 * are built. Prop elements come from the animation component of the level's world, the
 * state-engine data from the state-engine system. A failure leaves what was loaded so far in the
 * members, and the destructor unloads the state-engine data.
 */
#include "game/HeroSystem/aHeroSystem_PoweredWeaponFoundation.h"

#include "engine/AnimationSystem/kAnimationSystem.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/Foundation/kFoundation_Singleton.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/StateSystem/kStateEngineSystem.h"

const kToken aPoweredWeaponFoundation::DEFAULT_ANIMATION("Default");
const char* const aPoweredWeaponFoundation::BONE_COUNT_ERROR =
    "The instance bone attachment count is not equal to the number of props";

aPoweredWeaponFoundation::~aPoweredWeaponFoundation()
{
    if (m_stateEngineData)
        if (kStateEngineSystem* states = ktSingleton<kStateEngineSystem>::get())
            states->unloadStateEngine(*m_stateEngineData);
}

bool aPoweredWeaponFoundation::initialise(const ktArray<kTokenPath>& propFiles,
                                          const kTokenPath& stateEngineFile, const ktArray<kToken>& boneNames,
                                          kiGameLevel& level, kString& error)
{
    m_boneNames = boneNames;
    kWorld* world = level.getWorld();
    kAnimationSystem* system = kAnimationSystem::get();
    kAnimationComponent* animations =
        world && system ? world->getWorldComponentAs<kAnimationComponent>(*system) : nullptr;
    for (const kTokenPath& file : propFiles)
    {
        // A missing world or animation system has no error of its own: the element is then null
        // and the text names the first prop file.
        kPropElement* element = animations ? animations->loadPropElement(file, DEFAULT_ANIMATION) : nullptr;
        if (!element)
        {
            error = kString("Prop element creation failed while trying to create from file ") +
                    file.asString('\\') + ".";
            return false;
        }
        m_propElements.add(element);
    }
    kStateEngineSystem* states = ktSingleton<kStateEngineSystem>::get();
    m_stateEngineData = states ? states->loadStateEngine(stateEngineFile, error) : nullptr;
    if (!m_stateEngineData)
    {
        // Replaces whatever text the loader put in error with one that names the file.
        error = kString("The state engine ") + stateEngineFile.asString('\\') + " failed to load.";
        return false;
    }
    // Bones are matched to props by index, so with too few names a lookup for the last props would
    // run past the end.
    if (m_boneNames.getCount() != m_propElements.getCount())
    {
        error = BONE_COUNT_ERROR;
        return false;
    }
    return true;
}
