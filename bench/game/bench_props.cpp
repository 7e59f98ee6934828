// 1,000 props ticked each frame (60 per second): 900 standing switchable
// props on a grid, two players among them lighting the cues of those whose
// cue sphere they touch, and 100 boxed props falling under gravity with
// their swept landing test, against the same sweeps and cue flag updates
// written as a plain loop over a std::vector. The contacts of the cue
// spheres (the world's collision pass) are found outside the timed parts
// for both. The counter "ratio" is the props' time over the loop's,
// measured in the same run; "heap_bytes_change_per_frame" is the change of
// the default heap's allocated bytes over the timed frames (the sanitizer
// build's prop tests count every block a steady frame requests).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "aPropSystem_PropSupport.h"

namespace
{
constexpr int STANDING = 900;
constexpr int FALLING = 100;
constexpr float FRAME = 1.0f / 60.0f;

// The prop tests' fixture, set up by hand.
class tField : public proptest::PropFixture
{
public:
    void TestBody() override {}

    void up()
    {
        SetUp();
        setDDFs(
            {{"Switch", proptest::propDDF({{"whackablePlayer", "bool whackablePlayer = true;"}})},
             {"Faller", proptest::propDDF({{"hasCollision", "bool hasCollision = true;"},
                                           {"affectedByGravity", "bool affectedByGravity = true;"},
                                           {"landsOnMask", "string[] landsOnMask = {\"Floor\", \"stack\"};"}},
                                          "aProp", "\"stack\"")},
             {"Player", objtest::ddfText("tPropPlayer", "", "", "\"Player\"")},
             {"Thing", objtest::ddfText("kTestThing")}});
        std::int32_t id = 1;
        for (int i = 0; i < STANDING; ++i)
            addRecord("Switch", ("S" + std::to_string(i)).c_str(), id++,
                      kVectorF3(static_cast<float>(i % 30) * 1.5f - 22.0f,
                                static_cast<float>(i / 30) * 1.5f - 22.0f, 0.0f));
        for (int i = 0; i < FALLING; ++i)
            addRecord("Faller", ("F" + std::to_string(i)).c_str(), id++,
                      kVectorF3(static_cast<float>(i % 10) * 5.0f + 100.0f, static_cast<float>(i / 10) * 5.0f,
                                100.0f));
        addRecord("Player", "P1", id++);
        addRecord("Player", "P2", id++);
        startProps();
        placePlayer("P1", kVectorF3(-3.0f, 0.0f, 0.0f));
        placePlayer("P2", kVectorF3(3.0f, 0.0f, 0.0f));
        for (std::int32_t i = 1; i <= STANDING + FALLING; ++i)
            props.push_back(static_cast<aProp*>(manager.getGameObject(i)));
    }
    void down() { TearDown(); }
    void contacts() { bodyCollision->collideWorld(); }
    kCollisionComponent& collision() { return *bodyCollision; }

    std::vector<aProp*> props;
};

// The same state as a plain record per prop.
struct tPlain
{
    kVectorF3 position;
    kVectorF3 velocity;
    kGeom geom;
    kABCCollisionListener* skip = nullptr;
    bool falling = false;
    bool switchable = false;
    bool cuesOn = false;
    bool rising = false;
    float glow = 0.0f;
    std::vector<std::pair<std::int32_t, bool>> near;
    std::vector<std::int32_t> touching;
};

void plainFrame(std::vector<tPlain>& plain, kCollisionComponent& collision, kMask landsOn,
                ktArray<ktCollisionResult<kSweepData>>& sweeps,
                ktArray<ktCollisionResult<kContactData>>& hits)
{
    for (tPlain& p : plain)
    {
        if (p.falling)
        {
            p.velocity.z -= 350.0f * FRAME;
            const kVectorF3 d = p.velocity * FRAME;
            kGeom geom = p.geom;
            const float radius = geom.centre.w;
            geom.centre = p.position;
            geom.centre.w = radius;
            sweeps.setCount(0);
            hits.setCount(0);
            collision.sweepGeom(geom, p.position + d, landsOn, p.skip, sweeps, hits);
            p.position += d;
        }
        for (std::size_t i = p.near.size(); i-- > 0;)
        {
            if (!p.near[i].second)
                p.near.erase(p.near.begin() + static_cast<std::ptrdiff_t>(i));
            else
                p.near[i].second = false;
        }
        if (p.cuesOn && p.near.empty())
            p.cuesOn = p.rising = false;
        else if (!p.cuesOn && !p.near.empty())
            p.cuesOn = p.rising = p.switchable;
        if (p.switchable)
        {
            if (p.rising && p.glow < 1.0f)
                p.glow = std::fmin(1.0f, p.glow + 2.0f * FRAME);
            else if (!p.rising && p.glow > 0.0f)
                p.glow = std::fmax(0.0f, p.glow - 2.0f * FRAME);
        }
    }
}

void BM_Props(benchmark::State& state)
{
    tField field;
    field.up();
    std::vector<tPlain> plain(field.props.size());
    for (std::size_t i = 0; i < field.props.size(); ++i)
    {
        aProp& prop = *field.props[i];
        tPlain& p = plain[i];
        p.position = prop.getPosition();
        p.falling = prop.isFalling();
        p.switchable = prop.getPropComponent().getData()->isSwitchable();
        if (kCollisionInstance* box = prop.getPropComponent().getCollisionInstance())
        {
            p.geom = box->getPlacedGeom();
            p.skip = box->getListener();
        }
        p.near.reserve(2);
    }
    // Who touches which cue sphere: the world's pass, as the props see it.
    field.contacts();
    for (aProp* prop : field.props)
        prop->tick(FRAME);
    for (std::size_t i = 0; i < field.props.size(); ++i)
        for (const auto& entry : field.props[i]->getPropComponent().getPlayersNear())
            plain[i].touching.push_back(entry.key());
    const kMask landsOn = flattest::mask("Floor") | flattest::mask("stack");
    ktArray<ktCollisionResult<kSweepData>> sweeps;
    ktArray<ktCollisionResult<kContactData>> hits;

    double propSeconds = 0.0;
    double plainSeconds = 0.0;
    const std::int32_t bytesBefore = kMemorySystem::get().getDefaultHeap()->getAllocationBytes();
    for (auto _ : state)
    {
        field.contacts();
        for (tPlain& p : plain)
            for (std::int32_t id : p.touching)
            {
                bool found = false;
                for (auto& entry : p.near)
                    if (entry.first == id)
                        found = entry.second = true;
                if (!found)
                    p.near.emplace_back(id, true);
            }
        const auto t0 = std::chrono::steady_clock::now();
        for (aProp* prop : field.props)
            prop->tick(FRAME);
        const auto t1 = std::chrono::steady_clock::now();
        plainFrame(plain, field.collision(), landsOn, sweeps, hits);
        const auto t2 = std::chrono::steady_clock::now();
        propSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["heap_bytes_change_per_frame"] =
        static_cast<double>(kMemorySystem::get().getDefaultHeap()->getAllocationBytes() - bytesBefore) /
        frames;
    state.counters["props_us"] = propSeconds / frames * 1e6;
    state.counters["plain_us"] = plainSeconds / frames * 1e6;
    state.counters["ratio"] = plainSeconds > 0.0 ? propSeconds / plainSeconds : 0.0;
    int lit = 0;
    for (aProp* prop : field.props)
        lit += prop->getPropComponent().areCuesOn() ? 1 : 0;
    state.counters["cues_on"] = lit;
    field.down();
}
} // namespace

BENCHMARK(BM_Props)->Iterations(3000);
BENCHMARK_MAIN();
