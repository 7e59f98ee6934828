// Fuzz target: the acts of the demo disc played in this process, headless,
// while the input destroys their objects, sends them messages, presses the
// controllers' buttons and rewrites the acts' UI presentations.
//
// The game runs as ./play runs it (its plain new the C allocator's, as in
// the game's tests), on the disc the build makes (the folder
// the variable QUORVEL_BUILT_DISC names, or the build's data folder beside
// the program's, build/<dir>/data), on the simulated backends with the
// stepped 60 Hz clock and a NAND folder of its own. It boots once a
// process (before the first input), up to its title screen; each input
// then starts its act from
// there, as the menus do (the level select's launch: the act's own
// players, story mode, or battle mode for the arena; the players'
// controllers made active as the title's press and the join screens make
// them, so that pad n drives player n's hero), plays it, and goes
// back to the title screen by popping what the act pushed, as the in-game
// menu's Quit does. An act that is still loading after LOAD_FRAMES frames
// is left the same way.
//
// The input is a list of lines, each one step of the story; a line the
// target does not understand is skipped:
//   act <ref>                the act to play (one of LEVELS.XML's refs);
//                            the first such line counts, and an input
//                            without one plays nothing
//   players <1-4>            the controllers in play (a battle's players)
//   frames <n>               how many frames the act runs once loaded (at
//                            most MAX_FRAMES; FRAMES without the line)
//   at <frame> <action>      an action before the act's frame <frame>
//                            (counted from the first frame of play: the
//                            act has its hero and its opening fade and
//                            intro have left the play state on top); the
//                            lines of one frame in the order given, each
//                            at its frame wherever it is written
// The actions:
//   hold <pad> <buttons>     buttons held from then on ("A", "B", "1",
//                            "2", "PLUS", "MINUS", "HOME", "C", "Z",
//                            "UP", "DOWN", "LEFT", "RIGHT", joined by "+")
//   release <pad> <buttons>  those buttons let go
//   press <pad> <buttons>    held for this frame and let go after it
//   stick <pad> <x> <y>      the Nunchuk's stick (-1 to 1) from then on
//   swing <pad> <x> <y> <z>  the Remote's acceleration for this frame
//   destroy <object>         the object destroyed (the kill list frees it
//                            at the next update, as a script's kill does)
//   message <object> <name> <arg>...   the message sent to the object
//   event <object> <name> <arg>...     the event the object broadcasts
//   level <name> <arg>...    the event raised to the whole level, as its
//                            objects raise them (what the play state
//                            answers: "message_playerDeath", a fade ...)
//   end                      the act reached its end, as its level-complete
//                            zone tells the level: its results and save
//                            screens follow (what the "ui" lines reach)
//   ui delete <ui> <element>           the element destroyed
//   ui move <ui> <element> <element>   the first put before the second,
//                                      under the second's parent
//   ui parent <ui> <element> <element> the first made the second's last child
//   ui set <ui> <element> <attribute> <type>:<value>
//                            an attribute written: b (bool), i (int32),
//                            u (uint32), f (float), s (string), v (four
//                            floats "x,y,z,w"), c (a colour "r,g,b,a"),
//                            e (another element of the presentation)
//   ui fire <ui> <element> <name>      the event fired at the element
//   ui world event <name>    the act's world UI (the town's sign and price)
//   ui world state <name>    fires the event, enters the state, or
//   ui world var <name> <type>:<value>  writes the variable (b, i, f, s)
//   ui across <ui> <element> <ui> <element> [before]
//                            the first asked under the second, an element
//                            of another presentation (made its last child,
//                            or put before it with "before"), as a script
//                            that finds it by its kernel-wide id asks
//   make <archetype> [<x> <y> <z>]  an object of the level's archetype
//                            made (at the origin without a place), as a
//                            spawn point makes the object it spawns
//   menu <name>              a join screen ("STORYCHARJOIN" or
//                            "DMCHARJOIN") pushed over what is on top, as
//                            the level select and the battle select push
//                            them; C on a player's controller there opens
//                            the options over it, and the join stays loaded
//                            beneath: two presentations at once
// An <object> is a name of the level's objects, or "#<n>": the n-th of
// those alive (the objects the manager holds and has not marked dying, the
// active update lists and then the inactive one), counted modulo their
// number; "hero<n>" is player n's object (0 the first), "held<n>" what
// player n's hero holds in its hands, "ridden<n>" the vehicle he rides (a
// ridden scooter or speeder is itself the player's object, so it is
// hero<n> while he rides, and nothing otherwise), "below<n>" what he
// stands on (the platform, prop or other object his ground contact holds
// him to, or the post a duel holds him to), each at the moment the line
// runs. A message's or event's arguments are
// numbers ("12" an int32, "1.5" a float), "true" and "false", "@<object>"
// an object, "(x,y,z)" a vector, and names otherwise; a float is any
// finite value within the acts' worlds (WORLD_EXTENT), a stick's within
// (-4, 4). The names that reach something are those the game's objects
// register and the data's scripts define: tests/fuzz/acts.dict lists them
// for the driver (-dict=).
// The UI runtime's presentations are the menus' screens, which an act
// shows over itself when it ends (its results and save screens) and which
// the "menu" line pushes over it (a join, and the options over the join);
// an act's
// own HUD and world UI are worlds of records (the "ui world" lines), and
// its in-game menu the GUI system's texts, which the game makes and frees
// itself.
// A <ui> is "#<n>", the n-th presentation the UI runtime holds, or a word
// the presentation's name holds ("HUD", "INGAME", ...); an <element> is
// "#<n>", the n-th element of the presentation's tree in order, or the
// value of an element's "name" attribute. After each frame of play each
// presentation's tree holds its own elements only, or the run stops
// naming that rule (as the holders' rules below).
// The paths gallery (G9PATHS) has archetypes of its own that name its
// moving platform's prop, a lift and a scripted camera (PathsLift,
// PathsEye), which no record places: "make" asks for a second owner of a
// placed instance while the act runs, before or after its first owner goes.
//
// Whatever the input does, nothing crashes, nothing leaks, and the game
// comes back to its title screen. After each frame of play the target asks
// the systems that hold others whether what they hold is consistent, and
// stops naming the rule broken (a wrong state is a finding as a crash is):
// a hero in a carrying state holds an object; no prop's stack keeps a prop
// that is gone; no instance is owned by two moving platforms or scripted
// cameras; each player in play has an active controller; each player's
// hero agrees with his controller (the controller driving a hero is the
// active controller of the seat the level gave the hero when he came in,
// or there is none, as while a swap's controller waits; and the player
// number the hero last told its controller is the seat he has now); each
// player's camera (its manager and its follow camera) follows a live
// object or none. A hero's seat is his place in the level's list of
// player objects, so destroying a battle hero that is not the last moves
// each later one down a seat: he keeps his own pad, but takes the seat's
// number, camera and results (his old seat is left with no hero, the
// destroyed hero's camera with nothing to follow), as the game does.
//
// Limitations:
// [ ] the act's HUD pieces, in-game menu texts and world UI objects
//     destroyed, moved or re-parented: the HUD world, the GUI system's
//     texts and the world UI's object list offer no way to take one piece
//     out from outside the game's own code; the world UI's events, states
//     and variables are reached (the "ui world" lines)
// [ ] the "ui delete", "move", "parent", "set" and "fire" lines reach no
//     HUD or in-game menu attribute: the UI runtime holds no presentation
//     of the act's own while it runs (PLUS or HOME pressed or not); they
//     reach the menus' screens, in an act that ends within its frames
//     (the "end" line) or under a "menu" line
// [x] two owners of one instance: the paths gallery's own lift and camera
//     archetypes ("make"; G9LIFT, G9EYE, G9LIFTGONE)
// [x] elements moved across presentations: a join and its options
//     ("menu", C, "ui across"; JOINCAM, JOINLIGHT), either way, then the
//     options closed and the join drawn
// [ ] a presentation's scripts' own moves across presentations (their
//     Lua calls' errors): the screens' scripts move nothing, so only the
//     C++ request ("ui across") is made
// [ ] the joins under "menu" stand over the running act, where the game
//     pushes them over the level select or the battle select: their start
//     (PLUS) pops the join and loads the last selected act again over it;
//     a finding reached only through a join's start is to be checked
//     against the front end's own path
// [ ] the other screens that stay loaded beneath another (the main menu
//     under its prompt, a screen under the controllers' prompt): their
//     prompts are GUI texts, not presentations, and the main menu is not
//     among what "menu" pushes
//
// Drawing is most of a frame's cost under the sanitizers, so one frame in
// RENDER_EVERY is drawn (in RENDER_EVERY_OPENING before play), and the one
// after each action (never two running). FUZZ_ACTS_TRACE=1
// in the environment has the target say what each act took (frames and
// time) and, for each line as it runs, what the act then holds (the top
// state, the in-game menu, whether a scripted sequence runs, the
// presentations, each hero, where it is and
// what its hands hold, its bank balance; the duels running and their
// state), and after each frame of play what changed (each hero's health
// and death, his jump and whether he is in the air, what he rides and
// stands on, the controller driving him, what each camera follows, which
// prop tops each stack, the health of each avatar a line reached), so
// that each seed shows what its opening comment
// says; FUZZ_ACTS_LIST=1 what it holds (its objects by number and
// name, and the presentations), for writing inputs.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/External/kExternal_System.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "engine/GuiSystem/kGuiSystem_UiFace.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneManager.h"
#include "game/CameraSystem/aCameraSystem_CameraZoneSystem.h"
#include "game/CameraSystem/aCameraSystem_ScriptedCamera.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/GuiSystem/aGuiSystem_WorldLevel.h"
#include "game/GuiSystem/aGuiSystem_WorldObject.h"
#include "game/GameEngine/aQuorvel.h"
#include "game/HeroSystem/aHeroSystem_HeroBase.h"
#include "game/MenuStates/aMenuStates_MenuState.h"
#include "game/MenuStates/aMenuStates_TitleState.h"
#include "game/MovingPlatform/aMovingPlatform_MovingPlatform.h"
#include "game/PlayStates/aPlayStates_LevelOptions.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "game/PlayerSystem/aPlayerSystem_Player.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerControllerBase.h"
#include "game/PropSystem/aPropSystem_Prop.h"
#include "game/TOWSystem/aTOWSystem.h"
#include "game/TOWSystem/aTOWSystem_TOWManager.h"
#include "game/ThrowableSystem/aThrowableSystem_ThrowableObject.h"
#include "game/VehicleSystem/aVehicleSystem_Scooter.h"
#include "game/VehicleSystem/aVehicleSystem_Speeder.h"
#include "platform/Disc/plDisc_Folder.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Host/plHost_Options.h"
#include "platform/Input/plInput_Sim.h"
#include "platform/Nand/plNand_Sim.h"
#include "platform/Time/plTime_Sim.h"
#include "tests/fuzz/fuzz_Lines.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "ui/kernel/VZKernel_Element.h"
#include "ui/kernel/VZKernel_ElementHub.h"
#include "ui/kernel/VZKernel_Hash.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/kernel/VZKernel_Presentation.h"

