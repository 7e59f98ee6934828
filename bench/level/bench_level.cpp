// The demo level as the player gets it, against the 16.7 ms of a 60 Hz
// frame. The game runs in this process the way `./play --headless` runs it:
// the host backend (no window), the build's disc, the host's stepped 60 Hz
// clock and fixed seed, its Remote on port 0 (an input log that only keeps
// the controller attached), the rasteriser on two threads. The bench plays
// the Remote through the game's own states: A on the title screen once it
// shows, A on the load screen (twice: the file, then its new-game message),
// then A on the main menu's Play, which launches the tutorial act, its load
// screen and the play state with Bolt in the demo level.
//
// Two figures come out of that one run (wall-clock times; the stepped clock
// only makes the game's own timing repeat):
// - BM_MenuToFirstFrame: from the moment the game reads the A that chooses
//   Play to the end of the first frame the play state showed (the level
//   drawn and presented); counters in milliseconds, and the frames it took
//   (the load screen's among them).
// - BM_PlayFrame: a frame of the play state, Bolt standing at the start:
//   the whole main loop from one presented frame to the next (systems, the
//   game states' tick, the play state's render at 640 x 480 and the
//   presentation), timed one by one over 600 frames after 60 to settle;
//   the median and the 99th percentile in milliseconds and as fractions of
//   the budget (the aims: median at most 0.8, 99th percentile at most 1.0),
//   and the median processor time of the whole process per frame (all
//   threads: what a frame costs however busy the machine is).
// Run it pinned to two cores (`taskset -c 0,1`); the game runs once per
// program run, so repeat the program to see the spread.
//
// --level=REF times another act of the disc instead (its ref in
// LEVELS.XML, e.g. G3ANIM, the animation gallery): on the main menu the
// bench asks the menu's services to load that act alone, one player on the
// easy difficulty of the story, as Play does for the tutorial, and the
// load is timed from that request.
// Limitations: Bolt stands still in the timed frames (no running, fighting
// or camera moves).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/ErrorSystem/kErrorSystem.h"
#include "engine/External/kExternal_System.h"
#include "game/GameEngine/aQuorvel.h"
#include "game/MenuStates/aMenuStates_LoadState.h"
#include "game/MenuStates/aMenuStates_MainMenuState.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_MenuServices.h"
#include "game/MenuStates/aMenuStates_TitleState.h"
#include "game/PlayStates/aPlayStates_PlayState.h"
#include "game/PlayStates/aPlayStates_PlayWorkingData.h"
#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Host/plHost_InputLog.h"
#include "platform/Host/plHost_Options.h"
#include "platform/Host/plHost_Session.h"
#include "platform/Input/plInput_ForwardingSource.h"

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double BUDGET_MS = 1000.0 / 60.0;
constexpr int SETTLE_FRAMES = 60;
constexpr int TIMED_FRAMES = 600;
// Frames the whole run may take: the splashes, the menus and the load take
// about 700.
constexpr int FRAME_LIMIT = 5000;

// The act --level names; empty: the tutorial, through Play.
std::string g_level;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Seconds of processor time of every thread of the process so far.
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// The host's own Remote with the bench's buttons added: the press that
// chooses Play counts from the first read that hands it to the game.
class tBenchPads : public pl::ForwardingPadSource
{
public:
    explicit tBenchPads(pl::PadSource& host) : pl::ForwardingPadSource(host) {}
    std::uint32_t read(std::int32_t port, pl::PadStatus* buffer, std::uint32_t maxCount) override
    {
        const std::uint32_t n = pl::ForwardingPadSource::read(port, buffer, maxCount);
        if (port == 0 && held != 0 && n > 0)
        {
            for (std::uint32_t i = 0; i < n; ++i)
                buffer[i].held |= held;
            if (!pressRead)
            {
                pressRead = true;
                pressTime = Clock::now();
            }
        }
        return n;
    }

    // Pressed from the next read on; a new press is timed again.
    void press(std::uint32_t buttons)
    {
        held = buttons;
        pressRead = false;
    }
    // A request made without a button: timed from now.
    void request()
    {
        held = 0;
        pressRead = true;
        pressTime = Clock::now();
    }
    std::uint32_t held = 0;
    bool pressRead = false;
    Clock::time_point pressTime;
};

// What the run measured.
struct tResults
{
    bool ran = false;
    std::string error;
    double loadMs = 0.0;
    int loadFrames = 0;
    std::vector<double> frameMs, frameCpuMs;
};

