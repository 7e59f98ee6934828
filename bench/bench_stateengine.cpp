// 500 state engines ticked once a frame, each given one event a frame, against
// a hand-written switch machine doing the same work: a hit takes Idle to
// Hurt, whose entry lowers hp and sends hurt(hp) to the owner; a poke in Idle
// sends poked(); a recover takes Hurt back to Idle. Both send their messages
// to the owner with the same typed argument arrays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

namespace
{
constexpr int ENGINES = 500;

// Each entry to Hurt adds -1 to hp before the message carries it, so the first hurt message should
// report 99, as in the hand-written machine.
const char* const FILE_TEXT =
    "<StateEngine><Data><Variables><Variable name=\"hp\" type=\"int\" internalPermissions=\"all\" "
    "defaultValue=\"100\"/></Variables></Data><States defaultState=\"Idle\">"
    "<State name=\"Idle\" type=\"classic\"><EventBasedActions><Action ifEvent=\"poke\" "
    "sendMessage=\"poked()\"/>"
    "</EventBasedActions><StateTransitions><StateTransition ifEvent=\"hit\" transitionTo=\"Hurt\"/>"
    "</StateTransitions></State>"
    "<State name=\"Hurt\" type=\"classic\"><OnEnterActions><Action setVariable=\"hp = (hp + -1)\" "
    "sendMessage=\"hurt(int hp)\"/></OnEnterActions><StateTransitions><StateTransition ifEvent=\"recover\" "
    "transitionTo=\"Idle\"/></StateTransitions></State></States></StateEngine>";

// Receives the messages of both benchmarks, so the receiving cost is the same on each side. Only
// the first argument is read, and it must be a 32-bit integer; poked() has no arguments and adds
// nothing to the sum.
class tOwner : public kiStateEngineOwner
{
public:
    virtual ~tOwner() = default;
    void playAnimation(const kToken&, kAnimationParams, float, bool) override {}
    bool processMessage(const kToken&, const kMessageVariantArray& arguments) override
    {
        ++messages;
        if (arguments.getCount() > 0)
            sum += arguments[0].get<std::int32_t>();
        return true;
    }
    std::int64_t messages = 0;
    std::int64_t sum = 0;
};

// Neighbouring engines are one step apart in the cycle. Engine 0 gets hit, poke, recover: it
// enters Hurt, ignores the poke there and returns to Idle. Engine 1 starts with a poke in Idle and
// sends poked() once, then ignores a recover and falls into the same cycle. After the first frames
// each machine sends one hurt message every three frames, about 167 a frame for all 500.
const kToken& eventOf(int engine, int frame)
{
    static const kToken events[] = {"hit", "poke", "recover"};
    return events[(engine + frame) % 3];
}

// The same machine, written by hand.
struct tSwitchMachine
{
    enum eState
    {
        IDLE,
        HURT
    };
    eState state = IDLE;
    std::int32_t hp = 100;

    void event(const kToken& e, tOwner& owner)
    {
        // Static, so the tokens are built once and later calls pay only for comparisons.
        static const kToken hit("hit"), poke("poke"), recover("recover"), hurt("hurt"), poked("poked");
        switch (state)
        {
        case IDLE:
            if (e == poke)
                owner.processMessage(poked, kMessageVariantArray());
            else if (e == hit)
            {
                state = HURT;
                // hp is never restored, so it keeps falling for as long as the benchmark runs.
                // Subtracting as unsigned makes it wrap at the lowest value, where signed
                // subtraction would be undefined.
                hp = static_cast<std::int32_t>(static_cast<std::uint32_t>(hp) - 1u);
                // The array is built anew for each message, so its cost is counted here too.
                kMessageVariantArray arguments;
                arguments.add(hp);
                owner.processMessage(hurt, arguments);
            }
            break;
        // Events a state does not name, such as a poke or a hit here, change nothing and send
        // nothing.
        case HURT:
            if (e == recover)
                state = IDLE;
            break;
        }
    }
};

void BM_StateEngines(benchmark::State& st)
{
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kTextPakSystem::create("kTextPakSystem", heap);
    ktSingleton<kStateEngineSystem>::create(heap, 16);
    kStateEngineSystem& system = *ktSingleton<kStateEngineSystem>::get();
    system.setPakDirectory("BENCH", "");
    {
        // Builds the pak in memory and loads it straight into the state engine system's own pak,
        // so no disc file is needed. The scribe must be closed before its bytes are taken, and
        // those bytes are a reference into it, so loading has to finish inside this block.
        kTextPakConsole builder(kTokenPath("BUILD.PAK"), kString(), kString("SEL"));
        builder.addFile(kTokenPath("SE\\BENCH.XML"), kString(FILE_TEXT));
        kScribe scribe(kScribe::BINARY_WRITE);
        builder.transcribe(scribe);
        scribe.close();
        const ktArray<char>& bytes = scribe.getSavedBytes();
        static_cast<kTextPak*>(system.getTextPak())->loadBuffer(bytes.begin(), bytes.getCount());
    }
    kString error;
    // One parsed definition serves all 500 engines, so it must stay loaded until the last of them
    // is released.
    const kStateEngineCommonData* data = system.loadStateEngine(kTokenPath("SE\\BENCH.XML"), error);
    if (!data)
    {
        st.SkipWithError(error.c_str());
        return;
    }
    tOwner owner;
    std::vector<kStateEngine*> engines;
    for (int i = 0; i < ENGINES; ++i)
        engines.push_back(system.createStateEngine(*data, owner));
    int frame = 0;
    for (auto _ : st)
    {
        for (int i = 0; i < ENGINES; ++i)
        {
            // The event is set before the tick, so it is already waiting when the engine runs this
            // frame.
            engines[i]->setEvent(eventOf(i, frame));
            engines[i]->tick(1.0f / 60.0f);
        }
        ++frame;
    }
    benchmark::DoNotOptimize(owner.sum);
    // Dividing by frames makes the two benchmarks comparable whatever their iteration counts;
    // near-equal figures show that both machines did the same work.
    st.counters["messages/frame"] = static_cast<double>(owner.messages) / frame;
    // Engines first, then their shared definition, then the two systems in reverse order of
    // creation.
    for (kStateEngine* engine : engines)
        system.releaseStateEngine(*engine);
    system.unloadStateEngine(*data);
    ktSingleton<kStateEngineSystem>::destroy();
    kTextPakSystem::destroy();
}
BENCHMARK(BM_StateEngines);

void BM_SwitchMachines(benchmark::State& st)
{
    tOwner owner;
    // Every machine starts in Idle with hp at 100, matching the default state and value in the
    // XML.
    std::vector<tSwitchMachine> machines(ENGINES);
    int frame = 0;
    for (auto _ : st)
    {
        for (int i = 0; i < ENGINES; ++i)
            machines[i].event(eventOf(i, frame), owner);
        ++frame;
    }
    benchmark::DoNotOptimize(owner.sum);
    st.counters["messages/frame"] = static_cast<double>(owner.messages) / frame;
}
BENCHMARK(BM_SwitchMachines);
} // namespace

BENCHMARK_MAIN();
