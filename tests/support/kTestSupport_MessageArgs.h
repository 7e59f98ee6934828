#pragma once
// A message argument list written in one expression: messageArgs(1, true).
#include "engine/Foundation/kFoundation_Variant.h"

template <class... T> kMessageVariantArray messageArgs(const T&... values)
{
    kMessageVariantArray out;
    (out.add(values), ...);
    return out;
}
