#pragma once
// The object-type mask of a list of object-type names, as data gives them
// ("landsOnMask", "actionTriggersMask"); a name not met before is
// registered.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

inline kMask aObjectMaskOfNames(const ktArray<kToken>& names)
{
    kMask mask = 0;
    for (const kToken& name : names)
        mask |= kObjectMask::getMaskFromToken(name);
    return mask;
}
