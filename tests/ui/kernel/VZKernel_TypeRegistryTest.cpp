// The element type table and the registry: every type's hash, id, kind mask
// and attribute count against the published table, the attribute hashes
// against the reference hash, the sorted hash order, name resolution along
// the type tree, kind tests beyond 32 bits and the recorded field offsets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "VZTestHeap.h"
#include "VZTestReference.h"
#include "ui/kernel/VZKernel_TypeRegistry.h"

namespace
{

using namespace Vuzor;

// One expected row. A row's position in kTypes is the type's index, so the type id is not stored
// here: the test derives it as 1 << i.
struct STypeRow
{
    const char* name;
    std::uint32_t hash;
    // The type's own bit plus the bit of each type it derives from. Scene, at index 8, has 0x1CF:
    // 0x100 for itself, 0x80 for timecontext, 0x40 for group and 0xF for node and its three bases.
    std::uint64_t kindMask;
    // Counts inherited attributes too: transparent has 9, of which 7 come from asset.
    std::uint32_t attributes;
};

// The published type table, in registration order.
const STypeRow kTypes[] = {
    {"element", 0xA77BB59CU, 0x1ULL, 2},
    {"asset", 0xDC25D570U, 0x3ULL, 7},
    {"transparent", 0x93B1DA52U, 0x7ULL, 9},
    {"node", 0xB4FA8402U, 0xFULL, 21},
    {"behavior", 0xD09554B2U, 0x13ULL, 8},
    {"contract", 0xA2D1EA12U, 0x33ULL, 8},
    {"group", 0xC341049FU, 0x4FULL, 21},
    {"timecontext", 0xD877DC22U, 0xCFULL, 28},
    {"scene", 0xB37BA0ACU, 0x1CFULL, 29},
    {"component", 0xDEE7C19DU, 0x2CFULL, 29},
    {"model", 0xC9BC1DE9U, 0x40FULL, 23},
    {"camera", 0xD14EB665U, 0x80FULL, 33},
    {"light", 0xF02409B6U, 0x100FULL, 31},
    {"layer", 0x84C79A11U, 0x200FULL, 30},
    {"material", 0xD9490267U, 0x4007ULL, 22},
    {"imagebase", 0xE24B7D0CU, 0x8003ULL, 21},
    {"image", 0xDB84D25BU, 0x18003ULL, 21},
    {"soundbase", 0xFA153860U, 0x20003ULL, 12},
    {"music", 0xE84BEBE5U, 0x60003ULL, 12},
    {"sound", 0xE9AE61AFU, 0xA0003ULL, 12},
    {"video", 0x95E2907BU, 0x108003ULL, 24},
    {"text", 0xC74AD26DU, 0x20000FULL, 39},
    {"buffer", 0xC45B1860U, 0x400001ULL, 5},
    {"modelbuffer", 0xFE2EC8C9U, 0xC00001ULL, 8},
    {"imagebuffer", 0xF2C7B23BU, 0x1400001ULL, 10},
    {"scriptbuffer", 0xC638C18BU, 0x2400001ULL, 11},
    {"textbuffer", 0xE492774DU, 0x4400001ULL, 5},
    {"soundbuffer", 0xF4C1038FU, 0x8400001ULL, 5},
    {"animationtrack", 0xA32E4867U, 0x10000001ULL, 8},
    {"customevent", 0xB065E349U, 0x20000000ULL, 4},
    {"customfunction", 0xD8577489U, 0x40000000ULL, 4},
    {"event", 0xF08FECDAU, 0x80000001ULL, 14},
    {"eventref", 0xCA76D759U, 0x180000001ULL, 15},
    {"animateevent", 0xB0E13099U, 0x280000001ULL, 15},
    {"logic", 0x874DEE5EU, 0x400000003ULL, 7},
    {"logicevent", 0xD03733FCU, 0x880000001ULL, 15},
    {"performance", 0xD43FFFD0U, 0x1000000000ULL, 1},
    {"memory", 0xC3A89A01U, 0x2000000000ULL, 14},
};

TEST(VZTypeTable, EveryTypeMatchesThePublishedTable)
{
    // Fatal checks, because the loop below indexes kTypes up to TYPE_COUNT and a shorter table
    // would be read past its end.
    ASSERT_EQ(TYPE_COUNT, 38);
    ASSERT_EQ(std::size(kTypes), 38u);
    for (int i = 0; i < TYPE_COUNT; ++i)
    {
        const STypeInfo2* info = GetTypeInfoByIndex(i);
        const STypeRow& row = kTypes[i];
        SCOPED_TRACE(row.name);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, row.name);
        EXPECT_EQ(info->typeHash, row.hash);
        // The hash is also recomputed from the name, so a wrong literal copied into both tables
        // still fails.
        EXPECT_EQ(info->typeHash, VZTest::ReferenceHash(row.name));
        // The shift is done in 64 bits because indices reach 37: memory is 1 << 37, or
        // 0x2000000000, which a 32-bit one could not hold.
        EXPECT_EQ(info->typeID, std::uint64_t{1} << i);
        EXPECT_EQ(info->kindMask, row.kindMask);
        EXPECT_EQ(info->attributeCount, row.attributes);

        // Sorted strictly ascending, each hash that of the name at the index
        // it names, every index exactly once, nothing past the count.
        std::set<int> indices;
        for (std::uint32_t p = 0; p < info->attributeCount; ++p)
        {
            const int index = info->attributeHashIndices[p];
            // Fatal, since the index is used on the next line to read attributeNames.
            ASSERT_LT(index, static_cast<int>(info->attributeCount));
            EXPECT_EQ(info->attributeHashes[p], VZTest::ReferenceHash(info->attributeNames[index]));
            if (p > 0)
            {
                EXPECT_LT(info->attributeHashes[p - 1], info->attributeHashes[p]);
            }
            indices.insert(index);
        }
        // With each index below the count, as many distinct indices as attributes means that none
        // is missing or repeated.
        EXPECT_EQ(indices.size(), info->attributeCount);
        for (std::uint32_t p = info->attributeCount; p < MAX_ATTRIBUTES; ++p)
        {
            EXPECT_EQ(info->attributeHashes[p], 0u);
            EXPECT_EQ(info->attributeTypes[p], 0u);
            EXPECT_EQ(info->attributeNames[p], nullptr);
        }
    }
    // Ties the named constants to the same numbers as the table, one sample each for hash, id and
    // kind mask.
    EXPECT_EQ(TYPE_EVENT, 0xF08FECDAu);
    EXPECT_EQ(TYPEID_MEMORY, 0x2000000000ull);
    EXPECT_EQ(KINDMASK_SCENE, 0x1CFull);
}

