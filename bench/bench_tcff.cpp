// Unpacking "TCFF" payloads through the asset system (a synchronous blob load
// of a packed file from MAIN.PAK: read, unpack, keep a copy) against bare
// ucl_*_decompress_safe_8 on the same stream, in one run, for each method.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <ucl/ucl.h>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/FileSystem/kFileSystem.h"
#include "platform/Disc/plDisc_Drive.h"
#include "platform/Disc/plDisc_Sim.h"
#include "tools/pak/pakformat.h"
#include "tools/tcff/tcffformat.h"

namespace
{
constexpr std::size_t RAW_SIZE = 256 * 1024;
// The index is also the method number given to the packer and the benchmark argument, so the order
// must match the decompressor choice in BM_UclSafe8.
const char* const NAMES[3] = {"NRV2B.TCF", "NRV2D.TCF", "NRV2E.TCF"};

struct Setup
{
    Setup()
    {
        // Text-like data with some variety, as scripts and XML are.
        raw.resize(RAW_SIZE);
        // A fixed seed gives the same data, and so the same packed sizes, on every run.
        std::uint32_t x = 1;
        for (std::size_t i = 0; i < raw.size(); ++i)
        {
            x = x * 1103515245u + 12345u;
            // The top four bits of x choose the source: values 0 to 2 of 16, about 19% of the
            // bytes, take a pseudo-random byte, and the rest follow the repeating line. That line
            // is exactly 32 characters with its newline, so the index never reaches the
            // terminator.
            raw[i] = (x >> 28) < 3 ? static_cast<std::uint8_t>(x >> 16) : "<Asset Path=\"LEVEL\\THING.NIF\"/>\n"[i % 32];
        }
        std::vector<pakformat::File> files;
        for (std::uint32_t m = 0; m < 3; ++m)
        {
            std::string error;
            if (!tcffformat::pack(raw.data(), raw.size(), m, packed[m], error))
                std::fprintf(stderr, "bench_tcff: %s\n", error.c_str());
            pakformat::File f;
            f.name = NAMES[m];
            f.bytes = packed[m];
            files.push_back(f);
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        pakformat::build(files, bytes, error);
        // The archive has to be on the disc before the file system mounts it below.
        pl::discAddFile("MAIN.PAK", bytes.data(), bytes.size());
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        kFileSystem::create(kString("kFileSystem"), heap);
        kFileSystem::get()->addPakFileSystem(kString("MAIN.PAK"));
        kAssetSystem::create(kString("kAssetSystem"), heap);
        // The 64 bytes beyond RAW_SIZE are slack; the decompressor is still told that only
        // RAW_SIZE are available.
        out.resize(RAW_SIZE + 64);
    }
    std::vector<std::uint8_t> raw;
    std::vector<std::uint8_t> packed[3];
    std::vector<std::uint8_t> out;
};

// Built on the first call and shared by all the runs, so packing is never timed and the singletons
// are created once.
Setup& setup()
{
    static Setup s;
    return s;
}

void BM_UclSafe8(benchmark::State& state)
{
    Setup& s = setup();
    const auto m = static_cast<std::uint32_t>(state.range(0));
    const std::vector<std::uint8_t>& p = s.packed[m];
    // UCL takes the bare stream, so the TCFF header is left out of both the size here and the
    // source pointer below.
    const auto packedSize = static_cast<ucl_uint>(p.size() - tcffformat::HEADER_SIZE);
    for (auto _ : state)
    {
        // UCL reads this as the room in the output and overwrites it with the unpacked length, so
        // it is set again on each pass.
        ucl_uint length = RAW_SIZE;
        const std::uint8_t* src = p.data() + tcffformat::HEADER_SIZE;
        const int r = m == 0   ? ucl_nrv2b_decompress_safe_8(src, packedSize, s.out.data(), &length, nullptr)
                      : m == 1 ? ucl_nrv2d_decompress_safe_8(src, packedSize, s.out.data(), &length, nullptr)
                               : ucl_nrv2e_decompress_safe_8(src, packedSize, s.out.data(), &length, nullptr);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * RAW_SIZE);
    state.SetLabel(NAMES[m]);
}
// Runs once each for arguments 0, 1 and 2, the three methods.
BENCHMARK(BM_UclSafe8)->DenseRange(0, 2);

void BM_AssetSystemTcff(benchmark::State& state)
{
    // Called for its effect: it creates the asset system that the next line fetches.
    setup();
    kAssetSystem& assets = *kAssetSystem::get();
    const auto m = static_cast<std::uint32_t>(state.range(0));
    const kTokenPath path(NAMES[m]);
    for (auto _ : state)
    {
        kAssetBlob* blob = assets.loadBlobSynchronous(path);
        // A null blob and one of the wrong length both end the run with an error, so a failed load
        // cannot pass for a fast one.
        if (!blob || blob->getSize() != RAW_SIZE)
        {
            state.SkipWithError("the packed blob did not load");
            break;
        }
        benchmark::DoNotOptimize(blob->getData());
        // The blob is handed back inside the timed loop, so the figure covers its release as well
        // as its load.
        assets.returnAsset(*blob, true);
    }
    // Counts unpacked bytes, as BM_UclSafe8 does, so the rates compare directly.
    state.SetBytesProcessed(state.iterations() * RAW_SIZE);
    state.SetLabel(NAMES[m]);
}
BENCHMARK(BM_AssetSystemTcff)->DenseRange(0, 2);

} // namespace

BENCHMARK_MAIN();
