#pragma once
// Read before each generated binding (a forced include): the script
// objects the bindings destroy were made from the runtime's pools, so they
// are freed there rather than with a plain delete; and a new value that the
// pools could not supply is nil, for which there is nothing to own.
#include "ui/lua/VZLua_ObjectElement.h"
#include "ui/lua/VZLua_TimeContext.h"
#include "ui/lua/VZLua_Values.h"

namespace Vuzor
{
inline void CollectScriptValue(CLuaObjectElement* object)
{
    CLuaObjectElement::Collect(object);
}
inline void CollectScriptValue(CLuaTimeContext* object)
{
    CLuaTimeContext::Collect(object);
}
} // namespace Vuzor

#define Mtolua_delete(EXP) Vuzor::CollectScriptValue(EXP)
// A value that could not be made is pushed as nil and owned by no one.
#define tolua_register_gc(L, index) Vuzor::RegisterOwned(L, index)
