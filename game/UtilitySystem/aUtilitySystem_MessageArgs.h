#pragma once
// aMessageArgs: the arguments of a message, a command or a level event
// from the values in order, each kept as its own type.
#include "engine/Foundation/kFoundation_Variant.h"

template <class... T> kMessageVariantArray aMessageArgs(const T&... values)
{
    kMessageVariantArray out;
    (out.add(values), ...);
    return out;
}
