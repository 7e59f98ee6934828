#pragma once
// aGameCameraParams: a game camera's tuning values by name, each a shared
// variant (a float or a bool), through which the followed player changes
// single values of its camera. Indexing a missing name inserts it with no
// variant.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

class aGameCameraParams : public ktHashMap<kToken, kMessageVariant, 1, 31, 32>
{
};
