#pragma once
// aPoweredWeaponFoundation: a hero type's melee weapon: the prop elements
// (in the world's animation component, not owned), the bone each rides on,
// and the weapon's state-engine data, which it unloads when destroyed.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kPropElement;
class kStateEngineCommonData;
class kiGameLevel;

class aPoweredWeaponFoundation
{
public:
    static const kToken DEFAULT_ANIMATION; // "Default", what each prop loops by itself
    static const char* const BONE_COUNT_ERROR;

    aPoweredWeaponFoundation() = default;
    virtual ~aPoweredWeaponFoundation();
    aPoweredWeaponFoundation(const aPoweredWeaponFoundation&) = delete;
    aPoweredWeaponFoundation& operator=(const aPoweredWeaponFoundation&) = delete;

    // Loads every prop file through the level's world, then the state-engine
    // file, then checks one bone per prop; false with error set at the first
    // failure.
    bool initialise(const ktArray<kTokenPath>& propFiles, const kTokenPath& stateEngineFile,
                    const ktArray<kToken>& boneNames, kiGameLevel& level, kString& error);

    std::int32_t getPropCount() const { return m_propElements.getCount(); }
    kPropElement* getPropElement(std::int32_t i) const { return m_propElements[i]; }
    const kToken& getPropElementBoneName(std::int32_t i) const { return m_boneNames[i]; }
    const kStateEngineCommonData* getStateEngineData() const { return m_stateEngineData; }

private:
    ktArray<kPropElement*> m_propElements;
    ktArray<kToken> m_boneNames;
    const kStateEngineCommonData* m_stateEngineData = nullptr;
};
