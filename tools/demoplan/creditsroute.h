#pragma once
// demoplan's credits session, included by demoplan.cpp after frontend.h
// (whose presses, buttons and route player it uses):
//
//   demoplan credits OUT.qvil   the title left alone until its attract
//                               movie has played through; then, in a new
//                               campaign, the main menu's "Extras",
//                               the cheat screen, where the developers'
//                               code (DEVELOPER_LEVEL_UNLOCK in CHEATS.XML)
//                               opens every act, B back to the extras
//                               screen (no reminder: that cheat is never
//                               active), Up round past "Back" to its
//                               "Credits", the
//                               credits movie skipped with A, B back to
//                               the main menu; "Story", which now goes
//                               straight to the difficulty (the tutorial
//                               counts as complete), Down to "Hard", A,
//                               and the level select listing every act;
//                               A on the act it proposes, the first of
//                               chapter 1, now complete: its character
//                               join lets the players choose (Right and
//                               Left for player 1, Down passes the choice
//                               to player 2, Right for him, Up back); B
//                               leaves it for the level select, B there
//                               back to the main menu;
//                               "Story" again, Up from "Hard" to "Normal",
//                               A, B back from
//                               the level select to the main menu;
//                               Up round to "Quit", A: the console powers
//                               off
namespace
{
namespace frontend
{

std::vector<tPress> creditsRoute()
{
    const char* const extras = "UI/EXTRAS.BNI";
    std::vector<tPress> r = mainMenuTo(EXTRAS_ENTRY);
    r.push_back({extras, 0, A, FIRST});
    enterCode(r, {DOWN, LEFT, UP, RIGHT, MINUS, MINUS}, FIRST);
    r.push_back({CHEATS_SCREEN, 0, B, FORGET});
    // The extras screen loads again on "Cheats"; Up goes round to "Back",
    // the last entry, and on to "Credits" above it.
    r.push_back({extras, 0, UP, FIRST});
    r.push_back({extras, 0, UP, NEXT});
    r.push_back({extras, 0, A, NEXT});
    // A second of the movie, then A skips the rest.
    r.push_back({"aFMVState", 0, A, 2 * FIRST});
    r.push_back({extras, 0, B, FIRST});
    r.push_back({MAIN_MENU, 0, DOWN, FIRST});
    r.push_back({MAIN_MENU, 0, A, NEXT});
    // From "Normal" down to "Hard".
    r.push_back({"UI/DIFFICULTY.BNI", 0, DOWN, FIRST});
    r.push_back({"UI/DIFFICULTY.BNI", 0, A, NEXT});
    const char* const levels = "UI/HUB.BNI";
    const char* const join = "UI/STORYCHARJOIN.BNI";
    r.push_back({levels, 0, A, 2 * FIRST});
    int gap = FIRST;
    for (std::uint32_t b : {RIGHT, LEFT, DOWN, RIGHT, UP, B})
    {
        r.push_back({join, 0, b, gap});
        gap = NEXT;
    }
    r.push_back({levels, 0, B, FIRST});
    r.push_back({MAIN_MENU, 0, DOWN, FIRST});
    r.push_back({MAIN_MENU, 0, A, NEXT});
    // The screen highlights the difficulty chosen last, "Hard"; Up to
    // "Normal".
    r.push_back({"UI/DIFFICULTY.BNI", 0, UP, FIRST});
    r.push_back({"UI/DIFFICULTY.BNI", 0, A, NEXT});
    r.push_back({levels, 0, B, 2 * FIRST});
    // Up from "Play" goes round to "Quit": the console powers off.
    r.push_back({MAIN_MENU, 0, UP, FIRST});
    r.push_back({MAIN_MENU, 0, A, NEXT});
    return r;
}

} // namespace frontend
} // namespace
