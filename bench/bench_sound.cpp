// Sound: mixing 64 ADPCM voices and 3 stereo streams for a second of audio
// (the "real-time ratio" counter is audio seconds per second of work), and
// an Ogg Vorbis stream decoded through the stream machinery against a bare
// ov_read loop over the same bytes in memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "engine/FileSystem/kFileSystem_NativeAsyncFileRequests.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/SoundSystem/kSoundSystem_HardwareChannel.h"
#include "engine/SoundSystem/kSoundSystem_HardwareManager.h"
#include "engine/SoundSystem/kSoundSystem_HardwareStream.h"
#include "engine/SoundSystem/kSoundSystem_VorbisStream.h"
#include "engine/SoundSystem/kSoundSystem_WaveBank.h"
#include "platform/Audio/plAudio_Sim.h"
#include "platform/Disc/plDisc_Sim.h"
#include "tools/bank/bankbuild.h"
#include "tools/ogg/oggencode.h"

namespace
{
// Integer division drops any part frame, so a benchmark second is this many whole audio frames.
constexpr std::uint32_t FRAMES_PER_SECOND = pl::AX_SAMPLE_RATE / pl::AX_FRAME_SAMPLES;

// Each caller runs this first, so it starts from a reset audio simulation and a fresh manager
// installed behind the base-class singleton. The caller must end with
// kHardwareManagerBase::destroy().
void startHardware()
{
    pl::audioReset();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    ktSingleton<kHardwareManagerBase>::replace<kHardwareManagerWii>(heap, 16);
    kHardwareManagerBase::get()->initialise();
}

void BM_MixVoicesAndStreams(benchmark::State& state)
{
    startHardware();
    kHardwareManagerBase* manager = kHardwareManagerBase::get();
    bankbuild::WaveBank desc;
    desc.name = "W";
    bankbuild::Wave wave;
    wave.rate = 22050;
    wave.samples = bankbuild::tone(330.0, 0.3, 22050, 22050);
    // The tone is one second long (22050 samples at 22050 Hz), so it has to loop to keep every
    // voice busy through all the iterations.
    wave.loop = true;
    desc.waves = {wave};
    const std::vector<std::uint8_t> bytes = bankbuild::writeWaveBank(desc);
    kWaveBank bank;
    bank.parseWavebank(bytes.data(), bytes.size());
    // Takes every channel the manager has, all playing the same wave. The channels are not
    // returned one by one; the manager is destroyed at the end, while the bank and its bytes are
    // still in scope.
    for (std::uint32_t i = 0; i < kHardwareManagerBase::MAX_CHANNELS; ++i)
    {
        kHardwareChannelWii* channel = manager->acquireHardwareChannel();
        channel->setVolumeBase(-20.0f);
        kQueuedSound request;
        request.wave = bank.getWave(0);
        request.loop = 1.0f;
        channel->queueSound(request);
    }
    kHardwareStreamWii* streams[kHardwareManagerBase::MAX_STREAMS];
    for (kHardwareStreamWii*& s : streams)
        s = manager->acquireHardwareStream();
    // A zero-length update before the loop keeps the manager's first pass over the newly queued
    // sounds out of the timing.
    manager->startUpdate(0.0f);
    // 8192 stereo frames of 16-bit samples make 32768 bytes. The refill below copies as many bytes
    // as the stream asks for, so a staging buffer must not be larger than this.
    const std::vector<std::int16_t> music = oggencode::sine(440.0, 0.3, 2, 44100, 8192);

    for (auto _ : state)
    {
        // A second: 60 game frames, each refilling the streams' rings where
        // there is room, then its share of audio frames.
        std::uint32_t made = 0;
        for (int f = 0; f < 60; ++f)
        {
            for (kHardwareStreamWii* s : streams)
            {
                unsigned char* buffer = nullptr;
                std::uint32_t size = 0;
                if (s->getCurrentBuffer(buffer, size))
                {
                    std::memcpy(buffer, music.data(), size);
                    // The format given here has to match the music made above: two channels, 44100
                    // Hz, 16 bits.
                    s->commitCurrentBuffer(2, 44100, 16, false);
                }
            }
            manager->startUpdate(1.0f / 60);
            // Takes the running total due by the end of this game frame and subtracts what was
            // already made, so rounding never builds up. With 333 audio frames a second, say, the
            // totals are 5, 11, 16 and the shares 5, 6, 5; the sixtieth total is exactly 333.
            const std::uint32_t due = (f + 1) * FRAMES_PER_SECOND / 60 - made;
            pl::audioRunFrames(due);
            made += due;
        }
    }
    // One iteration mixes one second of audio, so iterations divided by elapsed time is the ratio:
    // 40 iterations in half a second read as 80.
    state.counters["real-time ratio"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The streams go back first, because returning them needs the manager that is destroyed next.
    for (kHardwareStreamWii* s : streams)
        manager->returnHardwareStream(*s);
    kHardwareManagerBase::destroy();
}
BENCHMARK(BM_MixVoicesAndStreams)->Unit(benchmark::kMillisecond);

// Encodes 441000 stereo frames, ten seconds at 44100 Hz, as the input both decoding benchmarks
// share.
std::vector<std::uint8_t> tenSeconds()
{
    std::vector<std::uint8_t> out;
    std::string error;
    std::vector<std::int16_t> samples = oggencode::sine(440.0, 0.4, 2, 44100, 441000);
    // Odd indices are the second channel of the interleaved pairs. Halving it and adding a ripple
    // of 0 to 300 makes the channels differ, and the result still fits in 16 bits.
    for (std::size_t i = 1; i < samples.size(); i += 2)
        samples[i] = static_cast<std::int16_t>(samples[i] / 2 + (i % 7) * 50);
    oggencode::encode(samples, 2, 44100, 0.4f, out, error);
    return out;
}

// The whole file through the disc reader, the block ring and the hardware
// stream's staging buffer; the ring's playback is moved on by audio frames
// outside the timing so the decoder is never held up by it.
void BM_StreamDecode(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles on an
    // iteration count; the encoding then happens once, and outside the timed loop.
    static const std::vector<std::uint8_t> file = tenSeconds();
    startHardware();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    ktSingleton<kNativeAsyncFileRequestsWii>::create(heap, 16);
    kNativeAsyncFileRequestsWii* reader = ktSingleton<kNativeAsyncFileRequestsWii>::get();
    reader->initialise();
    kStreamManager::create(heap, 16);
    kStreamManager* streams = kStreamManager::get();
    pl::discAddFile("BENCH.OGG", file.data(), file.size());
    for (auto _ : state)
    {
        const kStreamHandle h = streams->primeStream(kTokenPath("BENCH.OGG"), false, false);
        streams->startStream(h);
        // Reads are polled before the streams are updated, so data a poll delivers can be used in
        // the same pass.
        while (streams->getStreamState(h) != kStreamManager::ENDED)
        {
            reader->pollAsyncReadRequests(false);
            streams->update();
            state.PauseTiming();
            pl::audioRunFrames(60); // past a chunk: the ring has room again
            state.ResumeTiming();
        }
    }
    // Counts decoded PCM, not Ogg bytes: 441000 frames of 4 bytes, or 1,764,000 per iteration. The
    // bare ov_read loop counts the same way, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 441000 * 4);
    // Torn down in the reverse order of creation, streams before the reader and the hardware.
    kStreamManager::destroy();
    ktSingleton<kNativeAsyncFileRequestsWii>::destroy();
    kHardwareManagerBase::destroy();
    pl::discRemoveAllFiles();
}
BENCHMARK(BM_StreamDecode)->Unit(benchmark::kMillisecond);

// A read position over bytes it does not own. The position never passes the end, because
// memoryRead limits each step to what is left.
struct Memory
{
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
};

// Follows the fread contract vorbisfile expects: it returns whole items, and 0 at the end of the
// data. With 100 bytes left, a request for 8500 one-byte items copies 100 and returns 100; the
// next call returns 0.
std::size_t memoryRead(void* ptr, std::size_t size, std::size_t count, void* source)
{
    auto* m = static_cast<Memory*>(source);
    std::size_t n = size * count;
    // Comparing with the remainder, rather than adding to the position, cannot overflow.
    if (n > m->bytes->size() - m->at)
        n = m->bytes->size() - m->at;
    std::memcpy(ptr, m->bytes->data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

void BM_RawOvRead(benchmark::State& state)
{
    static const std::vector<std::uint8_t> file = tenSeconds();
    static char pcm[16384];
    for (auto _ : state)
    {
        Memory source{&file, 0};
        OggVorbis_File vf;
        // Without seek and tell callbacks vorbisfile treats the source as unseekable and reads it
        // straight through. Without a close callback, ov_clear leaves the source alone.
        const ov_callbacks callbacks = {&memoryRead, nullptr, nullptr, nullptr};
        if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) < 0)
        {
            state.SkipWithError("not an Ogg Vorbis file");
            return;
        }
        int section = 0;
        // Asks for big-endian, signed 16-bit samples. The result is a byte count, 0 at the end and
        // negative on an error, so either of the last two stops the loop.
        while (ov_read(&vf, pcm, sizeof pcm, 1, 2, 1, &section) > 0)
        {
        }
        ov_clear(&vf);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 441000 * 4);
}
BENCHMARK(BM_RawOvRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
