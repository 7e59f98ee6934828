// Loading an archive of 10,000 objects (each created by class name, with a
// reference to its predecessor patched after the load), binary and text,
// against memcpy of the binary archive's bytes into a buffer that already
// exists: the floor any load of those bytes has to pay. Destroying the
// loaded objects is not part of a load and is not timed.
//
// Beside it, a real archive of the demo disc: the data-definition text pak
// the data build writes (GAMEDATA/DDF/DDF_PAK.PAK, a binary archive of path
// and text pairs), read the way the game reads a pak it has in memory,
// against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

namespace
{
class bObject : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    virtual ~bObject() = default;
    void scribecall_transcribe(kScribe& scribe)
    {
        scribe.registerForPostLoad(*this);
        if (scribe.transcribeRevision("bObject", 1, 1) != 1)
            return;
        scribe.transcribe("Id", m_id);
        scribe.transcribe("Name", m_name);
        scribe.transcribe("Transform", m_transform);
        scribe.transcribe("Previous", m_previous);
    }
    void scribecall_onPostLoad(kScribe&) override { ++s_postLoads; }

    std::int32_t m_id = 0;
    kString m_name;
    kTransform m_transform;
    bObject* m_previous = nullptr;
    static std::int64_t s_postLoads;
};
std::int64_t bObject::s_postLoads = 0;

TESSAN_DEFINE_ROOT_TYPEINFO(bObject)
TESSAN_DEFINE_ROOT_FACTORY(bObject)

constexpr std::int32_t OBJECTS = 10000;

void release(ktArray<bObject*>& objects)
{
    for (bObject* object : objects)
        delete object;
    objects.clear();
}

ktArray<char> makeArchive(kScribe::keScribeMode mode)
{
    registerFactory_bObject();
    ktArray<bObject*> objects;
    for (std::int32_t i = 0; i < OBJECTS; ++i)
    {
        bObject* object = new bObject();
        object->m_id = i;
        object->m_name.printf("Object%05d", i);
        object->m_transform = kTransform(kVectorF3(1.0f * i, 2.0f, 3.0f), 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
        object->m_previous = i > 0 ? objects[i - 1] : nullptr;
        objects.add(object);
    }
    kScribe scribe(mode);
    scribe.transcribe("Objects", objects, true);
    scribe.close();
    ktArray<char> bytes = scribe.getSavedBytes();
    release(objects);
    return bytes;
}

const ktArray<char>& archive()
{
    static const ktArray<char> bytes = makeArchive(kScribe::BINARY_WRITE);
    return bytes;
}

const ktArray<char>& textArchive()
{
    static const ktArray<char> bytes = makeArchive(kScribe::TEXT_WRITE);
    return bytes;
}

void load(benchmark::State& state, const ktArray<char>& bytes, kScribe::keScribeMode mode)
{
    for (auto _ : state)
    {
        ktArray<bObject*> objects;
        kScribe scribe(bytes.getCount(), bytes.begin(), mode);
        scribe.transcribe("Objects", objects, true);
        scribe.close();
        if (scribe.failed() || objects.getCount() != OBJECTS || objects[OBJECTS - 1]->m_previous != objects[OBJECTS - 2])
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(objects.begin());
        state.PauseTiming();
        release(objects);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.getCount());
    state.counters["objects"] = OBJECTS;
    state.counters["bytes"] = bytes.getCount();
}

void BM_LoadBinaryArchive(benchmark::State& state)
{
    load(state, archive(), kScribe::BINARY_READ);
}
BENCHMARK(BM_LoadBinaryArchive)->Unit(benchmark::kMillisecond);

void BM_LoadTextArchive(benchmark::State& state)
{
    load(state, textArchive(), kScribe::TEXT_READ);
}
BENCHMARK(BM_LoadTextArchive)->Unit(benchmark::kMillisecond);

// What a load of the binary archive cannot avoid, beside the peer: the
// scribe's own copy of the bytes (into a block the heap clears first), and
// the objects with their names made on their heap, as the factory and the
// string make them.
void BM_ScribeCopyOnly(benchmark::State& state)
{
    const ktArray<char>& bytes = archive();
    for (auto _ : state)
    {
        kScribe scribe(bytes.getCount(), bytes.begin(), kScribe::BINARY_READ);
        scribe.close();
        if (scribe.failed())
            state.SkipWithError("copy failed");
    }
}
BENCHMARK(BM_ScribeCopyOnly)->Unit(benchmark::kMillisecond);

void BM_MakeObjectsOnly(benchmark::State& state)
{
    registerFactory_bObject();
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    for (auto _ : state)
    {
        ktArray<bObject*> objects;
        if (!objects.setCount(OBJECTS))
            state.SkipWithError("out of memory");
        for (std::int32_t i = 0; i < OBJECTS && objects.getCount() == OBJECTS; ++i)
        {
            bObject* object = static_cast<bObject*>(bObject::instantiate(heap));
            object->m_name.set("Object00000", 11);
            objects[i] = object;
        }
        benchmark::DoNotOptimize(objects.begin());
        state.PauseTiming();
        release(objects);
        state.ResumeTiming();
    }
    state.counters["objects"] = OBJECTS;
}
BENCHMARK(BM_MakeObjectsOnly)->Unit(benchmark::kMillisecond);

// The peer: memcpy of the binary archive's bytes, nothing else.
void BM_MemcpyBytes(benchmark::State& state)
{
    const ktArray<char>& bytes = archive();
    const std::size_t size = static_cast<std::size_t>(bytes.getCount());
    std::vector<char> copy(size);
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.begin(), size);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.getCount());
}
BENCHMARK(BM_MemcpyBytes)->Unit(benchmark::kMillisecond);

