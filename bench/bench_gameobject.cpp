// The object manager's frame (kill list, proximity activation of 2,000
// objects against 4 moving focus positions, the update-order lists, one
// finalisation pass per list) against the same frame written over std
// containers (objects in a vector, activity lists as std::list with stored
// iterators, a dirty vector). Each active object's tick nudges its position,
// so every frame finalises transforms. Allocations per frame are counted:
// engine heap requests on a counting heap that holds the manager and its
// objects, and the std containers' allocator calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/DDFSystem/kDDFSystem.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "framework/RecordSystem/kRecordSystem_RecordManager.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"
#include "tests/support/kTestSupport_GateHeap.h"
#include "tests/support/kTestSupport_NullLevel.h"

namespace
{
// Drives two implementations of one frame with identical input: gridPosition lays the objects out
// and focusPositions moves the four focus points. Each benchmark wraps its frame in a step lambda,
// runs it 600 times untimed, takes a snapshot of its allocation counter, and only then enters the
// timed loop. The engine side reads the counter of its test heap, while the std side reads this
// global, which tCountingAllocator raises. Both also report the mean length of activity list 1,
// which shows whether the two are doing comparable work.
long g_stdAllocations = 0;

// The std version's allocator: std::allocator, counted.
template <class T> struct tCountingAllocator : std::allocator<T>
{
    using value_type = T;
    tCountingAllocator() = default;
    template <class U> tCountingAllocator(const tCountingAllocator<U>&) {}
    // std::list allocates nodes rather than T, through a rebound allocator. This rebind keeps that
    // allocator a counting one; a rebind inherited from std::allocator would hand back the plain
    // one and the nodes would go uncounted.
    template <class U> struct rebind
    {
        using other = tCountingAllocator<U>;
    };
    T* allocate(std::size_t n)
    {
        // Counts calls, not bytes, in one total shared by every element type.
        ++g_stdAllocations;
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* p, std::size_t n) { std::allocator<T>::deallocate(p, n); }
};
template <class T> using tList = std::list<T, tCountingAllocator<T>>;
template <class T> using tVector = std::vector<T, tCountingAllocator<T>>;

constexpr int OBJECTS = 2000;
// 2,000 objects in 50 columns make 40 rows, so the field spans 490 by 390 units.
constexpr int COLUMNS = 50;
constexpr float SPACING = 10.0f;
// Must stay equal to activationRadius in the DDF text of startFramework, or the two benchmarks
// would activate different numbers of objects.
constexpr float RADIUS = 25.0f;

// The focus positions of one frame: four players circling the field.
void focusPositions(int frame, kVectorF3 out[4])
{
    for (int p = 0; p < 4; ++p)
    {
        // The angle depends only on frame % 600, so the path repeats exactly every 600 frames,
        // with the players about a quarter turn apart. Player 0 starts at (400, 200) and at frame
        // 150 is at about (250, 320).
        const float t = static_cast<float>(frame % 600) / 600.0f * 6.2831853f + static_cast<float>(p) * 1.57f;
        out[p] = kVectorF3(250.0f + 150.0f * std::cos(t), 200.0f + 120.0f * std::sin(t), 0.0f);
    }
}

kVectorF3 gridPosition(int i)
{
    // Column first, then row: object 123 is in column 23 of row 2, at (230, 20, 0).
    return kVectorF3(static_cast<float>(i % COLUMNS) * SPACING, static_cast<float>(i / COLUMNS) * SPACING,
                     0.0f);
}

// Small enough to leave proximity results almost untouched: a thousand ticks add about 0.1 in z,
// against a radius of 25.
const kVectorF3 NUDGE(0.0f, 0.0f, 0.0001f);

class kBenchThing : public kGameObject
{
public:
    void tick(float) override { addImpulse(NUDGE); }
};

class kBenchThingArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        kBenchThing* object = new (getHeap()) kBenchThing();
        // A failed initialise deletes the object here, since no caller has seen it yet; a failed
        // allocation skips the block and returns null as well.
        if (object && !object->initialise(record, *this, err))
        {
            delete object;
            return nullptr;
        }
        return object;
    }
};
TESSAN_DEFINE_TYPEINFO(kBenchThingArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(kBenchThingArchetype, kGameObjectArchetype)

using kBenchLevel = kNullGameLevel;

// The framework systems and a DDF pak with the one object kind.
bool startFramework()
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    if (!kTextPakSystem::create("kTextPakSystem", heap) || !kDDFSystem::create("kDDFSystem", heap) ||
        !kMessageSystem::create("kMessageSystem", heap))
        return false;
    kDDFSystem::get()->setPakDirectory("GAMEDATA", "");
    // The pak never touches the disk: the builder is written to a binary scribe, and the saved
    // bytes are loaded into the DDF system's own pak.
    kTextPakConsole builder(kTokenPath("BUILD.PAK"), kString(), kString("DDF"));
    builder.addFile(kTokenPath("DDF\\BENCH.DDF"),
                    kString("string typeName = \"kBenchThing\";\nstring[] prerequisites = {};\n"
                            "string[] objectMask = {\"thing\"};\nbool shouldPreloadAssets = false;\n"
                            "string script = \"\";\nfloat activationRadius = 25.0;\n"
                            "bool ignoreAttachmentScale = false;\nstring constraintObject = \"\";\n"));
    kScribe scribe(kScribe::BINARY_WRITE);
    builder.transcribe(scribe);
    scribe.close();
    const ktArray<char>& bytes = scribe.getSavedBytes();
    registerFactory_kBenchThingArchetype();
    return static_cast<kTextPak*>(kDDFSystem::get()->getDDFTextPak())
        ->loadBuffer(bytes.begin(), bytes.getCount());
}

