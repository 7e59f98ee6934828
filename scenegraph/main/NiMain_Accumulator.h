#pragma once
// Accumulators: the renderer's sorters. Scene drawing starts one with the
// camera, registers the visible geometry with it and finishes it, which
// draws what it queued.
//
// NiBackToFrontAccumulator queues every object and draws the queue far to
// near along the camera's view direction. NiAlphaAccumulator draws opaque
// geometry at once and queues only blended geometry, drawn far to near after
// everything opaque.
#include "scenegraph/main/NiMain_Object.h"
#include "scenegraph/main/NiMain_Point3.h"
#include "scenegraph/main/NiMain_TList.h"

class NiCamera;
class NiGeometry;
class NiVisibleArray;

class NiAccumulator : public NiObject
{
    NiDeclareRTTI

public:
    ~NiAccumulator() override = default;

    virtual void StartAccumulating(const NiCamera* camera) { m_pkCamera = camera; }
    virtual void FinishAccumulating() { m_pkCamera = nullptr; }
    virtual void RegisterObjectArray(NiVisibleArray& array) = 0;

    const NiCamera* GetCamera() const { return m_pkCamera; }

protected:
    NiAccumulator() = default;

    const NiCamera* m_pkCamera = nullptr;
};

NiSmartPointer(NiAccumulator);

class NiBackToFrontAccumulator : public NiAccumulator
{
    NiDeclareRTTI

public:
    NiBackToFrontAccumulator() = default;
    ~NiBackToFrontAccumulator() override;

    // Queues every geometry of the array in index order.
    void RegisterObjectArray(NiVisibleArray& array) override;
    // Sorts and draws the queue farthest first, empties it and clears the
    // camera; without a renderer nothing happens.
    void FinishAccumulating() override;
    // Fills the item and depth arrays from the queue and sorts them by
    // ascending depth.
    virtual void Sort();

    // Quicksort (Hoare partition, median-of-three pivot) of the index range,
    // moving items and depths together, down to single entries.
    void SortObjectsByDepth(int first, int last);
    float ChoosePivot(int first, int last) const
    {
        const float a = m_pfDepths[first];
        const float m = m_pfDepths[(first + last) / 2];
        const float b = m_pfDepths[last];
        if (a < m)
        {
            if (m < b)
                return m;
            return a >= b ? a : b;
        }
        if (a < b)
            return a;
        return m >= b ? m : b;
    }

    NiObject* CreateClone(NiCloningProcess& process) override;

    unsigned int GetQueueLength() const { return m_uiQueued; }
    int GetItemCount() const { return m_iNumItems; }
    int GetCapacity() const { return m_iMaxItems; }
    NiGeometry* GetItem(int i) const { return m_ppkItems[i]; }
    float GetDepth(int i) const { return m_pfDepths[i]; }

protected:
    // Makes room for n entries in both arrays; false when memory runs out
    // (both arrays then absent, capacity 0).
    bool Reserve(int n);
    // Appends to the back of the queue; false when it cannot grow.
    bool Enqueue(NiGeometry* geometry)
    {
        if (m_uiQueued == m_uiQueueCapacity && !GrowQueue())
            return false;
        m_ppkQueue[m_uiQueued++] = geometry;
        return true;
    }
    bool GrowQueue();

    // The queue: geometry registered since the last finish, in registration
    // order. A plain array that doubles and keeps its storage between
    // cycles, so a frame's registrations cost no allocation.
    NiGeometry** m_ppkQueue = nullptr;
    unsigned int m_uiQueued = 0;
    unsigned int m_uiQueueCapacity = 0;
    // Set by the alpha accumulator: keys are taken at the bound's nearest
    // point. Kept here so the key loop needs no call per item.
    bool m_bKeyAtNearestPoint = false;
    int m_iNumItems = 0;
    int m_iMaxItems = 0;
    NiGeometry** m_ppkItems = nullptr;
    float* m_pfDepths = nullptr;
    int m_iCurrItem = 0;
};

NiSmartPointer(NiBackToFrontAccumulator);

class NiAlphaAccumulator : public NiBackToFrontAccumulator
{
    NiDeclareRTTI

public:
    NiAlphaAccumulator() = default;
    ~NiAlphaAccumulator() override = default;

    // Opaque, no-sort-hinted (while observed) and sorting-disabled geometry
    // is drawn at once; blended geometry is queued.
    void RegisterObjectArray(NiVisibleArray& array) override;
    void Sort() override;

    bool GetObserveNoSortHint() const { return m_bObserveNoSortHint; }
    void SetObserveNoSortHint(bool b) { m_bObserveNoSortHint = b; }
    bool GetSortByClosestPoint() const { return m_bKeyAtNearestPoint; }
    void SetSortByClosestPoint(bool b) { m_bKeyAtNearestPoint = b; }

    NiObject* CreateClone(NiCloningProcess& process) override;

protected:

    bool m_bObserveNoSortHint = true;
};

NiSmartPointer(NiAlphaAccumulator);
