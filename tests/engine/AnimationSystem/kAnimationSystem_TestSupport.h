#pragma once
// What the animation tests share: clip and model files made with the data
// tools' writer, put into an archive behind the asset system, and polling
// until an asset-backed object has loaded or failed; clips and models
// loaded and held for the playback tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/AnimationSystem/kAnimationSystem_Component.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "support/kTestSupport_RecordingRenderer.h"
#include "support/kTestSupport_World.h"

#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "tools/anim/animformat.h"

namespace animtest
{
using Bytes = std::vector<std::uint8_t>;

inline Bytes clipFile(const animformat::Clip& clip)
{
    Bytes out;
    std::string error;
    EXPECT_TRUE(animformat::file(clip, out, error)) << error;
    return out;
}

inline Bytes packedPayload(const Bytes& payload, std::uint32_t version = 5)
{
    Bytes out;
    std::string error;
    EXPECT_TRUE(animformat::file(payload, version, out, error)) << error;
    return out;
}

// Three bones: the root, an arm at (1, 0, 0) and a hand at (0, 2, 0) on it;
// one skinned group over all three and one rigid group (at x 5) on the hand.
inline animformat::Model armModel()
{
    animformat::Model m;
    m.bones = {{"root", animformat::IDENTITY, 255, 0},
               {"arm", {1, 0, 0, 1, 0, 0, 0, 1}, 0, 0},
               {"hand", {0, 2, 0, 1, 0, 0, 0, 1}, 1, 0}};
    m.skinned = {{animformat::IDENTITY, {0, 1, 2}}};
    m.rigid = {{{5, 0, 0, 1, 0, 0, 0, 1}, 2}};
    return m;
}

// A track of x and y positions (z 0) at the key times.
inline animformat::BoneTrack positionTrack(std::vector<std::uint16_t> times, std::vector<std::uint16_t> x,
                                           std::vector<std::uint16_t> y)
{
    animformat::BoneTrack t;
    t.positionTimes = std::move(times);
    std::vector<std::uint16_t> zero(x.size(), 0);
    t.positions = {x, y, zero};
    return t;
}

// Two seconds long; positions over the range 0 ... 255 decode to the byte
// itself. Its maps fit the arm model (its texture and material maps name no
// track for either group).
inline animformat::Clip positionClip(std::vector<std::uint8_t> map, std::vector<animformat::BoneTrack> tracks)
{
    animformat::Clip c;
    c.duration = 2;
    c.boneMax = {255, 255, 255, 0};
    c.rootMax = {255, 255, 255, 0};
    c.boneMap = std::move(map);
    c.bones = std::move(tracks);
    animformat::fitMaps(c, armModel());
    return c;
}

struct AnimationFixture : assettest::AssetFixture
{
    // Ticks until done() or 40 frames.
    template <class DONE> bool until(DONE done)
    {
        for (int i = 0; i < 40; ++i)
        {
            if (done())
                return true;
            frame();
        }
        return done();
    }
    // Polls a clip, model or texture until it loads (true) or fails.
    template <class T> bool poll(T& object)
    {
        bool loaded = false;
        until([&] { return (loaded = object.isLoaded()) || object.isFailed(); });
        return loaded;
    }
};

// Clips (referenced, so their payload is expanded) and models loaded from
// one archive; they stay until the test ends.
struct PlaybackFixture : AnimationFixture
{
    std::vector<std::unique_ptr<kAnimation>> heldClips;
    std::vector<std::unique_ptr<kModel>> heldModels;

    void TearDown() override
    {
        for (auto& c : heldClips)
            c->decRefCount();
        heldClips.clear();
        heldModels.clear();
        AnimationFixture::TearDown();
    }
    kAnimation* clip(const char* name)
    {
        heldClips.push_back(std::make_unique<kAnimation>(kTokenPath(name)));
        kAnimation& c = *heldClips.back();
        c.incRefCount();
        c.load();
        EXPECT_TRUE(poll(c)) << c.getLoadMessage().c_str();
        EXPECT_NE(c.getPayload(), nullptr);
        return &c;
    }
    kModel* model(const char* name)
    {
        heldModels.push_back(std::make_unique<kModel>(kTokenPath(name)));
        kModel& m = *heldModels.back();
        m.load();
        EXPECT_TRUE(poll(m)) << m.getLoadMessage().c_str();
        return &m;
    }
};

// A world with an animation component drawing through a recording
// renderer; step() ticks the world (the component, then the scene
// database's flush) and the asset system.
struct WorldFixture : AnimationFixture
{
    kWorld* world = nullptr;
    kAnimationComponent* component = nullptr;
    rendertest::RecordingRenderer renderer;

    void startWorld(const std::vector<pakformat::File>& files)
    {
        start(files);
        worldsupport::registerWorldClasses();
        world = new kWorld();
        world->initialise();
        component = new kAnimationComponent(*world);
        world->addWorldComponent(component);
        component->setRenderer(&renderer);
    }
    void TearDown() override
    {
        delete world;
        world = nullptr;
        AnimationFixture::TearDown();
    }
    void step(float seconds = 0.0f)
    {
        world->tick(seconds);
        frame();
    }
    // Steps (without moving the clock) until the instance is active.
    bool activate(kInstance& instance)
    {
        instance.submitActivationTransaction();
        for (int i = 0; i < 40 && !instance.isActive(); ++i)
            step();
        return instance.isActive();
    }
    bool deactivate(kInstance& instance)
    {
        instance.submitDeactivationTransaction();
        step();
        return !instance.isActive();
    }
};

} // namespace animtest
