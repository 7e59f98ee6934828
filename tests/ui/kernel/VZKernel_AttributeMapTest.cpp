// Attribute maps: declared against custom attributes, presence and type
// codes, removal and release, the copy rules, the typed-map factory, and
// the checked store that takes values read from files.
#include <gtest/gtest.h>

#include <new>

#include "VZTestHeap.h"
#include "ui/kernel/VZKernel_AttributeMap.h"

namespace
{

using namespace Vuzor;

// Stores values in attribute maps by index and by name hash, then reads back the values, presence,
// type codes and heap traffic. A key is either the index of a declared attribute or a hash; a hash
// that matches a declared name can be turned into its index, and others become custom attributes.
// The maps in a test share the fixture's variant heap for their storage, so counting live blocks
// and requests shows when a value is released or reused. This hash stands for "name", which the
// asset and event maps declare, the former at index 2.
const std::uint32_t kNameHash = CHash::Hash("name");

// The base fixture's heap records requests and live blocks, which the release and reuse tests
// count.
class VZAttributeMap : public VZTest::CHeapFixture
{
protected:
    // A fixture member, so it outlives the maps, which are locals of each test and give their
    // storage back when they go out of scope.
    CVariantHeap variants;
    // A long text lives in its own heap block, so its release shows. (Made
    // once the test heap is installed, not with the fixture.)
    static TString LongText() { return TString("a text long enough to need a block of its own on the heap"); }
};

TEST_F(VZAttributeMap, NameHashResolvesToTheDeclaredIndexUnlessAskedNotTo)
{
    CAttributeMapAsset map(variants);
    TString out("unchanged");
    // A failed read returns false and leaves the caller's variable as it was.
    EXPECT_FALSE(map.Get(2, out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_EQ(map.GetType(2), static_cast<std::uint32_t>(VT_STRING)); // declared, though unset

    // The last argument decides whether a hash may resolve to a declared index. With true the
    // value lands at index 2 and no custom attribute is made.
    EXPECT_TRUE(map.Set(kNameHash, TString("declared"), true));
    EXPECT_TRUE(map.GetAttrState(2));
    EXPECT_EQ(map.GetCustomAttributes().Count(), 0u);

    // With false the same hash makes a custom attribute beside the declared one, so two values now
    // exist under one name.
    EXPECT_TRUE(map.Set(kNameHash, TString("custom"), false));
    EXPECT_EQ(map.GetCustomAttributes().Count(), 1u);
    ASSERT_TRUE(map.Get(kNameHash, out));
    EXPECT_EQ(out, "custom"); // a custom attribute is seen first by name
    // Reading by index goes straight to the declared field, past the custom attribute that hides
    // it by name.
    ASSERT_TRUE(map.Get(2, out));
    EXPECT_EQ(out, "declared");
    EXPECT_EQ(map.String(2, TString("d")), "declared");
}

TEST_F(VZAttributeMap, VariantFieldsReportTheCodeTheyHold)
{
    CAttributeMapEvent map(variants);
    // An unset variant field reports its declared code; once set, it reports the code of the value
    // inside.
    EXPECT_EQ(map.GetType(ATTRIB_EVENT_PARAM1_ID), static_cast<std::uint32_t>(VT_VARIANT));
    EXPECT_TRUE(map.Set(ATTRIB_EVENT_PARAM1_ID, std::int32_t{42}, true));
    EXPECT_EQ(map.GetType(ATTRIB_EVENT_PARAM1_ID), static_cast<std::uint32_t>(VT_INT32));
    EXPECT_EQ(map.Int32(ATTRIB_EVENT_PARAM1_ID, 0), 42);
    // A variant field may change type from one store to the next, here from an integer to a text
    // with storage of its own.
    EXPECT_TRUE(map.Set(ATTRIB_EVENT_PARAM1_ID, LongText(), true));
    EXPECT_EQ(map.GetType(ATTRIB_EVENT_PARAM1_ID), static_cast<std::uint32_t>(VT_STRING));
    EXPECT_EQ(map.String(ATTRIB_EVENT_PARAM1_ID, TString()), LongText());
    // Undeclared names report no code; an index past the count is nothing.
    EXPECT_EQ(map.GetType(CHash::Hash("nothing")), 0u);
    // A small key that is not below the attribute count is treated as a bad index, not as a custom
    // name.
    EXPECT_EQ(map.GetType(40), 0u);
}

TEST_F(VZAttributeMap, RetypingAndRemovingCustomAttributesReleasesTheirStorage)
{
    CAttributeMapNode map(variants);
    const std::uint32_t key = CHash::Hash("caption");
    map.Set(key, LongText(), true);
    // Counted after the temporary text of the line above is gone, so only the map's own blocks are
    // included.
    const std::size_t withString = heap.live.size();
    map.Set(key, std::int32_t{5}, true);
    EXPECT_EQ(map.GetType(key), static_cast<std::uint32_t>(VT_INT32));
    // A stored text takes two blocks, the string object and its characters, and both must go when
    // an integer replaces it.
    EXPECT_EQ(heap.live.size(), withString - 2);

    const float values[6] = {1, 2, 3, 4, 5, 6};
    // The array overload returns a pointer to the stored elements, or null when the store is
    // refused.
    ASSERT_NE(map.Set(key, values, 6, true), nullptr);
    float* elements = nullptr;
    std::uint32_t count = 0;
    ASSERT_TRUE(map.Get(key, elements, &count));
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(elements[5], 6.0f);

    EXPECT_TRUE(map.Remove(key));
    // The first removal deletes the entry, so a second has nothing to find and says so.
    EXPECT_FALSE(map.Remove(key));
    EXPECT_FALSE(map.Has(key));
    EXPECT_EQ(map.GetCustomAttributes().Count(), 0u);
}

TEST_F(VZAttributeMap, RemovingADeclaredAttribute)
{
    CAttributeMapAsset map(variants);
    map.Set(2u, TString("kept"), true);
    // Removal resolves the name hash as well, so it clears index 2. The attribute stays declared
    // but unset, and removing it again returns false.
    EXPECT_TRUE(map.Remove(kNameHash));
    EXPECT_FALSE(map.Has(2));
    EXPECT_FALSE(map.Remove(2));
    // Starts as true so that the check below proves the call wrote false and did not just leave
    // the flag alone.
    bool found = true;
    EXPECT_EQ(map.String(2, TString("default"), &found), "default");
    EXPECT_FALSE(found);
}

TEST_F(VZAttributeMap, ArrayDefaultsAndBlockReuse)
{
    CAttributeMapAnimationTrack map(variants);
    const std::int32_t defaults[2] = {7, 8};
    bool found = true;
    // For an unset array the caller's own default pointer comes back, not a copy, so it must live
    // as long as the result is used.
    EXPECT_EQ(map.Int32Array(ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID, 0, defaults, &found), defaults);
    EXPECT_FALSE(found);

    const std::int32_t times[3] = {0, 100, 200};
    const std::int32_t* stored = map.Set(ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID, times, 3, true);
    ASSERT_NE(stored, nullptr);
    // A set array is returned as a pointer into the map's storage. An equal-length store writes
    // over that same block, so the values seen through an old pointer change too.
    EXPECT_EQ(map.Int32Array(ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID, 0, defaults), stored);
    const std::int32_t later[3] = {5, 6, 7};
    EXPECT_EQ(map.Set(ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID, later, 3, true), stored); // same length: same block

    // After Clear a new block is allocated.
    const std::size_t requests = heap.requests.size();
    // Clear lets go of the block, so the equal-length store after it cannot reuse it.
    map.Clear();
    EXPECT_FALSE(map.Has(ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID));
    ASSERT_NE(map.Set(ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID, later, 3, true), nullptr);
    // Exactly one more request: the new array needs a single block.
    EXPECT_EQ(heap.requests.size(), requests + 1);
}

TEST_F(VZAttributeMap, ValuesThatDoNotFitTheirFieldAreRefused)
{
    CAttributeMapNode map(variants);
    const float values[2] = {1, 2};
    // The stores run while this table is being filled, so by the time the loop starts all of them
    // have been tried on the same map and only the outcomes remain to be checked.
    const struct
    {
        const char* what;
        bool stored;
    } cases[] = {
        {"a string into a float field",
         map.Set(std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID}, LongText(), true)},
        {"a vector into a bool field",
         map.Set(std::uint32_t{ATTRIB_ELEMENT_ACTIVE_ID}, _VECTOR4{1, 2, 3, 4}, true)},
        {"an index past the count", map.Set(40u, 1.0f, true)},
        {"an array into a vector field",
         map.Set(std::uint32_t{ATTRIB_NODE_POSITION_ID}, values, 2, true) != nullptr},
        {"a matrix as a custom attribute", map.Set(CHash::Hash("m"), _MATRIX16{}, true)},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(c.stored) << c.what;
    }
    // A refused store leaves no trace: the field stays unset, and the value is not diverted into a
    // custom attribute either.
    EXPECT_FALSE(map.Has(ATTRIB_TRANSPARENT_OPACITY_ID));
    EXPECT_FALSE(map.Has(ATTRIB_ELEMENT_ACTIVE_ID));
    EXPECT_FALSE(map.Has(40));
    EXPECT_EQ(map.GetCustomAttributes().Count(), 0u);

    // A matrix lives in its declared field.
    _MATRIX16 m{};
    // The last of the sixteen elements is used, so a copy that stopped short would show.
    m.m[15] = 3.0f;
    EXPECT_TRUE(map.Set(std::uint32_t{ATTRIB_NODE_LOCALTRANSFORM_ID}, m, true));
    EXPECT_EQ(map.Matrix16(ATTRIB_NODE_LOCALTRANSFORM_ID, _MATRIX16{}).m[15], 3.0f);
}

// A value is read only as the type it was stored as: a script's or a file's
// integer is no element id, a string's storage no number, a float's bytes
// no bool. The value itself still reads as its own type.
TEST_F(VZAttributeMap, AValueOfAnotherTypeIsRefusedNotReinterpreted)
{
    // Two custom values, a declared float and a custom array are stored first, then each is read
    // as a type it is not.
    CAttributeMapNode map(variants);
    const std::uint32_t number = CHash::Hash("nifnode"), text = CHash::Hash("nifcamera");
    ASSERT_TRUE(map.Set(number, std::int32_t{4096}, true));
    ASSERT_TRUE(map.Set(text, LongText(), true));
    ASSERT_TRUE(map.Set(std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID}, 0.5f, true));
    const std::int32_t ints[] = {7, 8};
    ASSERT_NE(map.Set(CHash::Hash("ints"), ints, 2, true), nullptr);
    // An address no object here has, used only for comparison. Unlike null, it cannot be mistaken
    // for an empty result when the default comes back.
    void* const none = reinterpret_cast<void*>(std::uintptr_t{1});
    bool found = true;
    EXPECT_EQ(map.ElementRef(number, none, &found), none) << "an integer is no element id";
    EXPECT_FALSE(found);
    EXPECT_EQ(map.ElementRef(text, none), none) << "nor a string's storage";
    EXPECT_EQ(map.UInt32(text, 3), 3u);
    EXPECT_EQ(map.Float(number, -1.0f), -1.0f);
    EXPECT_EQ(map.UInt32(number, 3), 3u) << "another integer type is another type";
    EXPECT_EQ(map.Int32(std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID}, -1), -1) << "a declared float";
    // Asked with both defaults because a single call could agree by chance: if the bytes of 0.5
    // were read as a bool, both calls would give the same answer.
    EXPECT_TRUE(map.Boolean(std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID}, true)) << "its default";
    EXPECT_FALSE(map.Boolean(std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID}, false)) << "its default";
    float* floats = nullptr;
    // The element type of an array must match as well. The count pointer may be null when the
    // caller does not need the length.
    EXPECT_FALSE(map.Get(CHash::Hash("ints"), floats, nullptr)) << "an int array is no float array";
    // Each as what it is.
    EXPECT_EQ(map.Int32(number, 0), 4096);
    EXPECT_EQ(map.String(text, TString()), LongText());
    EXPECT_EQ(map.Float(std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID}, 0.0f), 0.5f);
    EXPECT_EQ(map.Int32Array(CHash::Hash("ints"), 0, nullptr)[1], 8);
}

