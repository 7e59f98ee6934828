// The game as a process, run headless on the demo disc:
// - BM_GameStartToFirstFrame: from starting the program to the moment it
//   presents its first frame (the screen no longer blanked), which the
//   program reports through --first-frame on a pipe; the run is then cut
//   short. Beside it BM_ProcessStart, starting a trivial program (/bin/true),
//   and BM_GameHelp, the same program starting and leaving before the game
//   does (it prints its options).
// - BM_GamePeakMemory: the largest resident set of a replay of the
//   committed menu session (title, main menu, the tutorial act's load and the
//   demo level), beside the console's 24 + 64 MB of main memory.
// - BM_GameReplaySpeed: a headless replay of the committed demo-level
//   session (data/replays/demo.qvil) to its end, in frames per second of
//   the program's CPU time (user and system, all its threads) and of the
//   time on the wall, so the cost of a session is known before it is added.
//   The frames are the count the log's header gives. The log was recorded
//   from an empty save area, so each run starts from one of its own.
// The game's save area goes to a scratch folder, not the user's.
// Limitations: the peak is the process's resident set (the host's own
// libraries included, arena pages never touched left out), not a high-water
// mark of the engine's heaps.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

std::vector<char*> Argv(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Runs argv with stdout and stderr on /dev/null; false when it cannot be
// started or does not exit with 0. usage receives the child's resources.
bool Run(const std::vector<std::string>& args, rusage* usage)
{
    std::vector<char*> argv = Argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage local{};
    if (wait4(pid, &status, 0, usage ? usage : &local) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts the game with a pipe as its descriptor 3 and --first-frame naming
// it, and waits until the game writes its first frame's number there; the
// child is then stopped. The seconds from just before the start to the
// report, or a negative value when no frame was reported.
double TimeToFirstFrame(long& frame)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1.0;
    std::vector<std::string> args = {QUORVEL_GAME_PROGRAM, "--headless", "--frames", "3600", "--first-frame",
                                     "/dev/fd/3"};
    std::vector<char*> argv = Argv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (fds[1] != 3)
    {
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    }
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0)
    {
        close(fds[0]);
        return -1.0;
    }
    char text[32] = {};
    const ssize_t got = read(fds[0], text, sizeof text - 1);
    const auto reported = std::chrono::steady_clock::now();
    close(fds[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got <= 0)
        return -1.0;
    frame = std::atol(text);
    return std::chrono::duration<double>(reported - start).count();
}

void RunEach(benchmark::State& state, const std::vector<std::string>& args)
{
    for (auto _ : state)
        if (!Run(args, nullptr))
        {
            state.SkipWithError((args[0] + " failed").c_str());
            break;
        }
}

void BM_ProcessStart(benchmark::State& state)
{
    RunEach(state, {"/bin/true"});
}

void BM_GameHelp(benchmark::State& state)
{
    RunEach(state, {QUORVEL_GAME_PROGRAM, "--help"});
}

void BM_GameStartToFirstFrame(benchmark::State& state)
{
    long frame = 0;
    for (auto _ : state)
    {
        const double seconds = TimeToFirstFrame(frame);
        if (seconds < 0.0)
        {
            state.SkipWithError("the game presented no frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["first_frame"] = static_cast<double>(frame);
}

// A replay ends where its recording pressed POWER, in the demo level.
void BM_GamePeakMemory(benchmark::State& state)
{
    long peakKiB = 0;
    for (auto _ : state)
    {
        rusage usage{};
        if (!Run({QUORVEL_GAME_PROGRAM, "--headless", "--replay-input", QUORVEL_MENU_REPLAY}, &usage))
        {
            state.SkipWithError("the game failed");
            break;
        }
        if (usage.ru_maxrss > peakKiB)
            peakKiB = usage.ru_maxrss;
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["console_MiB"] = 24.0 + 64.0;
    state.counters["peak_of_console"] = static_cast<double>(peakKiB) / 1024.0 / (24.0 + 64.0);
}

// The frames an input log covers: the little-endian word at byte 8 of its
// header; 0 when the file cannot be read or is no log.
std::uint32_t LogFrames(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[12] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'Q' || header[1] != 'V' ||
        header[2] != 'I' || header[3] != 'L')
        return 0;
    return static_cast<std::uint32_t>(header[8] | header[9] << 8 | header[10] << 16 |
                                      static_cast<std::uint32_t>(header[11]) << 24);
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

void BM_GameReplaySpeed(benchmark::State& state)
{
    const std::uint32_t frames = LogFrames(QUORVEL_DEMO_REPLAY);
    if (frames == 0)
    {
        state.SkipWithError("no input log at " QUORVEL_DEMO_REPLAY);
        return;
    }
    const std::string saves = std::getenv("QUORVEL_SAVE_DIR");
    double cpu = 0.0, wall = 0.0;
    // Counted across the repetitions too, so no run finds another's save.
    static int run = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string fresh = saves + "/replay" + std::to_string(run++);
        std::error_code failed;
        std::filesystem::create_directory(fresh, failed);
        setenv("QUORVEL_SAVE_DIR", fresh.c_str(), 1);
        state.ResumeTiming();
        rusage usage{};
        const auto start = std::chrono::steady_clock::now();
        const bool ran = !failed && Run({QUORVEL_GAME_PROGRAM, "--headless", "--replay-input", QUORVEL_DEMO_REPLAY},
                                        &usage);
        setenv("QUORVEL_SAVE_DIR", saves.c_str(), 1);
        if (!ran)
        {
            state.SkipWithError("the game failed");
            break;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double seconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
        cpu += seconds;
        state.SetIterationTime(seconds);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["frames"] = frames;
    if (cpu > 0.0 && wall > 0.0)
    {
        state.counters["frames_per_cpu_s"] = frames * runs / cpu;
        state.counters["frames_per_wall_s"] = frames * runs / wall;
    }
}

BENCHMARK(BM_ProcessStart)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameHelp)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GamePeakMemory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// The time each run reports is the program's CPU time.
BENCHMARK(BM_GameReplaySpeed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/quorvel-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    setenv("QUORVEL_SAVE_DIR", pattern, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    return 0;
}
