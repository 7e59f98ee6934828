#pragma once
// Script values as message arguments: integers, floats, booleans, strings
// (as tokens), "kVectorF3" and "kGameObject" instances; values of other
// kinds add nothing. The "kGameObject" wrapper's redirected members and the
// game's event-callback functions read their arguments this way.
#include "engine/Foundation/kFoundation_Variant.h"
#include "framework/ScriptSystem/kScriptSystem_SquirrelVM.h"

namespace kScriptArguments
{
// Appends the values at stack positions first to last (inclusive).
void read(HSQUIRRELVM vm, SQInteger first, SQInteger last, kMessageVariantArray& args);
} // namespace kScriptArguments