// The game with the bench's script after each heartbeat and the time at
// the end of each frame (after its presentation).
class tBenchGame : public aQuorvel
{
public:
    enum ePhase
    {
        TITLE,
        PRESSING_TITLE,
        MENU,
        PRESSING_PLAY,
        LOADING,
        SETTLING,
        TIMING,
        DONE
    };

    // The singleton makes the game with no arguments: the bench hands it
    // its Remote and where the figures go before it starts.
    void use(tBenchPads& pads, tResults& results)
    {
        m_pads = &pads;
        m_results = &results;
    }

    bool onHeartBeat() override
    {
        const bool quit = aQuorvel::onHeartBeat();
        ++m_frames;
        ++m_phaseFrames;
        return quit || script() || m_frames >= FRAME_LIMIT;
    }

    void finalise() override
    {
        aQuorvel::finalise();
        const Clock::time_point now = Clock::now();
        const double cpu = processSeconds();
        if (m_levelShown && m_results->loadFrames == 0)
        {
            m_results->loadMs = milliseconds(now - m_pads->pressTime);
            m_results->loadFrames = m_frames - m_pressFrame;
        }
        if (m_phase == TIMING && m_timing)
        {
            m_results->frameMs.push_back(milliseconds(now - m_lastEnd));
            m_results->frameCpuMs.push_back((cpu - m_lastCpu) * 1000.0);
        }
        m_timing = m_phase == TIMING;
        m_lastEnd = now;
        m_lastCpu = cpu;
    }

    ePhase phase() const { return m_phase; }

private:
    void next(ePhase p)
    {
        m_phase = p;
        m_phaseFrames = 0;
    }

    // The play state on top of the stack with its hero: the level shows.
    bool levelOnTop()
    {
        aGameEngine& engine = getGameEngine();
        auto* play = dynamic_cast<aPlayState*>(engine.getTop());
        return play && play->getWorkingData() && play->getWorkingData()->m_level.getLogicalPlayer(0);
    }

    // True once the run is over.
    bool script()
    {
        aGameEngine& engine = getGameEngine();
        auto* screen = dynamic_cast<aBaseUiFaceState*>(engine.getTop());
        const bool shown = screen && screen->isPresentationLoaded() && m_phaseFrames > 30;
        switch (m_phase)
        {
        case TITLE:
            if (shown && dynamic_cast<aTitleState*>(screen))
            {
                m_pads->press(pl::PAD_BUTTON_A);
                next(PRESSING_TITLE);
            }
            break;
        case PRESSING_TITLE:
        case PRESSING_PLAY:
            // A held for a few frames, then let go.
            if (m_phaseFrames == 5)
                m_pads->held = 0;
            if (m_phaseFrames >= 10)
                next(m_phase == PRESSING_TITLE ? MENU : LOADING);
            if (m_phase == PRESSING_PLAY && levelOnTop())
                return fail("the level showed while A was held");
            break;
        case MENU:
            // The title leads to the load screen first: A there picks the
            // first file (a new game on a fresh save area) and goes on to
            // the main menu.
            if (shown && dynamic_cast<aLoadState*>(screen))
            {
                m_pads->press(pl::PAD_BUTTON_A);
                next(PRESSING_TITLE);
            }
            else if (shown && dynamic_cast<aMainMenuState*>(screen) && !g_level.empty())
            {
                aiMenuServices* services = screen->getMenuService();
                aMenuOptions options = services ? services->getMenuOptions() : aMenuOptions();
                options.setNumPlayers(1);
                options.clearSelectedCharacters();
                options.m_gameMode = 0;   // the story
                options.m_difficulty = 0; // easy
                m_pads->request();
                m_pressFrame = m_frames;
                if (!services || !services->loadSingleLevel(kToken(g_level.c_str()), options, engine))
                    return fail("the named level cannot be loaded");
                next(LOADING);
            }
            else if (shown && dynamic_cast<aMainMenuState*>(screen))
            {
                m_pads->press(pl::PAD_BUTTON_A);
                m_pressFrame = m_frames;
                next(PRESSING_PLAY);
            }
            break;
        case LOADING:
            if (levelOnTop())
            {
                // This frame's render is the play state's first.
                m_levelShown = true;
                next(SETTLING);
            }
            break;
        case SETTLING:
            if (m_phaseFrames >= SETTLE_FRAMES)
                next(TIMING);
            break;
        case TIMING:
            if (!levelOnTop())
                return fail("the level left the screen while it was timed");
            if (static_cast<int>(m_results->frameMs.size()) >= TIMED_FRAMES)
            {
                next(DONE);
                return true;
            }
            break;
        case DONE:
            return true;
        }
        return false;
    }