void BM_ObjectManagerUpdate(benchmark::State& state)
{
    if (!startFramework())
    {
        state.SkipWithError("framework systems did not start");
        return;
    }
    kTestGateHeap heap("BenchObjects");
    kBenchLevel level;
    kGameObjectManager* manager = new (heap) kGameObjectManager();
    level.manager = manager;
    kRecordManager* records = new (heap) kRecordManager();
    records->setDDFOwner(kDDFSystem::get());
    kString err;
    kArchetypeRecord* archetype = records->loadArchetype(kToken("BENCH"), err);
    // If the archetype did not load, no records are added, and the object count test further down
    // reports the failure.
    for (int i = 0; archetype && i < OBJECTS; ++i)
    {
        kTransform transform;
        transform.setTranslate(gridPosition(i));
        records->backwardsCompatibilityAdd(new (heap) kGameObjectRecord(*archetype, transform, kToken(), i));
    }
    manager->initialise(records, level, err);
    if (manager->getObjectCount() != OBJECTS)
        state.SkipWithError("objects were not created");

    ktArray<kVectorF3> focus;
    // focusPositions writes four entries through a bare pointer, so the array must have its full
    // size before the first step.
    focus.setCount(4);
    int frame = 0;
    auto step = [&]
    {
        focusPositions(frame++, focus.begin());
        manager->update(1.0f / 60.0f, focus, nullptr);
    };
    for (int i = 0; i < 600; ++i) // one full circle: the queues reach their size
        step();
    // Taken after the warm-up, so requests made while creating objects and growing queues stay out
    // of the per-frame figure.
    const int requestsBefore = heap.requests;
    long active = 0;
    for (auto _ : state)
    {
        step();
        active += manager->getActiveList(1).getCount();
    }
    state.counters["heap_requests_per_frame"] =
        static_cast<double>(heap.requests - requestsBefore) / static_cast<double>(state.iterations());
    state.counters["active"] = static_cast<double>(active) / static_cast<double>(state.iterations());
    // The manager goes first, while the systems and the heap it was allocated from still exist.
    // The systems then go in reverse order of creation, which lets startFramework create them
    // again when the library calls this function for another run.
    delete manager;
    kMessageSystem::destroy();
    kDDFSystem::destroy();
    kTextPakSystem::destroy();
}