TEST(VZTypeTable, AssetRecordInDetail)
{
    const STypeInfo2& asset = s_AssetTypeInfo;
    // Names and type codes stand in attribute index order, while hashes and hashIndices stand in
    // ascending hash order.
    const char* names[] = {"globalactive", "active",     "name",    "priority",
                           "timeoffset",   "timeactive", "duration"};
    const std::uint32_t codes[] = {2, 2, 14, 5, 5, 2, 5};
    const std::uint32_t hashes[] = {0xAE1EAD2B, 0xAEBE7B44, 0xCE80FB40, 0xD2D26053,
                                    0xDB5350E9, 0xF47AA626, 0xFA15CB34};
    // Leads from a place in the sorted hashes back to the attribute index. The lowest hash,
    // 0xAE1EAD2B, is at place 0, where the entry 2 selects "name"; place 4 holds 0 and selects
    // "globalactive".
    const std::uint8_t hashIndices[] = {2, 3, 4, 5, 0, 1, 6};
    ASSERT_EQ(asset.attributeCount, 7u);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_STREQ(asset.attributeNames[i], names[i]);
        EXPECT_EQ(asset.attributeTypes[i], codes[i]);
        EXPECT_EQ(asset.attributeHashes[i], hashes[i]);
        EXPECT_EQ(asset.attributeHashIndices[i], hashIndices[i]);
    }
}

