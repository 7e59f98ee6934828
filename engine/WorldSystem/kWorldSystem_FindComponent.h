#pragma once
// The component of class T (or derived from it) among a world's components;
// null when the world has none. Callers that know only the component class,
// not the system that made it, look it up this way.
#include "engine/WorldSystem/kWorldSystem_World.h"

template <class T> T* findWorldComponent(const kWorld& world)
{
    for (kWorldComponent* component : world.getWorldComponents())
        for (const kTypeInfo* type = component ? component->typeinfo() : nullptr; type; type = type->m_base)
            if (type == &T::s_typeinfo)
                return static_cast<T*>(component);
    return nullptr;
}
