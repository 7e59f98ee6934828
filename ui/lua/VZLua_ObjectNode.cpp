/*
 * Keeps a node's transform attributes and the Lua values that stand for them in step. A script
 * read goes through Read, which makes the value if needed and refreshes it with SyncVector; a
 * script change comes back through OnVector3Changed, which writes the element. The refresh must
 * not notify, or the two directions would feed each other. Matrices and boxes are computed by the
 * node facade and only flow outwards.
 */
#include "ui/lua/VZLua_ObjectNode.h"

#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/kernel/VZKernel_Kernel.h"

// Generated from VZLua_ObjectNode.pkg.
int tolua_ObjectNode_open(lua_State* L);

namespace Vuzor
{

// Each key is given twice: once for Read to look the attribute up, and once to the held value as
// the id that OnVector3Changed uses as its key. The matrices get 0 because no attribute stands
// behind them.
CLuaObjectNode::CLuaObjectNode(CLuaState& state, void* const& id)
    : CLuaObjectElement(state, id), m_Position{ATTRIB_NODE_POSITION_ID, {this, ATTRIB_NODE_POSITION_ID}},
      m_Rotation{ATTRIB_NODE_ROTATION_ID, {this, ATTRIB_NODE_ROTATION_ID}},
      m_Scale{ATTRIB_NODE_SCALE_ID, {this, ATTRIB_NODE_SCALE_ID}}, m_Pivot{ATTRIB_NODE_PIVOT_ID,
                                                                           {this, ATTRIB_NODE_PIVOT_ID}},
      m_PositionVelocity{ATTRIB_NODE_POSITIONVELOCITY_ID, {this, ATTRIB_NODE_POSITIONVELOCITY_ID}},
      m_RotationVelocity{ATTRIB_NODE_ROTATIONVELOCITY_ID, {this, ATTRIB_NODE_ROTATIONVELOCITY_ID}},
      m_GlobalTransform(this, 0), m_LocalTransform(this, 0)
{
}

CLuaObjectNode::~CLuaObjectNode() = default;

// Once made, a value is returned even if the attribute has since gone; it then keeps its last
// numbers, since SyncVector finds nothing to copy.
template <class T> T* CLuaObjectNode::Read(SBound<T>& bound)
{
    CElement& element = GetElement();
    void* owner = nullptr;
    if (bound.value.Peek() == nullptr && element.Has(bound.key, GRAPH_NONE, owner))
    {
        bound.value.Get(GetState());
    }
    T* value = bound.value.Peek();
    if (value != nullptr)
    {
        SyncVector(bound.key, value);
    }
    return value;
}

// Copies the numbers and not the object, so after a.position = b.position the two nodes still have
// separate vectors. A null value, or an attribute for which Read gives null, makes this do
// nothing.
template <class T> void CLuaObjectNode::Assign(SBound<T>& bound, T* value)
{
    T* held = Read(bound);
    if (held != nullptr && value != nullptr)
    {
        // Notifies, which writes the attribute.
        held->CVector3::Set(*value);
    }
}

// The members inlined in the header use these.
template CVector3* CLuaObjectNode::Read(SBound<CVector3>&);
template CRotation* CLuaObjectNode::Read(SBound<CRotation>&);
template void CLuaObjectNode::Assign(SBound<CVector3>&, CVector3*);
template void CLuaObjectNode::Assign(SBound<CRotation>&, CRotation*);

void CLuaObjectNode::SyncVector(unsigned long id, CVector3* vector)
{
    CElement& element = GetElement();
    const auto key = static_cast<std::uint32_t>(id);
    _VECTOR4 stored{};
    void* owner = nullptr;
    // The type is checked first because Get fills a _VECTOR4; an attribute of another type leaves
    // the vector alone.
    if (element.GetType(key, GRAPH_NONE) == VT_VECTOR4 && element.Get(key, stored, GRAPH_NONE, owner))
    {
        // Plain field writes, since Set would notify and turn each read into a write of the
        // attribute.
        vector->x = stored.x;
        vector->y = stored.y;
        vector->z = stored.z;
    }
}

void CLuaObjectNode::OnVector3Changed(unsigned long id, CVector3* vector)
{
    if (CElement* element = FindLiveElement())
    {
        element->Set(static_cast<std::uint32_t>(id), _VECTOR4{vector->x, vector->y, vector->z, vector->w});
    }
}

CMatrix* CLuaObjectNode::GlobalTransform()
{
    CElement& element = GetElement();
    // The held matrix is overwritten in place, so a script that kept an earlier result sees it
    // change with the next read.
    CMatrix* matrix = m_GlobalTransform.Get(GetState());
    if (matrix != nullptr)
    {
        *matrix = CNodeFacade::GetGlobalTransform(element);
    }
    return matrix;
}

CMatrix* CLuaObjectNode::LocalTransform()
{
    CElement& element = GetElement();
    CMatrix* matrix = m_LocalTransform.Get(GetState());
    if (matrix != nullptr)
    {
        *matrix = CNodeFacade::GetLocalTransform(element);
    }
    return matrix;
}

void CLuaObjectNode::WriteBox(bool withChildren, CVector3& min, CVector3& max)
{
    CElement& element = GetElement();
    CBBox box;
    const bool found = withChildren ? CNodeFacade::CalcBBox(element, true, *GetKernel().GetElementHub(), box)
                                    : CNodeFacade::CalcBBoxSelf(element, *GetKernel().GetElementHub(), box);
    // Both corners are written or neither. Min goes first, so one vector passed for both ends up
    // holding the maximum.
    if (found && !box.IsEmpty())
    {
        min.Set(box.m_Min);
        max.Set(box.m_Max);
    }
}

void CLuaObjectNode::calcBBox(CVector3& min, CVector3& max)
{
    WriteBox(true, min, max);
}

void CLuaObjectNode::calcBBoxSelf(CVector3& min, CVector3& max)
{
    WriteBox(false, min, max);
}

int OpenNodeClass(lua_State* L)
{
    // Registers the three classes, so it has to come before the loop that looks them up by name.
    tolua_ObjectNode_open(L);
    for (const char* name : {"Node", "Model", "Scene"})
    {
        WithdrawDelete(L, name);
    }
    return 0;
}

} // namespace Vuzor