// Inherited attributes come first, so a type's own indices start at its base's count. Asset has 7
// attributes, 0 to 6, which puts behavior's own SCRIPTBUFREF at 7; event has 14, which puts
// logicevent's RESULTSLIST at 14. Adding an attribute to a base therefore shifts the indices of
// every type derived from it.
TEST(VZTypeTable, IndexConstants)
{
    EXPECT_EQ(ATTRIB_ELEMENT_ACTIVE_ID, 1);
    EXPECT_EQ(ATTRIB_NODE_POSITION_ID, 17);
    EXPECT_EQ(ATTRIB_TEXT_TEXTSTRING_ID, 29);
    EXPECT_EQ(ATTRIB_CAMERA_FOV_ID, 26);
    EXPECT_EQ(ATTRIB_BEHAVIOR_SCRIPTBUFREF_ID, 7);
    EXPECT_EQ(ATTRIB_EVENT_PARAM2_ID, 12);
    EXPECT_EQ(ATTRIB_LOGICEVENT_RESULTSLIST_ID, 14);
    EXPECT_EQ(ATTRIB_MEMORY_MEMTRACKINGOVERHEAD_ID, 13);
    EXPECT_EQ(ATTRIB_COUNT_TEXT, 39);
}

TEST(VZTypeTable, NameResolutionFollowsTheTypeTree)
{
    const std::uint32_t name = CHash::Hash("name");
    const std::uint32_t opacity = CHash::Hash("opacity");
    const std::uint32_t position = CHash::Hash("position");
    const std::uint32_t active = CHash::Hash("active");
    for (int i = 0; i < TYPE_COUNT; ++i)
    {
        const STypeInfo2& info = *GetTypeInfoByIndex(i);
        SCOPED_TRACE(info.name);
        // Stays -1 for types outside the branches below, such as buffer, whose mask 0x400001 has
        // neither the asset nor the event bit.
        int expectedName = -1;
        if (info.IsKindOf(TYPEID_ASSET))
        {
            // An inherited attribute keeps its index in each derived type, so one number serves
            // the whole asset branch.
            expectedName = 2;
        }
        else if (info.IsKindOf(TYPEID_EVENT))
        {
            expectedName = 5;
        }
        else if (info.typeID == TYPEID_CUSTOMEVENT || info.typeID == TYPEID_CUSTOMFUNCTION)
        {
            // These two types do not have the element bit, so no inherited attributes precede
            // their own and "name" can be the first.
            expectedName = 0;
        }
        EXPECT_EQ(info.FindAttribute(name), expectedName);
        EXPECT_EQ(info.FindAttribute(opacity), info.IsKindOf(TYPEID_TRANSPARENT) ? 8 : -1);
        EXPECT_EQ(info.FindAttribute(position), info.IsKindOf(TYPEID_NODE) ? 17 : -1);
        EXPECT_EQ(info.FindAttribute(active), info.IsKindOf(TYPEID_ELEMENT) ? 1 : -1);
        // An index is an index, whatever the count.
        EXPECT_EQ(info.FindAttribute(70), 70);
    }
}

TEST(VZTypeTable, KindTestsBeyondThirtyTwoBits)
{
    for (int i = 0; i < TYPE_COUNT; ++i)
    {
        const STypeInfo2& info = *GetTypeInfoByIndex(i);
        // Memory is bit 37 and eventref bit 32. Cut to 32 bits, both ids would become 0 and could
        // no longer single out their type.
        EXPECT_EQ(info.IsKindOf(TYPEID_MEMORY), info.typeID == TYPEID_MEMORY) << info.name;
        EXPECT_EQ(info.IsKindOf(TYPEID_EVENTREF), info.typeID == TYPEID_EVENTREF) << info.name;
    }
    // Kinship runs one way: group's mask 0x4F contains node's bit 0x8, but node's 0xF lacks
    // group's 0x40.
    EXPECT_TRUE(s_GroupTypeInfo.IsKindOf(TYPEID_NODE));
    EXPECT_FALSE(s_NodeTypeInfo.IsKindOf(TYPEID_GROUP));
    EXPECT_FALSE(s_PerformanceTypeInfo.IsKindOf(TYPEID_ELEMENT));
}

// The registry takes its buckets from the test heap, so TearDown reports any bucket that is still
// live once the test's local registry is destroyed.
class VZTypeRegistry : public VZTest::CHeapFixture
{
};

// Field widths by value type code; 0 for codes with their own object.
std::size_t FieldWidth(std::uint32_t code)
{
    // The widths feed the overlap check below: one too small would hide an overlap, one too large
    // would report a false one.
    switch (code)
    {
    case 2:
    case 3:
    case 6:
        return 1;
    case 5:
    case 8:
    case 9:
    case 12:
        return 4;
    case 10:
        return sizeof(void*);
    case 11:
        return 16;
    case 13:
        return 64;
    case 14:
        return sizeof(TString);
    case 1:
        return sizeof(SVariantBase);
    default:
        return sizeof(UVariantData);
    }
}

