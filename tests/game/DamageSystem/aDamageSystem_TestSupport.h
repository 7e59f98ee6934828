#pragma once
// What the damage tests share.
#include <initializer_list>

#include "engine/Foundation/kFoundation_Token.h"
#include "game/DamageSystem/aDamageSystem_DamageMask.h"

namespace damagetest
{
// The mask of the damage types named.
inline aDamageMask maskOf(std::initializer_list<const char*> names)
{
    aDamageMask mask;
    for (const char* name : names)
        mask |= aDamageMask::fromName(kToken(name));
    return mask;
}
} // namespace damagetest
