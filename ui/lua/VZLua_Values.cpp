/*
 * Supplies the vector, rotation, matrix and colour values that scripts work with, from
 * registration to release. OpenValueClasses runs each generated open function, removes the
 * script's delete method and adds the variables that need their own conversion. Values are
 * allocated through NewValue and freed through CollectScriptValue, which first tells a listener
 * that the value is going. CLuaHeldValue makes its value on first use and keeps it alive with a
 * Lua reference, while the listener link lets value and holder forget each other in either order.
 */
#include "ui/lua/VZLua_Values.h"

#include <tolua++.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>

#include "platform/Numbers/plNumbers_Whole.h"
#include "ui/lua/VZLua_Context.h"

// Generated from the value classes' package files.
int tolua_Vector3_open(lua_State* L);
int tolua_Rotation_open(lua_State* L);
int tolua_Matrix_open(lua_State* L);
int tolua_Color_open(lua_State* L);

namespace Vuzor
{

namespace
{

// The allocation is tagged with the type name and can yield null, which callers that go on to use
// the value must test for.
template <class T, class... A> T* NewValue(const char* type, A&&... args)
{
    return new (static_cast<unsigned long>(sizeof(T)), type, "VZLua_Values", "NewValue", __LINE__)
        T(std::forward<A>(args)...);
}

// Counterpart of NewValue: the destructor is run by hand because the memory goes back to the
// manager, not to delete. The size passed is that of T, so T must be the type the value was made
// as.
template <class T> void FreeValue(T* value)
{
    value->~T();
    GetGlobalMemoryManager().Free(value, static_cast<long>(sizeof(T)));
}

// --- hand-made variables -------------------------------------------------

// The variables whose conversion is not tolua++'s plain cast: matrix
// elements by position, colour channels clamped.
const char* const g_ElementSelfErrors[16] = {
    "invalid 'self' in accessing variable '_11'", "invalid 'self' in accessing variable '_12'",
    "invalid 'self' in accessing variable '_13'", "invalid 'self' in accessing variable '_14'",
    "invalid 'self' in accessing variable '_21'", "invalid 'self' in accessing variable '_22'",
    "invalid 'self' in accessing variable '_23'", "invalid 'self' in accessing variable '_24'",
    "invalid 'self' in accessing variable '_31'", "invalid 'self' in accessing variable '_32'",
    "invalid 'self' in accessing variable '_33'", "invalid 'self' in accessing variable '_34'",
    "invalid 'self' in accessing variable '_41'", "invalid 'self' in accessing variable '_42'",
    "invalid 'self' in accessing variable '_43'", "invalid 'self' in accessing variable '_44'",
};
// Row by row, in step with g_ElementSelfErrors and with the matrix's m array: _23 is at (2 - 1) *
// 4 + (3 - 1) = 6. The same index E picks the name, the error text and the element.
const char* const g_ElementNames[16] = {"_11", "_12", "_13", "_14", "_21", "_22", "_23", "_24",
                                        "_31", "_32", "_33", "_34", "_41", "_42", "_43", "_44"};

template <class T> T* SelfOf(lua_State* L, const char* error)
{
    auto* self = static_cast<T*>(tolua_tousertype(L, 1, nullptr));
    if (self == nullptr)
    {
        // tolua_error raises a Lua error and does not come back, so callers can use the result
        // without a null test.
        tolua_error(L, error, nullptr);
    }
    return self;
}

// The number being assigned; tolua++'s assignment error otherwise.
double AssignedNumber(lua_State* L)
{
    tolua_Error error;
    // Lua's number test also accepts a string that reads as a number, so assigning "12" stores 12.
    // The error record filled in here supplies the expected type for the "#v" message below.
    if (tolua_isnumber(L, 2, 0, &error) == 0)
    {
        tolua_error(L, "#vinvalid type in variable assignment.", &error);
    }
    return tolua_tonumber(L, 2, 0);
}

template <int E> int GetElement(lua_State* L)
{
    lua_pushnumber(L, SelfOf<CMatrix>(L, g_ElementSelfErrors[E])->m[E]);
    return 1;
}

template <int E> int SetElement(lua_State* L)
{
    CMatrix* self = SelfOf<CMatrix>(L, g_ElementSelfErrors[E]);
    self->m[E] = static_cast<float>(AssignedNumber(L));
    return 0;
}

// A Lua C function registered this way is not told which element it serves, so each index gets its
// own instance of the getter and setter. The fold registers them in index order.
template <int... E> void AddElements(lua_State* L, std::integer_sequence<int, E...>)
{
    (tolua_variable(L, g_ElementNames[E], &GetElement<E>, &SetElement<E>), ...);
}

// What one colour channel needs to be served by the shared templates: reads take the byte
// directly, writes go through the colour's setter, which receives a long and not a value already
// cut to a byte.
struct SChannel
{
    const char* name;
    const char* selfError;
    std::uint8_t CColor::*value;
    void (CColor::*set)(long);
};

// The position in this table is the template argument of GetChannel and SetChannel.
// OpenValueClasses pairs names with those numbers by hand, so a change of order here must be made
// there too.
const SChannel g_Channels[4] = {
    {"r", "invalid 'self' in accessing variable 'r'", &CColor::r, &CColor::set_r},
    {"g", "invalid 'self' in accessing variable 'g'", &CColor::g, &CColor::set_g},
    {"b", "invalid 'self' in accessing variable 'b'", &CColor::b, &CColor::set_b},
    {"a", "invalid 'self' in accessing variable 'a'", &CColor::a, &CColor::set_a},
};

template <int C> int GetChannel(lua_State* L)
{
    const SChannel& channel = g_Channels[C];
    lua_pushnumber(L, SelfOf<CColor>(L, channel.selfError)->*channel.value);
    return 1;
}

template <int C> int SetChannel(lua_State* L)
{
    const SChannel& channel = g_Channels[C];
    CColor* self = SelfOf<CColor>(L, channel.selfError);
    (self->*channel.set)(ScriptValues::ToWholeNumber(AssignedNumber(L)));
    return 0;
}

// Runs a class's generated open function, then withdraws the destructor's
// script method (values are freed only by the collector) and adds the
// hand-made variables.
void OpenClass(lua_State* L, int (*open)(lua_State*), const char* name, void (*variables)(lua_State*))
{
    open(L);
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    // The class table is looked up as a global, and anything else under that name is left alone. A
    // script-side delete would free a value that a holder or another script variable may still
    // point to.
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, "delete");
        lua_pushnil(L);
        // A raw set takes the entry out without calling any __newindex of the class table. It pops
        // key and value, so the pop below removes just the table and leaves the stack as it was
        // found.
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    if (variables != nullptr)
    {
        // Variables have to be registered with the class's table on top of the stack: the first
        // begin pushes the globals, the second the class, and each end pops one of them.
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_beginmodule(L, name);
        variables(L);
        tolua_endmodule(L);
        tolua_endmodule(L);
    }
}

} // namespace

