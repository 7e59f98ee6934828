// The game as a process, run headless on the demo disc:
// - BM_GameStartToFirstFrame: from starting the program to its first
//   presented frame (it stops there), against BM_ProcessStart, starting a
//   trivial program (/bin/true), and BM_GameHelp, the same program starting
//   and leaving before the game does (it prints its options).
// - BM_GamePeakMemory: the largest resident set of a run of a few seconds,
//   beside the console's 24 + 64 MB of main memory.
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

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{

// Runs argv with stdout and stderr on /dev/null; false when it cannot be
// started or does not exit with 0. usage receives the child's resources.
bool Run(const std::vector<std::string>& args, rusage* usage)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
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
    RunEach(state, {QUORVEL_GAME_PROGRAM, "--headless", "--frames", "1"});
}

// frames: how long the run lasts (the host paces frames at 60 Hz).
void BM_GamePeakMemory(benchmark::State& state)
{
    const std::string frames = std::to_string(state.range(0));
    long peakKiB = 0;
    for (auto _ : state)
    {
        rusage usage{};
        if (!Run({QUORVEL_GAME_PROGRAM, "--headless", "--frames", frames}, &usage))
        {
            state.SkipWithError("the game failed");
            break;
        }
        if (usage.ru_maxrss > peakKiB)
            peakKiB = usage.ru_maxrss;
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["console_MiB"] = 24.0 + 64.0;
}

BENCHMARK(BM_ProcessStart)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameHelp)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameStartToFirstFrame)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GamePeakMemory)->Arg(300)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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
