// Converting a 256 x 256 RGBA32 image into RGB24, BGR565 and BGRA4443, a
// PAL8 image into RGBA32, and expanding DXT1 and DXT5 data, each against a
// memcpy of the bytes written. Bytes processed are the destination's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "scenegraph/main/NiMain_DevImageConverter.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

namespace
{

// Width and height in pixels; a multiple of 4, so the image divides evenly into the 4 x 4 blocks
// of DXT data.
constexpr std::uint32_t SIZE = 256;

// Makes an image with a repeatable byte pattern, so each run converts the same input. The product
// wraps at 32 bits and the cast keeps bits 13 to 20: i = 1 gives 2654435761 >> 13 = 324027, stored
// as 187.
NiPixelDataPtr Filled(const NiPixelFormat& format)
{
    NiPixelDataPtr p = new NiPixelData(SIZE, SIZE, format);
    std::uint8_t* bytes = p->GetPixels();
    for (std::uint32_t i = 0; i < p->GetSizeInBytes(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    return p;
}

void Convert(benchmark::State& state, const NiPixelFormat& from, const NiPixelFormat& to)
{
    NiDevImageConverter converter;
    NiPixelDataPtr src = Filled(from);
    // A palettized source holds indices, and the fill pattern can produce any byte value, so the
    // palette needs all 256 entries. Index 10 maps to {10, 245, 7, 255}.
    if (from.GetFormat() == NiPixelFormat::FORMAT_PAL)
    {
        NiPalette::PaletteEntry entries[256];
        for (int i = 0; i < 256; ++i)
            entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 255};
        src->SetPalette(new NiPalette(false, 256, entries));
    }
    NiPixelDataPtr dst = new NiPixelData(SIZE, SIZE, to);
    for (auto _ : state)
    {
        bool ok = converter.ConvertPixelDataFormat(*dst, *src, -1);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    // The multiplication is done in 64 bits, since bytes times iterations soon passes 32.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * dst->GetSizeInBytes());
}

void Expand(benchmark::State& state, const NiPixelFormat& from)
{
    NiTextureCodec codec;
    NiPixelDataPtr src = Filled(from);
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        // A new image is returned each round, so its allocation and release are part of the time,
        // unlike in Convert, which reuses one destination.
        NiPixelDataPtr out = codec.ExpandCompressedData(*src);
        bytes = out->GetSizeInBytes();
        benchmark::DoNotOptimize(out->GetPixels());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}

void Copy(benchmark::State& state)
{
    // Both buffers are written on construction, so first-touch page faults fall outside the loop.
    // Each is 256 * 256 * 4 = 262,144 bytes.
    std::vector<std::uint8_t> a(SIZE * SIZE * 4, 1), b(SIZE * SIZE * 4);
    for (auto _ : state)
    {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(a.size()));
}

// BENCHMARK registers functions that take just the state, so these small wrappers bind the
// formats.
void BM_Memcpy(benchmark::State& s)
{
    Copy(s);
}
void BM_RGBA32ToRGB24(benchmark::State& s)
{
    Convert(s, NiPixelFormat::RGBA32, NiPixelFormat::RGB24);
}
void BM_RGBA32ToBGR565(benchmark::State& s)
{
    Convert(s, NiPixelFormat::RGBA32, NiPixelFormat::BGR565);
}
void BM_RGBA32ToBGRA4443(benchmark::State& s)
{
    Convert(s, NiPixelFormat::RGBA32, NiPixelFormat::BGRA4443);
}
void BM_PAL8ToRGBA32(benchmark::State& s)
{
    Convert(s, NiPixelFormat::PAL8, NiPixelFormat::RGBA32);
}
void BM_ExpandDXT1(benchmark::State& s)
{
    Expand(s, NiPixelFormat::DXT1);
}
void BM_ExpandDXT5(benchmark::State& s)
{
    Expand(s, NiPixelFormat::DXT5);
}

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_RGBA32ToRGB24);
BENCHMARK(BM_RGBA32ToBGR565);
BENCHMARK(BM_RGBA32ToBGRA4443);
BENCHMARK(BM_PAL8ToRGBA32);
BENCHMARK(BM_ExpandDXT1);
BENCHMARK(BM_ExpandDXT5);

} // namespace