TEST_F(VZAttributeMap, CopyTakesEverythingAsIndependentCopies)
{
    CAttributeMapAnimationTrack source(variants);
    const float keys[2] = {0.5f, 1.5f};
    // The source mixes declared and custom values, and both plain ones and ones with storage of
    // their own, so each path through the copy is used.
    source.Set(ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID, keys, 2, true);
    source.Set(std::uint32_t{ATTRIB_ANIMATIONTRACK_PROPERTY_ID}, TString("opacity"), true);
    source.Set(std::uint32_t{ATTRIB_ANIMATIONTRACK_ATKEYCOUNT_ID}, std::int32_t{2}, true);
    const std::uint32_t note = CHash::Hash("note");
    const std::uint32_t list = CHash::Hash("list");
    source.Set(note, LongText(), true);
    const std::uint8_t bytes[2] = {1, 2};
    source.Set(list, bytes, 2, true);

    CAttributeMapAnimationTrack target(variants);
    // Present only in the target, to tell a replacement from a merge.
    target.Set(CHash::Hash("old"), 1.0f, true);
    target.Copy(source);
    EXPECT_FALSE(target.Has(CHash::Hash("old"))); // replaced, not merged
    EXPECT_EQ(target.Int32(ATTRIB_ANIMATIONTRACK_ATKEYCOUNT_ID, 0), 2);
    EXPECT_EQ(target.String(ATTRIB_ANIMATIONTRACK_PROPERTY_ID, TString()), "opacity");

    // Changing the copies leaves the source alone.
    float* copiedKeys = nullptr;
    ASSERT_TRUE(target.Get(ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID, copiedKeys, nullptr));
    // The pointer leads into the target's own storage. If the copy had shared the block, the
    // source would read 99 below.
    copiedKeys[0] = 99.0f;
    target.Set(note, TString("changed"), true);
    std::uint8_t* copiedBytes = nullptr;
    ASSERT_TRUE(target.Get(list, copiedBytes, nullptr));
    copiedBytes[0] = 77;
    // The source still holds 0.5, its long text and 1, so declared arrays, custom strings and
    // custom arrays were all copied in depth.
    EXPECT_EQ(source.FloatArray(ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID, 0, nullptr)[0], 0.5f);
    EXPECT_EQ(source.String(note, TString()), LongText());
    EXPECT_EQ(source.UInt8Array(list, 0, nullptr)[0], 1);

    // Copying onto itself, or between unrelated types, changes nothing.
    target.Copy(target);
    // Copying onto itself must not clear the map first, or the value would be lost before it could
    // be read.
    EXPECT_EQ(target.String(note, TString()), "changed");
    CAttributeMapCustomEvent unrelated(variants);
    unrelated.Set(0u, TString("x"), true);
    CAttributeMapNode node(variants);
    node.Set(std::uint32_t{ATTRIB_ASSET_PRIORITY_ID}, std::int32_t{9}, true);
    // The two types are unrelated, so an index in one means something else in the other. The copy
    // is refused whole: the node keeps 9 and gains nothing.
    node.Copy(unrelated);
    EXPECT_EQ(node.Int32(ATTRIB_ASSET_PRIORITY_ID, 0), 9);
    EXPECT_FALSE(node.Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
}

TEST_F(VZAttributeMap, SingleValueCopy)
{
    CAttributeMapEvent event(variants);
    CAttributeMapNode node(variants);
    // This form takes the target key, the source key and the source map. The source field is still
    // unset, so nothing is copied and the result is false.
    EXPECT_FALSE(
        node.Set(std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID}, std::uint32_t{ATTRIB_EVENT_PARAM2_ID}, event));
    event.Set(std::uint32_t{ATTRIB_EVENT_PARAM2_ID}, 0.25f, true);
    // The value moves from a variant field into a float field, which works because the variant now
    // holds a float.
    EXPECT_TRUE(
        node.Set(std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID}, std::uint32_t{ATTRIB_EVENT_PARAM2_ID}, event));
    EXPECT_EQ(node.Float(ATTRIB_TRANSPARENT_OPACITY_ID, 0.0f), 0.25f);

    // An array field over a set one: the old block goes back.
    CAttributeMapModel a(variants), b(variants);
    // The map addresses serve only as distinct pointers to store; the maps do not own what these
    // elements point to.
    void* refs[2] = {&a, &b};
    a.Set(ATTRIB_MODEL_MATERIALS_ID, refs, 2, true);
    void* one[1] = {&a};
    b.Set(ATTRIB_MODEL_MATERIALS_ID, one, 1, true);
    // One element is replaced by two, so the old block cannot be reused and has to be given back.
    EXPECT_TRUE(b.Set(std::uint32_t{ATTRIB_MODEL_MATERIALS_ID}, std::uint32_t{ATTRIB_MODEL_MATERIALS_ID}, a));
    void** copied = nullptr;
    std::uint32_t count = 0;
    ASSERT_TRUE(b.Get(ATTRIB_MODEL_MATERIALS_ID, copied, &count));
    EXPECT_EQ(count, 2u);
    // The second element exists only in the source's array, so it proves the whole new length
    // arrived.
    EXPECT_EQ(copied[1], &b);
}

