#pragma once
// Read before each generated binding (a forced include): the script
// objects the bindings destroy were made from the runtime's pools, so they
// are freed there (each class's Collect) rather than with a plain delete.
#include "ui/lua/VZLua_ObjectElement.h"

namespace Vuzor
{
template <class T> void CollectScriptObject(T* object)
{
    T::Collect(object);
}
} // namespace Vuzor

#define Mtolua_delete(EXP) Vuzor::CollectScriptObject(EXP)
