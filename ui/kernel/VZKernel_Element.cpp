// Elements: the child list, reads along the parent chain, removal down the
// tree, change notification, and the element factory.
#include "ui/kernel/VZKernel_Element.h"

#include "ui/kernel/VZKernel_ElementHub.h"

namespace Vuzor
{

void* CElement::DUMMY_ELEMENTID = ID_NONE;

CElement* CElement::GetElement(void* const& id) const
{
    return m_pElementHub->GetElement(id);
}

CElement::CElement(const STypeInfo2* type, CAttributeMap* map, CElementHub& hub, void* const& id,
                   std::uint32_t presentationID)
    : m_pTypeInfo(type), m_ID(id), m_ulPresentationID(presentationID), m_pElementHub(&hub),
      m_pAttributeMap(map)
{
}

CElement::~CElement() = default;

void CElement::AddChild(CElement* child)
{
    // Appending goes through the last child, so a node given its children
    // one by one (as the loader does) takes time in proportion to them.
    child->m_pNextSibling = nullptr;
    if (m_pLastChild == nullptr)
    {
        m_pFirstChild = child;
    }
    else
    {
        m_pLastChild->m_pNextSibling = child;
    }
    m_pLastChild = child;
}

void CElement::RemoveChild(CElement* child)
{
    CElement* previous = nullptr;
    for (CElement** link = &m_pFirstChild; *link != nullptr; link = &(*link)->m_pNextSibling)
    {
        if (*link == child)
        {
            *link = child->m_pNextSibling;
            if (m_pLastChild == child)
            {
                m_pLastChild = previous;
            }
            child->m_pNextSibling = nullptr;
            return;
        }
        previous = *link;
    }
}

bool CElement::InsertChildBefore(CElement* child, CElement* before)
{
    if (m_pFirstChild == nullptr)
    {
        child->m_pNextSibling = nullptr;
        m_pFirstChild = child;
        m_pLastChild = child;
        return true;
    }
    for (CElement** link = &m_pFirstChild; *link != nullptr; link = &(*link)->m_pNextSibling)
    {
        if (*link == before)
        {
            child->m_pNextSibling = before;
            *link = child;
            return true;
        }
    }
    return false;
}

void CElement::Changed(std::uint32_t key)
{
    m_pElementHub->TriggerAttribute(*this, key);
}

std::uint32_t CElement::GetType(std::uint32_t key, EGraphType graph) const
{
    const std::uint32_t converted = TryConvertToIndex(key);
    for (const CElement* e = this; e != nullptr; e = graph == GRAPH_SCENE ? e->m_pParent : nullptr)
    {
        const std::uint32_t code = e->m_pAttributeMap->GetType(converted);
        if (code != VT_NONE)
        {
            return code;
        }
    }
    return VT_NONE;
}

bool CElement::Has(std::uint32_t key, EGraphType graph, void*& owner) const
{
    const std::uint32_t converted = TryConvertToIndex(key);
    for (const CElement* e = this; e != nullptr; e = graph == GRAPH_SCENE ? e->m_pParent : nullptr)
    {
        if (e->m_pAttributeMap->Has(converted))
        {
            owner = e->m_ID;
            return true;
        }
    }
    return false;
}

const TString& CElement::String(std::uint32_t key, const TString& d, EGraphType graph) const
{
    for (const CElement* e = this; e != nullptr; e = graph == GRAPH_SCENE ? e->m_pParent : nullptr)
    {
        bool found = false;
        const TString& text = e->m_pAttributeMap->String(key, d, &found);
        if (found)
        {
            return text;
        }
    }
    return d;
}

void CElement::Remove(std::uint32_t key, EGraphType graph)
{
    const std::uint32_t converted = TryConvertToIndex(key);
    // Each removal runs the triggers, which may destroy what the walk holds.
    CElementHub::CWalk walk(*m_pElementHub);
    // Below an element that held nothing, nothing is visited.
    WalkSubtree(*this,
                [&](CElement& e)
                {
                    if (!e.m_pAttributeMap->Remove(converted))
                    {
                        return false;
                    }
                    e.Changed(converted);
                    return graph != GRAPH_NONE;
                });
}

void CElement::Dirty(std::uint32_t key, EGraphType graph)
{
    const std::uint32_t converted = TryConvertToIndex(key);
    // The triggers may destroy the elements on the way up; a destroyed one
    // keeps its parent link until the walk ends.
    CElementHub::CWalk walk(*m_pElementHub);
    for (CElement* e = this; e != nullptr; e = graph == GRAPH_SCENE ? e->m_pParent : nullptr)
    {
        if (!e->m_bDestroyed)
        {
            e->Changed(converted);
        }
    }
}

void CElement::SetAttributeFrom(std::uint32_t key, std::uint32_t otherKey, CElement& other)
{
    const std::uint32_t converted = TryConvertToIndex(key);
    if (m_pAttributeMap->Set(converted, other.TryConvertToIndex(otherKey), *other.m_pAttributeMap))
    {
        Changed(converted);
    }
}

CElement* CElementFactory::Create(const std::uint64_t& typeID, CElementHub& hub, void* const& id,
                                  std::uint32_t presentationID)
{
    CVariantHeap& heap = hub.GetVariantHeap();
    switch (typeID)
    {
#define VZ_CREATE_ELEMENT(C, U, N, P)                                                                        \
    case TYPEID_##U:                                                                                         \
        return new ("CElement" #C, "VZElementFactory", "Create", __LINE__)                                   \
            CElementImpl<CAttributeMap##C>(hub, heap, id, presentationID);
        VZ_ELEMENT_TYPES(VZ_CREATE_ELEMENT)
#undef VZ_CREATE_ELEMENT
    default:
        return nullptr;
    }
}

CElement* CElementFactory::Create(const std::uint64_t& typeID, CElementHub& hub, CAttributeMap& values,
                                  void* const& id, std::uint32_t presentationID)
{
    CElement* element = Create(typeID, hub, id, presentationID);
    if (element != nullptr)
    {
        // Copy skips a map of an unrelated type (and the element's own).
        element->GetAttributeMap().Copy(values);
    }
    return element;
}

} // namespace Vuzor
