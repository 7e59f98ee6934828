/*
 * Lets Lua scripts use one kernel element through an object that knows it by id and looks it up
 * again for each use, because the element can be deleted while a script still holds the object.
 * GetElement is the common way in and raises a script error once the element is gone. Property
 * calls turn attributes into Lua values and back, child searches walk the direct children, and
 * cloning copies a subtree. Events and change handlers are registered with the context; functions
 * assigned as properties are also kept in m_Handlers, so that the destructor can withdraw them.
 */
#include "ui/lua/VZLua_ObjectElement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Numbers/plNumbers_Whole.h"
#include "ui/events/VZEvents_Facade.h"
#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_Time.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/lua/VZLua_Object.h"
#include "ui/lua/VZLua_ObjectEvent.h"
#include "ui/lua/VZLua_TimeContext.h"
#include "ui/lua/VZLua_Values.h"

// Generated from VZLua_ObjectElement.pkg.
int tolua_ObjectElement_open(lua_State* L);

namespace Vuzor
{

// The one text for a dead element, raised by GetElement, ElementArgument and TargetID alike.
const char* const CLuaObjectElement::DEAD_ELEMENT = "Element no longer exists";

namespace
{

constexpr const char* TYPE_NAME = "type";

// The value type of an attribute the element itself holds; VT_NONE when it
// does not hold it (a declared attribute never set is not held).
std::uint32_t HeldType(const CElement& element, std::uint32_t key)
{
    void* owner = nullptr;
    return element.Has(key, GRAPH_NONE, owner) ? element.GetType(key, GRAPH_NONE) : std::uint32_t{VT_NONE};
}

// Whether a script value is made of the 8-bit integer attributes: reading
// one attribute by name gives them as numbers, while the list of the
// children's values leaves them out (nil).
enum class EightBit : bool
{
    AsNil,
    AsNumber,
};

// An attribute the element holds as a script value: booleans, the 16- and
// 32-bit integers, floats, strings and, as `eightBit` says, the 8-bit
// integers; nil for any other type or when the element does not hold it.
void HeldValue(const CElement& element, std::uint32_t key, SLuaVariant& value, EightBit eightBit)
{
    static const TString s_None;
    const std::uint32_t type = HeldType(element, key);
    if ((type == VT_INT8 || type == VT_UINT8) && eightBit == EightBit::AsNil)
    {
        CLuaVariant::SetNil(value);
        return;
    }
    switch (type)
    {
    case VT_BOOL:
        CLuaVariant::Set(value, element.Boolean(key, false, GRAPH_NONE));
        break;
    case VT_INT8:
        CLuaVariant::Set(value, static_cast<float>(element.GetOr(key, std::int8_t{0}, GRAPH_NONE)));
        break;
    case VT_UINT8:
        CLuaVariant::Set(value, static_cast<float>(element.UInt8(key, 0, GRAPH_NONE)));
        break;
    case VT_INT16:
        CLuaVariant::Set(value, static_cast<float>(element.Int16(key, 0, GRAPH_NONE)));
        break;
    case VT_INT32:
        // Script numbers are passed on as floats, so a 32-bit integer beyond 2^24 may be rounded:
        // 16777217 reads as 16777216.
        CLuaVariant::Set(value, static_cast<float>(element.Int32(key, 0, GRAPH_NONE)));
        break;
    case VT_UINT16:
        CLuaVariant::Set(value, static_cast<float>(element.UInt16(key, 0, GRAPH_NONE)));
        break;
    case VT_UINT32:
        CLuaVariant::Set(value, static_cast<float>(element.UInt32(key, 0, GRAPH_NONE)));
        break;
    case VT_FLOAT:
        CLuaVariant::Set(value, element.Float(key, 0.0f, GRAPH_NONE));
        break;
    case VT_STRING:
        CLuaVariant::Set(value, element.String(key, s_None, GRAPH_NONE));
        break;
    default:
        CLuaVariant::SetNil(value);
        break;
    }
}

// The value types a property reads.
bool IsScriptType(std::uint32_t type)
{
    // Leans on the order of the VT_ constants: everything from VT_BOOL to VT_FLOAT counts as
    // readable, and strings are tested apart. A type in that range without a case in HeldValue
    // would read as nil.
    return (type >= VT_BOOL && type <= VT_FLOAT) || type == VT_STRING;
}

// The attribute through which an asset of this type refers to the buffer
// element that holds its shared attributes; VT_NONE for none.
std::uint32_t BufferReference(const STypeInfo2& type)
{
    // The result is an attribute index, with VT_NONE borrowed to say that there is none.
    // GetCustomProperty must test for that before using it as a key.
    if (type.IsKindOf(TYPEID_MODEL))
    {
        return ATTRIB_MODEL_MODELBUFREF_ID;
    }
    if (type.IsKindOf(TYPEID_BEHAVIOR))
    {
        return ATTRIB_BEHAVIOR_SCRIPTBUFREF_ID;
    }
    if (type.IsKindOf(TYPEID_IMAGEBASE))
    {
        return ATTRIB_IMAGEBASE_IMAGEBUFREF_ID;
    }
    return VT_NONE;
}

} // namespace

// The state's context data must already be a CLuaContext, as the cast checks nothing.
CLuaObjectElement::CLuaObjectElement(CLuaState& state, void* const& id)
    : m_pState(&state), m_pContext(static_cast<CLuaContext*>(state.GetContextData())), m_ID(id),
      m_TimeContextRef(state)
{
}

CLuaObjectElement::CLuaObjectElement(lua_State* L)
    : CLuaObjectElement(*CLuaState::GetLuaState(L), reinterpret_cast<void* const&>(ID_NONE))
{
}

// Breaks the links that would otherwise still lead to this object. Handlers can be withdrawn only
// while the context has a presentation.
CLuaObjectElement::~CLuaObjectElement()
{
    if (m_pTimeContext != nullptr)
    {
        // The time context was given a reference to this object but belongs to Lua, which may keep
        // it longer, so it has to be told.
        m_pTimeContext->Detach();
    }
    CPresentation* presentation = m_pContext->GetPresentation();
    for (const auto& [name, handler] : m_Handlers)
    {
        if (presentation != nullptr)
        {
            m_pContext->Unregister(*presentation, m_ID, name.c_str(), m_ID, handler);
        }
    }
}

// Drops the cached pointer, so that the next getTimeContext makes a new object and the destructor
// no longer calls Detach on the old one.
void CLuaObjectElement::ForgetTimeContext()
{
    m_pTimeContext = nullptr;
}

// m_Handlers keeps one function per name. If the name is already there, the stored function is
// registered again and the new value is not used, so replacing a handler needs UnregisterForEvent
// first, as SetCustomProperty does. A value that is not a function is ignored.
void CLuaObjectElement::RegisterForEvent(const char* name, lua_Object value)
{
    if (value == 0 || !lua_isfunction(L(), value) || m_pContext->GetPresentation() == nullptr)
    {
        return;
    }
    auto found = m_Handlers.find(TString(name));
    if (found == m_Handlers.end())
    {
        found = m_Handlers.emplace(TString(name), CLuaFunction(*m_pState, value)).first;
    }
    // The element is both the target of the event and the listener here, hence m_ID twice.
    m_pContext->Register(*m_pContext->GetPresentation(), m_ID, name, m_ID, found->second);
}

void CLuaObjectElement::UnregisterForEvent(const char* name)
{
    const TString key(name);
    // Erasing makes the iterator invalid, so the name is looked up afresh each time round. The
    // entry is erased even when there is no presentation to withdraw it from.
    for (auto found = m_Handlers.find(key); found != m_Handlers.end(); found = m_Handlers.find(key))
    {
        if (m_pContext->GetPresentation() != nullptr)
        {
            m_pContext->Unregister(*m_pContext->GetPresentation(), m_ID, name, m_ID, found->second);
        }
        m_Handlers.erase(found);
    }
}

// The destructor is run by hand because Free only takes back the memory; without that call the
// handlers and the time context would keep their links to this object.
void CLuaObjectElement::Collect(CLuaObjectElement* object)
{
    if (object != nullptr)
    {
        object->~CLuaObjectElement();
        GetGlobalMemoryManager().Free(object, 0);
    }
}

lua_State* CLuaObjectElement::L() const
{
    return m_pState->GetState();
}

CKernel& CLuaObjectElement::GetKernel()
{
    return m_pContext->GetKernel();
}

// Gives null instead of raising, which leaves the choice to the caller. An object marked dead
// stays so, whatever the kernel says about its id.
CElement* CLuaObjectElement::FindLiveElement()
{
    return !m_bDead && GetKernel().HasElement(m_ID) ? GetKernel().GetElement(m_ID) : nullptr;
}

// SetError must not return here, since the dereference below has no check of its own. The
// reference should not be kept across calls that run triggers or handlers, because these may
// delete the element.
CElement& CLuaObjectElement::GetElement()
{
    CElement* element = FindLiveElement();
    if (element == nullptr)
    {
        m_pState->SetError(DEAD_ELEMENT);
    }
    return *element;
}

// Returns the stack index of the nil, which is how lua_Object results are handed back here. That
// differs from 0, which stands for an argument that was not given.
lua_Object CLuaObjectElement::PushNil()
{
    lua_pushnil(L());
    return lua_gettop(L());
}

const char* CLuaObjectElement::get_type()
{
    return GetElement().GetTypeInfo()->name;
}

// The whole id rather than its low 32 bits: ids pass 2^31 once 2^30
// elements have been made, and the number must still name this element
// (getByID, and its text, give it back exactly).
double CLuaObjectElement::get_id()
{
    // Called for its check alone: a dead element raises the error instead of giving out its old
    // id.
    GetElement();
    return static_cast<double>(reinterpret_cast<std::uintptr_t>(m_ID));
}

bool CLuaObjectElement::get_active()
{
    // An element that does not hold the attribute counts as active.
    return GetElement().Boolean(ATTRIB_ELEMENT_ACTIVE_ID, true, GRAPH_NONE);
}

void CLuaObjectElement::set_active(bool active)
{
    GetElement().Set(ATTRIB_ELEMENT_ACTIVE_ID, active);
}

bool CLuaObjectElement::get_globalactive()
{
    return CNodeFacade::GetActive(GetElement());
}

// Only the transparent kind has an opacity; in other types the attribute
// index means something else or nothing, so they read 0 and ignore writes.
float CLuaObjectElement::get_opacity()
{
    CElement& element = GetElement();
    return element.GetTypeInfo()->IsKindOf(TYPEID_TRANSPARENT)
               ? element.Float(ATTRIB_TRANSPARENT_OPACITY_ID, 0.0f, GRAPH_NONE)
               : 0.0f;
}

void CLuaObjectElement::set_opacity(float opacity)
{
    CElement& element = GetElement();
    if (element.GetTypeInfo()->IsKindOf(TYPEID_TRANSPARENT))
    {
        element.Set(ATTRIB_TRANSPARENT_OPACITY_ID, opacity);
    }
}

// An element without a parent gives null; otherwise the context supplies the script object for the
// parent's id.
CLuaObjectElement* CLuaObjectElement::get_parent()
{
    CElement& element = GetElement();
    CElement* parent = element.GetParent();
    if (parent == nullptr)
    {
        return nullptr;
    }
    return m_pContext->GetLuaObjectElement(parent->GetID());
}

bool CLuaObjectElement::get_timeindependent()
{
    return CTimeFacade::IsTimeIndependent(GetElement());
}

// Builds type name, asset name and hexadecimal id: an asset of type Model named Hero with id 31
// gives "Model: Hero(1f)", and an element that is no asset has nothing between the colon's space
// and the bracket. The text is kept in m_Text, so the returned characters last only until the next
// call on this object.
const char* CLuaObjectElement::ToString()
{
    CElement& element = GetElement();
    char id[32];
    std::snprintf(id, sizeof id, "%" PRIxPTR, reinterpret_cast<std::uintptr_t>(m_ID));
    static const TString s_None;
    const TString& name = element.GetTypeInfo()->IsKindOf(TYPEID_ASSET)
                              ? element.String(ATTRIB_ASSET_NAME_ID, s_None, GRAPH_NONE)
                              : s_None;
    m_Text = element.GetTypeInfo()->name;
    m_Text += ": ";
    m_Text += name;
    m_Text += "(";
    m_Text += id;
    m_Text += ")";
    return m_Text.c_str();
}

// Compares ids alone, so two objects for the same element are equal, and no error is raised when
// the element is gone.
bool CLuaObjectElement::operator==(CLuaObjectElement& other)
{
    return m_ID == other.m_ID;
}

// Walks the same iterator as getChildByIndex, so the count is also the highest index that finds a
// child there.
int CLuaObjectElement::getNumChildren()
{
    int count = 0;
    for (CElementChildrenIterator it(&GetElement()); !it.IsDone(); ++it)
    {
        ++count;
    }
    return count;
}

lua_Object CLuaObjectElement::getChildByIndex(double index)
{
    // An index beyond the integers (or not a number) names no child.
    std::int32_t wanted = 0;
    // Indices start at 1, as in Lua. A refused index returns before GetElement is reached, so it
    // gives nil even for a dead element.
    if (!pl::wholeNumber(index, wanted) || wanted < 1)
    {
        return PushNil();
    }
    int at = 1;
    for (CElementChildrenIterator it(&GetElement()); !it.IsDone(); ++it, ++at)
    {
        if (at == wanted)
        {
            // Called for the object it leaves on top of the Lua stack, whose index is the result.
            m_pContext->GetLuaObjectElement(it.Get()->GetID());
            return lua_gettop(L());
        }
    }
    return PushNil();
}

// Compares without converting: a boolean matches only a VT_BOOL attribute, a number only VT_FLOAT
// and a string only VT_STRING, so an integer attribute is not found by a number. With typeTest,
// the name "type" and a string value are first tried against the child's type; if that fails, an
// attribute of that name may still match.
bool CLuaObjectElement::Matches(CElement& child, const char* name, lua_Object value, bool typeTest)
{
    const int type = value != 0 ? lua_type(L(), value) : LUA_TNONE;
    if (typeTest && std::strcmp(name, TYPE_NAME) == 0 && type == LUA_TSTRING)
    {
        if (child.GetTypeInfo()->typeHash ==
            CAttributeTypeManager::ConvertNameToTypeHash(lua_tostring(L(), value)))
        {
            return true;
        }
    }
    const std::uint32_t key = child.TryConvertToIndex(CHash::Hash(name));
    const std::uint32_t code = HeldType(child, key);
    void* owner = nullptr;
    switch (type)
    {
    case LUA_TBOOLEAN:
    {
        bool held = false;
        return code == VT_BOOL && child.Get(key, held, GRAPH_NONE, owner) &&
               held == (lua_toboolean(L(), value) != 0);
    }
    case LUA_TNUMBER:
    {
        float held = 0.0f;
        // The stored float is widened rather than the script number narrowed. A stored 0.5 equals
        // 0.5, but a stored 0.1f does not equal the script's 0.1, because the two are different
        // doubles.
        return code == VT_FLOAT && child.Get(key, held, GRAPH_NONE, owner) &&
               static_cast<double>(held) == lua_tonumber(L(), value);
    }
    case LUA_TSTRING:
    {
        if (code != VT_STRING)
        {
            return false;
        }
        static const TString s_None;
        const TString& held = child.String(key, s_None, GRAPH_NONE);
        std::size_t length = 0;
        const char* text = lua_tolstring(L(), value, &length);
        // Length and bytes are compared, so a zero byte inside a Lua string does not end the
        // comparison early.
        return held.size() == length && std::memcmp(held.data(), text, length) == 0;
    }
    default:
        return false;
    }
}

// Gives the first match in child order, looking at direct children only, and nil when there is
// none.
lua_Object CLuaObjectElement::getChildWithValue(const char* name, lua_Object value)
{
    // A nil name (tolua++ lets it through as a null string) names no
    // attribute that a child holds.
    name = name != nullptr ? name : "";
    for (CElementChildrenIterator it(&GetElement()); !it.IsDone(); ++it)
    {
        if (Matches(*it.Get(), name, value, true))
        {
            m_pContext->GetLuaObjectElement(it.Get()->GetID());
            return lua_gettop(L());
        }
    }
    return PushNil();
}

// Stores what pick yields for the direct children under 1, 2, 3 and so on; a child that pick turns
// down uses up no index. An absent table gives nil and a value that is not a table is returned as
// it came, both before the element is looked up. The loop clears nothing from a table that already
// has entries.
template <class Pick> lua_Object CLuaObjectElement::FillFromChildren(lua_Object table, Pick pick)
{
    if (table == 0)
    {
        return PushNil();
    }
    if (!lua_istable(L(), table))
    {
        return table;
    }
    CElement& element = GetElement();
    CLuaTable result(*m_pState, table);
    long count = 0;
    for (CElementChildrenIterator it(&element); !it.IsDone(); ++it)
    {
        // pick may leave an object on the Lua stack. Restoring the top after the value is stored
        // keeps the stack from growing with the number of children. A pick that returns false must
        // leave the stack as it found it, since the restore is then skipped.
        const int top = lua_gettop(L());
        SLuaVariant value;
        if (!pick(*it.Get(), value))
        {
            continue;
        }
        SLuaVariant key;
        CLuaVariant::Set(key, ++count);
        result.SetValue(key, value);
        lua_settop(L(), top);
    }
    result.SetN(count);
    return table;
}

lua_Object CLuaObjectElement::getChildrenWithValue(const char* name, lua_Object value, lua_Object table)
{
    // A nil name (tolua++ lets it through as a null string) names no
    // attribute that a child holds.
    name = name != nullptr ? name : "";
    // A type test that fails is not followed by an attribute test here.
    const bool byType =
        std::strcmp(name, TYPE_NAME) == 0 && value != 0 && lua_type(L(), value) == LUA_TSTRING;
    return FillFromChildren(table,
                            [&](CElement& child, SLuaVariant& object)
                            {
                                const bool match = byType ? child.GetTypeInfo()->typeHash ==
                                                                CAttributeTypeManager::ConvertNameToTypeHash(
                                                                    lua_tostring(L(), value))
                                                          : Matches(child, name, value, false);
                                if (match)
                                {
                                    // The object is pushed first, and Pull then takes it from the
                                    // top of the stack (-1) into the variant.
                                    m_pContext->GetLuaObjectElement(child.GetID());
                                    CLuaVariant::Pull(*m_pState, -1, object);
                                }
                                return match;
                            });
}

lua_Object CLuaObjectElement::getChildValuesFor(const char* name, lua_Object table)
{
    // A nil name (tolua++ lets it through as a null string) names no
    // attribute that a child holds.
    name = name != nullptr ? name : "";
    const bool byType = std::strcmp(name, TYPE_NAME) == 0;
    return FillFromChildren(table,
                            [&](CElement& child, SLuaVariant& value)
                            {
                                if (byType)
                                {
                                    CLuaVariant::Set(value, child.GetTypeInfo()->name);
                                }
                                else
                                {
                                    HeldValue(child, child.TryConvertToIndex(CHash::Hash(name)), value,
                                              EightBit::AsNil);
                                }
                                // A child without a readable value still takes its index, with nil
                                // as the value, so the places agree with getChildByIndex: children
                                // holding 5, nothing and 7 fill places 1 and 3 and give a count of
                                // 3.
                                return true;
                            });
}

// Tells an argument left out from an explicit nil. One left out (index 0) gives this element's
// parent or ID_NONE, as absentIsParent says, while nil gives ID_NONE in both cases. A value that
// is not an Element object raises the error passed in, and a dead one raises DEAD_ELEMENT; neither
// SetError may return, as object is used right after.
void* CLuaObjectElement::ElementArgument(lua_Object index, int error, bool absentIsParent)
{
    if (index == 0)
    {
        return absentIsParent ? m_pContext->GetPresentation()->GetParent(m_ID) : ID_NONE;
    }
    if (lua_isnil(L(), index))
    {
        return ID_NONE;
    }
    auto* object = static_cast<CLuaObjectElement*>(CLuaUtils::GetUserData(*m_pState, CLASS_NAME, index));
    if (object == nullptr)
    {
        m_pContext->SetError(static_cast<E_LUAERRORIDS>(error));
    }
    if (object->IsDead())
    {
        m_pState->SetError(DEAD_ELEMENT);
    }
    return object->GetID();
}

lua_Object CLuaObjectElement::clone(bool shallow, lua_Object parent, lua_Object excluded)
{
    CElement& element = GetElement();
    // Without a parent argument the copy joins the source's own parent; with nil it stays
    // unattached. Both arguments are resolved before any copying, so a wrong one raises its error
    // with nothing made yet.
    void* const parentID = ElementArgument(parent, E_LUAERROR_PARENTNOTNODE, true);
    void* const excludedID = ElementArgument(excluded, E_LUAERROR_INVALIDELEMENT, false);
    // The copy is made in this script's presentation.
    m_pContext->CheckSamePresentation(parentID, ID_NONE);
    void* const copy = CreateClone(element, shallow, parentID, excludedID);
    if (copy == nullptr)
    {
        return PushNil();
    }
    m_pContext->GetLuaObjectElement(copy);
    return lua_gettop(L());
}

// Works through a stack of pending sources instead of recursing. For A with children B and C,
// where B has a child D, the copies are made in the order A, B, D, C. The finished tree is
// attached to parent last, so it joins the parent with its copied children already in place. The
// result is null when the top element could not be copied.
void* CLuaObjectElement::CreateClone(CElement& element, bool shallow, void* parent, void* excluded)
{
    CPresentation& presentation = *m_pContext->GetPresentation();
    // Copies one element; its children are queued after it, so that each
    // copy is attached before the next sibling is copied and a deep tree
    // costs no stack. Sources are queued by id: making, dirtying and
    // attaching a copy run triggers and change handlers, which may delete a
    // source still queued; one that is gone is not copied.
    struct SPending
    {
        void* source;
        void* parent;
    };
    std::vector<SPending, CAllocator<SPending>> pending;
    void* root = nullptr;
    // Kept as an id so that the shallow test in the loop need not touch the element, which a
    // handler may have deleted by then.
    void* const top = element.GetID();
    pending.push_back({top, ID_NONE});
    while (!pending.empty())
    {
        const SPending next = pending.back();
        pending.pop_back();
        CElement* const source = GetKernel().GetElement(next.source);
        if (source == nullptr)
        {
            continue;
        }
        void* const copy = m_pContext->CreateElement(*source);
        // Children are queued only after their parent's copy, so a failed copy leaves out its
        // whole branch. If it is the top element that fails, the queue is empty and the loop ends.
        if (copy == nullptr)
        {
            continue;
        }
        CElement* const made = GetKernel().GetElement(copy);
        if (made == nullptr)
        {
            continue;
        }
        if (made->GetTypeInfo()->IsKindOf(TYPEID_NODE))
        {
            // Set before the copy is attached, so it already carries the flag when it joins its
            // parent.
            made->Set(ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, true);
        }
        // The top element is the only entry at the start, so the first copy made is the root. It
        // has no copied parent to go under and waits for the attach after the loop.
        if (root == nullptr)
        {
            root = copy;
        }
        else
        {
            presentation.Attach(copy, next.parent);
        }
        // A shallow copy queues nothing after the top element, which ends the loop.
        if (shallow && next.source == top)
        {
            continue;
        }
        // The handlers above may have deleted this source too, or the
        // copy: neither has children to queue then.
        CElement* const from = GetKernel().GetElement(next.source);
        if (from == nullptr || !GetKernel().HasElement(copy))
        {
            continue;
        }
        // Marks where this element's children begin, so that the reversal below leaves the
        // siblings queued earlier in their order.
        const std::size_t first = pending.size();
        for (CElementChildrenIterator it(from); !it.IsDone(); ++it)
        {
            // A child left out here takes everything below it along. The excluded id is compared
            // with children only, so naming the top element itself does not stop it from being
            // copied.
            if (it.Get()->GetTypeInfo()->typeHash != TYPE_LOGIC && it.Get()->GetID() != excluded)
            {
                pending.push_back({it.Get()->GetID(), copy});
            }
        }
        // Last pushed is copied first: reverse to keep child order.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    }
    if (root != nullptr && parent != ID_NONE)
    {
        presentation.Attach(root, parent);
    }
    return root;
}

// Reads find the attribute the element holds itself; an asset that lacks it
// looks into the buffer element it refers to; any other key is tried as the
// name of a child.
lua_Object CLuaObjectElement::GetCustomProperty(lua_Object key)
{
    // A number as key gives nil here, although get lets it past its own check. Testing the type
    // first also keeps lua_tolstring from turning a number into a string in place on the stack.
    if (key == 0 || lua_type(L(), key) != LUA_TSTRING)
    {
        return PushNil();
    }
    std::size_t length = 0;
    const char* name = lua_tolstring(L(), key, &length);
    CElement& element = GetElement();
    const std::uint32_t hash = CHash::Hash(name);
    const CElement* holder = &element;
    std::uint32_t k = element.TryConvertToIndex(hash);
    std::uint32_t type = HeldType(element, k);
    if (type == VT_NONE)
    {
        const std::uint32_t reference = BufferReference(*element.GetTypeInfo());
        // The reference is followed only if the asset holds it itself and it really is an element
        // reference; otherwise the lookup goes on to the children.
        void* const buffer = reference != VT_NONE && HeldType(element, reference) == VT_ELEMENTREF
                                 ? element.ElementRef(reference, ID_NONE, GRAPH_NONE)
                                 : ID_NONE;
        // A reference to an element that is gone is skipped.
        if (buffer != ID_NONE && GetKernel().HasElement(buffer))
        {
            holder = m_pContext->GetPresentation()->GetElement(buffer);
            // The index found before belongs to the asset, so the name is converted again for the
            // buffer. Holder, index and type have to change together, as the read below uses all
            // three.
            k = holder->TryConvertToIndex(hash);
            type = HeldType(*holder, k);
        }
    }
    // An attribute of a type that scripts cannot read is passed over like an absent one, and the
    // children are searched by name.
    if (IsScriptType(type))
    {
        SLuaVariant value;
        HeldValue(*holder, k, value, EightBit::AsNumber);
        CLuaVariant::Push(*m_pState, value);
        return lua_gettop(L());
    }
    static const TString s_None;
    for (CElementChildrenIterator it(&element); !it.IsDone(); ++it)
    {
        const CElement& child = *it.Get();
        // A child need not be an asset, so the attribute under this index is checked to be a
        // string before it is read as a name.
        const TString& childName = HeldType(child, ATTRIB_ASSET_NAME_ID) == VT_STRING
                                       ? child.String(ATTRIB_ASSET_NAME_ID, s_None, GRAPH_NONE)
                                       : s_None;
        if (childName.size() == length && std::memcmp(childName.data(), name, length) == 0)
        {
            m_pContext->GetLuaObjectElement(child.GetID());
            return lua_gettop(L());
        }
    }
    return PushNil();
}

// The Lua type of the value decides what happens. The result is true only when an attribute was
// set; removing one, registering a function or meeting an unsupported type gives false.
bool CLuaObjectElement::SetCustomProperty(lua_Object key, lua_Object value, bool asLong)
{
    if (key == 0 || lua_type(L(), key) != LUA_TSTRING)
    {
        return false;
    }
    CElement& element = GetElement();
    // Points into the key's Lua string, which stays valid while the key is on the stack.
    const char* name = lua_tostring(L(), key);
    const std::uint32_t k = CHash::Hash(name);
    // Done for every kind of value: a new function can take the old one's place only after this,
    // and assigning nil, a number or a string to a name also withdraws the handler kept under it.
    UnregisterForEvent(name);
    switch (value != 0 ? lua_type(L(), value) : LUA_TNONE)
    {
    case LUA_TNIL:
        // Only an attribute the element holds itself is removed. Remove is given the converted
        // index, while the Set calls below take the hash of the name.
        if (HeldType(element, element.TryConvertToIndex(k)) != VT_NONE)
        {
            element.Remove(element.TryConvertToIndex(k), GRAPH_NONE);
        }
        return false;
    case LUA_TBOOLEAN:
        element.Set(k, lua_toboolean(L(), value) != 0);
        return true;
    case LUA_TNUMBER:
        // Without asLong even a whole number is stored as a float: 3 becomes 3.0f. The choice
        // shows later, because Matches compares numbers with float attributes only.
        if (asLong)
        {
            element.Set(k, static_cast<std::int32_t>(ScriptValues::ToWholeNumber(lua_tonumber(L(), value))));
        }
        else
        {
            element.Set(k, static_cast<float>(lua_tonumber(L(), value)));
        }
        return true;
    case LUA_TSTRING:
    {
        std::size_t length = 0;
        const char* text = lua_tolstring(L(), value, &length);
        // The length is passed along so that a zero byte inside the Lua string does not cut the
        // text short.
        element.Set(k, TString(text, length));
        return true;
    }
    case LUA_TFUNCTION:
        RegisterForEvent(name, value);
        return false;
    default:
        return false;
    }
}

// With a type name, the value is first converted on the Lua stack and then stored: "2.6" as "long"
// is parsed by SetStringAs, rounded to 3 by SetDoubleAs and stored as a 32-bit integer. With a
// null type the value is passed on as it came. A key that is neither string nor number raises an
// error.
void CLuaObjectElement::SetAsType(lua_Object key, lua_Object value, const char* type)
{
    const int keyType = key != 0 ? lua_type(L(), key) : LUA_TNONE;
    if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER)
    {
        m_pContext->SetError(E_LUAERROR_UNSUPPORTEDTYPE);
    }
    lua_Object converted = 0;
    if (type != nullptr)
    {
        // Names must match exactly, case included. One that is not listed leaves VT_NONE and ends
        // in the unsupported type error below.
        static const struct
        {
            const char* name;
            std::uint32_t valueType;
        } s_Types[] = {{"boolean", VT_BOOL}, {"float", VT_FLOAT}, {"long", VT_INT32}, {"string", VT_STRING}};
        std::uint32_t valueType = VT_NONE;
        for (const auto& entry : s_Types)
        {
            if (std::strcmp(entry.name, type) == 0)
            {
                valueType = entry.valueType;
            }
        }
        // An unknown type name and an absent value are both turned into LUA_TNONE, so they are
        // refused in the same way as nil, tables and functions.
        switch (valueType == VT_NONE || value == 0 ? LUA_TNONE : lua_type(L(), value))
        {
        case LUA_TBOOLEAN:
            converted = SetBoolAs(lua_toboolean(L(), value) != 0, valueType);
            break;
        case LUA_TNUMBER:
            converted = SetDoubleAs(lua_tonumber(L(), value), valueType);
            break;
        case LUA_TSTRING:
            converted = SetStringAs(lua_tostring(L(), value), valueType);
            break;
        default:
            break;
        }
        // Stack indices of pushed values start at 1, which leaves 0 free to say that nothing was
        // converted.
        if (converted == 0)
        {
            m_pContext->SetError(E_LUAERROR_UNSUPPORTEDTYPE);
        }
        value = converted;
    }
    // Matters for a plain set: after a conversion the value is a boolean, a number or a string.
    if (value != 0 && lua_type(L(), value) == LUA_TUSERDATA)
    {
        m_pContext->SetError(E_LUAERROR_NUMBERORSTRING);
    }
    // The converted value is an ordinary Lua number that no longer shows which type was asked for,
    // so "long" has to be passed on separately.
    SetCustomProperty(key, value, type != nullptr && std::strcmp(type, "long") == 0);
    if (converted != 0)
    {
        // Takes the converted value off again, leaving the caller's stack as it was.
        lua_remove(L(), converted);
    }
}

// Like the two converters after it, pushes exactly one value and returns its index, or pushes
// nothing and returns 0 for a refused conversion. SetAsType relies on this both to raise its error
// and to clean up the stack.
lua_Object CLuaObjectElement::SetBoolAs(bool value, std::uint32_t valueType)
{
    switch (valueType)
    {
    case VT_BOOL:
        lua_pushboolean(L(), value);
        break;
    case VT_FLOAT:
    case VT_INT32:
        lua_pushnumber(L(), value ? 1.0 : 0.0);
        break;
    case VT_STRING:
        lua_pushstring(L(), value ? "true" : "false");
        break;
    default:
        return 0;
    }
    return lua_gettop(L());
}

lua_Object CLuaObjectElement::SetDoubleAs(double value, std::uint32_t valueType)
{
    switch (valueType)
    {
    case VT_BOOL:
        // Not-a-number becomes true, because it compares unequal to zero.
        lua_pushboolean(L(), value != 0.0);
        break;
    case VT_FLOAT:
        lua_pushnumber(L(), value);
        break;
    case VT_INT32:
        // A long is 32 bits: rounded, and beyond its range the nearest end;
        // not-a-number has no long and is refused.
        if (std::isnan(value))
        {
            return 0;
        }
        // Adding 0.5 before the floor rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
        lua_pushnumber(L(), static_cast<double>(ScriptValues::ToWholeNumber(std::floor(value + 0.5))));
        break;
    case VT_STRING:
    {
        char text[64];
        // %g keeps six significant digits, so 0.5 stays "0.5" while 1234567 becomes "1.23457e+06".
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        lua_pushstring(L(), text);
        break;
    }
    default:
        return 0;
    }
    return lua_gettop(L());
}

lua_Object CLuaObjectElement::SetStringAs(const char* value, std::uint32_t valueType)
{
    switch (valueType)
    {
    case VT_BOOL:
        // Only the exact text "true" is true; "TRUE" and "1" both give false.
        lua_pushboolean(L(), std::strcmp(value, "true") == 0);
        break;
    case VT_FLOAT:
        lua_pushnumber(L(), StrToFloat(value));
        break;
    case VT_INT32:
        // Passes through SetDoubleAs to get the same rounding and range limits as a number. Text
        // that is not a number arrives there as 0 and is stored as such, not refused.
        return SetDoubleAs(StrToFloat(value), valueType);
    case VT_STRING:
        lua_pushstring(L(), value);
        break;
    default:
        return 0;
    }
    return lua_gettop(L());
}

// The whole text has to be a number: "2.5" gives 2.5, while "2.5x" and "2.5 " give 0 because
// strtod stops before the end.
float CLuaObjectElement::StrToFloat(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return *end != '\0' ? 0.0f : static_cast<float>(value);
}

// Raises an error for a key that is neither string nor number, where GetCustomProperty alone would
// answer nil.
lua_Object CLuaObjectElement::get(lua_Object key)
{
    const int type = key != 0 ? lua_type(L(), key) : LUA_TNONE;
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
    {
        m_pContext->SetError(E_LUAERROR_UNSUPPORTEDTYPE);
    }
    return GetCustomProperty(key);
}

void CLuaObjectElement::set(lua_Object key, lua_Object value)
{
    // The null type means no conversion: the Lua type of the value decides how it is stored.
    SetAsType(key, value, nullptr);
}

void CLuaObjectElement::setAsType(lua_Object key, lua_Object value, const char* type)
{
    SetAsType(key, value, type);
}

// Unlike get, raises no error for a key of the wrong type but answers nil.
lua_Object CLuaObjectElement::get_customproperty(lua_Object key)
{
    return GetCustomProperty(key);
}

// Numbers set this way become floats. Unlike set, a userdata value raises no error here and is not
// stored.
bool CLuaObjectElement::set_customproperty(lua_Object key, lua_Object value)
{
    return SetCustomProperty(key, value, false);
}

// Whatever stands in the handler's place is registered; an absent one
// counts as nil.
CLuaFunction CLuaObjectElement::HandlerArgument(lua_Object handler)
{
    if (handler != 0)
    {
        return CLuaFunction(*m_pState, handler);
    }
    // The nil is pushed only to give CLuaFunction a stack slot to read, and popped again before
    // returning.
    lua_pushnil(L());
    const CLuaFunction function(*m_pState, lua_gettop(L()));
    lua_pop(L(), 1);
    return function;
}

// Registers this element as the listener for events of the target. These functions are not entered
// in m_Handlers, so UnregisterForEvent and the destructor do not withdraw them. A null name and a
// dead listener raise errors, while a missing presentation makes the call do nothing.
void CLuaObjectElement::ChangeEventRegistration(bool add, void* target, const char* name, lua_Object handler)
{
    if (name == nullptr)
    {
        m_pContext->SetError(E_LUAERROR_EVENTNAMENIL);
    }
    GetElement();
    CPresentation* presentation = m_pContext->GetPresentation();
    if (presentation == nullptr)
    {
        return;
    }
    const CLuaFunction function = HandlerArgument(handler);
    if (add)
    {
        m_pContext->Register(*presentation, target, name, m_ID, function);
    }
    else
    {
        m_pContext->Unregister(*presentation, target, name, m_ID, function);
    }
}

// A target given as an element object; nil raises error 6.
static void* TargetID(CLuaContext& context, CLuaState& state, CLuaObjectElement* target)
{
    if (target == nullptr)
    {
        context.SetError(E_LUAERROR_INVALIDELEMENT);
    }
    if (target->IsDead())
    {
        state.SetError(CLuaObjectElement::DEAD_ELEMENT);
    }
    return target->GetID();
}

void CLuaObjectElement::registerForEvent(CLuaObjectElement* target, const char* name, lua_Object handler)
{
    ChangeEventRegistration(true, TargetID(*m_pContext, *m_pState, target), name, handler);
}

// The number itself is ignored: whatever the script passes, ID_NONE is registered as the target.
void CLuaObjectElement::registerForEvent(double /*target*/, const char* name, lua_Object handler)
{
    ChangeEventRegistration(true, ID_NONE, name, handler);
}

void CLuaObjectElement::unregisterForEvent(CLuaObjectElement* target, const char* name, lua_Object handler)
{
    ChangeEventRegistration(false, TargetID(*m_pContext, *m_pState, target), name, handler);
}

// Passes ID_NONE as well, so that it names the same target as the numeric registerForEvent.
void CLuaObjectElement::unregisterForEvent(double /*target*/, const char* name, lua_Object handler)
{
    ChangeEventRegistration(false, ID_NONE, name, handler);
}

// Adding and withdrawing pass on the same five values: listener, target, the target's type hash,
// attribute name and function. Unlike the event calls, this path does not ask for a presentation.
void CLuaObjectElement::ChangeAttributeRegistration(bool add, CLuaObjectElement* target, const char* name,
                                                    lua_Object handler)
{
    if (name == nullptr)
    {
        m_pContext->SetError(E_LUAERROR_EVENTNAMENIL);
    }
    GetElement();
    // Called for its checks alone. It has to stay ahead of the next statement, which dereferences
    // target.
    TargetID(*m_pContext, *m_pState, target);
    const unsigned long typeKey = target->GetElement().GetTypeInfo()->typeHash;
    const CLuaFunction function = HandlerArgument(handler);
    const TString attribute(name);
    if (add)
    {
        m_pContext->RegisterForChange(m_ID, target->GetID(), typeKey, attribute, function);
    }
    else
    {
        m_pContext->UnregisterForChange(m_ID, target->GetID(), typeKey, attribute, function);
    }
}

void CLuaObjectElement::registerForChange(CLuaObjectElement* target, const char* name, lua_Object handler)
{
    ChangeAttributeRegistration(true, target, name, handler);
}

void CLuaObjectElement::unregisterForChange(CLuaObjectElement* target, const char* name, lua_Object handler)
{
    ChangeAttributeRegistration(false, target, name, handler);
}

// Keeps one time context per object: the first call makes it, and later calls push the same one
// through m_TimeContextRef until ForgetTimeContext clears the pointer. Without a presentation the
// result is nil.
lua_Object CLuaObjectElement::getTimeContext()
{
    GetElement();
    if (m_pTimeContext != nullptr)
    {
        m_TimeContextRef.Push();
        return lua_gettop(L());
    }
    CPresentation* presentation = m_pContext->GetPresentation();
    if (presentation == nullptr)
    {
        return PushNil();
    }
    auto* object = new (sizeof(CLuaTimeContext), "CLuaTimeContext", "VZLua_ObjectElement", "getTimeContext",
                        __LINE__) CLuaTimeContext(*m_pState, GetKernel(), *presentation, *this);
    if (object == nullptr)
    {
        return PushNil();
    }
    // Until Lua owns it, an error raised by a failed allocation (which
    // unwinds this frame) must not leave the object behind.
    struct SGuard
    {
        CLuaTimeContext* object;
        ~SGuard() { CLuaTimeContext::Collect(object); }
    } guard{object};
    tolua_pushusertype_and_takeownership(L(), object, CLuaTimeContext::CLASS_NAME);
    // Lua owns the object from here on; a guard still armed would collect it a second time.
    guard.object = nullptr;
    // Stored only once Lua has taken the object, so an error raised before this point leaves no
    // pointer to a collected time context.
    m_pTimeContext = object;
    m_TimeContextRef.SetFromStack(-1);
    return lua_gettop(L());
}

// Writes this element's id into the event as its target and returns the event's id for the context
// to send. Since GetElement comes first, a dead element raises its error before the event is
// changed.
void* CLuaObjectElement::AimEvent(CLuaObjectEvent& event)
{
    CElement& self = GetElement();
    CEventFacade::SetTargetElementID(event.GetElement(), self.GetID());
    return event.GetID();
}

void CLuaObjectElement::fireEvent(CLuaObjectEvent& event)
{
    m_pContext->FireEvent(AimEvent(event), false);
}

void CLuaObjectElement::processEvent(CLuaObjectEvent& event)
{
    m_pContext->ProcessEvent(AimEvent(event), false);
}

// Sets the "delete" entry of the class's global table to nil, so that scripts do not find it
// there. The raw write bypasses any metamethods of the table, which sits at -3 once key and value
// are pushed. A global that is not a table is left alone.
void WithdrawDelete(lua_State* L, const char* className)
{
    lua_getfield(L, LUA_GLOBALSINDEX, className);
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, "delete");
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int OpenElementClass(lua_State* L)
{
    tolua_ObjectElement_open(L);
    // Has to follow the open call, which sets up the class table that this edits.
    WithdrawDelete(L, "Element");
    return 0;
}

} // namespace Vuzor