TEST_F(VZAttributeMap, FactoryMakesExactlyTheThirtyEightTypes)
{
    CAttributeMapFactory factory;
    // None of the three names a type: the first has no bit set, the second has two, and the third
    // is bit 38 alone.
    for (std::uint64_t id : {std::uint64_t{0}, std::uint64_t{0x3}, std::uint64_t{0x4000000000}})
    {
        EXPECT_EQ(factory.Create(id, variants), nullptr) << id;
    }
    // An unknown id must be turned down before any memory is requested, or the block would have no
    // owner.
    EXPECT_TRUE(heap.requests.empty());

    CAttributeMap* map = factory.Create(TYPEID_LOGICEVENT, variants);
    ASSERT_NE(map, nullptr);
    // The request is labelled with the concrete class and the factory's tag, so a leak report can
    // name what was made.
    EXPECT_EQ(heap.requests.back().type, "CAttributeMapLogicEvent");
    EXPECT_EQ(heap.requests.back().file, "VZAttributeMapFactory");
    EXPECT_EQ(map->GetTypeInfo(), &s_LogicEventTypeInfo);
    EXPECT_EQ(map->GetTypeInfo()->attributeCount, 15u);
    // A new map has all its attributes declared but unset.
    for (std::uint32_t i = 0; i < 15; ++i)
    {
        EXPECT_FALSE(map->Has(i)) << i;
    }
    // The cast picks the array overload. A length of 3 comes without elements, and the destructor
    // that follows must cope with whatever the map kept.
    map->Set(ATTRIB_LOGICEVENT_RESULTSLIST_ID, static_cast<void* const*>(nullptr), 3, true);
    // The map sits in a block from the runtime's heap, so it is destroyed by hand and the block
    // then goes back through the memory filter. A plain delete would hand it to the wrong
    // allocator.
    map->~CAttributeMap();
    CMemoryFilter::Free(map);

    for (int i = 0; i < TYPE_COUNT; ++i)
    {
        // Each type's own id must lead back to its own type record, which catches a factory entry
        // that builds the wrong class.
        CAttributeMap* made = factory.Create(GetTypeInfoByIndex(i)->typeID, variants);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetTypeInfo(), GetTypeInfoByIndex(i));
        made->~CAttributeMap();
        CMemoryFilter::Free(made);
    }
}

