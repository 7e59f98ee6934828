// Loading an archive of 10,000 objects (each created by class name, with a
// reference to its predecessor patched after the load), binary and text,
// against memcpy of the binary archive's bytes into a buffer that already
// exists: the floor any load of those bytes has to pay. Destroying the
// loaded objects is not part of a load and is not timed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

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
} // namespace

BENCHMARK_MAIN();
