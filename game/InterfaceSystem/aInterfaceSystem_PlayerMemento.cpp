/*
 * Interfaces are found by name as a byte offset from the object's start, with -1 for none, so the
 * display reads stored and live players alike.
 */
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"

#include <cstring>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

TESSAN_DEFINE_ROOT_TYPEINFO(aPlayerMemento)

std::ptrdiff_t aPlayerMemento::getThunk(const char* name) const
{
    if (std::strcmp(name, "aiPlayerHud") != 0)
        return -1;
    return reinterpret_cast<const char*>(static_cast<const aiPlayerHud*>(this)) -
           reinterpret_cast<const char*>(this);
}

aiPlayerHud* aiPlayerHud::fromObject(kGameObject* object)
{
    const std::ptrdiff_t offset = object ? object->getThunk("aiPlayerHud") : -1;
    // Offset 0 is a valid answer; only negative means none.
    return offset < 0 ? nullptr : reinterpret_cast<aiPlayerHud*>(reinterpret_cast<char*>(object) + offset);
}
