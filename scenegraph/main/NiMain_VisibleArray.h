#pragma once
// The flat array culling fills with visible geometry. It holds no
// references and grows by a fixed step.
#include <cstdint>

#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiGeometry;

class NiVisibleArray : public NiMemObject
{
public:
    NiVisibleArray(std::uint32_t allocatedSize = 1024, std::uint32_t growBy = 1024);
    ~NiVisibleArray();
    NiVisibleArray(const NiVisibleArray&) = delete;
    NiVisibleArray& operator=(const NiVisibleArray&) = delete;

    // Storage of exactly n entries (the count cut to n). False, with the
    // array unchanged, when the storage cannot be had.
    bool SetAllocatedSize(std::uint32_t n);
    // False when the array is full and cannot grow (grow-by 0, or no memory).
    bool Add(NiGeometry* geometry);
    void RemoveAll() { m_uiCurrentSize = 0; }

    std::uint32_t GetCount() const { return m_uiCurrentSize; }
    std::uint32_t GetAllocatedSize() const { return m_uiAllocatedSize; }
    std::uint32_t GetGrowBy() const { return m_uiGrowBy; }
    void SetGrowBy(std::uint32_t growBy) { m_uiGrowBy = growBy; }
    // Null at or beyond the count.
    NiGeometry* GetAt(std::uint32_t i) const { return i < m_uiCurrentSize ? m_ppkArray[i] : nullptr; }

private:
    NiGeometry** m_ppkArray = nullptr;
    std::uint32_t m_uiCurrentSize = 0;
    std::uint32_t m_uiAllocatedSize = 0;
    std::uint32_t m_uiGrowBy;
};
