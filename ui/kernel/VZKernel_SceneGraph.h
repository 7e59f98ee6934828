#pragma once
// A presentation's scene tree: the element graph of the scene, its root,
// the presentation's global time and the list of elements active at that
// time, rebuilt in tree pre-order by every Update.
#include <vector>

#include "ui/kernel/VZKernel_ElementHub.h"

namespace Vuzor
{

class CSceneMessenger
{
public:
    static constexpr std::size_t ACTIVE_SLOTS = 1024;
    static constexpr long NO_TIME = -1;

    CSceneMessenger() : m_ActiveElements(ACTIVE_SLOTS, nullptr) { ClearActiveElements(); }

    void SetGlobalTime(const long& time) { m_lGlobalTime = time; }
    const long& GetGlobalTime() const { return m_lGlobalTime; }
    void SetRoot(void* const& id) { m_RootID = id; }
    void* const& GetRoot() const { return m_RootID; }

    void AddActiveElement(void* const& id);
    // A destroyed element leaves the list as a null entry, which no walker
    // takes for an element.
    void ForgetActiveElement(void* const& id);
    void ClearActiveElements();
    void TerminateActiveElements() { m_ActiveElements[m_ulActiveCount] = ID_NONE; }
    // Read up to its ID_NONE.
    const TElementIDVector& GetActiveElements() const { return m_ActiveElements; }
    unsigned long GetActiveCount() const { return m_ulActiveCount; }

private:
    long m_lGlobalTime = 0;
    void* m_RootID = ID_NONE;
    TElementIDVector m_ActiveElements;
    unsigned long m_ulActiveCount = 0;
};

class CSceneGraph : public CElementGraph
{
public:
    explicit CSceneGraph(CElementHub& hub);
    ~CSceneGraph() override = default;

    void Update();
    // Lists element and its active descendants, depth first, parent before
    // children, each element's activity cached after its children. The walk
    // keeps its own stack, so a tree of any depth (it comes from a file)
    // cannot exhaust the program's. A handler it runs may move or destroy
    // elements: the walk goes on from where it was (CElementWalk), updating
    // and listing each element in the tree once, whatever moved.
    void Update(CElement& element, const long& parentTime);

    CSceneMessenger& GetSceneMessenger() { return m_SceneMessenger; }

private:
    CSceneMessenger m_SceneMessenger;
};

} // namespace Vuzor