namespace
{
// Frames an act runs once loaded, by default and at most, and the frames
// its load may take (the largest gallery loads in a few hundred).
constexpr int FRAMES = 120;
constexpr int MAX_FRAMES = 400;
constexpr int LOAD_FRAMES = 1500;
// Frames the act's opening (its fade and intro states above the play state)
// may take once the hero is there before play is counted from anyway.
constexpr int OPENING_FRAMES = 600;
// A position, distance or amount a line gives stays within this: the demo
// acts' worlds lie well inside it (their farthest ends a few hundred units
// out), and a value beyond would only leave the world.
constexpr float WORLD_EXTENT = 4096.0f;
// Frames the boot may take to reach the title screen, and the frames the
// stack may take to settle back there.
constexpr int BOOT_FRAMES = 3000;
constexpr int LEAVE_FRAMES = 120;
constexpr int PADS = 4;
constexpr int RENDER_EVERY = 4;
// Frames before play (the load and the opening) are drawn more sparsely
// still: nothing a line does runs in them.
constexpr int RENDER_EVERY_OPENING = 16;
constexpr std::size_t MAX_LINES = 400;

// The game, with the target's script run after each heartbeat; the script
// answers whether this part of the run is over.
class tActsGame : public aQuorvel
{
public:
    bool onHeartBeat() override
    {
        const bool quit = aQuorvel::onHeartBeat();
        pl::stepTimeBaseToRetrace();
        if (quit)
            quitted = true;
        const bool over = quit || (script && script());
        // Nothing reads what the frame drew: the recorder would otherwise
        // keep every draw of every frame.
        pl::gxClearDraws();
        pl::gxClearCallLog();
        return over;
    }
    // Drawing is most of a frame's time under the sanitizers: one frame in
    // RENDER_EVERY is drawn, and the frame after an action of the input,
    // which draws what it destroyed or changed at once; never two frames
    // running, so that an input of many actions stays within its time.
    void render() override
    {
        ++frame;
        const int every = opening ? RENDER_EVERY_OPENING : RENDER_EVERY;
        if (frame % every == 0 || (drawSoon && frame - drawn > 1))
        {
            aQuorvel::render();
            drawn = frame;
            drawSoon = false;
        }
    }
    std::function<bool()> script;
    bool quitted = false;
    int frame = 0;
    int drawn = 0;
    bool drawSoon = false;
    bool opening = false;
};

struct tAction
{
    int frame = 0;
    std::vector<std::string> words;
};

struct tInput
{
    std::string act;
    int players = 1;
    int frames = FRAMES;
    std::vector<tAction> actions;
};

std::vector<std::string> wordsOf(const kString& line)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* p = line.c_str(); *p; ++p)
    {
        if (*p == ' ' || *p == '\t' || *p == '\r')
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else if (word.size() < 64)
            word += *p;
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool numberOf(const std::string& text, long& out)
{
    if (text.empty() || text.size() > 9)
        return false;
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return end && *end == '\0';
}

tInput readInput(const std::uint8_t* data, std::size_t size)
{
    tInput input;
    std::size_t lines = 0;
    fuzzLines(data, size,
              [&](const kString& line)
              {
                  if (++lines > MAX_LINES)
                      return;
                  std::vector<std::string> words = wordsOf(line);
                  long n = 0;
                  if (words.size() == 2 && words[0] == "act" && input.act.empty())
                      input.act = words[1];
                  else if (words.size() == 2 && words[0] == "players" && numberOf(words[1], n) && n >= 1 &&
                           n <= PADS)
                      input.players = static_cast<int>(n);
                  else if (words.size() == 2 && words[0] == "frames" && numberOf(words[1], n) && n >= 0)
                      input.frames = static_cast<int>(n < MAX_FRAMES ? n : MAX_FRAMES);
                  else if (words.size() >= 3 && words[0] == "at" && numberOf(words[1], n) && n >= 0 &&
                           n < MAX_FRAMES)
                  {
                      tAction action;
                      action.frame = static_cast<int>(n);
                      action.words.assign(words.begin() + 2, words.end());
                      input.actions.push_back(action);
                  }
              });
    // Each line runs at its frame, whatever the order the input gives them
    // in; lines of one frame run in the order given.
    std::stable_sort(input.actions.begin(), input.actions.end(),
                     [](const tAction& a, const tAction& b) { return a.frame < b.frame; });
    return input;
}

// The folder of the built disc.
std::string discFolder()
{
    if (const char* folder = std::getenv("QUORVEL_BUILT_DISC"); folder && *folder)
        return folder;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return "";
    self[length] = '\0';
    std::string path(self);
    path.erase(path.rfind('/'));
    // build/<dir>/tests/fuzz/<program> -> build/<dir>/data
    return path + "/../../data";
}

struct tPads
{
    std::uint32_t held[PADS] = {};
    std::uint32_t once[PADS] = {};
    float stickX[PADS] = {}, stickY[PADS] = {};
    bool swing[PADS] = {};
    pl::PadVector acc[PADS] = {};
};

std::uint32_t buttonsOf(const std::string& text)
{
    static const struct
    {
        const char* name;
        std::uint32_t bit;
    } BUTTONS[] = {
        {"A", pl::PAD_BUTTON_A},        {"B", pl::PAD_BUTTON_B},       {"1", pl::PAD_BUTTON_1},
        {"2", pl::PAD_BUTTON_2},        {"PLUS", pl::PAD_BUTTON_PLUS}, {"MINUS", pl::PAD_BUTTON_MINUS},
        {"HOME", pl::PAD_BUTTON_HOME},  {"C", pl::PAD_BUTTON_C},       {"Z", pl::PAD_BUTTON_Z},
        {"UP", pl::PAD_BUTTON_UP},      {"DOWN", pl::PAD_BUTTON_DOWN}, {"LEFT", pl::PAD_BUTTON_LEFT},
        {"RIGHT", pl::PAD_BUTTON_RIGHT}};
    std::uint32_t bits = 0;
    std::size_t from = 0;
    while (from <= text.size())
    {
        std::size_t plus = text.find('+', from);
        if (plus == std::string::npos)
            plus = text.size();
        const std::string name = text.substr(from, plus - from);
        for (const auto& button : BUTTONS)
            if (name == button.name)
                bits |= button.bit;
        from = plus + 1;
    }
    return bits;
}

// A number of the act's world (a position, an amount): any finite value
// within its extent.
float worldFloatOf(const std::string& text)
{
    const float value = std::strtof(text.c_str(), nullptr);
    return value == value && value < WORLD_EXTENT && value > -WORLD_EXTENT ? value : 0.0f;
}

float floatOf(const std::string& text)
{
    const float value = std::strtof(text.c_str(), nullptr);
    // NaN and infinities are no stick's; a value out of range is the
    // driver's to clamp, as a worn stick's would be.
    return value == value && value < 4.0f && value > -4.0f ? value : 0.0f;
}

// The session: the game booted once, and the act of each input.
class tSession
{
public:
    bool boot()
    {
        const std::string disc = discFolder();
        std::string why;
        if (!pl::discMountRoot(disc.c_str(), why))
        {
            std::fprintf(stderr, "fuzz_acts: the built disc (%s) cannot be mounted: %s\n", disc.c_str(),
                         why.c_str());
            return false;
        }
        pl::nandSetFolder(m_nand.path().c_str());
        m_pads.attach(0, pl::PAD_DEVICE_REMOTE_NUNCHUK);
        pl::padSetSource(&m_pads);
        pl::useSteppedTimeBase();
        pl::gxSimKeepCallLog(false);
        pl::gxHoldDisplayCopies(true);
        kErrorSystem::create();
        if (!ktSingleton<kApplication>::replace<tActsGame>(*kMemorySystem::get().getDefaultHeap(), 16))
            return false;
        m_game = static_cast<tActsGame*>(ktSingleton<kApplication>::get());
        ktArray<kString> args;
        if (!m_game->initialise(args))
            return false;
        // Up to the title screen, shown with its presentation.
        int frames = 0;
        run(
            [&]()
            {
                aGameEngine& engine = m_game->getGameEngine();
                auto* title = dynamic_cast<aTitleState*>(engine.getTop());
                if (title && title->isPresentationLoaded() && engine.getPendingPops().getCount() == 0)
                {
                    m_home = kString(title->getName().str());
                    return true;
                }
                return ++frames > BOOT_FRAMES;
            });
        if (std::getenv("FUZZ_ACTS_TRACE"))
            std::fprintf(stderr, "fuzz_acts: booted in %d frames\n", frames);
        m_menu = dynamic_cast<aMenuState*>(m_game->getGameEngine().getGameState(kString("Menus")));
        if (m_home.isEmpty() || !m_menu)
        {
            std::fprintf(stderr, "fuzz_acts: the game did not reach its title screen\n");
            return false;
        }
        return true;
    }

    void play(const tInput& input)
    {
        aGameEngine& engine = m_game->getGameEngine();
        aMenuOptions& options = m_menu->getMenuOptions();
        options.clearSelectedCharacters();
        options.m_difficulty = 0;
        const bool battle = input.act == "DM1";
        options.m_gameMode = battle ? aLevelOptions::GAME_MODE_BATTLE : aLevelOptions::GAME_MODE_STORY;
        if (battle)
        {
            ktArray<kToken> names;
            m_menu->getDeathMatchDefaultCharacterNames(names);
            for (std::int32_t i = 0; i < names.getCount() && i < input.players; ++i)
                options.addSelectedCharacter(names[i]);
        }
        options.setNumPlayers(input.players);
        for (int pad = 1; pad < input.players; ++pad)
            m_pads.attach(pad, pl::PAD_DEVICE_REMOTE_NUNCHUK);
        m_state = tPads();
        // Each input starts as the first did: the same random sequence and
        // the same frames drawn, so that what an input finds does not hang
        // on the inputs run before it in the process, and replays alone.
        kSystem::srand(pl::HOST_FIXED_SEED);
        m_game->frame = m_game->drawn = 0;
        m_game->drawSoon = false;
        const auto started = std::chrono::steady_clock::now();
        m_loading = m_played = m_opening = 0;
        m_players = input.players;
        m_watched.clear();
        m_reached.clear();
        m_seats.clear();
        if (m_menu->loadSingleLevel(kToken(input.act.c_str()), options, engine))
        {
            int frame = -1, loading = 0, opening = 0;
            bool activated = false;
            std::size_t next = 0;
            m_game->opening = true;
            run(
                [&]()
                {
                    if (m_game->quitted)
                        return true;
                    if (!activated && engine.getTop() != engine.getGameState(m_home))
                    {
                        activated = true;
                        activate(input.players);
                    }
                    if (frame < 0)
                    {
                        if (!hero())
                        {
                            return ++loading > LOAD_FRAMES;
                        }
                        // Play starts when the act's opening (its fade, its
                        // intro) has left the play state on top.
                        if (!dynamic_cast<aPlayState*>(engine.getTop()) && ++opening <= OPENING_FRAMES)
                            return false;
                        m_opening = opening;
                        m_game->opening = false;
                        frame = 0;
                    }
                    else
                    {
                        checkHolders(frame);
                        checkTrees(frame);
                    }
                    m_loading = loading;
                    m_played = frame;
                    if (frame == 20 && std::getenv("FUZZ_ACTS_LIST"))
                        list();
                    for (; next < input.actions.size() && input.actions[next].frame <= frame; ++next)
                    {
                        // What the line reaches, named before it runs: a
                        // line that destroys or kills its object moves
                        // what a "#<n>" counts.
                        const kGameObjectHandle reached =
                            m_trace ? reachedBy(input.actions[next].words) : kGameObjectHandle();
                        act(input.actions[next].words);
                        m_game->drawSoon = true;
                        if (m_trace)
                            trace(input.actions[next], reached);
                    }
                    sendPads();
                    return ++frame > input.frames;
                });
        }
        const auto played = std::chrono::steady_clock::now();
        if (m_trace)
            traceState("end");
        // Leaving is drawn as sparsely as the opening: nothing reads it.
        m_game->opening = true;
        leave();
        m_game->opening = false;
        // Back at the title as the boot left it: no controller active.
        if (aControllerSystem* controllers = aControllerSystem::get())
            controllers->deactivateControllers();
        if (std::getenv("FUZZ_ACTS_TRACE"))
            std::fprintf(
                stderr,
                "fuzz_acts: %s loaded in %d frames, opened in %d, played %d, %.0f ms, left in %.0f ms\n",
                input.act.c_str(), m_loading, m_opening, m_played,
                std::chrono::duration<double, std::milli>(played - started).count(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - played).count());
        for (int pad = 1; pad < PADS; ++pad)
            m_pads.detach(pad);
    }

    // The players' controllers made active as the menus make them (the
    // title's press, the join screens): player n plays with pad n + 1. The
    // title screen lets go of every controller while it is on top, so this
    // is done once the launch has left it.
    static void activate(int players)
    {
        if (aControllerSystem* controllers = aControllerSystem::get())
        {
            controllers->deactivateControllers();
            for (int pad = 0; pad < players; ++pad)
                controllers->activateController(pad);
        }
    }

    bool quitted() const { return m_game->quitted; }
    bool booted() const { return m_menu != nullptr; }
    // Whether the game stands at its title screen again, nothing left to
    // pop: the next input starts from there, or it would start from what
    // this one left.
    bool home()
    {
        aGameEngine& engine = m_game->getGameEngine();
        aGameState* title = engine.getGameState(m_home);
        return title && engine.getTop() == title && engine.getPendingPops().getCount() == 0;
    }

private:
    void run(const std::function<bool()>& script)
    {
        m_game->script = script;
        m_game->mainLoop();
        m_game->script = nullptr;
    }

    // Back to the title screen, as the in-game menu's Quit goes back to the
    // menus: whatever the launch pushed is popped.
    void leave()
    {
        int frames = 0;
        run(
            [&]()
            {
                aGameEngine& engine = m_game->getGameEngine();
                aGameState* home = engine.getGameState(m_home);
                if (!home)
                    return true;
                if (engine.getTop() != home)
                    engine.popTo(*home);
                m_pads.pushRecord(0, pl::ScriptedPadSource::restingRecord(0));
                return (engine.getTop() == home && engine.getPendingPops().getCount() == 0 && frames > 2) ||
                       ++frames > LEAVE_FRAMES;
            });
    }

    aPlayState* playState()
    {
        aGameEngine& engine = m_game->getGameEngine();
        for (const aGameState* s = engine.getTop(); s; s = engine.getParentState(*s))
            if (auto* play = dynamic_cast<const aPlayState*>(s))
                return const_cast<aPlayState*>(play);
        return nullptr;
    }
    // The working data of the act's play state once it has its level (the
    // act's fade-in over it included).
    aPlayWorkingData* playing()
    {
        aPlayState* play = playState();
        return play ? play->getWorkingData() : nullptr;
    }
    kGameObject* hero()
    {
        aPlayWorkingData* data = playing();
        return data ? data->m_level.getLogicalPlayer(0) : nullptr;
    }

    void sendPads()
    {
        for (int pad = 0; pad < PADS; ++pad)
        {
            pl::PadStatus status =
                pl::ScriptedPadSource::restingRecord(m_state.held[pad] | m_state.once[pad]);
            status.stickX = m_state.stickX[pad];
            status.stickY = m_state.stickY[pad];
            if (m_state.swing[pad])
                status.acc = m_state.acc[pad];
            m_pads.pushRecord(pad, status);
            m_state.once[pad] = 0;
            m_state.swing[pad] = false;
        }
    }

    // What the act holds, for FUZZ_ACTS_LIST: its objects and presentations.
    void list()
    {
        aPlayWorkingData* data = playing();
        if (!data)
            return;
        kGameObjectManager& manager = data->m_level.getGameObjectManager();
        int n = 0;
        for (std::int32_t id : aliveIds(manager))
            if (kGameObject* object = manager.getGameObject(id))
            {
                const kVectorF3 at = object->getPosition();
                std::fprintf(stderr, "object #%d %s %s (%.2f,%.2f,%.2f)\n", n++, object->getName().str(),
                             object->typeinfo()->getName(), static_cast<double>(at.x),
                             static_cast<double>(at.y), static_cast<double>(at.z));
            }
        n = 0;
        for (Vuzor::CPresentation* p : presentations())
            std::fprintf(stderr, "ui #%d %s %zu\n", n++, p->GetName() ? p->GetName() : "",
                         elementIds(*p).size());
    }

    static int padOf(const std::string& text)
    {
        long n = 0;
        return numberOf(text, n) && n >= 1 && n <= PADS ? static_cast<int>(n) - 1 : -1;
    }

    // The objects alive: the manager's update lists and its inactive list.
    static std::vector<std::int32_t> aliveIds(kGameObjectManager& manager)
    {
        std::vector<std::int32_t> ids;
        auto take = [&](const kGameObjectManager::tObjectList& list)
        {
            for (const kGameObject& object : list)
                if (!object.isDying())
                    ids.push_back(object.getID());
        };
        for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
            take(manager.getActiveList(order));
        take(manager.getInactiveList());
        return ids;
    }

    kGameObject* objectOf(const std::string& text)
    {
        aPlayWorkingData* data = playing();
        if (!data || text.empty())
            return nullptr;
        kGameObjectManager& manager = data->m_level.getGameObjectManager();
        long n = 0;
        if (text[0] == '#' && numberOf(text.substr(1), n) && n >= 0)
        {
            const std::vector<std::int32_t> ids = aliveIds(manager);
            return ids.empty() ? nullptr
                               : manager.getGameObject(ids[static_cast<std::size_t>(n) % ids.size()]);
        }
        if (text.rfind("hero", 0) == 0 && numberOf(text.substr(4), n) && n >= 0 && n < PADS)
            return data->m_level.getLogicalPlayer(static_cast<std::int32_t>(n));
        if (text.rfind("held", 0) == 0 && numberOf(text.substr(4), n) && n >= 0 && n < PADS)
            return heldBy(data->m_level.getLogicalPlayer(static_cast<std::int32_t>(n)));
        if (kGameObject* reached = reachedFrom(*data, text))
            return reached;
        return manager.getGameObject(kToken(text.c_str()));
    }

    // "ridden<n>" and "below<n>": what player n's hero rides and stands on
    // at this moment (null when nothing, or for any other text).
    static kGameObject* reachedFrom(aPlayWorkingData& data, const std::string& text)
    {
        long n = 0;
        if (text.rfind("ridden", 0) == 0 && numberOf(text.substr(6), n) && n >= 0 && n < PADS)
            return riddenBy(data.m_level.getLogicalPlayer(static_cast<std::int32_t>(n)));
        if (text.rfind("below", 0) == 0 && numberOf(text.substr(5), n) && n >= 0 && n < PADS)
            return below(data.m_level.getLogicalPlayer(static_cast<std::int32_t>(n)));
        return nullptr;
    }

    // A vehicle is itself the player's object while he rides it (the ride
    // is a player of its own, given his controller): the vehicle, or null
    // when the player's object is no vehicle.
    static kGameObject* riddenBy(kGameObject* player)
    {
        return dynamic_cast<aScooter*>(player) || dynamic_cast<aSpeeder*>(player) ? player : nullptr;
    }

    // What the object stands on: what it rides on (the moving platform or
    // prop its ground contact attached it to, the post a duel holds it to),
    // else the game object of its body's ground.
    static kGameObject* below(kGameObject* object)
    {
        if (!object)
            return nullptr;
        if (kGameObject* attachee = object->getAttachee())
            return attachee;
        const kDynamicsBody* body = object->getBody();
        kABCCollisionListener* ground = body ? body->getGroundObject() : nullptr;
        return ground ? internal_query_concrete<kGameObject>("kABCCollisionListener", ground) : nullptr;
    }

    // What the hero holds in its hands, as a game object (null when nothing).
    static kGameObject* heldBy(kGameObject* player)
    {
        auto* hero = dynamic_cast<aHeroBase*>(player);
        const aiThrowableObject* held = hero ? hero->getThrowable().getHeldObject() : nullptr;
        return held ? internal_query_concrete<kGameObject>("aiThrowableObject", held) : nullptr;
    }

    void argumentsOf(const std::vector<std::string>& words, std::size_t from, kMessageVariantArray& args)
    {
        for (std::size_t i = from; i < words.size() && args.getCount() < 6; ++i)
        {
            const std::string& w = words[i];
            long n = 0;
            float x = 0, y = 0, z = 0;
            if (numberOf(w, n))
                args.add(static_cast<std::int32_t>(n));
            else if (w == "true" || w == "false")
                args.add(w == "true");
            else if (w[0] == '@')
                args.add(objectOf(w.substr(1)));
            else if (std::sscanf(w.c_str(), "(%f,%f,%f)", &x, &y, &z) == 3)
                args.add(kVectorF3(worldFloatOf(std::to_string(x)), worldFloatOf(std::to_string(y)),
                                   worldFloatOf(std::to_string(z))));
            else if (w.find('.') != std::string::npos &&
                     (std::isdigit(static_cast<unsigned char>(w[0])) || w[0] == '-'))
                args.add(worldFloatOf(w));
            else
                args.add(kToken(w.c_str()));
        }
    }

    // The presentations the UI runtime holds, in creation order.
    static std::vector<Vuzor::CPresentation*> presentations()
    {
        std::vector<Vuzor::CPresentation*> out;
        auto* face = kGuiSystem::get()
                         ? dynamic_cast<kUiFaceSceneGraph*>(kGuiSystem::get()->getActiveUiFace())
                         : nullptr;
        if (!face)
            return out;
        Vuzor::CKernel& kernel = face->getKernel();
        for (Vuzor::CPresentation* p : kernel.GetPresentations())
            if (p && !kernel.IsDeletePending(p))
                out.push_back(p);
        return out;
    }

    static Vuzor::CPresentation* presentationOf(const std::string& text)
    {
        const std::vector<Vuzor::CPresentation*> all = presentations();
        if (all.empty() || text.empty())
            return nullptr;
        long n = 0;
        if (text[0] == '#' && numberOf(text.substr(1), n) && n >= 0)
            return all[static_cast<std::size_t>(n) % all.size()];
        for (Vuzor::CPresentation* p : all)
        {
            std::string name = p->GetName() ? p->GetName() : "";
            std::string upper = text;
            for (char& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (name.find(upper) != std::string::npos)
                return p;
        }
        return nullptr;
    }

    // The ids of the presentation's tree in order, root first.
    static std::vector<void*> elementIds(Vuzor::CPresentation& presentation)
    {
        std::vector<void*> ids;
        Vuzor::CElement* root = presentation.GetElement(presentation.GetRoot());
        if (!root)
            return ids;
        Vuzor::WalkSubtree(*root,
                           [&](Vuzor::CElement& e)
                           {
                               ids.push_back(e.GetID());
                               return ids.size() < 100000;
                           });
        return ids;
    }

    static Vuzor::CElement* elementOf(Vuzor::CPresentation& presentation, const std::string& text)
    {
        const std::vector<void*> ids = elementIds(presentation);
        if (ids.empty() || text.empty())
            return nullptr;
        long n = 0;
        if (text[0] == '#' && numberOf(text.substr(1), n) && n >= 0)
            return presentation.GetElement(ids[static_cast<std::size_t>(n) % ids.size()]);
        const Vuzor::TString none;
        const std::uint32_t name = Vuzor::CHash::Hash("name");
        for (void* id : ids)
            if (Vuzor::CElement* e = presentation.GetElement(id))
                if (text == e->String(e->TryConvertToIndex(name), none, Vuzor::GRAPH_NONE).c_str())
                    return e;
        return nullptr;
    }

    static void setAttribute(Vuzor::CPresentation& presentation, Vuzor::CElement& element,
                             const std::string& attribute, const std::string& value)
    {
        if (value.size() < 2 || value[1] != ':')
            return;
        const std::uint32_t key = Vuzor::CHash::Hash(attribute.c_str());
        const std::string text = value.substr(2);
        float f[4] = {};
        switch (value[0])
        {
        case 'b':
            element.Set(key, text == "true" || text == "1");
            break;
        case 'i':
            element.Set(key, static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10)));
            break;
        case 'u':
            element.Set(key, static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 10)));
            break;
        case 'f':
            element.Set(key, std::strtof(text.c_str(), nullptr));
            break;
        case 's':
            element.Set(key, Vuzor::TString(text.c_str()));
            break;
        case 'v':
            std::sscanf(text.c_str(), "%f,%f,%f,%f", &f[0], &f[1], &f[2], &f[3]);
            element.Set(key, Vuzor::_VECTOR4{f[0], f[1], f[2], f[3]});
            break;
        case 'c':
        {
            unsigned c[4] = {};
            std::sscanf(text.c_str(), "%u,%u,%u,%u", &c[0], &c[1], &c[2], &c[3]);
            element.Set(key,
                        Vuzor::_COLOR4{static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                       static_cast<std::uint8_t>(c[2]), static_cast<std::uint8_t>(c[3])});
            break;
        }
        case 'e':
            if (Vuzor::CElement* other = elementOf(presentation, text))
                element.Set(key, other->GetID());
            break;
        default:
            break;
        }
    }

    // The act's world UI (its HUD world's pieces, signs and prices): its
    // events, states and variables.
    void worldUi(const std::vector<std::string>& w)
    {
        aPlayState* play = playState();
        aUiFaceWorldLevel* level = play ? play->getWorldUi() : nullptr;
        aUiFaceWorld* world = level ? level->getUi() : nullptr;
        if (!world || w.size() < 4)
            return;
        const kToken name(w[3].c_str());
        if (w[2] == "event")
            world->fireEvent(name);
        else if (w[2] == "state")
            world->enterState(name);
        else if (w[2] == "var" && w.size() >= 5 && w[4].size() >= 2 && w[4][1] == ':')
        {
            aUiFaceWorldVar value = world->getVar(name);
            const std::string text = w[4].substr(2);
            switch (w[4][0])
            {
            case 'b':
                value.setBool(text == "true" || text == "1");
                break;
            case 'i':
                value.setSint(static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10)));
                break;
            case 'f':
                value.setReal(worldFloatOf(text));
                break;
            case 's':
                value.setString(kString(text.c_str()));
                break;
            default:
                return;
            }
            world->setVar(name, value);
        }
    }

    void ui(const std::vector<std::string>& w)
    {
        if (w.size() >= 2 && w[1] == "world")
            return worldUi(w);
        if (w.size() >= 2 && w[1] == "across")
            return uiAcross(w);
        if (w.size() < 4)
            return;
        Vuzor::CPresentation* presentation = presentationOf(w[2]);
        if (!presentation)
            return;
        Vuzor::CElement* element = elementOf(*presentation, w[3]);
        if (!element)
            return;
        void* id = element->GetID();
        const std::string& verb = w[1];
        if (verb == "delete")
        {
            // The root stays: a presentation without one is not a state the
            // runtime can be left in by anything but its own release.
            if (id != presentation->GetRoot())
                presentation->GetElementHub()->DestroyElement(id);
        }
        else if ((verb == "move" || verb == "parent") && w.size() >= 5)
        {
            Vuzor::CElement* other = elementOf(*presentation, w[4]);
            if (!other || other == element || id == presentation->GetRoot())
                return;
            // An element put under itself or under one of its own children
            // would close a circle.
            for (Vuzor::CElement* e = other; e; e = e->GetParent())
                if (e == element)
                    return;
            void* otherId = other->GetID();
            if (verb == "parent")
                presentation->Attach(id, otherId);
            else if (Vuzor::CElement* parent = other->GetParent())
            {
                void* parentId = parent->GetID();
                presentation->Attach(id, otherId, parentId);
            }
        }
        else if (verb == "set" && w.size() >= 6)
            setAttribute(*presentation, *element, w[4], w[5]);
        else if (verb == "fire" && w.size() >= 5)
        {
            auto* face = dynamic_cast<kUiFaceSceneGraph*>(kGuiSystem::get()->getActiveUiFace());
            if (face)
                face->getKernel().ProcessEvent(id, w[4].c_str(), presentation);
        }
    }

    // "ui across": an element of one presentation put under (or before) an
    // element of another, as a script that found the other's element by its
    // kernel-wide id would ask. The trees must stay each their own: what the
    // runtime does with the request is the finding, if anything.
    void uiAcross(const std::vector<std::string>& w)
    {
        if (w.size() < 6)
            return;
        Vuzor::CPresentation* from = presentationOf(w[2]);
        Vuzor::CPresentation* to = presentationOf(w[4]);
        if (!from || !to)
            return;
        Vuzor::CElement* element = elementOf(*from, w[3]);
        Vuzor::CElement* other = elementOf(*to, w[5]);
        if (!element || !other || element == other)
            return;
        void* id = element->GetID();
        if (id == from->GetRoot())
            return;
        // An element put under itself or under one of its own children
        // would close a circle.
        for (Vuzor::CElement* e = other; e; e = e->GetParent())
            if (e == element)
                return;
        void* otherId = other->GetID();
        const bool before = w.size() >= 7 && w[6] == "before";
        if (before)
        {
            Vuzor::CElement* parent = other->GetParent();
            if (!parent)
                return;
            void* parentId = parent->GetID();
            from->Attach(id, otherId, parentId);
        }
        else
            from->Attach(id, otherId);
        if (m_trace)
        {
            Vuzor::CElement* now = from->GetElement(id);
            Vuzor::CElement* parent = now ? now->GetParent() : nullptr;
            std::fprintf(stderr, "fuzz_acts: %s asked %s %s of %s: %s\n", w[3].c_str(),
                         before ? "before" : "under", w[5].c_str(), to->GetName() ? to->GetName() : "",
                         parent && parent == (before ? other->GetParent() : other) ? "moved" : "stays");
        }
    }

    // After each frame of play, beside the holders' rules: each
    // presentation's tree holds its own elements only. An element hung
    // below another presentation's would be freed with the other's objects,
    // or lose what draws it when its own presentation goes.
    static void checkTrees(int frame)
    {
        for (Vuzor::CPresentation* p : presentations())
        {
            Vuzor::CElement* root = p->GetElement(p->GetRoot());
            if (!root)
                continue;
            const std::uint32_t own = root->GetPresentationID();
            Vuzor::WalkSubtree(*root,
                               [&](Vuzor::CElement& e)
                               {
                                   if (e.GetPresentationID() == own)
                                       return true;
                                   std::fprintf(stderr,
                                                "fuzz_acts: frame %d: an element of another presentation "
                                                "stands in the tree of %s\n",
                                                frame, p->GetName() ? p->GetName() : "");
                                   std::abort();
                               });
        }
    }

    // "make": an object of one of the level's archetypes made while the
    // act runs, as a spawn point makes what it spawns (the manager's
    // createGameObject): an archetype the level derives that names a placed
    // instance asks for a second owner of it.
    void make(const std::vector<std::string>& w)
    {
        aPlayWorkingData* data = playing();
        if (!data)
            return;
        kVectorF3 at;
        if (w.size() >= 5)
            at = kVectorF3(worldFloatOf(w[2]), worldFloatOf(w[3]), worldFloatOf(w[4]));
        kGameObject* made = data->m_level.getGameObjectManager().createGameObject(
            kToken(w[1].c_str()), kTransform(at, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
        if (m_trace)
            std::fprintf(stderr, "fuzz_acts: %s %s\n", w[1].c_str(),
                         made ? (std::string("made, ") + made->typeinfo()->getName()).c_str() : "not made");
    }

    // "menu": a join screen pushed over what is on top, as the level select
    // and the battle select push theirs. The joins are the screens that
    // open the options over themselves (C on a player's controller) and
    // stay loaded beneath them, so that two presentations are held at once.
    // Other screens are left out: the title lets go of every controller and
    // the level select launches acts, which no act in play meets.
    void pushMenu(const std::vector<std::string>& w)
    {
        if (w[1] != "STORYCHARJOIN" && w[1] != "DMCHARJOIN")
            return;
        const bool pushed = m_menu->pushMenu(kToken(w[1].c_str()), m_game->getGameEngine(), true);
        if (m_trace)
            std::fprintf(stderr, "fuzz_acts: menu %s %s\n", w[1].c_str(), pushed ? "pushed" : "not pushed");
    }

    void act(const std::vector<std::string>& w)
    {
        const std::string& verb = w[0];
        if ((verb == "hold" || verb == "release" || verb == "press") && w.size() >= 3)
        {
            const int pad = padOf(w[1]);
            if (pad < 0)
                return;
            const std::uint32_t bits = buttonsOf(w[2]);
            if (verb == "hold")
                m_state.held[pad] |= bits;
            else if (verb == "release")
                m_state.held[pad] &= ~bits;
            else
                m_state.once[pad] |= bits;
        }
        else if (verb == "stick" && w.size() >= 4)
        {
            const int pad = padOf(w[1]);
            if (pad < 0)
                return;
            m_state.stickX[pad] = floatOf(w[2]);
            m_state.stickY[pad] = floatOf(w[3]);
        }
        else if (verb == "swing" && w.size() >= 5)
        {
            const int pad = padOf(w[1]);
            if (pad < 0)
                return;
            m_state.swing[pad] = true;
            m_state.acc[pad] = pl::PadVector{floatOf(w[2]), floatOf(w[3]), floatOf(w[4])};
        }
        else if (verb == "destroy" && w.size() >= 2)
        {
            aPlayWorkingData* data = playing();
            if (kGameObject* object = objectOf(w[1]); object && data)
            {
                if (m_trace)
                    std::fprintf(stderr, "fuzz_acts: destroying %s, a %s\n", object->getName().str(),
                                 object->typeinfo()->getName());
                data->m_level.getGameObjectManager().destroyGameObject(*object);
            }
        }
        else if ((verb == "message" || verb == "event") && w.size() >= 3)
        {
            kGameObject* object = objectOf(w[1]);
            if (!object)
                return;
            kMessageVariantArray args;
            argumentsOf(w, 3, args);
            if (m_trace)
                std::fprintf(stderr, "fuzz_acts: %s %s to %s, a %s\n", verb.c_str(), w[2].c_str(),
                             object->getName().str(), object->typeinfo()->getName());
            if (verb == "message")
            {
                const bool handled = object->processMessage(kToken(w[2].c_str()), args);
                if (m_trace)
                    std::fprintf(stderr, "fuzz_acts: %s\n", handled ? "handled" : "not handled");
            }
            else
                object->broadcastEvent(kToken(w[2].c_str()), args);
        }
        else if (verb == "level" && w.size() >= 2)
        {
            // An event of the level, as its objects raise them (what the
            // play state answers: a player's death, a fade, the act's end).
            aPlayWorkingData* data = playing();
            if (!data)
                return;
            kMessageVariantArray args;
            argumentsOf(w, 2, args);
            data->m_level.broadcastLevelEvent(kToken(w[1].c_str()), args);
        }
        else if (verb == "end")
        {
            // The act reached its end, as its level-complete zone tells the
            // level when the hero walks in: the results and save screens
            // follow.
            if (aPlayWorkingData* data = playing())
                data->m_level.broadcastLevelEvent(kToken("message_levelComplete"), kMessageVariantArray());
        }
        else if (verb == "ui")
            ui(w);
        else if (verb == "menu" && w.size() >= 2)
            pushMenu(w);
        else if (verb == "make" && w.size() >= 2)
            make(w);
    }

    // After each frame of play: what the systems that hold others hold is
    // consistent, or the run stops naming the rule broken. The questions
    // only read.
    [[noreturn]] static void broken(int frame, const char* rule, const kGameObject& holder)
    {
        std::fprintf(stderr, "fuzz_acts: frame %d: %s (%s, a %s)\n", frame, rule, holder.getName().str(),
                     holder.typeinfo()->getName());
        std::abort();
    }

    void checkHolders(int frame)
    {
        aPlayWorkingData* data = playing();
        if (!data)
            return;
        kGameObjectManager& manager = data->m_level.getGameObjectManager();
        // The instances a platform or a scripted camera owns, each by one.
        std::map<const void*, const kGameObject*> owners;
        auto own = [&](const void* instance, const kGameObject& owner)
        {
            if (!instance)
                return;
            auto [at, fresh] = owners.emplace(instance, &owner);
            if (!fresh)
                broken(frame, "two objects own one instance", owner);
        };
        auto stack = [&](const aPropComponent& prop, const kGameObject& object)
        {
            for (const auto& above : prop.getSupported())
                if (!above.getObject())
                    broken(frame, "a stack keeps a prop that is gone", object);
        };
        auto each = [&](const kGameObjectManager::tObjectList& list)
        {
            for (kGameObject& object : list)
            {
                if (auto* hero = dynamic_cast<aHeroBase*>(&object))
                {
                    const aThrowableComponent& hands = hero->getThrowable();
                    const auto state = hands.getState();
                    if ((state == aThrowableComponent::STATE_HOLDING_SMALL ||
                         state == aThrowableComponent::STATE_HOLDING_LARGE) &&
                        !hands.getHeldObject())
                        broken(frame, "a hero carries in empty hands", object);
                }
                if (const auto* prop = dynamic_cast<const aProp*>(&object))
                    stack(prop->getPropComponent(), object);
                if (auto* throwable = dynamic_cast<aThrowableProp*>(&object))
                    stack(throwable->getPropComponent(), object);
                if (const auto* platform = dynamic_cast<const aMovingPlatform*>(&object))
                    own(platform->getPropInstance(), object);
                if (const auto* camera = dynamic_cast<const aCameraScripted*>(&object))
                    own(camera->getAnimation(), object);
            }
        };
        for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
            each(manager.getActiveList(order));
        each(manager.getInactiveList());
        // Each player in play has a controller.
        if (const aControllerSystem* controllers = aControllerSystem::get())
            for (int n = 0; n < m_players; ++n)
                if (!controllers->getActiveController(n))
                {
                    std::fprintf(stderr, "fuzz_acts: frame %d: player %d has no controller\n", frame, n);
                    std::abort();
                }
        checkPlayers(frame, *data);
    }

    // The players and what follows them: each player's hero is driven by
    // his own controller (or by none, as while a swap's controller waits),
    // and says it is his; each player's camera follows a live object or
    // none. Only read, as the rules above.
    void checkPlayers(int frame, aPlayWorkingData& data)
    {
        kiGameLevel& level = data.m_level;
        kGameObjectManager& manager = level.getGameObjectManager();
        const aControllerSystem* controllers = aControllerSystem::get();
        for (std::int32_t n = 0; n < level.getActualPlayerObjectCount(); ++n)
        {
            auto* player = dynamic_cast<aPlayer*>(level.getActualPlayerObject(n));
            const aPlayerControllerBase* controller = player ? player->getController() : nullptr;
            if (!controller)
                continue;
            const std::int32_t seat = level.getLogicalPlayerNumberFromGameObject(*player);
            // The number the hero's controller was last told at its tick
            // (-1 until its first, or while it has no seat).
            const std::int32_t said = controller->getPlayerNumber();
            if (said >= 0 && said != seat)
                broken(frame, "a hero's controller names another player", *player);
            // The seat the hero came in at. The level's list of player
            // objects grows only at its end, so a hero's seat falls only
            // when one ahead of him leaves the list (a destroyed hero), and
            // nothing hands his pad on then: he is still driven by the
            // controller of the seat he came in at, while his number, his
            // camera and his results are his new seat's.
            auto [entered, fresh] = m_seats.emplace(kGameObjectHandle(player), seat);
            if (entered->second < 0)
                entered->second = seat;
            const aiController* pad = controller->getAssignedController();
            if (pad && (seat < 0 || !controllers || controllers->getActiveController(entered->second) != pad))
                broken(frame, "a hero is driven by another player's controller", *player);
        }
        for (auto it = m_seats.begin(); it != m_seats.end();)
            it = it->first ? std::next(it) : m_seats.erase(it);
        // What the cameras follow, compared by address with the objects the
        // manager holds (a stale one is never read through). One on the kill
        // list is there still, and is followed until it is deleted: the game
        // paused under its menu deletes nothing.
        std::vector<const kGameObject*> alive;
        auto take = [&](const kGameObjectManager::tObjectList& list)
        {
            for (const kGameObject& object : list)
                alive.push_back(&object);
        };
        for (std::int32_t order = 0; order < kGameObjectManager::UPDATE_ORDER_COUNT; ++order)
            take(manager.getActiveList(order));
        take(manager.getInactiveList());
        take(manager.getKillList());
        auto live = [&](const kGameObject* object)
        { return !object || std::find(alive.begin(), alive.end(), object) != alive.end(); };
        const aCameraZoneSystem& cameras = data.m_cameraZoneSystem;
        for (std::int32_t n = 0; n < cameras.getManagerCount(); ++n)
            if (const aCameraZoneManager* camera = cameras.getManager(n))
            {
                const aiGameCamera* follower = camera->getDefaultCamera();
                if (!live(camera->getFollowedObject()) || (follower && !live(follower->getFollowTarget())))
                {
                    std::fprintf(stderr,
                                 "fuzz_acts: frame %d: player %d's camera follows an object that is gone\n",
                                 frame, n);
                    std::abort();
                }
            }
        if (m_trace)
            watch(frame, data);
    }

    // FUZZ_ACTS_TRACE, after each frame of play: what changed since the last
    // (each hero's life, his jump and the air under him, what he rides and
    // stands on, the controller driving him and what his camera follows;
    // the stacks of props, which prop is on top), one line a change, so that
    // what a line set going shows at the frame it happens.
    void watch(int frame, aPlayWorkingData& data)
    {
        std::map<std::string, std::string> now;
        auto nameOf = [](const kGameObject* object)
        { return std::string(object ? object->getName().str() : "-"); };
        kiGameLevel& level = data.m_level;
        const aControllerSystem* controllers = aControllerSystem::get();
        for (int n = 0; n < PADS; ++n)
        {
            const std::string hero = "hero" + std::to_string(n);
            kGameObject* object = level.getLogicalPlayer(n);
            if (!object)
            {
                if (m_watched.count(hero))
                    now[hero] = "-";
                continue;
            }
            now[hero] = nameOf(object);
            char text[96];
            if (const auto* avatar = dynamic_cast<const aAvatar*>(object))
            {
                std::snprintf(text, sizeof(text), "health %.0f%s",
                              static_cast<double>(avatar->getLife().getHealth()),
                              avatar->isDead() ? ", dead" : "");
                now[hero + " life"] = text;
            }
            const kDynamicsBody* body = object->getBody();
            const bool air = body && !body->hasGroundContact();
            const auto* player = dynamic_cast<const aPlayer*>(object);
            std::snprintf(text, sizeof(text), "%s%s",
                          player && player->isJumping() ? "jumping" : "not jumping",
                          air ? ", in the air" : ", on the ground");
            now[hero + " jump"] = text;
            now[hero + " rides"] = nameOf(riddenBy(object));
            now[hero + " stands on"] = nameOf(below(object));
            const aPlayerControllerBase* controller = player ? player->getController() : nullptr;
            const aiController* pad = controller ? controller->getAssignedController() : nullptr;
            std::string by = "-";
            for (int k = 0; pad && controllers && k < PADS; ++k)
                if (controllers->getActiveController(k) == pad)
                    by = "controller " + std::to_string(k);
            now[hero + " driven by"] = by;
        }
        for (std::int32_t n = 0; n < data.m_cameraZoneSystem.getManagerCount(); ++n)
            if (const aCameraZoneManager* camera = data.m_cameraZoneSystem.getManager(n))
                now["camera" + std::to_string(n) + " follows"] = nameOf(camera->getFollowedObject());
        for (const auto& [name, handle] : m_reached)
        {
            const auto* avatar = dynamic_cast<const aAvatar*>(handle.get());
            char text[64] = "gone";
            if (avatar)
                std::snprintf(text, sizeof(text), "health %.0f%s",
                              static_cast<double>(avatar->getLife().getHealth()),
                              avatar->isDead() ? ", dead" : "");
            now[name + " life"] = text;
        }
        // A prop is watched from the frame it is in a stack (on another or
        // under one): on top of it or under how many, and once it is gone.
        kGameObjectManager& manager = level.getGameObjectManager();
        for (std::int32_t id : aliveIds(manager))
        {
            kGameObject* object = manager.getGameObject(id);
            const aPropComponent* prop = nullptr;
            if (const auto* p = dynamic_cast<const aProp*>(object))
                prop = &p->getPropComponent();
            else if (auto* t = dynamic_cast<aThrowableProp*>(object))
                prop = &t->getPropComponent();
            const std::string key = "stack " + nameOf(object);
            if (prop && (prop->getSupporting() || !prop->isTopOfStack() || m_watched.count(key)))
                now[key] =
                    prop->isTopOfStack() ? "top" : "under " + std::to_string(prop->getSupported().getCount());
        }
        for (const auto& [key, value] : m_watched)
            if (key.rfind("stack ", 0) == 0 && !now.count(key))
                now[key] = "gone";
        for (const auto& [key, value] : now)
        {
            auto it = m_watched.find(key);
            if (it == m_watched.end() || it->second != value)
                std::fprintf(stderr, "fuzz_acts: frame %d: %s %s\n", frame, key.c_str(), value.c_str());
        }
        for (auto& [key, value] : now)
            m_watched[key] = value;
        // A prop that is gone is said so once.
        for (auto it = m_watched.begin(); it != m_watched.end();)
            it = it->first.rfind("stack ", 0) == 0 && it->second == "gone" ? m_watched.erase(it)
                                                                           : std::next(it);
    }

    // FUZZ_ACTS_TRACE: each line as it runs, and what the act then holds
    // (the heroes, where, what their hands do, what is on top), so that a
    // seed shows what it did.
    // The trace watches the life of each avatar a line messages or
    // destroys, from then on, as it watches the heroes'. reached is the
    // line's object as it was named before the line ran (reachedBy).
    void trace(const tAction& action, const kGameObjectHandle& reached)
    {
        std::string words;
        for (const std::string& w : action.words)
            words += " " + w;
        std::fprintf(stderr, "fuzz_acts: at %d%s\n", action.frame, words.c_str());
        traceState("  now");
        if (auto* avatar = dynamic_cast<aAvatar*>(reached.get()))
            m_reached.emplace(avatar->getName().str(), reached);
    }

    // The avatar a "message", "event" or "destroy" line names, if any.
    kGameObjectHandle reachedBy(const std::vector<std::string>& w)
    {
        if (w.size() < 2 || (w[0] != "message" && w[0] != "event" && w[0] != "destroy"))
            return kGameObjectHandle();
        return kGameObjectHandle(dynamic_cast<aAvatar*>(objectOf(w[1])));
    }

    void traceState(const char* when)
    {
        aGameEngine& engine = m_game->getGameEngine();
        const aGameState* top = engine.getTop();
        aPlayState* play = playState();
        aPlayWorkingData* data = playing();
        std::fprintf(stderr, "fuzz_acts: %s: top %s, menu %d, complete %d, sequence %d, ui %zu", when,
                     top ? top->getName().str() : "none", play && play->isIngameMenuActive() ? 1 : 0,
                     play && play->isLevelComplete() ? 1 : 0,
                     data && data->m_level.isScriptedSequenceActive() ? 1 : 0, presentations().size());
        for (int n = 0; data && n < PADS; ++n)
            if (kGameObject* player = data->m_level.getLogicalPlayer(n))
            {
                const kVectorF3 at = player->getPosition();
                int hands = -1;
                if (auto* hero = dynamic_cast<aHeroBase*>(player))
                    hands = hero->getThrowable().getState();
                const kGameObject* held = heldBy(player);
                std::fprintf(stderr, "; hero%d %s (%.2f,%.2f,%.2f) hands %d %s bank %d", n,
                             player->getName().str(), static_cast<double>(at.x), static_cast<double>(at.y),
                             static_cast<double>(at.z), hands, held ? held->getName().str() : "-",
                             data->getBankBalance(n));
            }
        // The duels running, each by its state (placing 1, start 2, the
        // struggle 3, won 4, lost 5).
        if (const aTOWSystem* duels = aTOWSystem::get())
            for (const aTOWManager* duel : duels->getManagers())
                if (const auto* standard = dynamic_cast<const aTOWManager_Standard*>(duel))
                    std::fprintf(stderr, "; duel %d", static_cast<int>(standard->getState()));
        std::fprintf(stderr, "\n");
    }

    kTestTempFolder m_nand{"quorvel_fuzz_acts_nand"};
    pl::ScriptedPadSource m_pads;
    tActsGame* m_game = nullptr;
    aMenuState* m_menu = nullptr;
    kString m_home;
    tPads m_state;
    // What the last act took, for FUZZ_ACTS_TRACE.
    int m_loading = 0, m_opening = 0, m_played = 0;
    int m_players = 1;
    const bool m_trace = std::getenv("FUZZ_ACTS_TRACE") != nullptr;
    // What the trace last said of the act (watch), for saying what changed.
    std::map<std::string, std::string> m_watched;
    std::map<std::string, kGameObjectHandle> m_reached;
    // The seat each hero came in at (checkPlayers), while he lives.
    std::map<kGameObjectHandle, std::int32_t> m_seats;
};

tSession* session = nullptr;
} // namespace

