#pragma once
// demoplan's part for the gallery acts.
//
// Reaching an act: the gallery acts are extras that wait for no act
// (LEVELS.XML's tier -2), so the level select of a new campaign lists them
// open, after the training act it proposes; the last gallery open is the
// last row of that list (the extras that wait for story acts stay shut),
// one Up from the proposed first row, and each gallery before it one Up
// further. "demoplan gallery OUT.qvil --act=REF" plans a session that goes
// there through the menus: A on the title, on the load screen's first file
// and on its new-game message; Down and A on the main menu (Story); Right
// and A on the training question (Cancel); Up and A on the difficulty
// screen (easy); Up on the level select as often as the act needs, where
// the act in focus must then be REF, and A, which starts an extras act at
// once, for one player; then, once Bolt is there, the act's walk (and for
// a route that goes on, the next act after it: tActRoute::next): the
// stick held for some frames a step, a step's buttons pressed on its first
// frame and those it holds on every frame (galleryroute.cpp); the walk
// ends early when the act does (Bolt gone from the screen once it has
// begun), unless the step held then outlasts him (his death, and the act
// starting again). The log alone
// reaches the act: the game's own replay (--replay-input) and demoplan's
// trace play it the same.
//
// What "trace" prints of the animation gallery's dancers, one line when a
// dancer is first seen in a level and whenever the clips it plays change:
//   FRAME dancer NAME X Y Z MAIN BLENDED WEIGHT
// (its position, the clip on its main layer, the clip cross-faded over it
// on the second layer, or "-", and that clip's weight).
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/demoplan/storyroute.h"

class aGameEngine;
class kGameObject;
class aHudComponentViewport;
class aUiFaceWorld;
class kCamera;
class aPlayWorkingData;

namespace demogallery
{
// One step of an act's walk: the stick held for some frames, and the
// buttons pressed on its first frame (0 for none). A step with a foe (an
// object's name in the level's records) is a fight instead: Bolt walks
// straight at the foe until it is within his reach and, when the step
// strikes, swings (B) at it every STRIKE_EVERY frames; the step ends on
// the frame the foe is beaten or gone, and frames is then only its limit
// (a foe still standing after them fails the session, unless the step
// waits for Bolt's own death). A foe that is no
// avatar (a pickup, a zone) is walked onto: the step ends once it is gone
// or Bolt stands on it.
struct tWalkStep
{
    int frames;
    float stickX, stickY;
    const char* why;
    std::uint32_t press = 0;
    std::uint32_t hold = 0; // buttons held on every frame of the step
    const char* foe = nullptr;
    bool strike = true;
    // A step that goes on while Bolt is gone (his death and the act's
    // restart) instead of ending the walk there.
    bool outlastsBolt = false;
    // For a foe that is no avatar: how near Bolt's centre must come to its
    // centre to end the step (0: he stands on it). Something solid, such as
    // a prop, is walked up to instead.
    float reach = 0.0f;
    // A fight step that ends, instead of failing, once the foe has beaten
    // Bolt (his death).
    bool untilBoltDies = false;
    // A fight step against a foe no swing beats (one that parries them):
    // it swings for its frames and then ends, the foe standing.
    bool foeStands = false;
};

// How the level select reaches an act, and what Bolt does there.
struct tActRoute
{
    const char* act;
    int ups; // Up presses on the level select, from its first row
    std::vector<tWalkStep> walk;
    // The cheat screen first (demoplan's frontend::cheatsRoute, which ends
    // on the main menu), then from the main menu to the act.
    bool cheatsFirst = false;
    // Another act after this one's walk (null: none): the act is left
    // through the in-game menu's Quit and Yes, which brings the level
    // select back with the act left in focus; Down as often as the rows
    // between them (ups of this act less the next act's), A, and the next
    // act's walk below (not its own route's), with the campaign as it
    // stands (the cheats entered stay on).
    const char* next = nullptr;
    std::vector<tWalkStep> nextWalk = {};
};

// The presses from the main menu (Story highlighted one Down) to the
// level select with the act in focus, and A there.
std::vector<demostory::tPress> fromMainMenu(const std::string& act);

// Takes --act=REF out of the arguments (argv keeps the rest, in order);
// the act's ref, or "" when none was given.
std::string takeActOption(int& argc, char** argv);

class tGallerySession
{
public:
    explicit tGallerySession(std::string act);

    // Whether the act's route enters cheats first; then the session starts
    // on the main menu.
    bool cheatsFirst() const { return m_route && m_route->cheatsFirst; }

    // After each frame: the buttons and stick port 0 holds from the next
    // frame on; true once the session is over (or failed, with error set).
    bool step(aGameEngine& engine, std::uint32_t& buttons, float& stickX, float& stickY);

    std::string error;

private:
    // The walk is over: true, unless the route goes on to its next act,
    // which it then sets out for.
    bool walkOver();

