#pragma once
// The script value classes Vector, Rotation, Matrix and Color over the
// runtime's CVector3, CRotation, CMatrix and CColor: the operations their
// bindings call (VZLua_Vector3.pkg, VZLua_Rotation.pkg, VZLua_Matrix.pkg,
// VZLua_Color.pkg), the collectors of values Lua owns, and CLuaHeldValue,
// with which a script object hands out a value of its own.
//
// Every value a script can reach belongs to Lua: `new` and `copy` push a
// free value with ownership taken, and a script object's value (a node's
// position, a text's colour) is pushed the same way. The object keeps its
// value alive with a reference and relays its changes; when the object goes
// away it unhooks the value, which the script may keep using as a free one,
// and when Lua frees a value first (as it may while the state closes) the
// object is told to forget it.
//
// Most methods return the object itself; tolua++ keeps one userdata per
// native address, so the result is the same Lua value as the object.
// tostring(value) comes from the text handler every script class gets
// (VZLua_ClassEvents), which calls the value's tostring member.
#include <lua.hpp>

#include <type_traits>

#include "ui/kernel/VZKernel_Math.h"
#include "ui/lua/VZLua_Object.h"

namespace Vuzor
{

// The functions the bindings call, by the names their error texts show.
namespace ScriptValues
{

constexpr const char* VECTOR_CLASS = "CVector3";
constexpr const char* ROTATION_CLASS = "CRotation";
constexpr const char* MATRIX_CLASS = "CMatrix";
constexpr const char* COLOR_CLASS = "CColor";

// New free values from the runtime's memory; null when it is exhausted.
CVector3* NewVector();
CVector3* NewVector(float x, float y, float z);
CVector3* NewVector(const CVector3& v);
CRotation* NewRotation();
CMatrix* NewMatrix();
CColor* NewColor(double r, double g, double b, double a);

// A script number as a whole number: the fraction dropped toward zero,
// beyond the 32-bit range the nearest end, not-a-number the lowest.
long ToWholeNumber(double v);

// Vector and rotation operations that answer the object itself.
template <class T> T* Set(T* self, float x, float y, float z)
{
    self->CVector3::Set(x, y, z);
    return self;
}
template <class T> T* Set(T* self, const T& o)
{
    self->CVector3::Set(o);
    return self;
}
CVector3* CrossProduct(CVector3* self, const CVector3& w);
CVector3* Normalize(CVector3* self);
CVector3* Minimize(CVector3* self, const CVector3& w);
CVector3* Maximize(CVector3* self, const CVector3& w);
CVector3* InterpolateLinear(CVector3* self, const CVector3& w, float t);
CVector3* Transform(CVector3* self, const CMatrix& m, bool translate);
CRotation* SetRotation(CRotation* self, const CRotation& r);
CRotation* LookAt(CRotation* self, const CVector3& d);

// Formed into a temporary, then assigned: r:add(r) doubles r.
template <class T> T* VectorAdd(T* self, const T& o)
{
    *static_cast<CVector3*>(self) = *self + o;
    return self;
}
template <class T> T* VectorSubtract(T* self, const T& o)
{
    *static_cast<CVector3*>(self) = *self - o;
    return self;
}
template <class T> T* VectorScale(T* self, float s)
{
    *static_cast<CVector3*>(self) = *self * s;
    return self;
}
bool VectorEquals(CVector3* self, const CVector3& o);
// Outputs the deprecation notice, then a free copy (a Rotation's copy is a
// Rotation); null when memory is exhausted.
CVector3* VectorCopy(CVector3* self, lua_State* L);
CRotation* VectorCopy(CRotation* self, lua_State* L);
// Texts in static buffers, valid until the next call of the same function.
const char* VectorToString(CVector3* self);
const char* RotationToString(CRotation* self);

CColor* Set(CColor* self, double r, double g, double b, double a);
CColor* Set(CColor* self, const CColor& o);
const char* ColorToString(CColor* self);
CColor* ColorCopy(CColor* self, lua_State* L);

CMatrix* MultiplyAffine(CMatrix* self, const CMatrix& m);
CMatrix* Transpose(CMatrix* self);
CMatrix* Identity(CMatrix* self);
const char* MatrixToString(CMatrix* self);
// The sixteen numbers stay as given and the bindings hand them back.
CMatrix* MatrixSetData(CMatrix* self, float& m11, float& m12, float& m13, float& m14, float& m21, float& m22,
                       float& m23, float& m24, float& m31, float& m32, float& m33, float& m34, float& m41,
                       float& m42, float& m43, float& m44);
void MatrixSet(CMatrix* self, const CMatrix& o);
CMatrix* MatrixCopy(CMatrix* self, lua_State* L);
CMatrix* MatrixScale(CMatrix* self, float& x, float& y, float& z);
CMatrix* MatrixTranslate(CMatrix* self, float& x, float& y, float& z);
// Radians; the rotation applies after the matrix.
CMatrix* MatrixRotate(CMatrix* self, float& x, float& y, float& z);
CMatrix* MatrixInvert(CMatrix* self);
bool MatrixEquals(CMatrix* self, const CMatrix& o);

// The deprecation notice of the copy methods, to the Lua context's output
// (none when the state belongs to no context).
void OutputDeprecatedMessage(lua_State* L, const char* method);

} // namespace ScriptValues

// Collectors of Lua-owned values: a listener still attached is told first.
void CollectScriptValue(CVector3* value);
void CollectScriptValue(CRotation* value);
void CollectScriptValue(CMatrix* value);
void CollectScriptValue(CColor* value);

// Lua takes ownership of the object at index (tolua++'s registration for
// collection); nil, pushed for a value that could not be made, is left be.
int RegisterOwned(lua_State* L, int index);

// Opens Vector, Rotation, Matrix and Color in a state.
int OpenValueClasses(lua_State* L);

// Relays the changes of a held value to its owner and forgets the value
// when Lua frees it.
class CLuaValueLink : public CVector3::INotify, public CColor::INotify
{
public:
    void OnVector3Changed(unsigned long id, CVector3* vector) override;
    void OnVector3Released(CVector3* vector) override;
    void OnColorChanged(unsigned long id, CColor* color) override;
    void OnColorReleased(CColor* color) override;

protected:
    CVector3::INotify* m_pVectorOwner = nullptr;
    CColor::INotify* m_pColorOwner = nullptr;
    void* m_pValue = nullptr;
};

// A value of type T (CVector3, CRotation, CColor or CMatrix) that a script
// object hands out: made on first use, owned by Lua, kept alive while the
// holder lives. Vectors, rotations and colours report every change to the
// owner with the id (the owner refreshes them with notification off);
// matrices have no listener and the owner is null. The holder drops a
// reference into its state, so it goes before the state closes or while it
// closes (in a finaliser, as the script objects do), never after.
template <class T> class CLuaHeldValue : public CLuaValueLink
{
public:
    template <class Owner> CLuaHeldValue(Owner* owner, unsigned long id) : m_ulID(id)
    {
        if constexpr (std::is_base_of_v<CVector3, T>)
        {
            m_pVectorOwner = owner;
        }
        else if constexpr (std::is_same_v<T, CColor>)
        {
            m_pColorOwner = owner;
        }
    }
    // Unhooks the value, which a script may go on using as a free one.
    ~CLuaHeldValue();
    CLuaHeldValue(const CLuaHeldValue&) = delete;
    CLuaHeldValue& operator=(const CLuaHeldValue&) = delete;

    // The value, made in state on first use; null when memory is exhausted.
    T* Get(CLuaState& state);
    // Pushes the value's userdata (nil when it cannot be made).
    void Push(CLuaState& state);
    // The value if it exists, without making it.
    T* Peek() const { return static_cast<T*>(m_pValue); }

private:
    unsigned long m_ulID;
    CLuaObject* m_pReference = nullptr;
};

extern template class CLuaHeldValue<CVector3>;
extern template class CLuaHeldValue<CRotation>;
extern template class CLuaHeldValue<CColor>;
extern template class CLuaHeldValue<CMatrix>;

} // namespace Vuzor
