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
//                               active), Up round to its "Credits", the
//                               credits movie skipped with A, B back to
//                               the main menu; "Story", which now goes
//                               straight to the difficulty (the tutorial
//                               counts as complete), Down to "Hard", A,
//                               and the level select listing every act;
//                               B back to the main menu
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
    // The extras screen loads again on "Cheats"; Up goes round to
    // "Credits", below "Back".
    r.push_back({extras, 0, UP, FIRST});
    r.push_back({extras, 0, A, NEXT});
    // A second of the movie, then A skips the rest.
    r.push_back({"aFMVState", 0, A, 2 * FIRST});
    r.push_back({extras, 0, B, FIRST});
    r.push_back({MAIN_MENU, 0, DOWN, FIRST});
    r.push_back({MAIN_MENU, 0, A, NEXT});
    // From "Normal" down to "Hard".
    r.push_back({"UI/DIFFICULTY.BNI", 0, DOWN, FIRST});
    r.push_back({"UI/DIFFICULTY.BNI", 0, A, NEXT});
    r.push_back({"UI/HUB.BNI", 0, B, 2 * FIRST});
    return r;
}

} // namespace frontend
} // namespace