TEST_F(VZTypeRegistry, FindsEveryTypeAfterRegistrationAndRecordsOffsets)
{
    // Expands the type list into one structure size per type. The list must run in type index
    // order, because sizes[i] is paired with GetTypeInfoByIndex(i).
    const std::size_t sizes[] = {
#define VZ_SIZE(C, U, N, P) sizeof(SAttributeMap##C),
        VZ_ELEMENT_TYPES(VZ_SIZE)
#undef VZ_SIZE
    };
    for (int i = 0; i < TYPE_COUNT; ++i)
    {
        // The records are global and may hold offsets from an earlier registration. After this
        // fill, an offset that registration fails to write is far larger than its structure and
        // fails the bounds check.
        std::memset(GetTypeInfoByIndex(i)->attributeOffsets, 0xA5, sizeof(STypeInfo2::attributeOffsets));
    }
    CAttributeTypeManager registry;
    EXPECT_EQ(registry.FindType(TYPE_NODE), nullptr);
    VZRegisterElementTypes(registry);
    for (int i = 0; i < TYPE_COUNT; ++i)
    {
        const STypeInfo2* info = GetTypeInfoByIndex(i);
        SCOPED_TRACE(info->name);
        EXPECT_EQ(registry.FindType(kTypes[i].hash), info);
        // Every field lies inside the structure, and no two overlap.
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        for (std::uint32_t a = 0; a < info->attributeCount; ++a)
        {
            const std::size_t width = FieldWidth(info->attributeTypes[a]);
            EXPECT_LE(info->attributeOffsets[a] + width, sizes[i]);
            spans.emplace_back(info->attributeOffsets[a], width);
        }
        // Pairs sort by offset first, so comparing neighbours is enough. Gaps for alignment pass:
        // a field at 4 of width 4 may be followed by one at 8 or later.
        std::sort(spans.begin(), spans.end());
        for (std::size_t s = 1; s < spans.size(); ++s)
        {
            EXPECT_LE(spans[s - 1].first + spans[s - 1].second, spans[s].first);
        }
    }
    SAttributeMapNode node;
    // The spans only show that offsets are plausible; this compares one with the real address of
    // its member.
    EXPECT_EQ(s_NodeTypeInfo.attributeOffsets[ATTRIB_NODE_POSITION_ID],
              static_cast<std::uint32_t>(reinterpret_cast<unsigned char*>(&node.m_POSITION) -
                                         reinterpret_cast<unsigned char*>(&node)));
    // Both share bucket 131.
    EXPECT_EQ(TYPE_SCRIPTBUFFER % 307, 131u);
    EXPECT_EQ(TYPE_PERFORMANCE % 307, 131u);
    // With two types in one bucket, the lookup has to compare the full hash: taking the bucket's
    // first entry would return the same record for both.
    EXPECT_EQ(registry.FindType(0xC638C18Bu), &s_ScriptBufferTypeInfo);
    EXPECT_EQ(registry.FindType(0xD43FFFD0u), &s_PerformanceTypeInfo);
    EXPECT_EQ(CAttributeTypeManager::ConvertNameToTypeHash("node"), 0xB4FA8402u);
    // Type names are case-sensitive, so "Node" does not find node.
    EXPECT_EQ(registry.FindType(CAttributeTypeManager::ConvertNameToTypeHash("Node")), nullptr);
    EXPECT_EQ(registry.FindType(CHash::Hash("widget")), nullptr);
}

TEST_F(VZTypeRegistry, ABucketThatCannotBeAllocatedLeavesTheTypeUnregistered)
{
    CAttributeTypeManager registry;
    // Makes the very next heap request fail, which is the one for the bucket.
    heap.failAfter = 0;
    EXPECT_FALSE(registry.RegisterType(&s_NodeTypeInfo));
    heap.failAfter = -1;
    EXPECT_EQ(registry.FindType(TYPE_NODE), nullptr);
    // The failed attempt must leave the registry usable, so that the same type can be registered
    // again once memory is available.
    EXPECT_TRUE(registry.RegisterType(&s_NodeTypeInfo));
    EXPECT_EQ(registry.FindType(TYPE_NODE), &s_NodeTypeInfo);
}

} // namespace
