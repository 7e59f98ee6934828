#include "scenegraph/main/NiMain_Accumulator.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_Geometry.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_VisibleArray.h"

NiImplementRTTI(NiAccumulator, NiObject);
NiImplementRTTI(NiBackToFrontAccumulator, NiAccumulator);
NiImplementRTTI(NiAlphaAccumulator, NiBackToFrontAccumulator);

NiBackToFrontAccumulator::~NiBackToFrontAccumulator()
{
    _NiFree(m_ppkQueue);
    _NiFree(m_ppkItems);
    _NiFree(m_pfDepths);
}

void NiBackToFrontAccumulator::RegisterObjectArray(NiVisibleArray& array)
{
    NiRenderer* renderer = NiRenderer::ms_pkRenderer;
    const std::uint32_t count = array.GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        NiGeometry* geometry = array.GetAt(i);
        // Without a list item the object is drawn unsorted rather than lost.
        if (!Enqueue(geometry) && renderer)
            geometry->RenderImmediate(renderer);
    }
}

bool NiBackToFrontAccumulator::GrowQueue()
{
    const unsigned int capacity = m_uiQueueCapacity ? 2 * m_uiQueueCapacity : 64;
    if (capacity < m_uiQueueCapacity)
        return false;
    auto* fresh = static_cast<NiGeometry**>(_NiMalloc(sizeof(NiGeometry*) * std::size_t{capacity}, 4, this));
    if (!fresh)
        return false;
    if (m_uiQueued)
        std::memcpy(fresh, m_ppkQueue, sizeof(NiGeometry*) * m_uiQueued);
    _NiFree(m_ppkQueue);
    m_ppkQueue = fresh;
    m_uiQueueCapacity = capacity;
    return true;
}

bool NiBackToFrontAccumulator::Reserve(int n)
{
    if (n <= m_iMaxItems)
        return true;
    _NiFree(m_ppkItems);
    _NiFree(m_pfDepths);
    m_ppkItems = static_cast<NiGeometry**>(_NiMalloc(sizeof(NiGeometry*) * static_cast<std::size_t>(n), 4, this));
    m_pfDepths = static_cast<float*>(_NiMalloc(sizeof(float) * static_cast<std::size_t>(n), 4, this));
    if (!m_ppkItems || !m_pfDepths)
    {
        _NiFree(m_ppkItems);
        _NiFree(m_pfDepths);
        m_ppkItems = nullptr;
        m_pfDepths = nullptr;
        m_iMaxItems = 0;
        return false;
    }
    m_iMaxItems = n;
    return true;
}

void NiBackToFrontAccumulator::Sort()
{
    const int n = static_cast<int>(m_uiQueued);
    m_iNumItems = 0;
    if (n == 0 || !m_pkCamera || !Reserve(n))
        return;
    m_iNumItems = n;
    const NiPoint3 direction = m_pkCamera->GetWorldDirection();
    for (int i = 0; i < n; ++i)
    {
        NiGeometry* geometry = m_ppkQueue[i];
        m_ppkItems[i] = geometry;
        const NiBound& bound = geometry->GetWorldBound();
        const float key = direction * bound.GetCenter() - (m_bKeyAtNearestPoint ? bound.GetRadius() : 0.0f);
        // A key that is not a number would break the partition's sentinels:
        // such objects count as farthest.
        m_pfDepths[i] = std::isnan(key) ? std::numeric_limits<float>::infinity() : key;
    }
    SortObjectsByDepth(0, n - 1);
}

void NiBackToFrontAccumulator::FinishAccumulating()
{
    NiRenderer* renderer = NiRenderer::ms_pkRenderer;
    if (!renderer)
        return;
    Sort();
    if (m_iNumItems == static_cast<int>(m_uiQueued))
    {
        for (m_iCurrItem = m_iNumItems; m_iCurrItem > 0;)
        {
            --m_iCurrItem;
            m_ppkItems[m_iCurrItem]->RenderImmediate(renderer);
        }
    }
    else
    {
        // The sort arrays could not be had (or there is no camera): the queue
        // is drawn as registered rather than dropped.
        for (unsigned int i = 0; i < m_uiQueued; ++i)
            m_ppkQueue[i]->RenderImmediate(renderer);
    }
    m_iNumItems = 0;
    m_uiQueued = 0;
    m_pkCamera = nullptr;
}

void NiBackToFrontAccumulator::SortObjectsByDepth(int first, int last)
{
    // Partitioning all the way down, with no other sort to finish short
    // ranges: equal depths keep the order the partitioning leaves them in.
    while (first < last)
    {
        const float pivot = ChoosePivot(first, last);
        int i = first - 1;
        int j = last + 1;
        for (;;)
        {
            do
                --j;
            while (m_pfDepths[j] > pivot);
            do
                ++i;
            while (m_pfDepths[i] < pivot);
            if (i >= j)
                break;
            NiGeometry* item = m_ppkItems[i];
            m_ppkItems[i] = m_ppkItems[j];
            m_ppkItems[j] = item;
            const float depth = m_pfDepths[i];
            m_pfDepths[i] = m_pfDepths[j];
            m_pfDepths[j] = depth;
        }
        if (j == last)
        {
            // Everything is at most the pivot: the last entry holds a
            // largest key and stays where it is.
            --last;
            continue;
        }
        // Recurse into the smaller side, loop on the larger: the stack stays
        // logarithmic whatever the keys. The two sides are apart, so the
        // order in which they are sorted changes nothing.
        if (j - first < last - j)
        {
            SortObjectsByDepth(first, j);
            first = j + 1;
        }
        else
        {
            SortObjectsByDepth(j + 1, last);
            last = j;
        }
    }
}

NiObject* NiBackToFrontAccumulator::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (this) NiBackToFrontAccumulator();
    if (clone)
        NiObject::CopyMembers(clone, process);
    return clone;
}

// ---------------------------------------------------------------- alpha

void NiAlphaAccumulator::RegisterObjectArray(NiVisibleArray& array)
{
    NiRenderer* renderer = NiRenderer::ms_pkRenderer;
    const std::uint32_t count = array.GetCount();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        NiGeometry* geometry = array.GetAt(i);
        // A geometry without a gathered state, or a state without an alpha
        // property, counts as opaque.
        NiPropertyState* state = geometry->GetCurrentPropertyState();
        auto* alpha = state ? NiDynamicCast<NiAlphaProperty>(state->GetProperty(NiProperty::ALPHA)) : nullptr;
        const std::uint16_t flags = alpha ? alpha->GetFlags() : 0;
        const bool immediate = !(flags & NiAlphaProperty::ALPHA_BLEND_MASK) ||
                               (m_bObserveNoSortHint && (flags & NiAlphaProperty::NO_SORTER_MASK)) ||
                               (geometry->GetFlags() & NiAVObject::SORTING_DISABLED_MASK);
        if (immediate || !Enqueue(geometry))
        {
            if (renderer)
                geometry->RenderImmediate(renderer);
        }
    }
}

void NiAlphaAccumulator::Sort()
{
    NiBackToFrontAccumulator::Sort();
}

NiObject* NiAlphaAccumulator::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (this) NiAlphaAccumulator();
    if (clone)
    {
        NiObject::CopyMembers(clone, process);
        clone->m_bObserveNoSortHint = m_bObserveNoSortHint;
        clone->m_bKeyAtNearestPoint = m_bKeyAtNearestPoint;
    }
    return clone;
}
