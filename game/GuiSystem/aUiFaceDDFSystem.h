#pragma once
// aUiFaceDDFSystem: the data definitions of the UI objects placed in the
// world, a DDF service of its own (files with the extension "MDF", in the pak
// "MDF_PAK.PAK" of the folder the boot file names) with its own record cache,
// so that they never mix with the game objects' definitions. Records parsed
// through it find the files they inherit from in its own pak.
#include "framework/DDFSystem/kDDFSystem.h"

class aUiFaceDDFSystem : public ktDDFService<aUiFaceDDFSystem>
{
public:
    static constexpr const char* PAK_EXTENSION = "MDF";
};
