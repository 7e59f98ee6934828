#pragma once
// demoplan's part for the gallery acts (LEVELS.XML's tier 3).
//
// Reaching an act: the level select opens the gallery's chapter only once
// every act of the earlier tiers is complete, and an act of it only once
// the chapter's earlier acts are, so a session that goes to one gallery act
// from a new campaign asks for it as the main menu's Play asks for the
// training act: once the main menu has shown for half a second, the menu
// services load the act named by --act=REF alone, for one player, on the
// easy difficulty of the story. "demoplan act OUT.qvil --act=REF" plans
// such a session (A on the title, on the load screen's first file and on
// its new-game message, the request, then STAY_FRAMES in the act with the
// Remote at rest) and writes its log; "demoplan trace LOG --act=REF" makes
// the same request at the same moment of the replay.
//
// What "trace" prints of the animation gallery's dancers, one line when a
// dancer is first seen in a level and whenever the clips it plays change:
//   FRAME dancer NAME X Y Z MAIN BLENDED WEIGHT
// (its position, the clip on its main layer, the clip blended over it, or
// "-", and the blended clip's weight); and the request:
//   FRAME act-request REF
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/demoplan/storyroute.h"

class aGameEngine;
class aPlayWorkingData;

namespace demogallery
{
// Frames an act session stays in the act once Bolt is there.
constexpr int STAY_FRAMES = 300;

// Takes --act=REF out of the arguments (argv keeps the rest, in order);
// the act's ref, or "" when none was given.
std::string takeActOption(int& argc, char** argv);

class tActSession
{
public:
    explicit tActSession(std::string act);

    // After each frame, replayed or planned: makes the request when its
    // moment has come (printing it to out).
    void request(aGameEngine& engine, int frame, std::FILE* out);
    // Planning: the buttons port 0 holds from the next frame on; true once
    // the session is over (or failed, with error set).
    bool step(aGameEngine& engine, std::uint32_t& buttons);

    std::string error;

private:
    std::string m_act;
    demostory::tRoute m_menus;
    bool m_menusDone = false, m_requested = false;
    const void* m_top = nullptr;
    int m_topFrames = 0, m_stayed = 0, m_waited = 0;
};

class tDancerTracer
{
public:
    // data: the level being played (null when none).
    void see(aPlayWorkingData* data, int frame, std::FILE* out);

private:
    const aPlayWorkingData* m_data = nullptr;
    std::map<std::string, std::string> m_playing; // dancer name to its clips
};
} // namespace demogallery
