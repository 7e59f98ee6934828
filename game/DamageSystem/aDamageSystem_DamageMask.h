#pragma once
// aDamageMask: the tag of the damage-type names, each a bit of a
// ktTokenMask<aDamageMask> (at most 32 types).
#include "engine/Foundation/kFoundation_TokenMask.h"

class aDamageMask
{
};
using aDamageTypeMask = ktTokenMask<aDamageMask>;
