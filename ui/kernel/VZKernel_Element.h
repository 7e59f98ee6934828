#pragma once
// An element: one node of a presentation, of one element type, with its
// attribute map, its place in the element tree and its id (which the
// element store gives; not its address). Attributes are read and written
// through the element: keys are converted against its type, reads may
// climb the parent chain (graph type 0), and every change is reported to
// the element hub so its attribute triggers run. The element factory
// builds an element and its typed map in one allocation (CElementImpl).
#include <cstddef>
#include <cstdint>

#include "ui/kernel/VZKernel_AttributeMap.h"

namespace Vuzor
{

class CElementHub;

// No element.
inline void* const ID_NONE = reinterpret_cast<void*>(std::uintptr_t{0xFFFFFFFFu});

// The graph a lookup walks: the scene graph (a lookup that finds nothing
// goes on to the parent; Remove goes down to the descendants; Dirty up to
// the ancestors), or none (this element only).
enum EGraphType : std::int32_t
{
    GRAPH_SCENE = 0,
    GRAPH_NONE = -1
};

class CElement
{
public:
    CElement(const STypeInfo2* type, CAttributeMap* map, CElementHub& hub, void* const& id,
             std::uint32_t presentationID);
    virtual ~CElement();
    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;

    // An owner argument for callers that do not need it.
    static void* DUMMY_ELEMENTID;

    const STypeInfo2* GetTypeInfo() const { return m_pTypeInfo; }
    void* GetID() const { return m_ID; }
    void SetID(void* id) { m_ID = id; }
    std::uint32_t GetPresentationID() const { return m_ulPresentationID; }
    CElementHub& GetElementHub() const { return *m_pElementHub; }
    CAttributeMap& GetAttributeMap() const { return *m_pAttributeMap; }
    // The live element of an id, looked up in the hub; null for any other.
    CElement* GetElement(void* const& id) const;

    // True from the moment the hub begins to destroy the element. Its memory
    // stays until the walk that may still hold it ends (see CElementHub);
    // walkers skip it. Out of the tree, it keeps the parent and the next
    // sibling it had there, so a walker that held it can go on past it.
    bool IsDestroyed() const { return m_bDestroyed; }

    // The tree. SetParent writes the parent only; the child-list operations
    // change only the list.
    CElement* GetParent() const { return m_pParent; }
    void SetParent(CElement* parent) { m_pParent = parent; }
    CElement* GetFirstChild() const { return m_pFirstChild; }
    CElement* GetNextSibling() const { return m_pNextSibling; }
    void AddChild(CElement* child);
    void RemoveChild(CElement* child);
    // False, changing nothing, when before is not a child (unless there are
    // no children at all: then child becomes the only one).
    bool InsertChildBefore(CElement* child, CElement* before);

    // Keys.
    std::int32_t FindKnownAttribute(std::uint32_t key) const
    {
        return m_pAttributeMap->FindKnownAttribute(key);
    }
    std::uint32_t TryConvertToIndex(std::uint32_t key) const
    {
        const std::int32_t index = m_pTypeInfo->FindAttribute(key);
        return index < 0 ? key : static_cast<std::uint32_t>(index);
    }

    std::uint32_t GetType(std::uint32_t key, EGraphType graph) const;
    bool Has(std::uint32_t key, EGraphType graph, void*& owner) const;
    void Remove(std::uint32_t key, EGraphType graph);
    void Dirty(std::uint32_t key, EGraphType graph);
    void SetAttributeFrom(std::uint32_t key, std::uint32_t otherKey, CElement& other);

    // Scalars and strings. A value the map refuses (see CAttributeMap) fires
    // no trigger.
    template <class T> void Set(std::uint32_t key, const T& value)
    {
        const std::uint32_t converted = TryConvertToIndex(key);
        if (m_pAttributeMap->Set(converted, value, true))
        {
            Changed(converted);
        }
    }
    template <class T> bool Get(std::uint32_t key, T& out, EGraphType graph, void*& owner) const
    {
        for (const CElement* e = this; e != nullptr; e = graph == GRAPH_SCENE ? e->m_pParent : nullptr)
        {
            if (e->m_pAttributeMap->Get(key, out))
            {
                owner = e->m_ID;
                return true;
            }
        }
        return false;
    }
    template <class T> T GetOr(std::uint32_t key, const T& defaultValue, EGraphType graph) const
    {
        T value = defaultValue;
        return Get(key, value, graph, DUMMY_ELEMENTID) ? value : defaultValue;
    }
    bool Boolean(std::uint32_t key, bool d, EGraphType g) const { return GetOr(key, d, g); }
    std::int16_t Int16(std::uint32_t key, std::int16_t d, EGraphType g) const { return GetOr(key, d, g); }
    std::int32_t Int32(std::uint32_t key, std::int32_t d, EGraphType g) const { return GetOr(key, d, g); }
    float Float(std::uint32_t key, float d, EGraphType g) const { return GetOr(key, d, g); }
    std::uint8_t UInt8(std::uint32_t key, std::uint8_t d, EGraphType g) const { return GetOr(key, d, g); }
    std::uint16_t UInt16(std::uint32_t key, std::uint16_t d, EGraphType g) const { return GetOr(key, d, g); }
    std::uint32_t UInt32(std::uint32_t key, std::uint32_t d, EGraphType g) const { return GetOr(key, d, g); }
    void* ElementRef(std::uint32_t key, void* d, EGraphType g) const { return GetOr(key, d, g); }
    _VECTOR4 Vector4(std::uint32_t key, const _VECTOR4& d, EGraphType g) const { return GetOr(key, d, g); }
    _COLOR4 Color4(std::uint32_t key, const _COLOR4& d, EGraphType g) const { return GetOr(key, d, g); }
    _MATRIX16 Matrix16(std::uint32_t key, const _MATRIX16& d, EGraphType g) const { return GetOr(key, d, g); }
    const TString& String(std::uint32_t key, const TString& d, EGraphType g) const;

