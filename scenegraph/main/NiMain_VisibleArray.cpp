/*
 * Stores geometry pointers in one block that Add enlarges through SetAllocatedSize when it is
 * full.
 */
#include "scenegraph/main/NiMain_VisibleArray.h"

#include <cstring>

NiVisibleArray::NiVisibleArray(std::uint32_t allocatedSize, std::uint32_t growBy) : m_uiGrowBy(growBy)
{
    SetAllocatedSize(allocatedSize);
}

NiVisibleArray::~NiVisibleArray() { _NiFree(m_ppkArray); }

bool NiVisibleArray::SetAllocatedSize(std::uint32_t n)
{
    if (n == m_uiAllocatedSize)
        return true;
    NiGeometry** fresh = nullptr;
    if (n > 0)
    {
        if (n > 0xFFFFFFFFu / sizeof(NiGeometry*))
            return false;
        fresh = static_cast<NiGeometry**>(_NiMalloc(static_cast<std::size_t>(n) * sizeof(NiGeometry*), 32, this));
        if (!fresh)
            return false;
    }
    // The count is cut only once the new block exists, so a failed allocation changes nothing. For
    // n = 0 it becomes 0, which skips the copy into a null block.
    if (m_uiCurrentSize > n)
        m_uiCurrentSize = n;
    if (m_uiCurrentSize)
        std::memcpy(fresh, m_ppkArray, m_uiCurrentSize * sizeof(NiGeometry*));
    _NiFree(m_ppkArray);
    m_ppkArray = fresh;
    m_uiAllocatedSize = n;
    return true;
}

bool NiVisibleArray::Add(NiGeometry* geometry)
{
    if (m_uiCurrentSize == m_uiAllocatedSize)
    {
        // The middle test keeps the new size from wrapping past 32 bits to a smaller one.
        if (m_uiGrowBy == 0 || m_uiAllocatedSize > 0xFFFFFFFFu - m_uiGrowBy ||
            !SetAllocatedSize(m_uiAllocatedSize + m_uiGrowBy))
            return false;
    }
    m_ppkArray[m_uiCurrentSize++] = geometry;
    return true;
}
