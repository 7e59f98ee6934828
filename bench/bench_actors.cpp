// 32 actors of 64 bones each, cross-fading between two clips with the
// root-motion drive on, ticked by their world's animation component and
// drawn every frame (60 per second), against the same sampling called
// directly on kSkeletalAnimation (two clips blended per bone, then the
// model-space transforms) for 32 skeletons. The component, its element, the
// instances and everything they make live on a counting heap: its requests
// per frame are reported.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_AnimationData.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_SkeletalAnimation.h"
#include "engine/Math/kMath_Frustum.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "tests/support/kTestSupport_AssetDisc.h"
#include "tests/support/kTestSupport_GateHeap.h"
#include "tests/support/kTestSupport_World.h"
#include "tools/anim/animformat.h"
#include "tools/pak/pakformat.h"

namespace
{
constexpr int ACTORS = 32;
constexpr int BONES = 64;
// One frame at 60 per second. Both benchmarks below advance by it on each iteration, so they
// sample the clips at the same spacing.
constexpr float FRAME = 1.0f / 60.0f;

using benchanim::Numbers;

// Both benchmarks use this one setup: the first ticks and draws the actors, the second borrows the
// model and the two clips that the element has loaded.
struct Setup
{
    Setup()
    {
        Numbers next(13);
        const animformat::Model m = benchanim::chainModel(BONES);
        std::string error;
        pakformat::File a, b, model;
        a.name = "A.TAF";
        b.name = "B.TAF";
        model.name = "ACTOR.TMF";
        model.bytes = animformat::model(m);
        std::vector<std::uint8_t> archive;
        // The || chain runs left to right and stops at the first failure. Clip A therefore takes
        // the first numbers of the generator and clip B carries on from there, which gives them
        // different keys but the same key times.
        if (!animformat::file(benchanim::everyBoneClip(next, BONES, 2.0f), a.bytes, error) ||
            !animformat::file(benchanim::everyBoneClip(next, BONES, 2.0f), b.bytes, error) ||
            !pakformat::build({a, b, model}, archive, error, 32) || !assetdisc::mount(archive))
            fail(error.c_str());
        worldsupport::registerWorldClasses();
        world = new kWorld();
        world->initialise();
        component = new (heap) kAnimationComponent(*world);
        world->addWorldComponent(component);
        kAnimationTemplateData* d = tmpl.createData();
        d->m_modelFilename = kTokenPath("ACTOR.TMF");
        d->m_maxRing = 1;
        d->addAnimation(kToken("a"), kTokenPath("A.TAF"));
        d->addAnimation(kToken("b"), kTokenPath("B.TAF"));
        element = component->loadActorElement(tmpl);
        for (int i = 0; i < ACTORS; ++i)
        {
            auto* actor = static_cast<kActorInstance*>(element->createInstance(kTransform()));
            actor->submitActivationTransaction();
            actors.push_back(actor);
        }
        // Activation is a submitted transaction, so it needs world ticks and disc frames to come
        // through. The ticks pass zero seconds, so no animation time is spent waiting. Only the
        // last actor submitted is watched, and after 100 rounds the check below aborts the run.
        for (int i = 0; i < 100 && !actors.back()->isActive(); ++i)
        {
            world->tick(0.0f);
            assetdisc::frame();
        }
        if (!actors.back()->isActive())
            fail("the actors did not activate");
        for (kActorInstance* actor : actors)
        {
            actor->setAnimationDrive(true);
            actor->blendAnimations(kToken("a"), kToken("b"), true, 1.0f);
            // Set after blendAnimations so that this value stands. BM_SameSamplingOnSkeletons
            // passes the same 0.5 to update, which keeps the two measurements comparable.
            actor->m_blendWeight = 0.5f;
        }
        // One full frame runs here, outside the timed loop, so first-frame work is not counted in
        // the times or the heap requests.
        world->tick(FRAME);
    }
    static void fail(const char* why)
    {
        std::fprintf(stderr, "bench_actors: %s\n", why);
        std::abort();
    }
    kTestGateHeap heap{"BenchActors"};
    kWorld* world = nullptr;
    kAnimationComponent* component = nullptr;
    kAnimationTemplate tmpl;
    kActorElement* element = nullptr;
    std::vector<kActorInstance*> actors;
};

// The static is built on the first call only. Google Benchmark may call a benchmark function
// several times while it settles on an iteration count, and the later calls reuse the same actors.
Setup& setup()
{
    static Setup s;
    return s;
}

void BM_ActorsCrossFadingThroughTheComponent(benchmark::State& state)
{
    Setup& s = setup();
    const kFrustum frustum;
    // Taken after setup(), so the loading requests are left out. The heap's count runs on between
    // calls, which is why the counter below reports a difference divided by the iterations.
    const int requestsBefore = s.heap.requests;
    kTransform delta;
    for (auto _ : state)
    {
        s.world->tick(FRAME);
        for (kActorInstance* actor : s.actors)
        {
            actor->render(frustum, true);
            actor->getAnimationDriveDelta(delta);
        }
        benchmark::DoNotOptimize(delta);
    }
    state.counters["heap_requests_per_frame"] =
        static_cast<double>(s.heap.requests - requestsBefore) / static_cast<double>(state.iterations());
    // The code takes a mode other than 1 as a finished fade. The loop would then no longer have
    // blended two clips, so the result is reported as an error.
    if (s.actors.front()->m_blendMode != 1)
        state.SkipWithError("the cross-fade ended");
}
BENCHMARK(BM_ActorsCrossFadingThroughTheComponent)->Unit(benchmark::kMicrosecond);

// Two skeletons on one model, one per clip, with the arrays they write to. The clips are set
// before setup receives the arrays. Nothing here sizes the arrays directly, yet the loop below
// reads models up to BONES - 1.
struct Rig : kPooledObject
{
    Rig(kModel& model, kAnimation& a, kAnimation& b) : main(model), blend(model)
    {
        main.reset(a);
        blend.reset(b);
        main.setup(locals, models);
    }
    kSkeletalAnimation main, blend;
    ktArray<kTransform> locals, models;
};

void BM_SameSamplingOnSkeletons(benchmark::State& state)
{
    Setup& s = setup();
    kModel& model = *s.element->getModel();
    std::vector<Rig*> rigs;
    for (int i = 0; i < ACTORS; ++i)
        rigs.push_back(new (s.heap) Rig(model, *s.element->getAnimation(kToken("a")),
                                        *s.element->getAnimation(kToken("b"))));
    const kTransform root;
    float seconds = 0.0f;
    for (auto _ : state)
    {
        for (Rig* rig : rigs)
        {
            // Order matters: update writes the blended bone transforms into locals, and effect
            // then turns those into models. Both clips are sampled at the same time.
            rig->main.update(seconds, rig->locals, &rig->blend, seconds, 0.5f);
            rig->main.effect(rig->locals, rig->models, &root, nullptr);
        }
        benchmark::DoNotOptimize(rigs.back()->models[BONES - 1]);
        seconds += FRAME;
        // The 2.0 must match the length given to the clips in Setup. Subtracting keeps the
        // remainder: about 2.0167 goes on at 0.0167.
        if (seconds > 2.0f)
            seconds -= 2.0f;
    }
    for (Rig* rig : rigs)
        delete rig;
}
BENCHMARK(BM_SameSamplingOnSkeletons)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