    // Arrays.
    template <class E> E* Set(std::uint32_t key, const E* values, std::uint32_t count)
    {
        const std::uint32_t converted = TryConvertToIndex(key);
        E* elements = m_pAttributeMap->Set(converted, values, count, true);
        if (elements != nullptr)
        {
            Changed(converted);
        }
        return elements;
    }
    template <class E>
    bool Get(std::uint32_t key, E*& elements, std::uint32_t* count, EGraphType graph, void*& owner) const
    {
        for (const CElement* e = this; e != nullptr; e = graph == GRAPH_SCENE ? e->m_pParent : nullptr)
        {
            if (e->m_pAttributeMap->Get(key, elements, count))
            {
                owner = e->m_ID;
                return true;
            }
        }
        return false;
    }
    template <class E>
    const E* GetArrayOr(std::uint32_t key, const E* defaultElements, EGraphType graph) const
    {
        E* elements = nullptr;
        return Get(key, elements, nullptr, graph, DUMMY_ELEMENTID) ? elements : defaultElements;
    }
    const std::int32_t* Int32Array(std::uint32_t key, std::uint32_t, const std::int32_t* d,
                                   EGraphType g) const
    {
        return GetArrayOr(key, d, g);
    }
    const float* FloatArray(std::uint32_t key, std::uint32_t, const float* d, EGraphType g) const
    {
        return GetArrayOr(key, d, g);
    }
    const std::uint8_t* UInt8Array(std::uint32_t key, std::uint32_t, const std::uint8_t* d,
                                   EGraphType g) const
    {
        return GetArrayOr(key, d, g);
    }

private:
    friend class CElementHub;
    void Changed(std::uint32_t key);

    const STypeInfo2* m_pTypeInfo;
    void* m_ID;
    std::uint32_t m_ulPresentationID;
    CElementHub* m_pElementHub;
    CAttributeMap* m_pAttributeMap;
    CElement* m_pParent = nullptr;
    CElement* m_pFirstChild = nullptr;
    CElement* m_pLastChild = nullptr;
    CElement* m_pNextSibling = nullptr;
    bool m_bDestroyed = false;
};

// Walks an element's children in order.
class CElementChildrenIterator
{
public:
    explicit CElementChildrenIterator(CElement* parent)
        : m_pCurrent(parent != nullptr ? parent->GetFirstChild() : nullptr)
    {
    }
    CElementChildrenIterator& operator++()
    {
        m_pCurrent = m_pCurrent->GetNextSibling();
        return *this;
    }
    CElement* Get() const { return m_pCurrent; }
    bool IsDone() const { return m_pCurrent == nullptr; }

private:
    CElement* m_pCurrent;
};

// Counts every change of any child list (of any hub), for walks of their
// own that must tell whether a handler moved something.
std::uint64_t ElementListChanges();

// Counts the steps of every walk below an element (CElementWalk: the
// subtree walk and the scene update), each an element it copied or looked
// at, so that a test can bound a walk's cost by what it visited.
std::uint64_t ElementWalkSteps();

// Visits root and its descendants in pre-order, going below an element only
// when visit returns true. It keeps its own path of ancestors instead of
// recursing: trees come from files, and their depth must cost no stack.
// Visit may run handlers: the walk holds back the freeing of what they
// destroy (a CElementHub::CWalk) for as long as it runs. A handler may also
// move elements, within the subtree, out of it or into it: the walk goes on
// from where it was (CElementWalk), so every element still in the subtree
// is visited, and none twice, at a cost in proportion to the elements
// visited; the elements moved to where it has passed are visited after the
// rest of their new parent's children. An element destroyed is not
// entered, and its children, roots now, are no longer part of the walk.
using TSubtreeVisit = bool (*)(void* context, CElement& element);
void WalkSubtreeWith(CElement& root, TSubtreeVisit visit, void* context);

template <class Visit> void WalkSubtree(CElement& root, Visit visit)
{
    WalkSubtreeWith(
        root,
        [](void* context, CElement& e) { return static_cast<bool>((*static_cast<Visit*>(context))(e)); },
        &visit);
}

// An element of one type with that type's map inside it.
template <class Map> class CElementImpl : public CElement
{
public:
    CElementImpl(CElementHub& hub, CVariantHeap& heap, void* const& id, std::uint32_t presentationID)
        : CElement(Map::s_TypeInfo, &m_Map, hub, id, presentationID), m_Map(heap)
    {
    }

private:
    Map m_Map;
};

class CElementFactory
{
public:
    // A new element of exactly one of the 38 type ids, null for any other
    // value or when the pool is exhausted. Dispose of it by running its
    // destructor in place and handing it to CMemoryFilter::Free.
    CElement* Create(const std::uint64_t& typeID, CElementHub& hub, void* const& id,
                     std::uint32_t presentationID);
    // The same, with the new element's map filled from values (unless the
    // two types share no kind bit).
    CElement* Create(const std::uint64_t& typeID, CElementHub& hub, CAttributeMap& values, void* const& id,
                     std::uint32_t presentationID);
};

} // namespace Vuzor
