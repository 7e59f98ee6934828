#pragma once
// The HUD world (WORLDS/HUD.TBR), the level file an act's HUD loads: its
// world holds the HUD's models as animated props (the actor templates of
// data/main/WORLDS/HUD, their meshes and clips written there by
// tools/anim; they sort after every file a level reads, so that the HUD's
// files move none of them on the disc), and its
// records are one prototype of each HUD element kind, each made from a
// HUD archetype of GAMEDATA/DDF/HUD derived in this file with the props
// it draws: the health bar (green, a red heart mark), the power bar (blue,
// with a yellow mark a level), the boss bar (red, long), the radar (a
// dark disc with a blip per other player), the icons (the coin, the price,
// the clock, the combos and the low-connection mark, each with the
// stroke font's digits for its number), the models a script may show
// (a flag, "flag", and the coin, "coin"), the reticule (four ticks) and the fades (a black panel for
// "simple", "iris" and "slice", black strips at the top and bottom for
// the letterbox, "letter_top" and "letter_bottom", and the spectator's
// view, "spectator_top" and "spectator_bottom"), and nine layouts, one a screen location,
// placing them: the player's bars and the kill reward's combo icons top
// left, the clock and the boss bar top centre, the coin and the price top
// right, the radar middle left, the models centre and bottom right, the
// ranged weapon's icon bottom left.
//
// Limitations:
// [ ] the training act does not name this HUD (the story's acts, the battle arena's and the town
//     gallery's do): loading it adds some 40 frames to an act's start, and the menu session
//     (recorded by the game, pressing at fixed frames) and the demo's, saves' and pads' sessions
//     play the training act, so each would have to be recorded again with its checks moved
// [ ] the fades, the models and the reticule shrink and grow rather than fade: the HUD's
//     models are one-colour meshes with scale clips only
// [ ] a bar's front thins as it shortens: a clip's scale is one factor for every axis
#include <string>

#include "tools/font/strokefont.h"

class kABCHeap;
class kRecordManager;
class kWorld;

namespace hudworld
{
// The sizes of the icons' models (tools/anim/objectmeshes --hud writes
// them; a model's units are the HUD plane's, one the view's width): each
// picture a square of PICTURE_HALF about its origin; a digit the stroke
// font's glyph at DIGIT_PIXEL a pixel, its cell from its origin a cell wide
// and from the cell's bottom, under the baseline, to its top.
constexpr float PICTURE_HALF = 0.016f;
constexpr float DIGIT_PIXEL = 0.0025f;
constexpr float DIGIT_CELL_WIDTH = static_cast<float>(strokefont::CELL_W) * DIGIT_PIXEL;
constexpr float DIGIT_CELL_BOTTOM =
    static_cast<float>(strokefont::BASELINE - strokefont::CELL_H) * DIGIT_PIXEL;
constexpr float DIGIT_CELL_TOP = static_cast<float>(strokefont::BASELINE) * DIGIT_PIXEL;
// A bar's dark back: BAR_LENGTH long from its origin rightwards (the boss
// bar's BOSS_BAR_LENGTH), BAR_BACK_MARGIN more at either end, and
// BAR_BACK_HALF_HEIGHT above and below it.
constexpr float BAR_LENGTH = 0.2f, BOSS_BAR_LENGTH = 0.3f;
constexpr float BAR_BACK_MARGIN = 0.004f, BAR_BACK_HALF_HEIGHT = 0.012f;

// The HUD's props in world's own animation component; false (with the
// reason) when one cannot be made.
bool buildWorld(kWorld& world, std::string& error);
// The HUD's derived archetypes and element records (buildWorld first).
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
// Nothing beside the file: the models are on the disc already.
bool writeGeometry(const std::string& folder, std::string& error);
} // namespace hudworld
