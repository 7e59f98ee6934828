// Loading a binary archive of 10,000 objects (each created by class name,
// with a reference to its predecessor patched after the load), against only
// reading and copying the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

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

const ktArray<char>& archive()
{
    static ktArray<char> bytes;
    if (bytes.getCount() > 0)
        return bytes;
    bObject::registerCreate();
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
    kScribe scribe(kScribe::BINARY_WRITE);
    scribe.transcribe("Objects", objects, true);
    scribe.close();
    bytes = scribe.getSavedBytes();
    release(objects);
    return bytes;
}

void BM_LoadBinaryArchive(benchmark::State& state)
{
    const ktArray<char>& bytes = archive();
    for (auto _ : state)
    {
        ktArray<bObject*> objects;
        kScribe scribe(bytes.getCount(), bytes.begin(), kScribe::BINARY_READ);
        scribe.transcribe("Objects", objects, true);
        scribe.close();
        if (scribe.failed() || objects.getCount() != OBJECTS || objects[OBJECTS - 1]->m_previous != objects[OBJECTS - 2])
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(objects.begin());
        release(objects);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.getCount());
    state.counters["objects"] = OBJECTS;
    state.counters["bytes"] = bytes.getCount();
}
BENCHMARK(BM_LoadBinaryArchive)->Unit(benchmark::kMillisecond);

void BM_ReadAndCopyBytes(benchmark::State& state)
{
    const ktArray<char>& bytes = archive();
    for (auto _ : state)
    {
        ktArray<char> copy;
        copy = bytes;
        std::uint32_t sum = 0;
        for (const char c : copy)
            sum += static_cast<unsigned char>(c);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.getCount());
}
BENCHMARK(BM_ReadAndCopyBytes)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