TEST_F(VZAttributeMap, EachMapAnswersItsOwnTypesKeys)
{
    const std::uint32_t textstring = CHash::Hash("textstring");
    CAttributeMapText text(variants);
    // The same hash has an index in the text type and -1 in the node type, so storing it in a node
    // makes a custom attribute.
    EXPECT_EQ(text.FindKnownAttribute(textstring), 29);
    CAttributeMapNode node(variants);
    EXPECT_EQ(node.FindKnownAttribute(textstring), -1);
    node.Set(textstring, TString("hello"), true);
    EXPECT_EQ(node.GetCustomAttributes().Count(), 1u);

    CAttributeMapGroup group(variants);
    // Kinship runs one way: a group is also a node, but a node is not a group.
    EXPECT_TRUE(group.GetTypeInfo()->IsKindOf(TYPEID_GROUP));
    EXPECT_TRUE(group.GetTypeInfo()->IsKindOf(TYPEID_NODE));
    EXPECT_FALSE(node.GetTypeInfo()->IsKindOf(TYPEID_GROUP));
}

// Values read from files: an index must be below the count and carry the
// declared code; an undeclared name becomes a custom attribute; anything
// else is skipped.
TEST_F(VZAttributeMap, CheckedStoreForFileValues)
{
    CAttributeMapEvent map(variants);
    // Built by hand, as a file reader would do it. The bytes are copied in because the variant's
    // data is raw storage; the float needs no heap block.
    SVariantBase f{};
    f.m_Type = VT_FLOAT;
    const float time = 2.5f;
    std::memcpy(f.m_Data.m_Bytes, &time, 4);
    SVariantBase text{};
    // Goes through the variant heap because a text needs storage. This variant owns it until the
    // clearing at the end.
    variants.Set(text, LongText());
    SVariantBase array{};
    void* ids[2] = {&map, nullptr};
    variants.Set(array, ids, 2);
    // Has a matrix code but no data behind it, so the store must refuse it by its code and not
    // follow the pointer.
    SVariantBase matrix{};
    matrix.m_Type = VT_MATRIX16;
    SVariantBase odd{};
    odd.m_Type = 200;
    // Carries the string code with a null pointer, so a matching code alone is not enough for a
    // value to be accepted.
    SVariantBase nullString{};
    nullString.m_Type = VT_STRING;

    // The loop uses one map for all rows, so order matters: the text stored under "name" must
    // survive the float that is refused for the same key just after it.
    const struct
    {
        const char* what;
        std::uint32_t key;
        const SVariantBase* value;
        bool stored;
    } cases[] = {
        {"float at its declared index", ATTRIB_EVENT_TIME_ID, &f, true},
        {"float at a string index", ATTRIB_EVENT_CLASS_ID, &f, false},
        {"float past the count", 14, &f, false},
        {"float at a huge index", 0x7FFFFFFF, &f, false},
        {"string by declared name", kNameHash, &text, true},
        {"float by a declared string name", kNameHash, &f, false},
        {"string into a variant field", ATTRIB_EVENT_PARAM1_ID, &text, true},
        {"array into a variant field", ATTRIB_EVENT_PARAM2_ID, &array, false},
        {"array at its declared index", ATTRIB_EVENT_TARGETIDLIST_ID, &array, true},
        {"float under an undeclared name", CHash::Hash("extra"), &f, true},
        {"matrix under an undeclared name", CHash::Hash("m"), &matrix, false},
        {"unknown code", CHash::Hash("odd"), &odd, false},
        {"string without its object", CHash::Hash("s"), &nullString, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(map.SetVariant(c.key, *c.value), c.stored) << c.what;
    }
    EXPECT_EQ(map.Float(ATTRIB_EVENT_TIME_ID, 0.0f), 2.5f);
    // Refused rows leave their fields unset.
    EXPECT_FALSE(map.Has(ATTRIB_EVENT_CLASS_ID));
    EXPECT_EQ(map.String(kNameHash, TString()), LongText());
    // The same source text was stored under two keys, and each holds a copy of its own.
    EXPECT_EQ(map.String(ATTRIB_EVENT_PARAM1_ID, TString()), LongText());
    EXPECT_FALSE(map.Has(ATTRIB_EVENT_PARAM2_ID));
    void** stored = nullptr;
    std::uint32_t count = 0;
    ASSERT_TRUE(map.Get(ATTRIB_EVENT_TARGETIDLIST_ID, stored, &count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(stored[0], &map);
    // Different element addresses show that the map does not share the caller's block, so both can
    // be released independently.
    EXPECT_NE(static_cast<void*>(stored), CVariantAllocator::Elements(array.m_Data.m_pPointer)); // a copy
    EXPECT_EQ(map.Float(CHash::Hash("extra"), 0.0f), 2.5f);
    // Of the rows with undeclared names, only the float was kept.
    EXPECT_EQ(map.GetCustomAttributes().Count(), 1u);
    // Storing over a value releases the old one.
    EXPECT_TRUE(map.SetVariant(ATTRIB_EVENT_TARGETIDLIST_ID, array));
    // A float takes the place of the text in the variant field, so the text's storage has to be
    // released here.
    EXPECT_TRUE(map.SetVariant(ATTRIB_EVENT_PARAM1_ID, f));
    // The map made copies, so the caller still owns these two and must clear them. The other
    // variants hold no storage.
    variants.Clear(text);
    variants.Clear(array);
}

} // namespace
