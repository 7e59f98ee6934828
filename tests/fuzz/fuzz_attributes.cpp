// Fuzz target: attribute values as a presentation file carries them (a key,
// a value type code and the value's bytes) stored into the attribute maps
// of arbitrary element types through the checked store, then read back with
// every typed getter, copied into a map of another type, removed and
// released. Nothing may be read or written outside a field, and every block
// must be given back (the sanitizers watch both).
//
// Each record: type index (1 byte), key (4 bytes, little-endian), code
// (1 byte), length (1 byte), then that many value bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/support/VZTestSupport_MallocHeap.h"
#include "ui/kernel/VZKernel_AttributeMap.h"

namespace
{

using namespace Vuzor;

// A well-formed variant of the given code from the bytes, as a loader
// would build one; other codes keep their raw bytes.
SVariantBase MakeValue(CVariantHeap& heap, std::uint32_t code, const std::uint8_t* bytes,
                       std::uint32_t length)
{
    SVariantBase v{};
    if (code == VT_STRING)
    {
        heap.Set(v, TString(reinterpret_cast<const char*>(bytes), length));
    }
    else if (IsArrayCode(code) && code <= VT_ELEMENTREF_ARRAY)
    {
        heap.SetArray(v, code, bytes, length);
    }
    else if (!IsArrayCode(code))
    {
        v.m_Type = code;
        std::memcpy(v.m_Data.m_Bytes, bytes, length < 16 ? length : 16);
    }
    return v;
}

template <class T> void ReadAll(const CAttributeMap& map, std::uint32_t key)
{
    T value{};
    map.Get(key, value);
}

void ReadEverything(const CAttributeMap& map, std::uint32_t key)
{
    ReadAll<bool>(map, key);
    ReadAll<std::int8_t>(map, key);
    ReadAll<std::int16_t>(map, key);
    ReadAll<std::int32_t>(map, key);
    ReadAll<std::uint8_t>(map, key);
    ReadAll<std::uint16_t>(map, key);
    ReadAll<std::uint32_t>(map, key);
    ReadAll<float>(map, key);
    ReadAll<void*>(map, key);
    ReadAll<_VECTOR4>(map, key);
    ReadAll<_COLOR4>(map, key);
    ReadAll<_MATRIX16>(map, key);
    ReadAll<TString>(map, key);
    float* floats = nullptr;
    std::uint32_t count = 0;
    if (map.Get(key, floats, &count) && count > 0)
    {
        volatile float last = floats[count - 1];
        (void)last;
    }
    void** ids = nullptr;
    if (map.Get(key, ids, &count) && count > 0)
    {
        volatile void* last = ids[count - 1];
        (void)last;
    }
    map.GetType(key);
    map.Has(key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static VZTestSupport::CMallocHeap heap;
    CMemoryPoolManager::SetHeap(&heap);
    {
        CVariantHeap variants;
        CAttributeMapFactory factory;
        CAttributeMap* maps[2] = {factory.Create(TYPEID_LOGICEVENT, variants), nullptr};
        std::size_t at = 0;
        while (at + 7 <= size)
        {
            const std::uint8_t type = data[at];
            const std::uint32_t key = static_cast<std::uint32_t>(data[at + 1]) |
                                      static_cast<std::uint32_t>(data[at + 2]) << 8 |
                                      static_cast<std::uint32_t>(data[at + 3]) << 16 |
                                      static_cast<std::uint32_t>(data[at + 4]) << 24;
            const std::uint32_t code = data[at + 5];
            std::uint32_t length = data[at + 6];
            at += 7;
            if (length > size - at)
            {
                length = static_cast<std::uint32_t>(size - at);
            }
            const std::uint8_t* bytes = data + at;
            at += length;

            if (maps[1] == nullptr || type >= 0x80)
            {
                if (maps[1] != nullptr)
                {
                    maps[1]->~CAttributeMap();
                    CMemoryFilter::Free(maps[1]);
                }
                maps[1] = factory.Create(GetTypeInfoByIndex((type & 0x7F) % TYPE_COUNT)->typeID, variants);
            }
            CAttributeMap& map = *maps[type & 1];
            SVariantBase value = MakeValue(variants, code, bytes, length);
            map.SetVariant(key, value);
            variants.Clear(value);
            ReadEverything(map, key);
            ReadEverything(map, key & 0x3F);
            maps[(type & 1) ^ 1]->Copy(map);
            if (type & 2)
            {
                map.Remove(key);
            }
        }
        for (CAttributeMap* map : maps)
        {
            if (map != nullptr)
            {
                map->~CAttributeMap();
                CMemoryFilter::Free(map);
            }
        }
    }
    if (heap.live != 0)
    {
        std::abort(); // a block was never given back
    }
    CMemoryPoolManager::SetHeap(nullptr);
    return 0;
}
