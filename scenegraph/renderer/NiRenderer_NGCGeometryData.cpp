/*
 * Releases and resets the memory behind one piece of geometry's drawing data. The destructor and
 * AllocateLists both go through FreeLists, which leaves null pointers and zero segments, so a
 * released copy reads as empty.
 */
#include "scenegraph/renderer/NiRenderer_NGCGeometryData.h"

#include "scenegraph/system/NiSystem_MemoryManager.h"

namespace
{

template <class T> void freeBoth(NiNGCGeometryData::DoubleBuffer<T>& buffer)
{
    for (int i = 0; i < 2; ++i)
    {
        _NiFree(buffer.m_apData[i]);
        buffer.m_apData[i] = nullptr;
        buffer.m_ausCapacity[i] = 0;
    }
}

} // namespace

NiNGCGeometryData::~NiNGCGeometryData()
{
    freeBoth(m_kPositions);
    freeBoth(m_kNormals);
    freeBoth(m_kColours);
    freeBoth(m_kTextures);
    freeBoth(m_kTangentFrames);
    FreeLists(0);
    FreeLists(1);
    _NiFree(m_pkAdoptedPositions);
    _NiFree(m_pkAdoptedNormals);
    _NiFree(m_pkAdoptedColours);
    _NiFree(m_pkAdoptedTextures);
}

// Makes only the length and capacity tables, filled with zeros; m_apucList stays null here. Zero
// segments still get tables of one entry, though the stored count is 0.
bool NiNGCGeometryData::AllocateLists(unsigned int copy, std::uint16_t segments)
{
    FreeLists(copy);
    const std::size_t n = segments ? segments : 1;
    m_kLists.m_apuiLength[copy] = static_cast<std::uint32_t*>(_NiMalloc(n * sizeof(std::uint32_t), 4, this));
    m_kLists.m_apuiCapacity[copy] =
        static_cast<std::uint32_t*>(_NiMalloc(n * sizeof(std::uint32_t), 4, this));
    if (!m_kLists.m_apuiLength[copy] || !m_kLists.m_apuiCapacity[copy])
    {
        // One of the two may have succeeded, so both are released and the copy ends empty.
        FreeLists(copy);
        return false;
    }
    for (std::size_t i = 0; i < n; ++i)
        m_kLists.m_apuiLength[copy][i] = m_kLists.m_apuiCapacity[copy][i] = 0;
    m_kLists.m_ausSegments[copy] = segments;
    return true;
}

void NiNGCGeometryData::FreeLists(unsigned int copy)
{
    _NiFree(m_kLists.m_apuiLength[copy]);
    _NiFree(m_kLists.m_apuiCapacity[copy]);
    _NiFree(m_kLists.m_apucList[copy]);
    m_kLists.m_apuiLength[copy] = nullptr;
    m_kLists.m_apuiCapacity[copy] = nullptr;
    m_kLists.m_apucList[copy] = nullptr;
    m_kLists.m_ausSegments[copy] = 0;
}
