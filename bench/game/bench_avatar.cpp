// 200 walking avatars ticked by their level each frame (60 per second),
// against the same frame's animation and state-engine work alone: the
// world's animation tick of their 200 actors (64 bones each) playing a
// looping walk, drawn every frame (their poses evaluated), and their 200
// state engines' ticks. Both halves draw, as the game does every frame. The difference is what the avatars
// add (controllers, movement, life, visuals, audio and the rest of their tick); the counter "overhead" is its
// ratio to the animation and state-engine work, measured in the same run. The level is the avatar tests'
// fixture.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_AnimationData.h"
#include "engine/Math/kMath_Frustum.h"

#include "tests/game/AvatarSystem/aAvatarSystem_AvatarSupport.h"

namespace
{
constexpr int AVATARS = 200;
constexpr int BONES = 64;
constexpr float FRAME = 1.0f / 60.0f;

class tLevel : public avatartest::AvatarFixture
{
public:
    void TestBody() override {}

    void up()
    {
        SetUp();
        // The visuals disc with a 64-bone hero whose walk moves every bone.
        assetdisc::unmount();
        benchanim::Numbers next(13);
        avvistest::Bytes walkClip, idleClip;
        std::string message;
        const std::vector<char> mesh = dstest::Nif({});
        if (!animformat::file(benchanim::everyBoneClip(next, BONES, 2.0f), walkClip, message) ||
            !animformat::file(benchanim::everyBoneClip(next, BONES, 1.0f), idleClip, message) ||
            !assetdisc::mount(disctest::archive({
                disctest::file("HERO.XML", assettest_text(avvistest::heroTemplate())),
                disctest::file("SHADOW.XML",
                               assettest_text(R"(<ActorTemplate><Model File="A.TMF"/><Animations>
<Animation Name="Default" File="IDLE.TAF"/></Animations></ActorTemplate>)")),
                disctest::file("A.TMF", animformat::model(benchanim::chainModel(BONES))),
                disctest::file("A.NIF", avvistest::Bytes(mesh.begin(), mesh.end())),
                disctest::file("IDLE.TAF", idleClip),
                disctest::file("W.TAF", walkClip),
                disctest::file("R.TAF", walkClip),
                disctest::file("ONCE.TAF", idleClip),
            })))
            std::fprintf(stderr, "the disc was not made: %s\n", message.c_str());
        setDDFs({{"Avatar", avatartest::avatarDDF()}});
        for (int i = 0; i < AVATARS; ++i)
            addRecord("Avatar", name(i).c_str(), i + 1,
                      kVectorF3(static_cast<float>(i % 20) * 3.0f, static_cast<float>(i / 20) * 3.0f, 0.0f));
        start();
        for (int i = 0; i < AVATARS; ++i)
        {
            aTestAvatar* a = avatar(name(i).c_str());
            if (!a)
                continue;
            avatars.add(a);
            focus.add(a->getPosition());
        }
        // One frame activates them; then each walks.
        frame();
        kAnimationParams walk;
        walk.m_loop = true;
        for (aTestAvatar* a : avatars)
        {
            activate(*a->getVisuals().getActor());
            a->getVisuals().playAnimation(kToken("walk"), walk, 1.0f, true);
        }
        for (int i = 0; i < 10; ++i)
            frame();
        // Drawing evaluates the poses; nothing is sent to a renderer.
        animations->setRenderer(nullptr);
    }
    static std::string name(int i)
    {
        std::string text("A");
        text += std::to_string(i);
        return text;
    }
    void down()
    {
        animations->setRenderer(&renderer);
        TearDown();
    }
    void draw()
    {
        for (aTestAvatar* a : avatars)
            a->getVisuals().getActor()->render(frustum, true);
    }

    // The level's frame: the world's tick, then the objects.
    void frame()
    {
        step(FRAME);
        manager.update(FRAME, focus, world);
        draw();
    }
    // The animation and state-engine work of that frame alone.
    void work()
    {
        step(FRAME);
        for (aTestAvatar* a : avatars)
            a->getStateEngine()->tick(FRAME);
        draw();
    }

    ktArray<aTestAvatar*> avatars;
    ktArray<kVectorF3> focus;
    const kFrustum frustum;
};

double seconds(void (tLevel::*fn)(), tLevel& level, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        (level.*fn)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AvatarFrame(benchmark::State& state)
{
    tLevel level;
    level.up();
    double avatarTime = 0.0, workTime = 0.0;
    for (auto _ : state)
    {
        // Interleaved, so both halves see the same machine.
        avatarTime += seconds(&tLevel::frame, level, 1);
        workTime += seconds(&tLevel::work, level, 1);
    }
    state.counters["avatars"] = static_cast<double>(level.avatars.getCount());
    state.counters["frame_ms"] = 1000.0 * avatarTime / static_cast<double>(state.iterations());
    state.counters["work_ms"] = 1000.0 * workTime / static_cast<double>(state.iterations());
    state.counters["overhead"] = workTime > 0.0 ? (avatarTime - workTime) / workTime : 0.0;
    level.down();
}
BENCHMARK(BM_AvatarFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
} // namespace

BENCHMARK_MAIN();
