#include <gtest/gtest.h>

#include "platform/System/plSystem_Interrupts.h"

TEST(PlatformInterrupts, NestedSectionsReEnableOnlyAtTheOutermostRestore)
{
    ASSERT_TRUE(pl::areInterruptsEnabled());
    const bool outer = pl::disableInterrupts();
    EXPECT_TRUE(outer);
    EXPECT_FALSE(pl::areInterruptsEnabled());

    const bool inner = pl::disableInterrupts();
    EXPECT_FALSE(inner);
    pl::restoreInterrupts(inner);
    EXPECT_FALSE(pl::areInterruptsEnabled()) << "an inner restore must not open the outer section";

    EXPECT_FALSE(pl::restoreInterrupts(outer)) << "restore answers the state it replaced";
    EXPECT_TRUE(pl::areInterruptsEnabled());
}
