#pragma once
// The script object of a node-like element, script class Node (derived
// from Element): the transform attributes as live values. position, scale,
// pivot and positionVelocity are Vectors, rotation and rotationVelocity
// Rotations: each is made on the first read that finds the attribute on
// the element itself, refreshed from the element on every read, and every
// change a script makes to it is written to the element at once (one write
// per change, so the attribute triggers see it). lastGlobalTransform and
// localTransform are Matrices set from the node facade on every read;
// changing them changes nothing on the element. calcBBox and calcBBoxSelf
// write the box of the node with or without its descendants into two
// Vectors, which keep their values when there is no geometry.
//
// The values belong to Lua and are kept alive by the object; when the
// object goes it unhooks them, so a script that kept one holds a free value
// that writes nowhere. A change arriving after the element is destroyed is
// dropped.
//
// Model and Scene are Nodes with classes of their own.
#include "ui/kernel/VZKernel_Math.h"
#include "ui/lua/VZLua_ObjectElement.h"
#include "ui/lua/VZLua_Values.h"

namespace Vuzor
{

class CLuaObjectNode : public CLuaObjectElement, public CVector3::INotify
{
public:
    static constexpr const char* CLASS_NAME = "CLuaObjectNode";

    CLuaObjectNode(CLuaState& state, void* const& id);
    ~CLuaObjectNode() override;

    const char* GetLuaObjectName() const override { return CLASS_NAME; }

    // The value of a member, refreshed; null when the element does not hold
    // the attribute and the value was never made.
    CVector3* Position() { return Read(m_Position); }
    CRotation* Rotation() { return Read(m_Rotation); }
    CVector3* Scale() { return Read(m_Scale); }
    CVector3* Pivot() { return Read(m_Pivot); }
    CVector3* PositionVelocity() { return Read(m_PositionVelocity); }
    CRotation* RotationVelocity() { return Read(m_RotationVelocity); }
    CMatrix* GlobalTransform();
    CMatrix* LocalTransform();

    // Script members.
    CVector3* get_position() { return Position(); }
    CRotation* get_rotation() { return Rotation(); }
    CVector3* get_scale() { return Scale(); }
    CVector3* get_pivot() { return Pivot(); }
    CVector3* get_positionVelocity() { return PositionVelocity(); }
    CRotation* get_rotationVelocity() { return RotationVelocity(); }
    CMatrix* get_lastGlobalTransform() { return GlobalTransform(); }
    CMatrix* get_localTransform() { return LocalTransform(); }
    void set_position(CVector3* value) { Assign(m_Position, value); }
    void set_rotation(CRotation* value) { Assign(m_Rotation, value); }
    void set_scale(CVector3* value) { Assign(m_Scale, value); }
    void set_pivot(CVector3* value) { Assign(m_Pivot, value); }
    void set_positionVelocity(CVector3* value) { Assign(m_PositionVelocity, value); }
    void set_rotationVelocity(CRotation* value) { Assign(m_RotationVelocity, value); }
    void calcBBox(CVector3& min, CVector3& max);
    void calcBBoxSelf(CVector3& min, CVector3& max);

    // Sets vector from the element's own 4-float attribute id, without
    // notifying.
    void SyncVector(unsigned long id, CVector3* vector);
    // Writes a changed value to the element.
    void OnVector3Changed(unsigned long id, CVector3* vector) override;

private:
    template <class T> struct SBound
    {
        std::uint32_t key;
        CLuaHeldValue<T> value;
    };
    template <class T> T* Read(SBound<T>& bound);
    template <class T> void Assign(SBound<T>& bound, T* value);
    void WriteBox(bool withChildren, CVector3& min, CVector3& max);

    SBound<CVector3> m_Position;
    SBound<CRotation> m_Rotation;
    SBound<CVector3> m_Scale;
    SBound<CVector3> m_Pivot;
    SBound<CVector3> m_PositionVelocity;
    SBound<CRotation> m_RotationVelocity;
    CLuaHeldValue<CMatrix> m_GlobalTransform;
    CLuaHeldValue<CMatrix> m_LocalTransform;
};

// Models and scenes are nodes under classes of their own, adding no
// members. A scene object is pushed as a Node; pushed again as a Scene it
// becomes one (tolua++ moves a value to the more specialised class).
class CLuaObjectModel : public CLuaObjectNode
{
public:
    static constexpr const char* CLASS_NAME = "CLuaObjectModel";
    using CLuaObjectNode::CLuaObjectNode;
    const char* GetLuaObjectName() const override { return CLASS_NAME; }
};

class CLuaObjectScene : public CLuaObjectNode
{
public:
    static constexpr const char* CLASS_NAME = "CLuaObjectScene";
    using CLuaObjectNode::CLuaObjectNode;
};

// Opens Node, Model and Scene.
int OpenNodeClass(lua_State* L);

} // namespace Vuzor
