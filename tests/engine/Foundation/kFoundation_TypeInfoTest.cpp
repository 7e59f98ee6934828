/*
 * Checks the run-time type records: each record holds a class name and a link to its direct base,
 * and the kind tests and casts depend on these links. A small family of classes, with one chain of
 * three and one side branch, provides objects that are queried through root pointers, so the
 * answers have to come from the dynamic class. Null pointers and a class without a record are
 * covered too.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/Foundation/kFoundation_TypeInfo.h"

namespace
{
// tRoot <- tMid <- tLeaf, and tRoot <- tSibling.
class tRoot
{
    TESSAN_DECLARE_TYPEINFO();
    virtual ~tRoot() = default;
};
class tMid : public tRoot
{
    TESSAN_DECLARE_TYPEINFO();
};
class tLeaf : public tMid
{
    TESSAN_DECLARE_TYPEINFO();
};
class tSibling : public tRoot
{
    TESSAN_DECLARE_TYPEINFO();
};
// A class without records of its own reports its base's record.
class tUnrecorded : public tMid
{
};
} // namespace

// Each definition names the direct base, and the root has none. The named form sets the reported
// text separately from the class name, which is why tSibling answers with aStopMusicState.
TESSAN_DEFINE_ROOT_TYPEINFO(tRoot)
TESSAN_DEFINE_TYPEINFO(tMid, tRoot)
TESSAN_DEFINE_TYPEINFO(tLeaf, tMid)
TESSAN_DEFINE_NAMED_TYPEINFO(tSibling, "aStopMusicState", tRoot)

TEST(kTypeInfo, RecordsNameTheClassAndLinkTheDirectBase)
{
    EXPECT_STREQ(tessan_static_typeid<tLeaf>()->getName(), "tLeaf");
    EXPECT_EQ(tessan_static_typeid<tLeaf>()->getBase(), tessan_static_typeid<tMid>());
    EXPECT_EQ(tessan_static_typeid<tMid>()->getBase(), tessan_static_typeid<tRoot>());
    EXPECT_EQ(tessan_static_typeid<tRoot>()->getBase(), nullptr);
    EXPECT_STREQ(tessan_static_typeid<tSibling>()->getName(), "aStopMusicState");
}

TEST(kTypeInfo, TypeidAndTypenameFollowTheDynamicClass)
{
    tLeaf leaf;
    const tRoot* asRoot = &leaf;
    // The static type here is tRoot, so a match with tLeaf proves that the object itself was
    // asked, by pointer and by reference.
    EXPECT_EQ(tessan_typeid(asRoot), tessan_static_typeid<tLeaf>());
    EXPECT_EQ(tessan_typeid(*asRoot), tessan_static_typeid<tLeaf>());
    EXPECT_STREQ(tessan_typename(asRoot), "tLeaf");

    tUnrecorded unrecorded;
    EXPECT_STREQ(tessan_typename(static_cast<tRoot*>(&unrecorded)), "tMid");
}

// Exact-type and kind tests for every (object class, target class) pair.
TEST(kTypeInfo, IsTypeAndIsKindOfOverTheHierarchy)
{
    tRoot root;
    tMid mid;
    tLeaf leaf;
    tSibling sibling;
    struct tCase
    {
        const char* name;
        tRoot* object;
        bool isRoot, isMid, isLeaf, isSibling; // exact
        bool kindRoot, kindMid, kindLeaf, kindSibling;
    };
    // An object has exactly one exact type but is of the kind of each class above it: leaf is also
    // a mid and a root. The sibling shares only the root with the others.
    const tCase cases[] = {
        {"root", &root, true, false, false, false, true, false, false, false},
        {"mid", &mid, false, true, false, false, true, true, false, false},
        {"leaf", &leaf, false, false, true, false, true, true, true, false},
        {"sibling", &sibling, false, false, false, true, true, false, false, true},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tessan_is_type<tRoot>(c.object), c.isRoot);
        EXPECT_EQ(tessan_is_type<tMid>(c.object), c.isMid);
        EXPECT_EQ(tessan_is_type<tLeaf>(c.object), c.isLeaf);
        EXPECT_EQ(tessan_is_type<tSibling>(c.object), c.isSibling);
        EXPECT_EQ(tessan_is_kind_of<tRoot>(c.object), c.kindRoot);
        EXPECT_EQ(tessan_is_kind_of<tMid>(c.object), c.kindMid);
        EXPECT_EQ(tessan_is_kind_of<tLeaf>(c.object), c.kindLeaf);
        EXPECT_EQ(tessan_is_kind_of<tSibling>(c.object), c.kindSibling);
        // The cast must succeed for exactly the objects that pass the kind test for the same
        // class.
        EXPECT_EQ(tessan_cast<tMid>(c.object) != nullptr, c.kindMid);
    }
}

TEST(kTypeInfo, NullIsNeitherTypeNorKind)
{
    // The pointer has a type but no object, so even the test for its own declared class is false.
    tRoot* none = nullptr;
    EXPECT_FALSE(tessan_is_type<tRoot>(none));
    EXPECT_FALSE(tessan_is_kind_of<tRoot>(none));
    EXPECT_EQ(tessan_cast<tMid>(none), nullptr);
}

TEST(kTypeInfo, CastGivesTheObjectForDerivedClassesAndNullForSiblings)
{
    tLeaf leaf;
    tSibling sibling;
    tRoot* asRoot = &leaf;
    EXPECT_EQ(tessan_cast<tMid>(asRoot), static_cast<tMid*>(&leaf));
    EXPECT_EQ(tessan_cast<tLeaf>(asRoot), &leaf);
    // Both classes derive from tRoot, but tMid is not among the bases of tSibling, so the cast
    // gives null.
    EXPECT_EQ(tessan_cast<tMid>(static_cast<tRoot*>(&sibling)), nullptr);

    const tRoot* constRoot = &leaf;
    // Casting from a const pointer gives a const pointer, so constness is kept.
    const tMid* constMid = tessan_cast<tMid>(constRoot);
    EXPECT_EQ(constMid, static_cast<const tMid*>(&leaf));
}
