// The script class "kVectorF3": vector arithmetic for scripts, with x, y
// and z as float variables. It is bound first into every new machine, since
// the bindings of game objects and messages hand vectors to scripts.
#include <cstddef>

#include "engine/Math/kMath_Vector.h"
#include "framework/ScriptSystem/kScriptSystem_SqBind.h"

namespace SqBind
{

void doScriptBindings()
{
    HSQUIRRELVM vm = SquirrelVM::GetVMPtr();
    if (!vm)
        return;
    SquirrelObject cls = RegisterClassType<kVectorF3>(vm, tClassName<kVectorF3>::get());
    if (cls.IsNull())
        return;
    using tBinary = kVectorF3 (kVectorF3::*)(const kVectorF3&) const;
    using tScale = kVectorF3 (kVectorF3::*)(float) const;
    RegisterMember<kVectorF3>(cls, "_add", static_cast<tBinary>(&kVectorF3::operator+));
    RegisterMember<kVectorF3>(cls, "_sub", static_cast<tBinary>(&kVectorF3::operator-));
    RegisterMember<kVectorF3>(cls, "_mul", static_cast<tScale>(&kVectorF3::operator*));
    RegisterMember<kVectorF3>(cls, "_div", static_cast<tScale>(&kVectorF3::operator/));
    RegisterMember<kVectorF3>(cls, "_unm", &kVectorF3::negated);
    RegisterMember<kVectorF3>(cls, "normalize", &kVectorF3::normalize);
    RegisterMember<kVectorF3>(cls, "normalized", &kVectorF3::normalized);
    RegisterMember<kVectorF3>(cls, "abs", &kVectorF3::abs);
    RegisterMember<kVectorF3>(cls, "minimum", &kVectorF3::minimum);
    RegisterMember<kVectorF3>(cls, "maximum", &kVectorF3::maximum);
    RegisterMember<kVectorF3>(cls, "_cmp", &kVectorF3::equal);
    void* tag = typeTag<kVectorF3>();
    RegisterInstanceVariable<float>(cls, tag, offsetof(kVectorF3, x), "x");
    RegisterInstanceVariable<float>(cls, tag, offsetof(kVectorF3, y), "y");
    RegisterInstanceVariable<float>(cls, tag, offsetof(kVectorF3, z), "z");
}

} // namespace SqBind
