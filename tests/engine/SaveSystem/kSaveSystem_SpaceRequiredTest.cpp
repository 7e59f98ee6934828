// The room a save needs, as the save system tells the save screen when the
// check finds too little: the text must name what that check asked for, at
// the query that reports it, not what an earlier check had asked.
#include <gtest/gtest.h>

#include <string>

#include "kSaveSystem_TestFolder.h"

using namespace savetest;

namespace spacerequired
{

constexpr unsigned long RECORD_SIZE = 1024;

using SpaceRequiredTest = SaveFolderFixture;

// A 1,024-byte save needs one block for its file (96 + 1,024 bytes) and,
// without a banner, two more for the banner (29,344 bytes); with its slot
// already saved only the banner. Each time the area's quota is one block
// short of that.
TEST_F(SpaceRequiredTest, TheTextNamesTheBlocksTheFailedCheckAskedFor)
{
    const struct
    {
        bool slotSaved;
        std::uint32_t quota;
        const char* text;
    } cases[] = {
        {false, 2, "3 blocks"},
        {true, 2, "2 blocks"}, // the slot's own block is in use: one left for the banner
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (c.slotSaved)
            putFile("0", slotFile("saved", pattern(RECORD_SIZE, 3)));
        pl::NandLimits limits;
        limits.areaBlocks = c.quota;
        pl::nandSetLimits(limits);
        ASSERT_TRUE(startSaveSystem());
        saves().startSaveSession(RECORD_SIZE, 0, 0);
        ASSERT_EQ(saves().getSessionState(), InfoInitialising);
        ASSERT_EQ(saves().getSessionState(), NotEnoughMemory);
        EXPECT_EQ(std::string(saves().getSpaceRequired().str()), c.text);
        // Held until acknowledged: still the same text.
        ASSERT_EQ(saves().getSessionState(), NotEnoughMemory);
        EXPECT_EQ(std::string(saves().getSpaceRequired().str()), c.text);
        saves().endSession();
        pl::nandSetLimits(pl::NandLimits{});
    }
}

} // namespace spacerequired