namespace ScriptValues
{

CVector3* NewVector()
{
    return NewValue<CVector3>(VECTOR_CLASS);
}

CVector3* NewVector(float x, float y, float z)
{
    return NewValue<CVector3>(VECTOR_CLASS, x, y, z);
}

CVector3* NewVector(const CVector3& v)
{
    // Only the three components are handed on, so the new vector does not take over the listener
    // of the one it is made from.
    return NewValue<CVector3>(VECTOR_CLASS, v.x, v.y, v.z);
}

CRotation* NewRotation()
{
    return NewValue<CRotation>(ROTATION_CLASS, nullptr, 0L);
}

CMatrix* NewMatrix()
{
    return NewValue<CMatrix>(MATRIX_CLASS);
}

long ToWholeNumber(double v)
{
    // The fraction is dropped and the result kept within 32 bits: 300.7 gives 300 and 1e12 gives
    // 2147483647. Not-a-number gives the lowest value, -2147483648. Fitting the result to a
    // channel's range is left to the colour.
    return pl::saturatedWholeNumber(v, std::numeric_limits<std::int32_t>::min());
}

CColor* NewColor(double r, double g, double b, double a)
{
    return NewValue<CColor>(COLOR_CLASS, ToWholeNumber(r), ToWholeNumber(g), ToWholeNumber(b),
                            ToWholeNumber(a));
}

// This and the similar wrappers below change self in place and return the same pointer, so scripts
// can chain calls without a new value being allocated. The copy functions are the ones that make a
// new value.
CVector3* CrossProduct(CVector3* self, const CVector3& w)
{
    self->CrossProduct(w);
    return self;
}

CVector3* Normalize(CVector3* self)
{
    self->Normalize();
    return self;
}

CVector3* Minimize(CVector3* self, const CVector3& w)
{
    self->Minimize(w);
    return self;
}

CVector3* Maximize(CVector3* self, const CVector3& w)
{
    self->Maximize(w);
    return self;
}

CVector3* InterpolateLinear(CVector3* self, const CVector3& w, float t)
{
    self->InterpolateLinear(w, t);
    return self;
}

CVector3* Transform(CVector3* self, const CMatrix& m, bool translate)
{
    self->Transform(m, translate);
    return self;
}

CRotation* SetRotation(CRotation* self, const CRotation& r)
{
    self->SetRotation(r);
    return self;
}

CRotation* LookAt(CRotation* self, const CVector3& d)
{
    self->LookAt(d);
    return self;
}

bool VectorEquals(CVector3* self, const CVector3& o)
{
    return *self == o;
}

void OutputDeprecatedMessage(lua_State* L, const char* method)
{
    char text[256];
    std::snprintf(text, sizeof text,
                  "NOTICE: The method %s is being deprecated. This method allocates memory and can be easily "
                  "abused. Please use 'set' instead of 'copy' in your scripts.",
                  method);
    CLuaState* state = CLuaState::GetLuaState(L);
    // The state's context data is cast without a check, so whatever is set there must be a
    // CLuaContext. With no state or no context the notice is dropped; otherwise it is put out on
    // every call.
    auto* context = state != nullptr ? static_cast<CLuaContext*>(state->GetContextData()) : nullptr;
    if (context != nullptr)
    {
        context->Output(text);
    }
}

CVector3* VectorCopy(CVector3* self, lua_State* L)
{
    OutputDeprecatedMessage(L, "Vector:copy( )");
    return NewVector(*self);
}

CRotation* VectorCopy(CRotation* self, lua_State* L)
{
    OutputDeprecatedMessage(L, "Vector:copy( )");
    CRotation* copy = NewRotation();
    if (copy != nullptr)
    {
        copy->Set(*self);
    }
    return copy;
}

const char* VectorToString(CVector3* self)
{
    // The buffer is shared by all calls, so the text must be used or copied before the next one. A
    // vector of 1, 0.5 and 0 gives "Vector: 1, 0.5, 0". The other static text buffers below follow
    // the same rule.
    static char s_Text[80];
    std::snprintf(s_Text, sizeof s_Text, "Vector: %1.6g, %1.6g, %1.6g", static_cast<double>(self->x),
                  static_cast<double>(self->y), static_cast<double>(self->z));
    return s_Text;
}

const char* RotationToString(CRotation* self)
{
    static char s_Text[80];
    std::snprintf(s_Text, sizeof s_Text, "Rotation: %1.6g, %1.6g, %1.6g", static_cast<double>(self->x),
                  static_cast<double>(self->y), static_cast<double>(self->z));
    return s_Text;
}

CColor* Set(CColor* self, double r, double g, double b, double a)
{
    self->Set(ToWholeNumber(r), ToWholeNumber(g), ToWholeNumber(b), ToWholeNumber(a));
    return self;
}

CColor* Set(CColor* self, const CColor& o)
{
    self->Set(o);
    return self;
}

const char* ColorToString(CColor* self)
{
    static char s_Text[80];
    std::snprintf(s_Text, sizeof s_Text, "Color: %ld, %ld, %ld, %ld", static_cast<long>(self->r),
                  static_cast<long>(self->g), static_cast<long>(self->b), static_cast<long>(self->a));
    return s_Text;
}

CColor* ColorCopy(CColor* self, lua_State* L)
{
    OutputDeprecatedMessage(L, "Color:copy( )");
    // Built from the channel values alone, so the copy starts without the listener of the
    // original.
    return NewValue<CColor>(COLOR_CLASS, static_cast<long>(self->r), static_cast<long>(self->g),
                            static_cast<long>(self->b), static_cast<long>(self->a));
}

CMatrix* MultiplyAffine(CMatrix* self, const CMatrix& m)
{
    self->MultiplyAffine(m);
    return self;
}

CMatrix* Transpose(CMatrix* self)
{
    self->Transpose();
    return self;
}

CMatrix* Identity(CMatrix* self)
{
    self->Identity();
    return self;
}

const char* MatrixToString(CMatrix* self)
{
    static char s_Text[256];
    TString elements;
    self->ToString(elements);
    if (elements.size() > 254)
    {
        elements.resize(254);
    }
    // The prefix takes 8 of the 256 bytes and the terminator 1, which leaves room for 247
    // characters of elements; snprintf cuts off the rest.
    std::snprintf(s_Text, sizeof s_Text, "Matrix: %s", elements.c_str());
    return s_Text;
}

CMatrix* MatrixSetData(CMatrix* self, float& m11, float& m12, float& m13, float& m14, float& m21, float& m22,
                       float& m23, float& m24, float& m31, float& m32, float& m33, float& m34, float& m41,
                       float& m42, float& m43, float& m44)
{
    // All sixteen numbers are read before self is overwritten, so arguments that refer to self's
    // own elements still give their old values.
    const float values[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
    *self = CMatrix(values);
    return self;
}

void MatrixSet(CMatrix* self, const CMatrix& o)
{
    self->Set(o);
}

CMatrix* MatrixCopy(CMatrix* self, lua_State* L)
{
    OutputDeprecatedMessage(L, "Matrix:copy( )");
    return NewValue<CMatrix>(MATRIX_CLASS, *self);
}

CMatrix* MatrixScale(CMatrix* self, float& x, float& y, float& z)
{
    self->Scale(CVector3(x, y, z));
    return self;
}

CMatrix* MatrixTranslate(CMatrix* self, float& x, float& y, float& z)
{
    self->Translate(CVector3(x, y, z));
    return self;
}

CMatrix* MatrixRotate(CMatrix* self, float& x, float& y, float& z)
{
    // Order code 12: about z first, then x, then y, for a row vector.
    CEulerAngles angles;
    angles.m_Angles = CVector3(x, y, z);
    angles.m_ulOrder = 12;
    self->Rotate(CQuaternion(angles));
    return self;
}

CMatrix* MatrixInvert(CMatrix* self)
{
    self->Invert();
    return self;
}

bool MatrixEquals(CMatrix* self, const CMatrix& o)
{
    return *self == o;
}

} // namespace ScriptValues

namespace
{

void Released(CVector3::INotify* listener, CVector3* value)
{
    listener->OnVector3Released(value);
}

void Released(CColor::INotify* listener, CColor* value)
{
    listener->OnColorReleased(value);
}

// The listener is told while the value still exists, so that it can compare the pointer and drop
// it; only then is the memory freed. Null is accepted and ignored.
template <class T> void CollectListened(T* value)
{
    if (value == nullptr)
    {
        return;
    }
    if (auto* listener = value->GetListener())
    {
        Released(listener, value);
    }
    FreeValue(value);
}

} // namespace

void CollectScriptValue(CVector3* value)
{
    CollectListened(value);
}

void CollectScriptValue(CRotation* value)
{
    CollectListened(value);
}

// Matrices have no listener, so nobody is told. A held matrix relies on its holder's Lua reference
// alone to stay alive.
void CollectScriptValue(CMatrix* value)
{
    if (value != nullptr)
    {
        FreeValue(value);
    }
}

void CollectScriptValue(CColor* value)
{
    CollectListened(value);
}

int RegisterOwned(lua_State* L, int index)
{
    // Something other than userdata, such as the nil pushed for a null pointer, has nothing to
    // collect and answers 0. The parentheses around the name keep a function-like macro of that
    // name from being expanded here.
    return lua_isuserdata(L, index) ? (tolua_register_gc)(L, index) : 0;
}

int OpenValueClasses(lua_State* L)
{
    OpenClass(L, &tolua_Vector3_open, "Vector", nullptr);
    OpenClass(L, &tolua_Rotation_open, "Rotation", nullptr);
    OpenClass(L, &tolua_Matrix_open, "Matrix",
              [](lua_State* S) { AddElements(S, std::make_integer_sequence<int, 16>()); });
    OpenClass(L, &tolua_Color_open, "Color",
              [](lua_State* S)
              {
                  tolua_variable(S, "r", &GetChannel<0>, &SetChannel<0>);
                  tolua_variable(S, "g", &GetChannel<1>, &SetChannel<1>);
                  tolua_variable(S, "b", &GetChannel<2>, &SetChannel<2>);
                  tolua_variable(S, "a", &GetChannel<3>, &SetChannel<3>);
              });
    return 0;
}

// --- held values ---------------------------------------------------------

void CLuaValueLink::OnVector3Changed(unsigned long id, CVector3* vector)
{
    if (m_pVectorOwner != nullptr)
    {
        m_pVectorOwner->OnVector3Changed(id, vector);
    }
}

void CLuaValueLink::OnVector3Released(CVector3* vector)
{
    // Only the value held at present is forgotten; the release of any other leaves the link
    // untouched. Clearing the pointer makes the next Get build a new value.
    if (vector == m_pValue)
    {
        m_pValue = nullptr;
    }
}

void CLuaValueLink::OnColorChanged(unsigned long id, CColor* color)
{
    if (m_pColorOwner != nullptr)
    {
        m_pColorOwner->OnColorChanged(id, color);
    }
}

void CLuaValueLink::OnColorReleased(CColor* color)
{
    if (color == m_pValue)
    {
        m_pValue = nullptr;
    }
}

namespace
{

// Ties each value type to its script class name and to the way a fresh one is made, so that
// CLuaHeldValue can be written once for all four.
template <class T> struct SValueClass;
template <> struct SValueClass<CVector3>
{
    static constexpr const char* name = ScriptValues::VECTOR_CLASS;
    static CVector3* Make() { return ScriptValues::NewVector(); }
};
template <> struct SValueClass<CRotation>
{
    static constexpr const char* name = ScriptValues::ROTATION_CLASS;
    static CRotation* Make() { return ScriptValues::NewRotation(); }
};
template <> struct SValueClass<CMatrix>
{
    static constexpr const char* name = ScriptValues::MATRIX_CLASS;
    static CMatrix* Make() { return ScriptValues::NewMatrix(); }
};
template <> struct SValueClass<CColor>
{
    static constexpr const char* name = ScriptValues::COLOR_CLASS;
    // A held colour starts with 255 in all four channels.
    static CColor* Make() { return NewValue<CColor>(ScriptValues::COLOR_CLASS, 255L, 255L, 255L, 255L); }
};

} // namespace

template <class T> CLuaHeldValue<T>::~CLuaHeldValue()
{
    if constexpr (!std::is_same_v<T, CMatrix>)
    {
        if (T* value = Peek())
        {
            // Scripts may keep the value after its holder is gone, so it must stop calling this
            // link. This comes before the reference is given up, while the value is sure to be
            // alive.
            value->SetListener(nullptr, 0);
        }
    }
    DeleteTagged(m_pReference);
}

// Returns the held value, making it on first use or after the collector has released the previous
// one. Null means an allocation failed. The stack is left as it was found.
template <class T> T* CLuaHeldValue<T>::Get(CLuaState& state)
{
    if (m_pValue != nullptr)
    {
        return Peek();
    }
    // With no value held, a reference may still remain from one that was released, so it goes
    // before a new one is made.
    DeleteTagged(m_pReference);
    T* value = SValueClass<T>::Make();
    if (value == nullptr)
    {
        return nullptr;
    }
    lua_State* L = state.GetState();
    // Lua owns the value from the push on; should the reference's
    // allocation fail, the collector frees it.
    tolua_pushusertype_and_takeownership(L, value, SValueClass<T>::name);
    // Refers to the value just pushed, at the top of the stack. Once the pop below removes that
    // slot, this reference is what keeps the value from being collected.
    m_pReference = new (static_cast<unsigned long>(sizeof(CLuaObject)), "CLuaObject", "VZLua_Values", "Get",
                        __LINE__) CLuaObject(state, -1L);
    lua_pop(L, 1);
    if (m_pReference == nullptr)
    {
        return nullptr;
    }
    if constexpr (!std::is_same_v<T, CMatrix>)
    {
        // The listener is set only after the reference exists, so a value given up above never
        // reports to this holder.
        value->SetListener(this, m_ulID);
    }
    m_pValue = value;
    return value;
}

// Leaves exactly one slot on the running thread's stack, the value or nil.
template <class T> void CLuaHeldValue<T>::Push(CLuaState& state)
{
    T* value = Get(state);
    if (value == nullptr)
    {
        lua_pushnil(state.GetState());
        return;
    }
    // Pushed without taking ownership, since Get already registered the value with the collector
    // when it made it.
    tolua_pushusertype(state.GetState(), value, SValueClass<T>::name);
}

// The members are defined in this source file, so other code can link only against the types
// instantiated here. A further type needs its own SValueClass as well as a line below.
template class CLuaHeldValue<CVector3>;
template class CLuaHeldValue<CRotation>;
template class CLuaHeldValue<CColor>;
template class CLuaHeldValue<CMatrix>;

} // namespace Vuzor
