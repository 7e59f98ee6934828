// What the game program holds. The level debug menu state is opened by
// nothing in the game (the play state's hook for it does nothing), but the
// play states' controller component tests its toggle button, so the state
// is part of every game program: its type record is in the program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/kTestSupport_Paths.h"

namespace
{

TEST(GameProgram, HoldsTheLevelDebugMenuStateAndItsMenus)
{
    std::ifstream in(kTestPath("QUORVEL_GAME_PROGRAM"), std::ios::binary);
    ASSERT_TRUE(in) << kTestPath("QUORVEL_GAME_PROGRAM");
    // Read whole, not character by character: the sanitizer build's
    // program is tens of megabytes.
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string program = bytes.str();
    // The type records' names, each the end of a string of the program.
    for (const char* name : {"aLevelDebugMenuState", "tDebugMenu::aBaseMenu"})
        EXPECT_NE(program.find(name + std::string(1, '\0')), std::string::npos) << name;
}

} // namespace