// The demo disc's data-definition pak as the data build staged it; empty
// when the build has none.
const std::vector<char>& demoPak()
{
    static const std::vector<char> bytes = [] {
        std::vector<char> read;
#ifdef QUORVEL_DISC_STAGE
        std::ifstream in(QUORVEL_DISC_STAGE "/GAMEDATA/DDF/DDF_PAK.PAK", std::ios::binary);
        read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
#endif
        return read;
    }();
    return bytes;
}

// A pak read only from memory (its bytes come from the bench, not a disc).
class bMemoryPak : public kTextPak
{
public:
    using kTextPak::kTextPak;
    bool load(bool) override { return false; }
    bool isLoaded() override { return m_loaded; }
};

void BM_LoadDemoTextPak(benchmark::State& state)
{
    const std::vector<char>& bytes = demoPak();
    if (bytes.empty())
    {
        state.SkipWithError("no DDF_PAK.PAK: build the demo_data target");
        return;
    }
    const auto size = static_cast<std::int32_t>(bytes.size());
    std::int64_t files = 0;
    for (auto _ : state)
    {
        bMemoryPak pak(kTokenPath("GAMEDATA/DDF/DDF_PAK.PAK"), kString("DDF"), kString("DDF"));
        if (!pak.loadBuffer(bytes.data(), size))
            state.SkipWithError("load failed");
        files = pak.getFileList().getCount();
        benchmark::DoNotOptimize(files);
        state.PauseTiming(); // the pak's destruction is not part of the load
        pak.unload();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size);
    state.counters["files"] = static_cast<double>(files);
    state.counters["bytes"] = size;
}
BENCHMARK(BM_LoadDemoTextPak)->Unit(benchmark::kMicrosecond);

void BM_MemcpyDemoTextPak(benchmark::State& state)
{
    const std::vector<char>& bytes = demoPak();
    if (bytes.empty())
    {
        state.SkipWithError("no DDF_PAK.PAK: build the demo_data target");
        return;
    }
    std::vector<char> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_MemcpyDemoTextPak)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