// The same frame over std containers.
struct tStdObject
{
    virtual ~tStdObject() = default;
    virtual void tick()
    {
        position = position + NUDGE;
        markDirty();
    }
    void markDirty()
    {
        // The flag keeps an object on the dirty list at most once, however often it is marked
        // before finalisation.
        if (!dirty)
        {
            dirty = true;
            dirtyList->push_back(this);
        }
    }
    kVectorF3 position;
    // The place the range test uses. It lags behind position until the finalisation pass copies it
    // over.
    kVectorF3 proximityPosition;
    float squaredRadius = RADIUS * RADIUS;
    bool inRange = false;
    int list = 3; // 0 to 2 active, 3 inactive
    // This object's own node in lists[list]. std::list iterators survive changes to other nodes,
    // so the object can be unlinked without a search.
    tList<tStdObject*>::iterator where;
    bool dirty = false;
    tVector<tStdObject*>* dirtyList = nullptr;
};

void BM_StdContainersUpdate(benchmark::State& state)
{
    tVector<tStdObject*> dirty;
    tList<tStdObject*> lists[4];
    // Sized once and never grown, because the lists, dirty and changed all hold pointers to its
    // elements.
    tVector<tStdObject> objects(OBJECTS);
    for (int i = 0; i < OBJECTS; ++i)
    {
        objects[i].position = objects[i].proximityPosition = gridPosition(i);
        objects[i].dirtyList = &dirty;
        lists[3].push_front(&objects[i]);
        objects[i].where = lists[3].begin();
    }
    tVector<tStdObject*> changed;
    tVector<kVectorF3> focus(4);
    int frame = 0;
    auto step = [&]
    {
        focusPositions(frame++, focus.data());
        changed.clear();
        // Walks backwards because push_front reverses the order again: if objects 7 and 9 enter
        // together, changed holds 9, 7 and the active list then starts 7, 9.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        {
            bool in = false;
            for (const kVectorF3& f : focus)
                if ((f - it->proximityPosition).squaredLength() <= it->squaredRadius)
                {
                    in = true;
                    break;
                }
            if (in != it->inRange)
                changed.push_back(&*it);
        }
        for (tStdObject* object : changed)
            object->inRange = !object->inRange;
        for (tStdObject* object : changed)
        {
            // Must run before object->list changes, since the iterator belongs to the old list.
            // The push_front below allocates a new node, so each change of range costs one counted
            // allocation.
            lists[object->list].erase(object->where);
            object->list = object->inRange ? 1 : 3;
            lists[object->list].push_front(object);
            object->where = lists[object->list].begin();
        }
        // Objects here move only between lists 1 and 3, so lists 0 and 2 stay empty and are
        // skipped.
        for (int order = 0; order < 3; ++order)
        {
            if (lists[order].empty())
                continue;
            for (tStdObject* object : lists[order])
                object->tick();
            while (!dirty.empty())
            {
                tStdObject* object = dirty.back();
                dirty.pop_back();
                // Cleared so that the next frame's tick can queue the object again.
                object->dirty = false;
                object->proximityPosition = object->position;
            }
        }
    };
    for (int i = 0; i < 600; ++i)
        step();
    const long allocationsBefore = g_stdAllocations;
    long active = 0;
    for (auto _ : state)
    {
        step();
        active += static_cast<long>(lists[1].size());
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(g_stdAllocations - allocationsBefore) / static_cast<double>(state.iterations());
    state.counters["active"] = static_cast<double>(active) / static_cast<double>(state.iterations());
}
} // namespace

BENCHMARK(BM_ObjectManagerUpdate);
BENCHMARK(BM_StdContainersUpdate);
BENCHMARK_MAIN();
