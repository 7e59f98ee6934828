/*
 * Checks that a newly built table has a fixed eight-word header, fails lookups and loads without
 * requesting heap memory, and keeps its first header word after Clear.
 */
#include <gtest/gtest.h>

#include "ui/kernel/VZTestHeap.h"
#include "ui/loader/VZLoader_StreamRGF.h"

using namespace Vuzor;

namespace
{

using StreamRGF = VZTest::CHeapFixture;

TEST_F(StreamRGF, ANewTableHoldsNothingAndLoadsNothing)
{
    CStreamRGF table(true);
    const std::uint32_t header[8] = {0x565A5246, 1, 0, 32, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(table.GetHeader()[i], header[i]) << i;
    }
    // Both outputs start with junk values, which proves that a failed Get resets them to zero.
    CStreamRGF::EStreamType type = static_cast<CStreamRGF::EStreamType>(5);
    unsigned long size = 99;
    EXPECT_EQ(table.Get(0xFFFFFFFFul, type, size), nullptr);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(size, 0ul);
    EXPECT_FALSE(table.Load("menus\\main.rgf"));
    table.Clear();
    EXPECT_EQ(table.GetHeader()[4], 0u);
    EXPECT_EQ(table.GetHeader()[0], 0x565A5246u);
    EXPECT_TRUE(heap.requests.empty()) << "an empty table takes no memory";
}

} // namespace
