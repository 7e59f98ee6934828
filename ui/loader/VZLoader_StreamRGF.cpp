/*
 * Keeps descriptors and data blocks in two parallel lists, where the same index means the same
 * object; Load fills neither and answers false, so Get finds nothing.
 */
#include "ui/loader/VZLoader_StreamRGF.h"

namespace Vuzor
{

CStreamRGF::CStreamRGF(bool) : m_Header{MAGIC, 1, 0, 32, 0, 0, 0, 0} {}

CStreamRGF::~CStreamRGF()
{
    Clear();
    TObjectDesc().swap(m_ObjectDescs);
    TObjectData().swap(m_ObjectData);
}

bool CStreamRGF::Load(const char*)
{
    return false;
}

unsigned char* CStreamRGF::Get(unsigned long key, EStreamType& type, unsigned long& size) const
{
    type = STREAM_NONE;
    size = 0;
    for (std::size_t i = 0; i < m_ObjectDescs.size(); ++i)
    {
        if (m_ObjectDescs[i].m_ulKey == static_cast<std::uint32_t>(key))
        {
            size = m_ObjectDescs[i].m_ulSize;
            type = static_cast<EStreamType>(m_ObjectDescs[i].m_ulStreamType);
            // The lists may differ in length, so a descriptor without a block yields null data.
            return i < m_ObjectData.size() ? m_ObjectData[i] : nullptr;
        }
    }
    return nullptr;
}

void CStreamRGF::Clear()
{
    for (std::size_t i = 0; i < m_ObjectData.size() && i < m_ObjectDescs.size(); ++i)
    {
        // Free needs the size from the descriptor, so the blocks go before the descriptors are
        // cleared.
        GetGlobalMemoryManager().Free(m_ObjectData[i], static_cast<long>(m_ObjectDescs[i].m_ulSize));
    }
    m_ObjectDescs.clear();
    m_ObjectData.clear();
    m_Header[4] = 0;
}

} // namespace Vuzor
