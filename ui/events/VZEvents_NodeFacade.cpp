#include "ui/events/VZEvents_NodeFacade.h"

#include <cstdlib>
#include <cstring>

#include "ui/kernel/VZKernel_Hash.h"

namespace Vuzor
{

const std::uint32_t CNodeFacade::s_ATTRIB_TEXTBBWIDTH_ID = CHash::Hash("__VZTextBBWidth");
const std::uint32_t CNodeFacade::s_ATTRIB_TEXTBBHEIGHT_ID = CHash::Hash("__VZTextBBHeight");

namespace
{

constexpr std::uint32_t FacadeKey(int attribute)
{
    return static_cast<std::uint32_t>(attribute);
}

bool IsKind(const CElement& element, std::uint64_t kind)
{
    return element.GetTypeInfo()->IsKindOf(kind);
}

bool Flag(const CElement& element, int attribute, bool absent)
{
    return element.Boolean(FacadeKey(attribute), absent, GRAPH_NONE);
}

CVector3 VectorOr(const CElement& element, int attribute, const _VECTOR4& absent)
{
    return CVector3(element.Vector4(FacadeKey(attribute), absent, GRAPH_NONE));
}

_VECTOR4 Record(const CVector3& v)
{
    return _VECTOR4{v.x, v.y, v.z, 0.0f};
}

// The cached matrix when there is one and it is not marked dirty.
bool CachedIfClean(const CElement& element, int matrixAttribute, int dirtyAttribute, CMatrix& out)
{
    _MATRIX16 stored{};
    if (Flag(element, dirtyAttribute, false) ||
        !element.Get(FacadeKey(matrixAttribute), stored, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        return false;
    }
    out = CMatrix(stored);
    return true;
}

CElement* ModelBuffer(CElement& model, CElementHub& hub)
{
    void* ref = model.ElementRef(FacadeKey(ATTRIB_MODEL_MODELBUFREF_ID), ID_NONE, GRAPH_NONE);
    if (ref == ID_NONE || !hub.HasElement(ref))
    {
        return nullptr;
    }
    CElement* buffer = hub.GetElement(ref);
    return buffer->GetTypeInfo()->IsKindOf(TYPEID_MODELBUFFER) ? buffer : nullptr;
}

// A value each element derives from its parent's (global opacity, global
// transform), computed top-down along the parent chain without recursion:
// terminal(e, value) tells whether e's value is known without its parent
// (setting it); step(e, parentValue or null) computes and caches e's value.
// The unknown part of the chain is resolved from its top in blocks, the
// last block's bottom remembered, so depth costs no stack.
template <class V, class Terminal, class Step>
V ResolveUpChain(CElement& element, Terminal terminal, Step step)
{
    constexpr long BLOCK = 256;
    // The steps may write and so run handlers that destroy what the ring
    // holds: nothing is freed before the walk ends.
    CElementHub::CWalk walk(element.GetElementHub());
    CElement* ring[BLOCK];
    CElement* known = nullptr;
    V knownValue{};
    for (;;)
    {
        long total = 0;
        V top{};
        bool hasTop = false;
        for (CElement* e = &element; e != nullptr; e = e->GetParent())
        {
            if (e == known)
            {
                top = knownValue;
                hasTop = true;
                break;
            }
            if (terminal(*e, top))
            {
                hasTop = true;
                break;
            }
            ring[total % BLOCK] = e;
            ++total;
        }
        if (total == 0)
        {
            return top;
        }
        const long count = total < BLOCK ? total : BLOCK;
        V value = top;
        for (long i = total - 1; i >= total - count; --i)
        {
            value = step(*ring[i % BLOCK], hasTop ? &value : nullptr);
            hasTop = true;
        }
        if (count == total)
        {
            return value;
        }
        known = ring[(total - count) % BLOCK];
        knownValue = value;
    }
}

void StoreBox(CElement& buffer, const CBBox& box)
{
    buffer.Set(FacadeKey(ATTRIB_MODELBUFFER_BOXMIN_ID), Record(box.m_Min));
    buffer.Set(FacadeKey(ATTRIB_MODELBUFFER_BOXMAX_ID), Record(box.m_Max));
}

void AddBox(CBBox& to, const CBBox& from)
{
    to.Add(from.m_Max);
    to.Add(from.m_Min);
}

} // namespace

void ClearGActive(CElement& element)
{
    // An element often holds no activity of its own: the walk caches an
    // ancestor's first (a layer's, through its camera), and the children
    // then read that one. Removing nothing would tell nobody, so the
    // observers of the activity (the scene graph hides by it) are told of
    // such an element directly and read it anew. Its descendants keep what
    // they hold: a cached true value always has cached ancestors, and a
    // false one below it comes from an element in between.
    if (element.Has(FacadeKey(ATTRIB_ELEMENT_GLOBALACTIVE_ID), GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        element.Remove(FacadeKey(ATTRIB_ELEMENT_GLOBALACTIVE_ID), GRAPH_SCENE);
    }
    else
    {
        element.Dirty(FacadeKey(ATTRIB_ELEMENT_GLOBALACTIVE_ID), GRAPH_NONE);
    }
}

bool CNodeFacade::OnAttribute(CElement& element, const std::uint32_t& attributeId, void*)
{
    ClearDependentAttributes(element, attributeId);
    return true;
}

void CNodeFacade::ClearDependentAttributes(CElement& element, const std::uint32_t& attributeId)
{
    switch (attributeId)
    {
    case ATTRIB_ELEMENT_ACTIVE_ID:
        ClearGActive(element);
        break;
    case ATTRIB_TRANSPARENT_OPACITY_ID:
        ClearGOpacity(element);
        break;
    case ATTRIB_NODE_PIVOT_ID:
    case ATTRIB_NODE_ROTATION_ID:
    case ATTRIB_NODE_SCALE_ID:
    case ATTRIB_NODE_POSITION_ID:
        DirtyTransforms(element);
        break;
    default:
        break;
    }
}

void CNodeFacade::DirtyTransforms(CElement& element)
{
    // Below an element that is no node, or that is marked already, nothing
    // is visited.
    WalkSubtree(element,
                [](CElement& e)
                {
                    if (!IsKind(e, TYPEID_NODE) || (Flag(e, ATTRIB_NODE_LOCALTRANSFORMDIRTY_ID, false) &&
                                                    Flag(e, ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, false)))
                    {
                        return false;
                    }
                    e.Set(FacadeKey(ATTRIB_NODE_LOCALTRANSFORMDIRTY_ID), true);
                    e.Set(FacadeKey(ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID), true);
                    return true;
                });
}

// A transform cache: the stored matrix while it is clean, else computed,
// stored and marked clean; the identity for an element that is not a node.
template <class Compute>
CMatrix CachedTransform(CElement& element, int matrixAttribute, int dirtyAttribute, Compute compute)
{
    if (!IsKind(element, TYPEID_NODE))
    {
        return CMatrix::s_Identity;
    }
    CMatrix m;
    if (CachedIfClean(element, matrixAttribute, dirtyAttribute, m))
    {
        return m;
    }
    m = compute();
    element.Set(FacadeKey(matrixAttribute), m.ToRecord());
    element.Set(FacadeKey(dirtyAttribute), false);
    return m;
}

CMatrix CNodeFacade::GetLocalTransform(CElement& element)
{
    return CachedTransform(
        element, ATTRIB_NODE_LOCALTRANSFORM_ID, ATTRIB_NODE_LOCALTRANSFORMDIRTY_ID,
        [&]
        {
            const CVector3 position = VectorOr(element, ATTRIB_NODE_POSITION_ID, {0, 0, 0, 0});
            const CVector3 rotation = VectorOr(element, ATTRIB_NODE_ROTATION_ID, {0, 0, 0, 0});
            const CVector3 scale = VectorOr(element, ATTRIB_NODE_SCALE_ID, {1, 1, 1, 0});
            const CVector3 pivot = VectorOr(element, ATTRIB_NODE_PIVOT_ID, {0, 0, 0, 0});
            CEulerAngles angles{rotation, NODE_ROTATION_ORDER};
            if (element.UInt32(FacadeKey(ATTRIB_NODE_ORIENTATION_ID), 0, GRAPH_NONE) == 1)
            {
                ConvertFromRightToLeftOrientation(element, angles);
            }
            CMatrix local;
            local.Set(position, angles, scale, pivot);
            return local;
        });
}

CMatrix CNodeFacade::GetGlobalTransform(CElement& element)
{
    // A parent that is no node contributes the identity.
    const auto terminal = [](CElement& e, CMatrix& value)
    {
        if (!IsKind(e, TYPEID_NODE))
        {
            value = CMatrix::s_Identity;
            return true;
        }
        return CachedIfClean(e, ATTRIB_NODE_GLOBALTRANSFORM_ID, ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, value);
    };
    const auto step = [](CElement& e, const CMatrix* parent)
    {
        CMatrix global = GetLocalTransform(e);
        if (parent != nullptr)
        {
            global.MultiplyAffine(*parent);
        }
        e.Set(FacadeKey(ATTRIB_NODE_GLOBALTRANSFORM_ID), global.ToRecord());
        e.Set(FacadeKey(ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID), false);
        return global;
    };
    return ResolveUpChain<CMatrix>(element, terminal, step);
}

void CNodeFacade::ConvertFromRightToLeftOrientation(CElement& element, CEulerAngles& angles)
{
    // Which component turns about which axis, first to last.
    static const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
    const std::uint32_t order = element.UInt32(FacadeKey(ATTRIB_NODE_ROTATIONORDER_ID), 0, GRAPH_NONE);
    CMatrix m[3];
    if (order < 6)
    {
        for (int n = 0; n < 3; ++n)
        {
            const int axis = orders[order][n];
            CVector3 unit(0, 0, 0);
            unit[axis] = 1.0f;
            CQuaternion q;
            q = CAxisAngle{unit, angles.m_Angles[axis]};
            q.ToMatrix(m[n]);
        }
    }
    m[0].Multiply(m[1]);
    m[0].Multiply(m[2]);
    CQuaternion product;
    product = m[0];
    angles = product.ToEulerAngles(NODE_ROTATION_ORDER);
    const float y = angles.m_Angles.y;
    angles.m_Angles.y = angles.m_Angles.z;
    angles.m_Angles.z = y;
}

float CacheGOpacity(CElement& element)
{
    // Known without the parent: a cached value, or an opacity of 0, which
    // ends the climb.
    const auto terminal = [](CElement& e, float& value)
    {
        if (!IsKind(e, TYPEID_TRANSPARENT))
        {
            return false;
        }
        if (e.Get(FacadeKey(ATTRIB_TRANSPARENT_GLOBALOPACITY_ID), value, GRAPH_NONE,
                  CElement::DUMMY_ELEMENTID))
        {
            return true;
        }
        if (e.Float(FacadeKey(ATTRIB_TRANSPARENT_OPACITY_ID), 100.0f, GRAPH_NONE) == 0.0f)
        {
            value = 0.0f;
            e.Set(FacadeKey(ATTRIB_TRANSPARENT_GLOBALOPACITY_ID), value);
            return true;
        }
        return false;
    };
    // Elements that are not transparent pass their parent's value on and
    // cache nothing.
    const auto step = [](CElement& e, const float* parent)
    {
        if (!IsKind(e, TYPEID_TRANSPARENT))
        {
            return parent != nullptr ? 100.0f * *parent / 100.0f : 100.0f;
        }
        float opacity = e.Float(FacadeKey(ATTRIB_TRANSPARENT_OPACITY_ID), 100.0f, GRAPH_NONE);
        if (parent != nullptr)
        {
            opacity = opacity * *parent / 100.0f;
        }
        e.Set(FacadeKey(ATTRIB_TRANSPARENT_GLOBALOPACITY_ID), opacity);
        return opacity;
    };
    return ResolveUpChain<float>(element, terminal, step);
}

void ClearGOpacity(CElement& element)
{
    WalkSubtree(element,
                [](CElement& e)
                {
                    if (IsKind(e, TYPEID_TRANSPARENT))
                    {
                        e.Remove(FacadeKey(ATTRIB_TRANSPARENT_GLOBALOPACITY_ID), GRAPH_NONE);
                    }
                    return true; // the whole subtree, whatever the kinds
                });
}

bool CacheGActive(CElement& element)
{
    // An element is active when it and every ancestor up to the first one
    // with a cached value (or the root) are switched on. The climb stops at
    // the first element switched off, so every element it passed gets the
    // same answer: found by one walk up, stored by a second, without
    // recursion (trees come from files and may be deep).
    const auto ownActive = [](const CElement& e)
    {
        bool active = Flag(e, ATTRIB_ELEMENT_ACTIVE_ID, true);
        if (active && IsKind(e, TYPEID_ASSET))
        {
            active = Flag(e, ATTRIB_ASSET_TIMEACTIVE_ID, true);
        }
        return active;
    };
    bool result = true;
    CElement* stop = nullptr; // the first element whose answer is not computed here
    for (CElement* e = &element; e != nullptr; e = e->GetParent())
    {
        bool cached = false;
        if (!IsKind(*e, TYPEID_ELEMENT))
        {
            result = false;
            stop = e;
            break;
        }
        if (e->Get(FacadeKey(ATTRIB_ELEMENT_GLOBALACTIVE_ID), cached, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
        {
            result = cached;
            stop = e;
            break;
        }
        if (!ownActive(*e))
        {
            result = false;
            stop = e->GetParent(); // this one is cached too
            break;
        }
    }
    // Each write runs change handlers, which may destroy elements of the
    // chain: those stay readable until the walk ends, and one destroyed
    // below leaves its children without the way up.
    CElementHub::CWalk walk(element.GetElementHub());
    for (CElement* e = &element; e != nullptr && e != stop; e = e->GetParent())
    {
        e->Set(FacadeKey(ATTRIB_ELEMENT_GLOBALACTIVE_ID), result);
    }
    return result;
}

float CNodeFacade::GetOpacity(CElement& element)
{
    return 0.01f * CacheGOpacity(element);
}

bool CNodeFacade::GetActive(CElement& element)
{
    return CacheGActive(element);
}

void CNodeFacade::SetActiveToDefault(CElement& element)
{
    if (!element.Has(FacadeKey(ATTRIB_ELEMENT_ACTIVE_ID), GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        element.Set(FacadeKey(ATTRIB_ELEMENT_ACTIVE_ID), true);
    }
}

_COLOR4 CNodeFacade::GetColor(CElement& element, const std::uint32_t& attributeId)
{
    return element.Color4(attributeId, _COLOR4{0, 0, 0, 0}, GRAPH_NONE);
}

bool CNodeFacade::CalcBBoxSelf(CElement& element, CElementHub& hub, CBBox& box)
{
    if (!Flag(element, ATTRIB_ELEMENT_ACTIVE_ID, true))
    {
        return false;
    }
    CBBox own;
    bool found = false;
    const std::uint32_t type = element.GetTypeInfo()->typeHash;
    if (type == TYPE_MODEL)
    {
        found = CalcModelBBox(element, hub, own);
    }
    else if (type == TYPE_TEXT)
    {
        found = CalcTextBBox(element, hub, own);
    }
    if (!found)
    {
        return false;
    }
    own.Transform(GetLocalTransform(element));
    AddBox(box, own);
    return true;
}

bool CNodeFacade::CalcBBox(CElement& element, bool withChildren, CElementHub& hub, CBBox& box)
{
    bool found = CalcBBoxSelf(element, hub, box);
    if (!withChildren)
    {
        return found;
    }
    CBBox children;
    for (CElementChildrenIterator it(&element); !it.IsDone(); ++it)
    {
        CBBox child;
        if (CalcBBox(*it.Get(), true, hub, child) && !child.IsEmpty())
        {
            AddBox(children, child);
            found = true;
        }
    }
    if (!children.IsEmpty())
    {
        children.Transform(GetLocalTransform(element));
        AddBox(box, children);
    }
    return found;
}

bool CNodeFacade::CalcModelBBox(CElement& model, CElementHub& hub, CBBox& box)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        CElement* buffer = ModelBuffer(model, hub);
        if (buffer == nullptr)
        {
            return false;
        }
        _VECTOR4 low{}, high{};
        void*& owner = CElement::DUMMY_ELEMENTID;
        if (buffer->Get(FacadeKey(ATTRIB_MODELBUFFER_BOXMIN_ID), low, GRAPH_NONE, owner) &&
            buffer->Get(FacadeKey(ATTRIB_MODELBUFFER_BOXMAX_ID), high, GRAPH_NONE, owner))
        {
            box.Add(CVector3(low));
            box.Add(CVector3(high));
            return true;
        }
        if (attempt == 0 && !CacheModelBBox(model, hub))
        {
            return false;
        }
    }
    return false;
}

bool CNodeFacade::CacheModelBBox(CElement& model, CElementHub& hub)
{
    CElement* buffer = ModelBuffer(model, hub);
    if (buffer == nullptr)
    {
        return false;
    }
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    if (buffer->Get(FacadeKey(ATTRIB_BUFFER_BUFFERDATA_ID), data, &size, GRAPH_NONE,
                    CElement::DUMMY_ELEMENTID))
    {
        return ModelUtilsCalculateBBox(*buffer, data, size);
    }
    TString text;
    if (buffer->Get(FacadeKey(ATTRIB_MODELBUFFER_MODELDATA_ID), text, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        return ModelUtilsCalculateBBox(*buffer, text);
    }
    return false;
}

bool CNodeFacade::CalcTextBBox(CElement& text, CElementHub&, CBBox& box)
{
    const auto width = static_cast<float>(text.Int32(s_ATTRIB_TEXTBBWIDTH_ID, 0, GRAPH_NONE));
    const auto height = static_cast<float>(text.Int32(s_ATTRIB_TEXTBBHEIGHT_ID, 0, GRAPH_NONE));
    CBBox own;
    AlignBBoxXY(text.UInt8(FacadeKey(ATTRIB_TEXT_HORZALIGN_ID), 0, GRAPH_NONE),
                text.UInt8(FacadeKey(ATTRIB_TEXT_VERTALIGN_ID), 0, GRAPH_NONE), width, height, own);
    AddBox(box, own);
    return true;
}

void CNodeFacade::AlignBBoxXY(unsigned char horizontal, unsigned char vertical, float width, float height,
                              CBBox& box)
{
    const float x0 = horizontal == 1 ? -width / 2 : (horizontal == 2 ? -width : 0.0f);
    const float y0 = vertical == 0 ? -height : (vertical == 1 ? -height / 2 : 0.0f);
    box.Add(CVector3(x0, y0, 0));
    box.Add(CVector3(x0 + width, y0 + height, 0));
}

bool ModelUtilsCalculateBBox(CElement& buffer, const unsigned char* data, std::size_t size)
{
    constexpr std::size_t RECORD = 32;
    std::uint32_t count = 0;
    if (data == nullptr || size < sizeof count)
    {
        return false;
    }
    std::memcpy(&count, data, sizeof count);
    // The count comes from a file: only the records actually present are
    // read.
    const std::size_t present = (size - sizeof count) / RECORD;
    const std::size_t n = count < present ? count : present;
    CBBox box;
    for (std::size_t v = 0; v < n; ++v)
    {
        float xyz[3];
        std::memcpy(xyz, data + sizeof count + v * RECORD, sizeof xyz);
        box.Add(CVector3(xyz));
    }
    StoreBox(buffer, box);
    return true;
}

bool ModelUtilsCalculateBBox(CElement& buffer, const TString& text)
{
    // Tokens separated by spaces; a run of spaces separates like one.
    std::size_t at = 0;
    const auto next = [&](TString& token)
    {
        if (at > text.size())
        {
            return false;
        }
        const std::size_t end = text.find(' ', at);
        token.assign(text, at, end == TString::npos ? TString::npos : end - at);
        at = end == TString::npos ? text.size() + 1 : text.find_first_not_of(' ', end);
        if (at == TString::npos)
        {
            at = text.size() + 1;
        }
        return true;
    };
    TString token;
    if (text.empty() || !next(token))
    {
        return false;
    }
    const long count = std::strtol(token.c_str(), nullptr, 10);
    CBBox box;
    bool complete = true;
    for (long v = 0; v < count && complete; ++v)
    {
        float xyz[3];
        for (float& c : xyz)
        {
            complete = complete && next(token);
            c = complete ? std::strtof(token.c_str(), nullptr) : 0.0f;
        }
        if (!complete)
        {
            break; // the count promised more vertices than the text holds
        }
        box.Add(CVector3(xyz));
        for (int skip = 0; skip < 5; ++skip)
        {
            next(token);
        }
    }
    StoreBox(buffer, box);
    return true;
}

} // namespace Vuzor