    std::string m_act;
    const tActRoute* m_route;
    const std::vector<tWalkStep>* m_walk = nullptr; // the act's walk being walked
    bool m_onToNext = false;
    demostory::tRoute m_toLevels, m_choose;
    bool m_focused = false, m_chosen = false;
    int m_waited = 0;
    std::size_t m_step = 0; // the walk's step being held
    int m_held = 0;         // frames it has been held
    int m_reached = 0;      // frames a fight's foe has been within reach
};

// What "trace" prints of the town gallery (tools/level/gallery_town.h),
// only in a level that holds its vending machine, one line each when it
// changes:
//   FRAME town-text LOCATION TEXT      a timed text shown in the first
//                                      player's view (the sign's), at its
//                                      screen location
//   FRAME town-text-gone LOCATION      that text gone
//   FRAME town-purchase N              the first player's purchase-display
//                                      requests (1 while he stands by the
//                                      machine)
//   FRAME town-idol X Y Z | gone       the idol the machine sells: where it
//                                      first floats, and its leaving the
//                                      level when it is collected
//   FRAME town-statues N NAME          the statues the game has collected,
//                                      and the last one's name
//   FRAME town-ui-state NAME           the world UI's current state
//   FRAME town-ui-text NAME N X Y Z X Y Z TEXT
//                                      a world UI text: its glyph count, its
//                                      first and last glyph's places and its
//                                      string, when the string or the count
//                                      changes
//   FRAME town-ui-follow X Y Z         every frame, where the world UI's
//                                      attachment has put its target text
//   FRAME town-screen NAME L T R B ... every frame, the screen rectangles
//                                      (fractions of the screen, y down) the
//                                      texts take in the first player's
//                                      view: each world UI text with glyphs
//                                      in front of the camera, by its name,
//                                      the glyphs' whole cells projected;
//                                      each line K of the HUD's timed text
//                                      at location N, as hudN.K, its glyphs'
//                                      rectangles; the HUD's bars, as
//                                      bar.health, bar.power and bar.boss,
//                                      their backs; each HUD icon NAME
//                                      (coin, cost, ...) as icon.NAME, its
//                                      picture's square, and counter.NAME,
//                                      its number's digit cells, arriving
//                                      and leaving ones too; first Bolt's
//                                      box (screenbox.h), as bolt, while it
//                                      is in front of the camera
//   FRAME town-bolt STATE              Bolt's state machine's state
//   FRAME town-bolt-at X Y Z           where he stands as it changes
//   FRAME town-bolt-effects DDF@BONE... | -
//                                      the effects riding on him (their
//                                      records and bones), as that
//                                      changes ("-" once none is left)
//   FRAME town-guard STATE             the guard's state machine's state
//   FRAME town-knockback KX KY KZ X Y Z
//                                      Bolt's knockback direction, which a
//                                      blow or a parried swing sets, and
//                                      where he stands then
//   FRAME town-voice HELD QUEUED STATE Bolt's voice-overs: whether his
//                                      audio holds a stream (1 or 0), how
//                                      many wait behind it and the held
//                                      stream's state (0 preparing, 1
//                                      primed, 2 playing, 3 ended; -1 none)
class tTownTracer
{
public:
    // data: the level being played (null when none).
    void see(aPlayWorkingData* data, aGameEngine& engine, int frame, std::FILE* out);

private:
    void seeWorldUi(const aUiFaceWorld& ui, int frame, std::FILE* out);
    void seeBolt(aPlayWorkingData& data, int frame, std::FILE* out);
    // bolt: the first player's hero (null when none).
    static void seeScreen(const kCamera* camera, const aUiFaceWorld* ui, const aHudComponentViewport* view,
                          const kGameObject* bolt, int frame, std::FILE* out);

    const aPlayWorkingData* m_data = nullptr;
    std::map<int, std::string> m_texts; // location to the text shown there
    int m_purchase = 0;
    bool m_idol = false;
    std::int32_t m_statues = 0;
    std::string m_uiState;
    std::map<std::string, std::string> m_uiTexts; // text name to its count and string
    std::string m_boltState, m_guardState, m_boltEffects;
    float m_knockback[3] = {};
    std::tuple<int, int, int> m_voice = {0, 0, -1};
};

class tDancerTracer
{
public:
    // data: the level being played (null when none).
    void see(aPlayWorkingData* data, int frame, std::FILE* out);

private:
    // The world's animated instances, those its file holds and those the
    // records' objects made: each is traced (its template's path, "-" for
    // one carried inline) when what it plays or whether it is active
    // changes, a prop also once a second, with the world's animation clock
    // and its clip's place and length.
    void seeWorld(aPlayWorkingData& data, int frame, std::FILE* out);

    const aPlayWorkingData* m_data = nullptr;
    std::map<std::string, std::string> m_playing; // dancer name to its clips
    std::map<const void*, std::string> m_world;   // world instance to what it showed
};
} // namespace demogallery
