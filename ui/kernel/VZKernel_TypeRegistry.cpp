// The type records, built at compile time from the type table, and the
// registry.
#include "ui/kernel/VZKernel_TypeRegistry.h"

#include <new>

namespace Vuzor
{

namespace
{

// One entry of a type's flattened list; its place in the array becomes the attribute's declared
// index.
struct SAttributeDecl
{
    const char* name;
    std::uint32_t code;
};

// A record from the flattened attribute list: names and codes by index, and
// the name hashes sorted ascending with the index that owns each.
template <std::size_t N>
constexpr STypeInfo2 MakeTypeInfo(const char* name, std::uint64_t typeID, std::uint64_t kindMask,
                                  const SAttributeDecl (&attributes)[N])
{
    // Stops the build when a flattened list outgrows the record's arrays. The same bound keeps
    // each index within the std::uint8_t it is stored in.
    static_assert(N <= MAX_ATTRIBUTES);
    // Zeroes the whole record, so slots past the count stay zero, as do the offsets until
    // RecordOffsets writes them.
    STypeInfo2 info{};
    info.name = name;
    info.typeHash = CHash::Hash(name);
    info.typeID = typeID;
    info.kindMask = kindMask;
    info.attributeCount = static_cast<std::uint32_t>(N);
    for (std::size_t i = 0; i < N; ++i)
    {
        info.attributeTypes[i] = attributes[i].code;
        info.attributeNames[i] = attributes[i].name;
        info.attributeHashes[i] = CHash::Hash(attributes[i].name);
        info.attributeHashIndices[i] = static_cast<std::uint8_t>(i);
    }
    // Insertion sort by hash; the indices travel with their hashes.
    for (std::size_t i = 1; i < N; ++i)
    {
        // Sinks entry i until its left neighbour is no larger. Hashes 30, 10, 20 become 10, 20, 30
        // with indices 1, 2, 0: the smallest hash belongs to the attribute declared second.
        for (std::size_t j = i; j > 0 && info.attributeHashes[j - 1] > info.attributeHashes[j]; --j)
        {
            const std::uint32_t h = info.attributeHashes[j];
            info.attributeHashes[j] = info.attributeHashes[j - 1];
            info.attributeHashes[j - 1] = h;
            const std::uint8_t x = info.attributeHashIndices[j];
            info.attributeHashIndices[j] = info.attributeHashIndices[j - 1];
            info.attributeHashIndices[j - 1] = x;
        }
    }
    return info;
}

#define VZ_DECL(T, A, N, CODE, F) SAttributeDecl{N, CODE},
// Expands inherited attributes first, then the type's own. A type needs at least one attribute in
// all, since an array of no elements does not compile.
#define VZ_DECLS(C, U, N, P) constexpr SAttributeDecl k##C##Attributes[] = {VZ_ALL_##U(VZ_DECL)};
VZ_ELEMENT_TYPES(VZ_DECLS)
#undef VZ_DECLS
#undef VZ_DECL

} // namespace

// Constant-initialised, so usable before any constructor runs, but not const: the offsets are
// written at run time.
#define VZ_DEFINE_RECORD(C, U, N, P)                                                                         \
    constinit STypeInfo2 s_##C##TypeInfo =                                                                   \
        MakeTypeInfo(TYPENAME_##U, TYPEID_##U, KINDMASK_##U, k##C##Attributes);
VZ_ELEMENT_TYPES(VZ_DEFINE_RECORD)
#undef VZ_DEFINE_RECORD

STypeInfo2* GetTypeInfoByIndex(int index)
{
    // Expanded from the same table as ETypeIndex, so records[TYPEINDEX_NODE] is the node's record.
    static STypeInfo2* const records[] = {
#define VZ_RECORD_ADDRESS(C, U, N, P) &s_##C##TypeInfo,
        VZ_ELEMENT_TYPES(VZ_RECORD_ADDRESS)
#undef VZ_RECORD_ADDRESS
    };
    if (index < 0 || index >= TYPE_COUNT)
    {
        return nullptr;
    }
    return records[index];
}

CAttributeTypeManager::CAttributeTypeManager() : typeBuckets{} {}

CAttributeTypeManager::~CAttributeTypeManager()
{
    // Only the bucket vectors are owned. The records they point to are globals and outlive the
    // registry.
    for (TTypeInfoVector*& bucket : typeBuckets)
    {
        DeleteTagged(bucket);
    }
}

bool CAttributeTypeManager::RegisterType(const STypeInfo2* record)
{
    // A reference into the table, so the assignment below stores the new vector there.
    TTypeInfoVector*& bucket = typeBuckets[record->typeHash % BUCKETS];
    if (bucket == nullptr)
    {
        bucket = new (sizeof(TTypeInfoVector), "TTypeInfoVector", "VZAttributeTypeManager", "RegisterType",
                      __LINE__) TTypeInfoVector();
        // The table still holds null here, so the next record that falls into this bucket tries
        // the allocation again.
        if (bucket == nullptr)
        {
            return false;
        }
    }
    // Duplicates are not looked for: a record registered twice is listed twice, and FindType
    // returns the first.
    bucket->push_back(record);
    return true;
}

const STypeInfo2* CAttributeTypeManager::FindType(std::uint32_t typeHash) const
{
    const TTypeInfoVector* bucket = typeBuckets[typeHash % BUCKETS];
    if (bucket == nullptr)
    {
        return nullptr;
    }
    for (const STypeInfo2* record : *bucket)
    {
        // Different hashes can share a bucket, as 5 and 312 both leave 5 modulo 307, so the full
        // hash decides.
        if (record->typeHash == typeHash)
        {
            return record;
        }
    }
    return nullptr;
}

// Each field's offset is measured on a structure built for the purpose, so
// the records always match the compiled layout.
#define VZ_OFFSET(T, A, N, CODE, F)                                                                          \
    record.attributeOffsets[ATTRIB_##T##_##A##_ID] =                                                         \
        static_cast<std::uint32_t>(reinterpret_cast<const unsigned char*>(&storage.m_##A) -                  \
                                   reinterpret_cast<const unsigned char*>(&storage));
// Measuring is kept apart from registering so that it can run without a registry; running it again
// writes the same values. The index constant carries the declaring type, so for a camera the
// inherited m_NAME goes to ATTRIB_ASSET_NAME_ID, slot 2.
#define VZ_RECORD_OFFSETS(C, U, N, P)                                                                        \
    static void RecordOffsets##C()                                                                           \
    {                                                                                                        \
        STypeInfo2& record = s_##C##TypeInfo;                                                                \
        const SAttributeMap##C storage{};                                                                    \
        VZ_ALL_##U(VZ_OFFSET)                                                                                \
    }                                                                                                        \
    void Register##C(CAttributeTypeManager& registry)                                                        \
    {                                                                                                        \
        RecordOffsets##C();                                                                                  \
        registry.RegisterType(&s_##C##TypeInfo);                                                             \
    }
VZ_ELEMENT_TYPES(VZ_RECORD_OFFSETS)
#undef VZ_RECORD_OFFSETS
#undef VZ_OFFSET

namespace
{
// Typed maps may be made (by the attribute-map factory) before any registry
// exists, so the offsets are in place from program start as well.
struct SOffsetsAtStart
{
    // The rest of each record is constant-initialised and therefore already complete when this
    // runs.
    SOffsetsAtStart()
    {
#define VZ_CALL_OFFSETS(C, U, N, P) RecordOffsets##C();
        VZ_ELEMENT_TYPES(VZ_CALL_OFFSETS)
#undef VZ_CALL_OFFSETS
    }
} s_OffsetsAtStart;
} // namespace

void VZRegisterElementTypes(CAttributeTypeManager& registry)
{
// Table order is also the search order among records that share a bucket.
#define VZ_CALL_REGISTER(C, U, N, P) Register##C(registry);
    VZ_ELEMENT_TYPES(VZ_CALL_REGISTER)
#undef VZ_CALL_REGISTER
}

} // namespace Vuzor