// The game boots once a process, before the first input (before the
// driver's clock for an input starts, when the driver itself will run
// inputs). The game, and the game its caches, are kept from input to
// input, so every input allocates more than it frees, and the driver would
// run each one twice to look for a leak: its per-input search is left off
// (a flag given on the command line, which comes after, still wins), and
// what leaks is reported as the program ends.
//
// In fork mode (-fork=N) the driver's own process runs no input: only its
// jobs boot. It gives its jobs a time of their own, one second for the
// first and a second more for each after it; a job of this target spends
// its first seconds on the boot and then a second or more on each input
// it replays before it mutates one, so each job is given at least
// JOB_SECONDS (FUZZ_ACTS_JOB_SECONDS in the environment): fewer, longer
// jobs that keep what they find.
namespace
{
constexpr int JOB_SECONDS = 120;

bool flagIs(const char* arg, const char* name)
{
    return std::strncmp(arg, name, std::strlen(name)) == 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args;
    static char noLeakRuns[] = "-detect_leaks=0";
    static std::string jobTime;
    bool forks = false, job = false;
    for (int i = 1; i < *argc; ++i)
    {
        const char* arg = (*argv)[i];
        if ((flagIs(arg, "-fork=") || flagIs(arg, "-jobs=")) && std::atoi(std::strchr(arg, '=') + 1) > 0)
            forks = true;
        // What the fork driver gives each job it starts.
        if (flagIs(arg, "-stop_file=") || flagIs(arg, "-seed_inputs="))
            job = true;
    }
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, noLeakRuns);
    if (job)
    {
        int seconds = JOB_SECONDS;
        if (const char* text = std::getenv("FUZZ_ACTS_JOB_SECONDS"); text && std::atoi(text) > 0)
            seconds = std::atoi(text);
        // The driver's own time for the job is the last flag it gave; a
        // later one wins, unless it is already longer.
        int given = 0;
        for (int i = 1; i < *argc; ++i)
            if (flagIs((*argv)[i], "-max_total_time="))
                given = std::atoi((*argv)[i] + std::strlen("-max_total_time="));
        if (given < seconds)
        {
            jobTime = "-max_total_time=" + std::to_string(seconds);
            args.push_back(jobTime.data());
        }
    }
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    // The game's frames are drawn on one thread: nothing reads their
    // pixels, and the drawing threads' hand-overs cost more than they save
    // on a target that runs beside the others (a variable already set, as
    // a run with more threads would set it, wins).
    setenv("QUORVEL_RASTER_THREADS", "1", 0);
    session = new tSession();
    if (!forks && !session->boot())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (16u << 10))
        return 0;
    const tInput input = readInput(data, size);
    if (input.act.empty())
        return 0;
    if (!session->booted() && !session->boot())
        std::abort();
    session->play(input);
    if (session->quitted())
    {
        std::fprintf(stderr, "fuzz_acts: the game quit\n");
        std::abort();
    }
    if (!session->home())
    {
        std::fprintf(stderr, "fuzz_acts: the game did not come back to its title screen\n");
        std::abort();
    }
    return 0;
}
