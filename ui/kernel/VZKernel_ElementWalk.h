#pragma once
// The walk below one element that both the subtree walk and the scene
// update make: pre-order, each element once, going below an element only
// when its visit says so, and finishing each element it went below after
// its children. A visit (or a finish) may run handlers that move or destroy
// elements anywhere; the walk then goes on from where it was without
// passing again over what it has done:
// - it walks the children an element had when the walk went below it (a
//   copy of the list, taken then), and meets each of them only while it is
//   still that element's child, so a move within or across lists leaves the
//   rest of the copy valid;
// - every element it went below keeps its own place in its copy: when one
//   the walk is below is moved away, the walk leaves it (and what it was
//   below it) as it is, and goes on with it from that place where it meets
//   it again;
// - a child added to a list whose copy is taken is met after that copy;
//   one added below an element the walk has finished reopens it and its
//   finished ancestors, each met again after its own parent's children.
// So each element in the subtree when the walk ends is visited once, and
// none twice, in steps in proportion to the elements visited and their
// children. A move costs the walk, besides, a look at the elements it
// took from or added to a list and, for one added below an element the
// walk has finished, the climb to the nearest ancestor it has not (never
// higher than the move's own check for a cycle climbs). A destroyed
// element is not entered, and its children, roots now, are no longer part
// of the walk.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/kernel/VZKernel_Element.h"
#include "ui/kernel/VZKernel_ElementHub.h"

namespace Vuzor
{

// While one lives, the elements of hub added to a child list (moved, or
// given a parent) or taken from one (moved, detached, or destroyed) are
// noted, for a walk that must find those that landed where it has passed
// and those it was below that left their place. Take hands over those
// noted since the last call (each once), in order, and whether each was
// added. It holds back the freeing of hub's destroyed elements for as long
// as it lives, so the elements it hands over may be destroyed, but their
// memory is still there.
class CMovedChildren
{
public:
    explicit CMovedChildren(CElementHub& hub);
    ~CMovedChildren();
    CMovedChildren(const CMovedChildren&) = delete;
    CMovedChildren& operator=(const CMovedChildren&) = delete;

    using TTake = void (*)(void* context, CElement& element, bool added);
    void Take(TTake take, void* context);
    template <class F> void Take(F f)
    {
        Take([](void* context, CElement& element, bool added)
             { (*static_cast<F*>(context))(element, added); },
             &f);
    }

private:
    CElementHub::CWalk m_Hold; // made before anything is noted
    const CElementHub* m_pHub; // compared only
    std::size_t m_Next = 0;
};

class CElementWalk
{
public:
    // Whether to go below e. value comes in as what the visit of e's parent
    // gave (the walk's start: Run's), and goes out as what e's children get.
    using TVisit = bool (*)(void* context, CElement& e, long& value);
    // After the children of an element the walk went below, once each.
    using TFinish = void (*)(void* context, CElement& e);

    // Holds back the freeing of hub's destroyed elements while it lives
    // (its CMovedChildren), so everything it keeps stays readable.
    CElementWalk(CElementHub& hub, TVisit visit, TFinish finish, void* context);
    ~CElementWalk();
    CElementWalk(const CElementWalk&) = delete;
    CElementWalk& operator=(const CElementWalk&) = delete;

    void Run(CElement& start, long value);

    // Called as a child list is about to change: every walk that still
    // follows the lists themselves copies what it has left of them.
    static void BeforeListChange()
    {
        if (s_pFollowing != nullptr)
        {
            CopyAll();
        }
    }

private:
    // Indices into the walk's own arrays, which never hold 2^32 entries
    // (each is an element visited or copied, and an element is far larger).
    using TIndex = std::uint32_t;
    static constexpr TIndex NONE = ~TIndex{0};

    // What the walk knows of an element it has visited. Entries stay where
    // they are (the stack points at them).
    struct SNode
    {
        CElement* m_pElement;
        long m_lValue = 0;
        // Until a list changes, the child the walk is at, in the list itself.
        CElement* m_pLive = nullptr;
        // Its copied children, m_Children[m_Cursor, m_End): m_Cursor is the
        // one the walk is at (below it, or about to meet it).
        TIndex m_Cursor = 0;
        TIndex m_End = 0;
        // Children added to it after the copy, met after it (m_Extras).
        TIndex m_ExtraHead = NONE;
        TIndex m_ExtraTail = NONE;
        TIndex m_StackIndex = 0; // while on the stack
        bool m_bEnter = false;
        bool m_bOpened = false;   // its children copied
        bool m_bFinished = false; // nothing of it left to walk, until reopened
        bool m_bFinishedOnce = false;
        bool m_bOnStack = false;
    };
    struct SExtra
    {
        CElement* m_pElement;
        TIndex m_Next;
    };

    // Open addressing on the element's address; filled once a list changed.
    class CNodeTable
    {
    public:
        SNode* Find(const CElement* e) const;
        void Insert(SNode* node);
        void Reserve(std::size_t count);

    private:
        struct SSlot
        {
            const CElement* m_pKey;
            SNode* m_pNode;
        };
        std::size_t Slot(const CElement* e) const;
        void Grow();
        std::vector<SSlot, CAllocator<SSlot>> m_Slots;
        std::size_t m_Count = 0;
    };

    // The records, which stay where they are (the stack and the table point
    // at them): in blocks, each filled up to what it reserved, so that a
    // walk allocates once per many records.
    class CNodes
    {
    public:
        SNode& Add(CElement* e)
        {
            if (m_Blocks.empty() || m_Blocks.back().size() == BLOCK)
            {
                m_Blocks.emplace_back();
                m_Blocks.back().reserve(BLOCK);
            }
            m_Blocks.back().push_back(SNode{e});
            ++m_Count;
            return m_Blocks.back().back();
        }
        std::size_t Size() const { return m_Count; }
        template <class F> void ForEach(F f)
        {
            for (auto& block : m_Blocks)
            {
                for (SNode& node : block)
                {
                    f(node);
                }
            }
        }

    private:
        static constexpr std::size_t BLOCK = 256;
        using TBlock = std::vector<SNode, CAllocator<SNode>>;
        std::vector<TBlock, CAllocator<TBlock>> m_Blocks;
        std::size_t m_Count = 0;
    };

    static void CopyAll();
    void Copy();
    SNode* Find(const CElement* e) const { return m_bTracking ? m_Table.Find(e) : nullptr; }
    void Meet(CElement& e, const SNode* parent);
    void Push(SNode& node);
    CElement* Current(const SNode& node) const;
    void Advance(SNode& node);
    void AppendExtra(SNode& node, CElement& child);
    void Repair();
    void Reach(CElement& added);
    void Loop();

    CMovedChildren m_Moved;
    TVisit m_pfnVisit;
    TFinish m_pfnFinish;
    void* m_pContext;
    CElement* m_pStart = nullptr;
    long m_lStartValue = 0;
    std::uint64_t m_ulChanges;
    bool m_bTracking = false; // from the first change of a list on
    // Until a list changes, the walk follows the lists themselves (no
    // copies): it is on the list of such walks, which copy what they have
    // left of them just before the first change.
    bool m_bCopying = false;
    CElementWalk* m_pNextFollowing = nullptr;
    static CElementWalk* s_pFollowing;
    CNodes m_Nodes;
    CNodeTable m_Table;
    std::vector<SNode*, CAllocator<SNode*>> m_Stack;
    std::vector<CElement*, CAllocator<CElement*>> m_Children;
    std::vector<SExtra, CAllocator<SExtra>> m_Extras;
};

} // namespace Vuzor
