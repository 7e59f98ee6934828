// The table behind the handles: a closed slot's handles answer null while
// the other slots' still answer, a reused slot answers only its new object,
// a slot at its last generation is retired rather than wrapped round (which
// would bring an old handle back).
#include <gtest/gtest.h>

#include "engine/Foundation/kFoundation_HandleSlots.h"

namespace
{
TEST(HandleSlots, AClosedSlotAnswersNullAndItsReuseOnlyTheNewObject)
{
    kHandleSlots slots;
    int a = 0, b = 0, c = 0;
    const std::uint32_t slotA = slots.open(&a);
    const std::uint32_t slotB = slots.open(&b);
    ASSERT_NE(slotA, 0u);
    ASSERT_NE(slotB, slotA);
    const std::uint32_t genA = slots.getGeneration(slotA);
    EXPECT_EQ(slots.get(slotA, genA), &a);
    EXPECT_EQ(slots.getOpenCount(), 2u);

    slots.close(slotA, genA);
    EXPECT_EQ(slots.get(slotA, genA), nullptr);
    EXPECT_EQ(slots.get(slotB, slots.getGeneration(slotB)), &b) << "the other slot still answers";
    slots.close(slotA, genA); // a second close changes nothing
    EXPECT_EQ(slots.getOpenCount(), 1u);

    const std::uint32_t slotC = slots.open(&c);
    EXPECT_EQ(slotC, slotA) << "the freed slot is given out again";
    EXPECT_EQ(slots.get(slotA, genA), nullptr) << "the old handle is not taken for the new object";
    EXPECT_EQ(slots.get(slotC, slots.getGeneration(slotC)), &c);
    // The old object's late close (its destructor after its factory's) leaves
    // the new one alone.
    slots.close(slotA, genA);
    EXPECT_EQ(slots.get(slotC, slots.getGeneration(slotC)), &c);
    // The null handle, and slots never given out, answer nothing.
    EXPECT_EQ(slots.get(0, 0), nullptr);
    EXPECT_EQ(slots.get(1000, 1), nullptr);
    EXPECT_EQ(slots.getGeneration(1000), 0u);
}

TEST(HandleSlots, ASlotAtItsLastGenerationIsRetiredNotWrapped)
{
    kHandleSlots slots(0xFFFFFFFEu);
    int a = 0, b = 0, c = 0, d = 0;
    const std::uint32_t slot = slots.open(&a);
    const std::uint32_t other = slots.open(&d);
    ASSERT_EQ(slots.getGeneration(slot), 0xFFFFFFFEu);
    slots.close(slot, 0xFFFFFFFEu);
    ASSERT_EQ(slots.open(&b), slot);
    ASSERT_EQ(slots.getGeneration(slot), 0xFFFFFFFFu);
    slots.close(slot, 0xFFFFFFFFu);
    const std::uint32_t next = slots.open(&c);
    EXPECT_NE(next, slot) << "the slot would have wrapped round: it is given out no more";
    EXPECT_NE(next, 0u);
    // No generation of the retired slot answers again, the old ones least.
    for (std::uint32_t generation : {0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 1u})
        EXPECT_EQ(slots.get(slot, generation), nullptr) << generation;
    EXPECT_EQ(slots.get(next, slots.getGeneration(next)), &c);
    EXPECT_EQ(slots.get(other, 0xFFFFFFFEu), &d) << "the live object beside it still answers";
    EXPECT_EQ(slots.getOpenCount(), 2u);
}

TEST(HandleSlots, TheTableGrowsAndKeepsEveryHandle)
{
    kHandleSlots slots;
    static int objects[3000];
    std::uint32_t slot[3000], generation[3000];
    for (int i = 0; i < 3000; ++i)
    {
        slot[i] = slots.open(&objects[i]);
        generation[i] = slots.getGeneration(slot[i]);
    }
    for (int i = 0; i < 3000; i += 2)
        slots.close(slot[i], generation[i]);
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(slots.get(slot[i], generation[i]), i % 2 ? &objects[i] : nullptr) << i;
    EXPECT_EQ(slots.getOpenCount(), 1500u);
}
} // namespace
