/*
 * Keeps a split-screen layout as a binary tree flattened in pre-order: a split, then its first
 * child's subtree, then its second's. Only splits are stored; a viewport is a child whose split
 * flag is unset, and its number is its place among those leaves, first child before second.
 * Lookups walk the array with a shared cursor and viewport counter while narrowing a rectangle
 * from the unit square. splitViewport must therefore insert a node exactly where pre-order expects
 * it and set the matching parent flag.
 */
#include "game/PlayStates/aPlayStates_ViewportData.h"

bool aViewportData::operator==(const aViewportData& other) const
{
    if (this == &other)
        return true;
    if (m_nodes.getCount() != other.m_nodes.getCount())
        return false;
    // Fractions are compared exactly and in storage order, so layouts that differ only by rounding
    // are unequal.
    for (std::int32_t i = 0; i < m_nodes.getCount(); ++i)
        if (!(m_nodes[i].first == other.m_nodes[i].first) || m_nodes[i].second != other.m_nodes[i].second)
            return false;
    return true;
}

void aViewportData::clear()
{
    m_nodes.clear();
    m_nodes.compress();
}

// The count includes the node itself. For a root with both flags set and two plain splits below
// it, owed goes 1, 2, 1, 0 and the result is 3.
std::int32_t aViewportData::getSplitChildCount(std::int32_t node) const
{
    if (node < 0 || node >= m_nodes.getCount())
        return 0;
    // Iterative pre-order count: every node owes one subtree per set child
    // flag, so the subtree ends when no subtree is owed any more. This stays
    // bounded however the flags of a hand-made layout are set.
    std::int32_t owed = 1;
    std::int32_t i = node;
    while (owed > 0 && i < m_nodes.getCount())
    {
        const std::int32_t flags = m_nodes[i].second;
        --owed;
        if (flags & FLAG_FIRST_SPLIT)
            ++owed;
        if (flags & FLAG_SECOND_SPLIT)
            ++owed;
        ++i;
    }
    return i - node;
}

bool aViewportData::visitEachViewport(std::int32_t& cursor, std::int32_t wanted, std::int32_t& counter,
                                      tRect rect, tRect& found, std::int32_t& split, bool& isFirstChild) const
{
    if (cursor >= m_nodes.getCount())
        return false;
    const std::int32_t size = getSplitChildCount(cursor);
    // A subtree of n splits holds n + 1 viewports, so one that ends before the wanted number is
    // skipped whole. With counter 0 and size 2 it covers viewports 0 to 2, and wanted 3 moves the
    // counter to 3 and the cursor past both nodes.
    if (wanted >= counter + size + 1)
    {
        counter += size + 1;
        cursor += size;
        return false;
    }
    const std::int32_t node = cursor;
    const float f = m_nodes[node].first;
    const std::int32_t flags = m_nodes[node].second;
    ++cursor;

    // A horizontal split divides the height: a fraction of 0.25 over 0 to 1 gives the first child
    // 0 to 0.25 and the second 0.25 to 1.
    const bool horizontal = (flags & FLAG_HORIZONTAL) != 0;
    tRect first = rect;
    if (horizontal)
        first.bottom = rect.top + f * (rect.bottom - rect.top);
    else
        first.right = rect.left + f * (rect.right - rect.left);

    // The second child starts where the first ends.
    tRect second = rect;
    if (horizontal)
        second.top += f * (rect.bottom - rect.top);
    else
        second.left += f * (rect.right - rect.left);

    const tRect children[2] = {first, second};
    const std::int32_t childFlags[2] = {FLAG_FIRST_SPLIT, FLAG_SECOND_SPLIT};
    for (std::int32_t c = 0; c < 2; ++c)
    {
        // The first child's recursion leaves the cursor on the second child's node, so the
        // children must be visited in this order.
        if (flags & childFlags[c])
        {
            if (visitEachViewport(cursor, wanted, counter, children[c], found, split, isFirstChild))
                return true;
        }
        else if (counter == wanted)
        {
            found = children[c];
            split = node;
            isFirstChild = c == 0;
            return true;
        }
        else
        {
            ++counter;
        }
    }
    return false;
}

void aViewportData::getViewportDimentions(std::int32_t viewport, float& left, float& top, float& right,
                                          float& bottom) const
{
    // The full area is also the answer for an empty layout or an unknown viewport, since a failed
    // search leaves found untouched.
    tRect found{0.0f, 0.0f, 1.0f, 1.0f};
    std::int32_t cursor = 0, counter = 0, split = -1;
    bool first = false;
    if (!m_nodes.isEmpty())
        visitEachViewport(cursor, viewport, counter, tRect{0.0f, 0.0f, 1.0f, 1.0f}, found, split, first);
    left = found.left;
    top = found.top;
    right = found.right;
    bottom = found.bottom;
}

void aViewportData::getViewportParentSplitIndex(std::int32_t viewport, std::int32_t& split,
                                                bool& isFirstChild) const
{
    split = -1;
    isFirstChild = false;
    if (m_nodes.isEmpty())
        return;
    tRect unused{};
    std::int32_t cursor = 0, counter = 0;
    if (!visitEachViewport(cursor, viewport, counter, tRect{0.0f, 0.0f, 1.0f, 1.0f}, unused, split,
                           isFirstChild))
    {
        split = -1;
        isFirstChild = false;
    }
}

void aViewportData::splitViewport(std::int32_t viewport, float fraction, bool horizontal)
{
    // The new split has no child flags, so both halves are viewports. Viewport v becomes v and v +
    // 1, and later numbers move up by one.
    const tNode node(fraction, horizontal ? FLAG_HORIZONTAL : FLAG_VERTICAL);
    if (m_nodes.isEmpty())
    {
        // The only viewport of an empty layout is 0.
        if (viewport == 0)
            m_nodes.add(node);
        return;
    }
    std::int32_t parent = -1;
    bool isFirst = false;
    getViewportParentSplitIndex(viewport, parent, isFirst);
    if (parent < 0)
        return;
    if (isFirst)
    {
        // The flag is set only once the node is in place, because a flag without its node would
        // make every later walk misread the array.
        if (m_nodes.insertAt(parent + 1, node))
            m_nodes[parent].second |= FLAG_FIRST_SPLIT;
    }
    else
    {
        // Right after the parent's first-child subtree, which is the parent's
        // whole subtree as long as its second child is a leaf.
        if (m_nodes.insertAt(parent + getSplitChildCount(parent), node))
            m_nodes[parent].second |= FLAG_SECOND_SPLIT;
    }
}
