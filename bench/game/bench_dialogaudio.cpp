// One frame of the dialog system and the audio system:
// - BM_DialogAudioFrame: aDialogSystem::tick over 500 dialog groups, 20 of
//   them with a subtitle fading in, and aAudioSystem::tick over 300 released
//   components, each kept by a playing cue and fading out two looping tracks.
// - BM_PlainLoopsFrame: the same work as plain loops over std::vectors of
//   records (a timer per group, a fade per subtitle, a ramp per track and a
//   state query per cue), through the same sound output.
// The sound output answers at once (every cue plays, nothing else happens),
// and no GUI system runs, so the subtitles have no text to lay out.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/SoundSystem/kSoundSystem_Element.h"
#include "engine/SoundSystem/kSoundSystem_Instance.h"
#include "engine/SoundSystem/kSoundSystem_Util.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/AudioSystem/aAudioSystem_Output.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "tests/support/kTestSupport_NullLevel.h"

namespace
{
constexpr int GROUPS = 500;
constexpr int SUBTITLES = 20;
constexpr int COMPONENTS = 300;
// Long enough that nothing ends while the benchmark runs.
constexpr float FADE_SECONDS = 1.0e6f;
constexpr float FRAME = 1.0f / 60.0f;

class tQuietOutput : public aiAudioOutput
{
public:
    bool cueExists(const kToken&) override { return true; }
    kStreamHandle primeStream(const kTokenPath&, bool, bool) override { return -1; }
    void startStream(kStreamHandle) override {}
    void stopStream(kStreamHandle) override {}
    std::int32_t getStreamState(kStreamHandle) override { return STREAM_ENDED; }
    void setStreamVolume(kStreamHandle, float) override {}
    kSoundElement* loadSoundElement(kiGameLevel&, float, const char*&) override { return &element; }
    kSoundInstance* createInstance(kSoundElement&, const kTransform&) override { return &instance; }
    void destroyInstance(kSoundInstance&) override {}
    bool isActive(const kSoundInstance&) override { return true; }
    void setTransform(kSoundInstance&, const kTransform&) override {}
    kSoundHandle playSound(kSoundInstance&, const kToken&) override { return next++; }
    void stopSound(kSoundInstance&, kSoundHandle) override {}
    void stopAllSounds(kSoundInstance&) override {}
    std::int32_t getSoundState(kSoundInstance&, kSoundHandle) override { return SOUND_PLAYING; }
    void setSoundVolume(kSoundInstance&, kSoundHandle, float decibels) override { last = decibels; }

    kSoundElement element;
    kSoundInstance instance;
    kSoundHandle next = 0;
    float last = 0.0f;
};

std::string dialogFile()
{
    std::string text = "<D><Chapter1>";
    for (int i = 0; i < GROUPS; ++i)
    {
        const int line = i < SUBTITLES ? -(i + 1) : i + 1;
        text += "<E" + std::to_string(i) + "><L Line=\"" + std::to_string(line) + "\" Text=\"Hello\"/></E" +
                std::to_string(i) + ">";
    }
    return text + "</Chapter1></D>";
}

void BM_DialogAudioFrame(benchmark::State& state)
{
    tQuietOutput output;
    aiAudioOutput::set(&output);
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    aDialogSystem::create(kString("aDialogSystem"), heap);
    aAudioSystem::create(kString("aAudioSystem"), heap);
    aDialogSystem& dialog = *aDialogSystem::get();
    const std::string file = dialogFile();
    kXmlDocument document;
    document.LoadMemory(file.size(), file.c_str());
    dialog.readDialog(*document.RootElement());
    for (int i = 0; i < SUBTITLES; ++i)
        dialog.primeDialog(dialog.getGroupName(i));
    dialog.tick(0.0f); // the text-only lines take their turn

    aAudioSystem& audio = *aAudioSystem::get();
    aAudioComponentFoundation foundation;
    kString error;
    kNullGameLevel level;
    foundation.initialise(level, error);
    for (int i = 0; i < COMPONENTS; ++i)
    {
        aAudioComponent* component = audio.createAudioComponent();
        component->initialise(foundation, kTransform(), error);
        component->playSoundCue("Cue");
        component->playLoopingTrack("A", 0.0f, 0);
        component->playLoopingTrack("B", 0.0f, 1);
        component->tick(FRAME);
        component->tick(FRAME);
        audio.releaseAudioComponent(*component, true, FADE_SECONDS);
    }
    for (auto _ : state)
    {
        dialog.tick(FRAME);
        audio.tick(FRAME);
    }
    benchmark::DoNotOptimize(output.last);
    if (audio.getPendingCount() != COMPONENTS)
        state.SkipWithError("a component went early");
    aAudioSystem::destroy();
    aDialogSystem::destroy();
    aiAudioOutput::set(nullptr);
}
BENCHMARK(BM_DialogAudioFrame);

void BM_PlainLoopsFrame(benchmark::State& state)
{
    tQuietOutput output;
    struct tSubtitle
    {
        float fade = 0.0f;
        bool fadingIn = true;
    };
    struct tGroup
    {
        float timer = 0.0f;
        std::vector<tSubtitle> subtitles;
    };
    struct tTrack
    {
        kSoundHandle handle;
        float volume, rate;
    };
    struct tComponent
    {
        kSoundHandle cue;
        std::vector<tTrack> tracks;
    };
    std::vector<tGroup> groups(GROUPS);
    for (int i = 0; i < SUBTITLES; ++i)
        groups[static_cast<std::size_t>(i)].subtitles.push_back({});
    std::vector<tComponent> components(COMPONENTS);
    for (tComponent& c : components)
        c = {output.next++,
             {{output.next++, 1.0f, -1.0f / FADE_SECONDS}, {output.next++, 1.0f, -1.0f / FADE_SECONDS}}};
    // Through the interface, as the components call it: the compiler is not
    // to see which output answers (nor, by the build's options, to guess it).
    aiAudioOutput* outPointer = &output;
    benchmark::DoNotOptimize(outPointer);
    aiAudioOutput& out = *outPointer;
    for (auto _ : state)
    {
        for (tGroup& g : groups)
        {
            g.timer += FRAME;
            for (tSubtitle& s : g.subtitles)
            {
                s.fade += s.fadingIn ? 0.75f * FRAME : -0.75f * FRAME;
                if (s.fade >= 5.0f)
                {
                    s.fadingIn = false;
                    s.fade = 1.0f;
                }
            }
        }
        for (tComponent& c : components)
        {
            if (out.getSoundState(output.instance, c.cue) != aiAudioOutput::SOUND_PLAYING)
                continue;
            for (tTrack& t : c.tracks)
            {
                const float v = t.volume + t.rate * FRAME;
                t.volume = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
                out.setSoundVolume(output.instance, t.handle, kSoundUtil::amplitudeToDecibels(t.volume));
            }
        }
    }
    benchmark::DoNotOptimize(output.last);
}
BENCHMARK(BM_PlainLoopsFrame);
} // namespace

BENCHMARK_MAIN();
