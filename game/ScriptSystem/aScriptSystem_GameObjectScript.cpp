#include "game/ScriptSystem/aScriptSystem_GameObjectScript.h"

TESSAN_DEFINE_ROOT_FACTORY(aGameObjectScript)
