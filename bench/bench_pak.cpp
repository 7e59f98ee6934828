// The archive: mounting a 10,000-entry MAIN.PAK, looking names up in it, and
// reading packed files through it against the same bytes as plain disc files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/FileSystem/kFileSystem.h"
#include "engine/FileSystem/kFileSystem_PAK.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Disc/plDisc_Sim.h"
#include "tools/pak/pakformat.h"

namespace
{
constexpr int ENTRIES = 10000;

std::string name(int i)
{
    char text[64];
    std::snprintf(text, sizeof text, "LEVEL%02d\\OBJECTS\\THING%05d.BIN", i % 40, i);
    return text;
}

// The archive on the disc, the file system with it mounted, and the same
// files as plain disc files.
struct Setup
{
    Setup()
    {
        std::vector<pakformat::File> files;
        for (int i = 0; i < ENTRIES; ++i)
        {
            pakformat::File f;
            f.name = name(i);
            f.bytes.assign(64 + (i * 37) % 400, static_cast<std::uint8_t>(i));
            pl::discAddFile(("PLAIN/" + std::to_string(i)).c_str(), f.bytes.data(), f.bytes.size());
            files.push_back(std::move(f));
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!pakformat::build(files, bytes, error))
            std::fprintf(stderr, "bench_pak: %s\n", error.c_str());
        pl::discAddFile("MAIN.PAK", bytes.data(), bytes.size());
        kFileSystem::create(kString("kFileSystem"), *kMemorySystem::get().getDefaultHeap());
        kFileSystem::get()->addPakFileSystem(kString("MAIN.PAK"));
        for (int i = 0; i < ENTRIES; ++i)
        {
            paths.push_back(kTokenPath(name(i).c_str()));
            plain.push_back(kTokenPath(("PLAIN/" + std::to_string(i)).c_str()));
        }
    }
    std::vector<kTokenPath> paths;
    std::vector<kTokenPath> plain;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void BM_PakMount10000(benchmark::State& state)
{
    setup();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    for (auto _ : state)
    {
        auto* pak = new (heap) kFileSystemPAK();
        benchmark::DoNotOptimize(pak->initialise(kString("MAIN.PAK")));
        delete pak;
    }
    state.SetItemsProcessed(state.iterations() * ENTRIES);
}
BENCHMARK(BM_PakMount10000)->Unit(benchmark::kMillisecond);

void BM_PakLookup(benchmark::State& state)
{
    Setup& s = setup();
    kFileSystem& fs = *kFileSystem::get();
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(fs.size(s.paths[i]));
        i = (i + 7919) % ENTRIES;
    }
}
BENCHMARK(BM_PakLookup);

// Open, read whole and close: a packed file, then the same bytes as a plain
// disc file.
void readAll(benchmark::State& state, const std::vector<kTokenPath>& paths)
{
    kFileSystem& fs = *kFileSystem::get();
    unsigned char buffer[512];
    int i = 0;
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        kFile* f = fs.open(paths[i], FILE_OPEN_READ, FILE_OPEN_MODE);
        for (std::int32_t n; f && (n = f->read(buffer, sizeof buffer)) > 0;)
            bytes += n;
        delete f;
        i = (i + 7919) % ENTRIES;
    }
    state.SetBytesProcessed(bytes);
}
void BM_PakOpenRead(benchmark::State& state) { readAll(state, setup().paths); }
void BM_PlainOpenRead(benchmark::State& state) { readAll(state, setup().plain); }
BENCHMARK(BM_PakOpenRead);
BENCHMARK(BM_PlainOpenRead);

} // namespace

BENCHMARK_MAIN();
