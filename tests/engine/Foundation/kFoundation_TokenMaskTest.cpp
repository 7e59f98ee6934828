/*
 * Checks how token names are given bits in a 32-bit mask: a name takes the next unused bit when it
 * is first requested and keeps it afterwards. The registry belongs to the mask type, so the
 * expected values depend on the order of requests within a test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Foundation/kFoundation_TokenMask.h"

namespace
{

// Each test uses a mask type of its own, so each starts with a fresh registry.
struct OrderMask : ktTokenMask<OrderMask>
{
    using ktTokenMask::ktTokenMask;
};
struct FullMask : ktTokenMask<FullMask>
{
    using ktTokenMask::ktTokenMask;
};

TEST(ktTokenMask, BitsFollowTheOrderOfFirstRequestsAndTextsListInTextOrder)
{
    EXPECT_EQ(OrderMask::getMaskFromToken(kToken("B")), 1u);
    EXPECT_EQ(OrderMask::registerObjectType(kToken("A")), 2u);
    EXPECT_EQ(OrderMask::getMaskFromToken(kToken("B")), 1u);
    EXPECT_EQ(OrderMask::getMaskFromToken(kToken("b")), 4u) << "names are case-sensitive";
    // Mask 3 holds the bits of B (1) and A (2); the names come out sorted by text, each followed
    // by a space.
    EXPECT_STREQ(OrderMask(3).toString().c_str(), "A B ");
    EXPECT_STREQ(OrderMask(0).toString().c_str(), "");
    // Bit 31 has no name yet, so it adds nothing to the text.
    EXPECT_STREQ(OrderMask(0x80000000u).toString().c_str(), "");

    kToken name;
    EXPECT_TRUE(OrderMask::getTokenFromIndex(1, name));
    EXPECT_EQ(name, kToken("A"));
    // Three names are registered, at indexes 0 to 2; 5 is unused, while -1 and 40 lie outside the
    // 32 bits.
    EXPECT_FALSE(OrderMask::getTokenFromIndex(5, name));
    EXPECT_FALSE(OrderMask::getTokenFromIndex(-1, name));
    EXPECT_FALSE(OrderMask::getTokenFromIndex(40, name));

    const kMask wallOrA = OrderMask::getMaskFromToken(kToken("A")) | OrderMask::getMaskFromToken(kToken("b"));
    EXPECT_TRUE(OrderMask(wallOrA).toMask() & OrderMask::getMaskFromToken(kToken("A")));
    EXPECT_FALSE(OrderMask(wallOrA).toMask() & OrderMask::getMaskFromToken(kToken("B")));
}

TEST(ktTokenMask, The33rdNameGetsTheEmptyMaskAndIsReported)
{
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(FullMask::getMaskFromToken(kToken(("Name" + std::to_string(i)).c_str())), 1u << i);
    testing::internal::CaptureStderr();
    EXPECT_EQ(FullMask::getMaskFromToken(kToken("OneTooMany")), 0u);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("OneTooMany"), std::string::npos) << report;
    // A full registry still answers for the names it knows.
    EXPECT_EQ(FullMask::getMaskFromToken(kToken("Name31")), 0x80000000u);
    EXPECT_FALSE(FullMask(0xFFFFFFFFu).toMask() & FullMask::getMaskFromToken(kToken("OneTooMany")));
}

} // namespace
