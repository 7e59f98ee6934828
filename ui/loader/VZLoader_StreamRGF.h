#pragma once
// The table of data objects a presentation's model and image buffers can
// take their data from: object descriptors and their data blocks, found by
// the key a buffer names in its "bufferindex". The table would be filled
// from a companion file beside the presentation; no such file is read, so
// Load reports failure and buffers keep the data of their own attribute
// blocks.
// Limitations:
// [ ] companion files: Load reads none (no format is defined for one), a table stays empty
//     (test: Loader.BufferElementsTryTheCompanionTableOncePerImport)
#include <cstdint>
#include <vector>

#include "ui/kernel/VZKernel_Memory.h"

namespace Vuzor
{

// One object's descriptor. Only the stream type, the data size and the key
// are read; the other words are kept as found.
struct SObjectDesc
{
    std::uint32_t m_ulReserved0;
    std::uint32_t m_ulReserved1;
    std::uint32_t m_ulStreamType;
    std::uint32_t m_ulReserved3;
    std::uint32_t m_ulSize;
    std::uint32_t m_ulReserved5;
    std::uint32_t m_ulKey;
    std::uint32_t m_ulReserved7;
};
static_assert(sizeof(SObjectDesc) == 32);

class CStreamRGF
{
public:
    enum EStreamType : std::uint32_t
    {
        STREAM_NONE = 0,
    };
    using TObjectDesc = std::vector<SObjectDesc, CAllocator<SObjectDesc>>;
    using TObjectData = std::vector<unsigned char*, CAllocator<unsigned char*>>;

    static constexpr std::uint32_t HEADER_WORDS = 8;
    static constexpr std::uint32_t MAGIC = 0x565A5246u; // "VZRF"

    explicit CStreamRGF(bool);
    ~CStreamRGF();
    CStreamRGF(const CStreamRGF&) = delete;
    CStreamRGF& operator=(const CStreamRGF&) = delete;

    // False: no companion file is read (see Limitations).
    bool Load(const char* path);
    // The data of the first object with this key, with its type and size;
    // null, with type and size 0, when there is none.
    unsigned char* Get(unsigned long key, EStreamType& type, unsigned long& size) const;
    // Gives every data block back and empties the table.
    void Clear();

    const std::uint32_t* GetHeader() const { return m_Header; }

private:
    std::uint32_t m_Header[HEADER_WORDS];
    TObjectDesc m_ObjectDescs;
    TObjectData m_ObjectData;
};

} // namespace Vuzor
