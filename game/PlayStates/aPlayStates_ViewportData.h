#pragma once
// aViewportData: how the screen is shared between local players, as a binary
// tree of splits kept in one flat array in pre-order (a node, then the whole
// subtree of its first child, then that of its second child). The leaves are
// the viewports, numbered depth-first, first child before second.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"

class aViewportData
{
public:
    enum tFlag : std::int32_t
    {
        FLAG_HORIZONTAL = 1,   // first child above, second below
        FLAG_VERTICAL = 2,     // first child left, second right
        FLAG_FIRST_SPLIT = 4,  // the first child's subtree starts at the next node
        FLAG_SECOND_SPLIT = 8, // the second child's subtree follows the first child's
    };
    using tNode = ktPair<float, std::int32_t>;

    aViewportData() = default;
    ~aViewportData() = default;

    bool operator==(const aViewportData& other) const;

    void clear();
    std::int32_t getViewportCount() const { return m_nodes.getCount() + 1; }
    // Splits an existing viewport in two: it keeps its number as the first
    // part, the second part takes the next number. A viewport that does not
    // exist leaves the layout unchanged.
    void splitViewport(std::int32_t viewport, float fraction, bool horizontal);
    // (0, 0, 1, 1) when there are no splits or the viewport does not exist.
    void getViewportDimentions(std::int32_t viewport, float& left, float& top, float& right,
                               float& bottom) const;
    // The node whose leaf is the viewport; -1 and false when there is none.
    void getViewportParentSplitIndex(std::int32_t viewport, std::int32_t& split, bool& isFirstChild) const;
    // The nodes in the subtree of node, itself included.
    std::int32_t getSplitChildCount(std::int32_t node) const;

    const ktArray<tNode>& getNodes() const { return m_nodes; }

private:
    struct tRect
    {
        float left, top, right, bottom;
    };
    // The one walk behind both lookups: true when the wanted viewport was
    // reached; its rectangle goes to found, its parent to split/isFirstChild.
    bool visitEachViewport(std::int32_t& cursor, std::int32_t wanted, std::int32_t& counter, tRect rect,
                           tRect& found, std::int32_t& split, bool& isFirstChild) const;

    ktArray<tNode> m_nodes;
};