    bool fail(const char* why)
    {
        m_results->error = why;
        m_phase = DONE;
        return true;
    }

    tBenchPads* m_pads = nullptr;
    tResults* m_results = nullptr;
    ePhase m_phase = TITLE;
    int m_frames = 0, m_phaseFrames = 0, m_pressFrame = 0;
    bool m_levelShown = false, m_timing = false;
    Clock::time_point m_lastEnd;
    double m_lastCpu = 0.0;
};

// A folder of the bench's own for the input log and the save area.
std::string makeFolder()
{
    char pattern[] = "/tmp/bench_level_XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

// Runs the game once, from the boot to the timed frames.
tResults runGame()
{
    tResults r;
    r.ran = true;
    const std::string folder = makeFolder();
    if (folder.empty())
    {
        r.error = "no folder for the input log";
        return r;
    }
    ::setenv("QUORVEL_SAVE_DIR", (folder + "/nand").c_str(), 1);
    // The Remote on port 0 attached all through the run, nothing held.
    pl::HostInputLog log;
    pl::HostInputFrame attached;
    attached.attached = 1;
    for (int i = 0; i < FRAME_LIMIT + 10; ++i)
        log.append(attached);
    const std::string logFile = folder + "/attached.qvil";
    if (!log.writeFile(logFile, r.error))
        return r;

    std::vector<std::string> args = {"bench_level", "--data", QUORVEL_BUILT_DISC, "--headless", "--replay-input",
                                     logFile};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> rest;
    if (pl::hostStart(static_cast<int>(args.size()), argv.data(), QUORVEL_BUILT_DISC, rest, nullptr) >= 0)
    {
        r.error = "the host does not start on the built disc";
        return r;
    }
    kSystem::srand(pl::HOST_FIXED_SEED);
    pl::gxRasterSetThreads(2);
    tBenchPads pads(pl::padGetSource());
    pl::padSetSource(&pads);

    kErrorSystem::create();
    ktSingleton<kApplication>::replace<tBenchGame>(*kMemorySystem::get().getDefaultHeap(), 16);
    auto* game = static_cast<tBenchGame*>(ktSingleton<kApplication>::get());
    if (game)
        game->use(pads, r);
    ktArray<kString> gameArgs;
    if (game && game->initialise(gameArgs))
    {
        game->mainLoop();
        game->kill();
        if (r.error.empty() && game->phase() != tBenchGame::DONE)
            r.error = "the level was not reached and timed within the frame limit";
    }
    else
        r.error = "the game does not start";
    kErrorSystem::get()->onApplicationExit();
    ktSingleton<kApplication>::destroy();
    kErrorSystem::destroy();
    pl::hostStop();
    return r;
}

const tResults& results()
{
    static const tResults r = runGame();
    return r;
}

void BM_MenuToFirstFrame(benchmark::State& state)
{
    const tResults& r = results();
    if (!r.error.empty())
    {
        state.SkipWithError(r.error.c_str());
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(r.loadMs / 1000.0);
    state.counters["load_ms"] = r.loadMs;
    state.counters["frames"] = r.loadFrames;
}
BENCHMARK(BM_MenuToFirstFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlayFrame(benchmark::State& state)
{
    const tResults& r = results();
    if (!r.error.empty())
    {
        state.SkipWithError(r.error.c_str());
        return;
    }
    const double median = percentile(r.frameMs, 0.5), p99 = percentile(r.frameMs, 0.99);
    for (auto _ : state)
        state.SetIterationTime(median / 1000.0);
    state.counters["frames"] = static_cast<double>(r.frameMs.size());
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["median_x_budget"] = median / BUDGET_MS;
    state.counters["p99_x_budget"] = p99 / BUDGET_MS;
    state.counters["cpu_median_ms"] = percentile(r.frameCpuMs, 0.5);
}
BENCHMARK(BM_PlayFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // --level=REF is the bench's own; the rest go to the benchmark library.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind("--level=", 0) == 0)
            g_level = arg.substr(8);
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
