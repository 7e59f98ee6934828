#pragma once
// The town gallery's world UI (WORLDS/MDFUI/LEVELS/G4TOWN.TBR, beside the world-UI
// pak MDF_PAK.PAK, whose definitions are data/worldui/*.MDF): the
// file the game's play state loads for the level LEVELS/G4TOWN.TBW.
//
// Its world holds the stroke font's capitals and digits as props (one mesh
// a glyph, WORLDS/MDFUI/GLYPHS/GLYPH<c>.NIF with its actor template
// GLYPH<c>.XML, both written by tools/anim/objectmeshes --worldui), and a
// lantern prop standing where the town's lantern stands, its "LIGHT" bone
// going round with the town's star (OBJECTS/LANTERN.XML, clip "Default").
// Its records:
//   StrokeFont  the font "STROKE" (every glyph a full cell wide, a line a
//               cell high, a space as wide as a glyph), for every language;
//   PriceVar    the integer "PRICE": 2, the vending machine's cost
//               (VENDOR.DDF); no game path sets it, so the record's value
//               is the one shown;
//   NoteVar     the string "NOTE": empty until the sale;
//   StockVar    the integer "STOCK": 1, the machine's one idol;
//   SoldOutVar  the boolean "SOLDOUT": false until the sale;
//   SignText    text 0 of TESSAN_GAME_FACE.XML, across the street's
//               south end before the start;
//   PriceLabel  text 1 on a board across the street from the machine, PriceText (PRICE)
//               under it, and NoteText (NOTE) over both;
//   LightText   text 2, following the lantern's bone (LanternAttach);
//   the states "DEFAULT" and "BECKON", each going to the other after
//   STATE_SECONDS, and "SOLD", where the sale leads: in either timed state
//   the event "SALE" (the play state fires it when money is spent, which in
//   the town is the machine's sale) sets SOLDOUT, takes 1 from STOCK, sets
//   NOTE to "thanks" and enters "SOLD", which starts the lantern's orbit
//   again from its first key and shows the lantern while SOLDOUT is set.
// Texts are one line each, centred on their place; the glyphs stand upright
// in the x-z plane, read from the street's south end.
//
// Limitations:
// [ ] texts of more than one line: a text lays its lines out toward its own -y, and the glyphs
//     stand in x-z, so a second line would stand behind the first rather than under it
#include <string>

#include "tools/font/strokefont.h"

class kABCHeap;
class kRecordManager;
class kWorld;

namespace worlduitown
{
// The glyphs the font has, and the size of one pixel of the stroke font's
// 12 x 16 pixel cells, in metres.
constexpr const char* GLYPHS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr float GLYPH_PIXEL = 0.025f;
constexpr float GLYPH_ADVANCE = 12.0f * GLYPH_PIXEL;
constexpr float LINE_HEIGHT = 16.0f * GLYPH_PIXEL;
// A glyph's cell about its place (tools/anim/objectmeshes --worldui): from
// its left a cell wide, in height from the cell's bottom, under the
// baseline, to its top.
constexpr float GLYPH_BOTTOM = static_cast<float>(strokefont::BASELINE - strokefont::CELL_H) * GLYPH_PIXEL;
constexpr float GLYPH_TOP = static_cast<float>(strokefont::BASELINE) * GLYPH_PIXEL;
// Where the glyphs' files lie on the disc.
constexpr const char* GLYPH_FOLDER = "WORLDS/MDFUI/GLYPHS/";
// The seconds of each timed state.
constexpr float STATE_SECONDS = 2.0f;
// Where the texts stand, clear of each other, of the texts the HUD puts in
// the middle of the view (the sign's words while Bolt walks up from the
// start, "Checkpoint!" at the checkpoint) and of the HUD's coin and price
// counters top right (while he gathers the coins and stands by the
// machine), and wholly inside the picture while it shows them, which the
// camera, high behind him and looking down the street past him
// (TOWNRAIL.DDF), sweeps over all that stands low in it:
// - the greeting across the street's south end, low before the start, 8
//   units south of it (the view's bottom edge reaches 4.2 units ahead of
//   the camera), which the camera passes over before the action prompt at
//   the bottom of the view shows;
// - the machine's texts stacked a line and a gap apart, low on a board
//   across the street from the machine, west of the street, which the view
//   shows left of Bolt, away from the counters over the view's right half
//   (on a board east of the machine they stood among the counters' digits
//   on the way to it, and at the view's right edge as Bolt stood at the
//   guard).
constexpr float SIGN_TEXT_X = 0.0f;
constexpr float SIGN_TEXT_Y = -8.0f;
constexpr float SIGN_TEXT_Z = 0.3f;
constexpr float PRICE_BOARD_X = -3.5f; // level with the machine (its y)
constexpr float LINE_PITCH = LINE_HEIGHT + 0.15f;
constexpr float PRICE_TEXT_Z = 0.6f;
constexpr float PRICE_LABEL_Z = PRICE_TEXT_Z + LINE_PITCH;
constexpr float NOTE_TEXT_Z = PRICE_LABEL_Z + LINE_PITCH;

bool buildWorld(kWorld& world, std::string& error);
bool addObjects(kRecordManager& records, kABCHeap& heap, std::string& error);
} // namespace worlduitown
