#pragma once
// The story path for demoplan: a route of presses through the menus and the
// in-game menu, each made once its screen is on top and has shown for a
// while, and the events of the front end that the story sessions' traces
// print.
//
// A route is a list of presses: the state on top that a press waits for
// (its type name, as "top" prints it), the controller port (0 or 1) and the
// game pad buttons held for six frames (or a step in play that steers the
// hero, see tPress). A press waits for its screen to be
// on top, its presentation loaded (a menu screen), and for half a second
// since that screen came on top or since the previous press ended. The
// routes themselves are in storyroute.cpp, by name.
//
// The front end's events ("FRAME what values..."):
//   menu SCREEN SELECTION       the highlighted entry of the menu screen on
//                               top ("selection" of its "UIContract")
//   focus LEVEL                 the act the level select has in focus
//   joined P1 P2                the story character join's players (1 when
//                               the player has a controller, else 0)
//   pick CHOOSER CHANGE M1 M2   the story character join's choice: the
//                               player choosing (1 or 2, "-" for an act
//                               whose characters are fixed), whether the act
//                               lets the players change characters (1) and
//                               each player's marked character ("-": none)
//   options MODE DIFFICULTY PLAYERS  the menu options (game mode, difficulty,
//                               number of players), when they change
//   act LEVEL PLAYERS           a level state on top anew: the act last
//                               played and its number of players
//   ingame SCREEN ROW           the in-game menu's screen and highlighted
//                               row (screen 7: closed)
//   ingame-text TITLE | SUBTITLE | ROW0 | ROW1 | ROW2 | ROW3
//                               the in-game menu's texts as they change
//                               while it is open ("-" for one not shown)
//   ingame-box TEXT LEFT TOP RIGHT BOTTOM
//                               where the glyphs of each of those texts
//                               shown stand (TEXT 0 the title, 1 the
//                               subtitle, 2 to 5 the rows; fractions of the
//                               screen, four decimals), when they change
//   ingame-under-fade SCREEN ROW
//                               the in-game menu's screen and row while the
//                               act's opening fade lies over the play state
//                               (which it ticks), as they change
//   results COINS KILLS DEATHS TIME
//                               what the story results hand their screen
//                               for the first player, as it changes
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class aGameEngine;

namespace demostory
{

struct tPress
{
    const char* screen;
    int port;
    std::uint32_t buttons;
    // Not a press: in the demo level, port 0's stick runs the hero into the
    // grunt's reach and keeps him there until its blows have killed him,
    // then rests until the act has started again.
    bool untilKilled = false;
};

// The route named, or an empty list for an unknown name.
std::vector<tPress> route(const std::string& name);

// From a story act in play: the in-game menu opened, Down twice to Level
// information, its page shown, its Back, and the menu closed (B).
std::vector<tPress> levelInformation();

// From a story act in play: one swing (B), then the in-game menu's Sound
// screen turns the music all the way down and applies it, and the act is
// left through Quit, to the level select.
std::vector<tPress> swingMuteAndQuit();

class tRoute
{
public:
    explicit tRoute(std::vector<tPress> presses) : m_presses(std::move(presses)) {}

    // After each frame: the buttons ports 0 and 1 hold from the next frame
    // on, and port 0's stick (right, forward) when asked for; true once the
    // route is over (or failed, with error set).
    bool step(aGameEngine& engine, std::uint32_t buttons[2], float* stick = nullptr);

    std::string error;

private:
    // The step that runs the hero into the grunt's reach; true once it is
    // over.
    bool intoReach(aGameEngine& engine, float* stick);
    const void* m_died = nullptr;
    bool m_left = false;
    int m_deadFrames = 0;
    std::vector<tPress> m_presses;
    std::size_t m_next = 0;
    const void* m_top = nullptr;
    int m_topFrames = 0, m_quietFrames = 0, m_waitFrames = 0, m_held = 0, m_endFrames = 0;
};

class tTracer
{
public:
    explicit tTracer(std::FILE* out) : m_out(out) {}
    void see(aGameEngine& engine, int frame);

private:
    std::FILE* m_out;
    std::string m_menu, m_focus, m_joined, m_pick, m_options, m_ingame, m_ingameText, m_ingameBoxes,
        m_results, m_underFade;
    bool m_playing = false;
};

} // namespace demostory
