#pragma once
// kDDFVariant: the value of a data-definition item or meta-data entry, and
// of the overridden and per-instance values that level records keep. The
// tag of a value is its type's position in this list, and archives store it:
// the order is fixed.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "engine/WorldSystem/kWorldSystem_ChildElement.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"

//  0 bool                   6 ktArray<bool>            12 kElement*
//  1 long (32-bit)          7 ktArray<long>            13 ktArray<kElement*>
//  2 float                  8 ktArray<float>           14 kChildElement
//  3 kString                9 ktArray<kString>         15 ktArray<kChildElement>
//  4 kVectorF3             10 ktArray<kVectorF3>       16 kToken
//  5 kInstanceHandle       11 ktArray<kInstanceHandle> 17 ktArray<kToken>
//
// An instance is kept by handle (archived as a reference): level data names
// placed instances that the object owning one destroys, and every record,
// override and DDF value that names it then answers null.
using kDDFTypeList = ktTypeList<bool, std::int32_t, float, kString, kVectorF3, kInstanceHandle, ktArray<bool>,
                                ktArray<std::int32_t>, ktArray<float>, ktArray<kString>, ktArray<kVectorF3>,
                                ktArray<kInstanceHandle>, kElement*, ktArray<kElement*>, kChildElement,
                                ktArray<kChildElement>, kToken, ktArray<kToken>>;
using kDDFVariant = ktVariant<kDDFTypeList>;

static_assert(kDDFVariant::TYPE_COUNT == 18);
static_assert(kDDFVariant::tagOf<kToken>() == 16 && kDDFVariant::tagOf<ktArray<kChildElement>>() == 15);
