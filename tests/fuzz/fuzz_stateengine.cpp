// Fuzz target: loading a state-engine file and running it. The input holds
// up to three files separated by 0xFF bytes: "SE\TOP.XML", which is loaded,
// and "SE\A.XML" and "SE\B.XML", which it (or they) may include. A load
// that fails with a report starts it with the report's heading; a file that
// loads is run for a few ticks with events, variables and animation ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/StateSystem/kStateEngineSystem.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "tests/fuzz/fuzz_SplitFiles.h"

namespace
{
class tOwner : public kiStateEngineOwner
{
public:
    virtual ~tOwner() = default;
    void playAnimation(const kToken&, kAnimationParams, float, bool) override { ++calls; }
    bool processMessage(const kToken&, const kMessageVariantArray&) override
    {
        ++calls;
        return true;
    }
    std::int32_t calls = 0;
};

kStateEngineSystem& system()
{
    static bool created = []
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        kTextPakSystem::create("kTextPakSystem", heap);
        ktSingleton<kStateEngineSystem>::create(heap, 16);
        ktSingleton<kStateEngineSystem>::get()->initialise();
        ktSingleton<kStateEngineSystem>::get()->setPakDirectory("FUZZ", "");
        return true;
    }();
    (void)created;
    return *ktSingleton<kStateEngineSystem>::get();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    kStateEngineSystem& se = system();
    auto* pak = static_cast<kTextPak*>(se.getTextPak());
    pak->unload();
    static const char* const names[] = {"SE\\TOP.XML", "SE\\A.XML", "SE\\B.XML"};
    fuzzSplitFiles(data, size, 3,
                   [&](std::size_t i, const kString& file) { pak->addFile(kTokenPath(names[i]), file); });

    kString error;
    const kStateEngineCommonData* common = se.loadStateEngine(kTokenPath("SE\\TOP.XML"), error);
    if (!common)
    {
        static const char heading[] = "\nSTATE ENGINE ERROR:\n- File: SE\\TOP.XML\n";
        if (!error.isEmpty() && std::strncmp(error.c_str(), heading, sizeof(heading) - 1) != 0)
            std::abort(); // a report always starts with its heading
        return 0;
    }
    tOwner owner;
    kStateEngine* engine = se.createStateEngine(*common, owner);
    if (engine)
    {
        static const char* const events[] = {"hit", "a", "b", "_STATE_ENTERED", "go"};
        for (std::int32_t frame = 0; frame < 12; ++frame)
        {
            engine->setEvent(kToken(events[frame % 5]));
            engine->setVariable(kToken("a"), frame);
            engine->setVariable(kToken("f"), static_cast<float>(frame));
            engine->setVariable(kToken("s"), kToken("idle"));
            engine->setVariable(kToken("flag"), (frame & 1) != 0);
            if (frame % 3 == 2)
                engine->visualRepresentationFinished();
            if (frame == 7)
                engine->processResetMessage();
            engine->tick(0.0f);
        }
        se.releaseStateEngine(*engine);
    }
    se.unloadStateEngine(*common);
    if (se.getUseCount(kTokenPath("SE\\TOP.XML")) != 0)
        std::abort(); // every use was given back
    return 0;
}
