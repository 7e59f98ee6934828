#pragma once
// A presentation's scene tree: the element graph of the scene, its root,
// the presentation's global time and the list of elements active at that
// time, rebuilt in tree pre-order by every Update.
// Limitations:
// [ ] a resume point per element, so an update goes on after any move in
//     time linear in what it enters: CSceneGraph::Update (today only while
//     the child it entered last stays put: a handler that moves, at each
//     element, an ancestor of it away and back, or it together with the
//     child entered before it, makes the update pass again over the
//     children it has done, quadratic in their number)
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
    // Lists element and its active descendants, depth first. The walk keeps
    // its own stack, so a tree of any depth (it comes from a file) cannot
    // exhaust the program's. A handler it runs may move elements: the walk
    // then checks its stack and goes on from the deepest frame still in
    // place, after the last child it entered there that is still in place,
    // neither updating nor listing again what it has been through; the
    // elements added below one it had finished are walked after the rest.
    // Its cost stays in proportion to the elements it goes through.
    void Update(CElement& element, const long& parentTime);

    CSceneMessenger& GetSceneMessenger() { return m_SceneMessenger; }

private:
    struct SFrame
    {
        CElement* element;
        long localTime;
        CElement* last;       // the child entered last (null: none yet)
        CElement* lastBefore; // the one entered before it, if known
        std::size_t entered;  // its record in the walk's list of entered elements
    };
    using TStack = std::vector<SFrame, CAllocator<SFrame>>;

    CSceneMessenger m_SceneMessenger;
    TStack m_Stack;
};

} // namespace Vuzor
