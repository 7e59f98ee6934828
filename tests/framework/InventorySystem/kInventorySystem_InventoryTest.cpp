// Item counts: adding, removing, the existence test and the level-load
// reset, as one sequence of steps with the state expected after each.
#include <gtest/gtest.h>

#include <climits>

#include "framework/InventorySystem/kInventorySystem_Inventory.h"

namespace
{
TEST(InventoryTest, CountsFlagsAndRemoval)
{
    const kToken key("Key");
    kInventory inventory;
    EXPECT_FALSE(inventory.exists(key, 0)); // absent items never exist

    inventory.addItem(key, false, 2);
    inventory.removeItem(key, 2);
    EXPECT_EQ(inventory.getItem(key), nullptr);
    EXPECT_FALSE(inventory.exists(key, 0));

    inventory.addItem(key, false, 2);
    inventory.addItem(key, true, 1); // the last add sets the flag
    ASSERT_NE(inventory.getItem(key), nullptr);
    EXPECT_EQ(inventory.getItem(key)->count, 3);
    EXPECT_TRUE(inventory.exists(key, 3));
    EXPECT_FALSE(inventory.exists(key, 4));

    inventory.removeItem(key, 1);
    EXPECT_EQ(inventory.getItem(key)->count, 2);
    EXPECT_TRUE(inventory.getItem(key)->levelOnly);
    inventory.removeItem(kToken("Other"), 1); // absent: nothing

    inventory.addItem(kToken("Coin"), false, 5);
    inventory.addItem(kToken("Map"), true, 1);
    inventory.addItem(kToken("Gem"), false, 1);
    inventory.levelLoadReset();
    EXPECT_EQ(inventory.getItem(key), nullptr);
    EXPECT_EQ(inventory.getItem(kToken("Map")), nullptr);
    EXPECT_TRUE(inventory.exists(kToken("Coin"), 5));
    EXPECT_TRUE(inventory.exists(kToken("Gem"), 1));
}

TEST(InventoryTest, NegativeAddsLowerWithoutRemoving)
{
    const kToken coin("Coin");
    kInventory inventory;
    inventory.addItem(coin, false, 1);
    inventory.addItem(coin, false, -3);
    ASSERT_NE(inventory.getItem(coin), nullptr);
    EXPECT_EQ(inventory.getItem(coin)->count, -2);
    EXPECT_FALSE(inventory.exists(coin, 1));
    inventory.removeItem(coin, -5); // -5 >= -2 is false: lowered by -5
    EXPECT_EQ(inventory.getItem(coin)->count, 3);
}

TEST(InventoryTest, CountsStopAtTheEndsOfTheIntegerRange)
{
    // Each case: a first add, then an add (or, with remove, a removal), and
    // the count left.
    const struct
    {
        std::int32_t first;
        bool remove;
        std::int32_t then;
        std::int32_t count;
    } cases[] = {
        {INT_MAX, false, 1, INT_MAX},
        {INT_MAX, false, INT_MAX, INT_MAX},
        {INT_MAX - 1, false, 1, INT_MAX},
        {INT_MIN, false, -1, INT_MIN},
        {-5, false, INT_MIN, INT_MIN},
        {INT_MAX, false, INT_MIN, -1},
        // A negative removal raises the count.
        {5, true, INT_MIN, INT_MAX},
        {INT_MAX, true, -1, INT_MAX},
        {5, true, -3, 8},
        {INT_MAX, true, INT_MAX - 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << (c.remove ? " remove " : " add ") << c.then);
        const kToken key("Gem");
        kInventory inventory;
        inventory.addItem(key, false, c.first);
        if (c.remove)
            inventory.removeItem(key, c.then);
        else
            inventory.addItem(key, false, c.then);
        ASSERT_NE(inventory.getItem(key), nullptr);
        EXPECT_EQ(inventory.getItem(key)->count, c.count);
    }
}
} // namespace
