// The shadow manager on a recording renderer: shadow-map mode (the nearest
// lights take the maps, fades time the hand-over, the view's splits, the
// faces and their order) and projected mode (two shadows for the nearest
// casters under a directional light, handed on after their fade, returned
// at once when the caster or the light goes).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/LightSystem/kLightSystem_ShadowManager.h"
#include "tests/engine/LightSystem/kLightSystem_TestSupport.h"

namespace
{
using lighttest::at;

// A shadow that keeps what the manager told it.
struct TShadow : kABCShadow
{
    explicit TShadow(const kShadow& s) : shadow(s) {}
    kShadow shadow;
    float fade = -1.0f;
    kABCLight* light = nullptr;
    int splitFrusta = 0;
    void setFade(float f) override { fade = f; }
    void setLight(kABCLight* l) override { light = l; }
    void setSplitFrustum(unsigned long, const kFrustum&) override { ++splitFrusta; }
};

// A light that keeps the shadow it was given.
struct TLight : rectest::RecLight
{
    TLight(int n, const kLight& l, std::vector<std::string>& log) : RecLight(n, l, log) {}
    kABCShadow* shadow = nullptr;
    void setShadow(kABCShadow* s) override { shadow = s; }
};

// The recording renderer, with its shadows kept and the shadow passes
// written down. Every face is seen from the view camera given to it.
struct ShadowRenderer : rectest::RecordingRenderer
{
    std::vector<std::unique_ptr<TShadow>> made;
    int destroyed = 0;
    kCameraParams faceCamera;

    kABCLight* createLight(const kLight& l, kABCHeap&) override
    {
        lights.push_back(std::make_unique<TLight>(nextId++, l, log));
        return lights.back().get();
    }
    kABCShadow* createShadow(const kShadow& s, kABCHeap&) override
    {
        made.push_back(std::make_unique<TShadow>(s));
        return made.back().get();
    }
    void destroyShadow(kABCShadow*) override { ++destroyed; }
    kABCShadow* createProjectedShadow(const kShadow& s, kABCHeap& heap) override
    {
        return createShadow(s, heap);
    }
    void destroyProjectedShadow(kABCShadow* s) override { destroyShadow(s); }
    void startShadowRender(kABCLight& l, kShadow::keShadowFace face, unsigned long flags) override
    {
        note("face " + std::to_string(face) + " of " + std::to_string(static_cast<TLight&>(l).id) +
             " flags " + std::to_string(flags));
    }
    void blurShadowedFace(kABCLight&, kShadow::keShadowFace face) override
    {
        note("blur " + std::to_string(face));
    }
    void startProjectedShadowRender(kABCShadow&) override { note("cast"); }
    void startProjectedShadowApply(kABCShadow&) override { note("apply"); }
    void blurProjectedShadow(kABCShadow&) override { note("blur"); }
    kCameraParams getShadowCamera(kABCLight&, kShadow::keShadowFace) override { return faceCamera; }
    const kCameraParams& getCamera() const override { return faceCamera; }

    std::vector<std::string> faces() const
    {
        std::vector<std::string> out;
        for (const std::string& s : log)
            if (s.rfind("face ", 0) == 0)
                out.push_back(s.substr(5, s.find(" of") - 5));
        return out;
    }
};

// A caster whose draws are written down.
struct TCaster : lighttest::tLit
{
    TCaster(kElement& element, const kTransform& t, std::uint32_t mask) : tLit(element, t, 1.0f, mask) {}
    int renders = 0;
    void render(const kFrustum&, bool) override { ++renders; }
};

kCameraParams viewCamera(float nearPlane, float farPlane)
{
    return kCameraParams(kVectorF3(0, 0, 0), kVectorF3(0, 1, 0), kVectorF3(1, 0, 0), kVectorF3(0, 0, 1),
                         nearPlane, farPlane, 1.0f, 4.0f / 3.0f, kViewport::FULLSCREEN,
                         kCameraParams::PROJECTION_PERSPECTIVE);
}

// A light whose element nothing else uses.
struct OwnedLight
{
    kLightElement element;
    std::unique_ptr<kLightInstance> instance;
};

// A world with viewers, a registry and a shadow manager on a renderer that
// draws the chosen kinds of shadow.
struct ShadowWorld : lighttest::DefaultLimits
{
    void make(bool maps, bool projected, std::uint32_t viewers = 1)
    {
        renderer.shadows = maps;
        renderer.projectedShadows = projected;
        renderer.faceCamera = viewCamera(1.0f, 1000.0f);
        old = kRenderer::exchange(&renderer);
        registerFactory_kWorld();
        registerFactory_kPebble();
        registerFactory_kViewerSetup();
        registerFactory_kSphereView();
        kViewerSetup setup;
        setup.setViewerCount(viewers);
        world = std::make_unique<kWorld>();
        world->initialise(setup, kWorld::DEFAULT_WIDTH, kTokenPath());
        manager = std::make_unique<kShadowManager>(*world, registry);
        manager->resetTask();
        manager->setupStages();
        registry.addView(*manager);
    }
    void TearDown() override
    {
        for (auto& l : lightList)
            registry.removeLight(*l->instance);
        registry.removeView(*manager);
        manager.reset();
        lightList.clear();
        casters.clear();
        world.reset();
        kRenderer::exchange(old);
        lighttest::DefaultLimits::TearDown();
    }

    kLightInstance& light(kLight::keLightType type, const kVectorF3& p, bool shadows = true,
                          keLightUpdateMode mode = LIGHT_UPDATE_STATIC)
    {
        auto l = std::make_unique<OwnedLight>();
        kLight description;
        description.m_type = type;
        description.m_radius = 50.0f;
        l->element.loadElement(description, shadows, mode);
        l->instance.reset(new kLightInstance(l->element, at(p.x, p.y, p.z), description.m_radius,
                                             kInstance::PROPERTY_UNTICKED));
        lightList.push_back(std::move(l));
        kLightInstance& instance = *lightList.back()->instance;
        registry.addLight(instance);
        return instance;
    }
    TLight* rendererLight(kLightInstance& l) { return static_cast<TLight*>(l.getRendererLight()); }
    TShadow* shadowOf(kLightInstance& l) { return static_cast<TShadow*>(rendererLight(l)->shadow); }

    TCaster& caster(const kVectorF3& p, std::uint32_t mask)
    {
        casters.push_back(std::make_unique<TCaster>(casterElement, at(p.x, p.y, p.z), mask));
        TCaster& c = *casters.back();
        c.setActiveRequested(true);
        c.commitActive();
        return c;
    }
    void moveTo(kInstance& instance, const kVectorF3& p)
    {
        instance.setPendingTransform(at(p.x, p.y, p.z));
        instance.commitTransform();
    }
    // Runs the task's stage until it has nothing left for this slice.
    void runTask()
    {
        manager->primeTimer(~0ull >> 2);
        for (int i = 0; i < 100 && manager->processTask() != STAGE_YIELD; ++i)
        {
        }
    }
    // Renders every sorted face, as the play state does while time lasts.
    void renderAllFaces(float nearPlane = 1.0f, float farPlane = 1000.0f)
    {
        manager->update(viewCamera(nearPlane, farPlane));
        while (manager->updateNextFace())
        {
        }
    }

    ShadowRenderer renderer;
    kABCRenderer* old = nullptr;
    std::unique_ptr<kWorld> world;
    kLightRegistry registry;
    std::unique_ptr<kShadowManager> manager;
    std::vector<std::unique_ptr<OwnedLight>> lightList;
    kLightElement casterElement;
    std::vector<std::unique_ptr<TCaster>> casters;
};

using ShadowMaps = ShadowWorld;
using ProjectedShadows = ShadowWorld;

TEST_F(ShadowMaps, PoolsAreMadeWithTheFirstShadowCastingLightOnly)
{
    make(true, false);
    EXPECT_FALSE(manager->isProjectedMode());
    light(kLight::LIGHT_POINT, kVectorF3(1, 0, 0), false);
    EXPECT_FALSE(manager->areMapsAllocated());
    EXPECT_TRUE(renderer.made.empty());

    // An ambient light that casts shadows makes the maps but gets no record.
    light(kLight::LIGHT_AMBIENT, kVectorF3(0, 0, 0));
    ASSERT_TRUE(manager->areMapsAllocated());
    EXPECT_TRUE(manager->getShadowedLights().isEmpty());
    const int sizes[3] = {1, 10, 4};
    ASSERT_EQ(renderer.made.size(), 15u);
    for (int t = 0; t < 3; ++t)
    {
        EXPECT_EQ(manager->getPool(t).getCount(), sizes[t]) << t;
        EXPECT_EQ(manager->getFreeCount(t), sizes[t]) << t;
        for (const kShadowManager::kShadowEntry& e : manager->getPool(t))
        {
            EXPECT_EQ(static_cast<TShadow*>(e.shadow)->shadow.type, t);
            EXPECT_EQ(static_cast<TShadow*>(e.shadow)->shadow.quality, kShadow::QUALITY_HIGH);
        }
    }
    registry.removeView(*manager);
    manager.reset();
    EXPECT_EQ(renderer.destroyed, 15);
    manager = std::make_unique<kShadowManager>(*world, registry);
    registry.addView(*manager);
}

TEST_F(ShadowMaps, TheTenNearestOfTwelvePointLightsHoldTheMapsAndANewcomerWaitsForAFade)
{
    make(true, false);
    std::vector<kLightInstance*> lights;
    for (int i = 1; i <= 12; ++i)
        lights.push_back(&light(kLight::LIGHT_POINT, kVectorF3(10.0f * static_cast<float>(i), 0, 0)));
    world->setViewerPosition(0, kVectorF3(0, 0, 0));
    manager->tick(0.25f);

    // One viewer: the squared distance.
    EXPECT_FLOAT_EQ(manager->getShadowedLight(*lights[2])->weight, 900.0f);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(shadowOf(*lights[i]) != nullptr, i < 10) << i;
    EXPECT_EQ(manager->getFreeCount(kShadow::SHADOW_POINT), 0);
    // A fresh map is fully faded until all six faces are rendered.
    EXPECT_FLOAT_EQ(shadowOf(*lights[0])->fade, 1.0f);

    renderAllFaces();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(manager->getShadowedLight(*lights[i])->complete) << i;
    manager->tick(0.5f);
    EXPECT_FLOAT_EQ(shadowOf(*lights[0])->fade, 0.5f);
    manager->tick(0.75f);
    EXPECT_FLOAT_EQ(shadowOf(*lights[0])->fade, 0.0f);

    // The twelfth comes nearest: the tenth fades out for a second first.
    kTransform near = at(1.0f, 0, 0);
    lights[11]->setPendingTransform(near);
    lights[11]->commitTransform();
    TShadow* tenth = shadowOf(*lights[9]);
    for (int step = 1; step <= 3; ++step)
    {
        manager->tick(0.25f);
        EXPECT_EQ(shadowOf(*lights[11]), nullptr) << step;
        EXPECT_FLOAT_EQ(tenth->fade, 0.25f * static_cast<float>(step)) << step;
    }
    // At a second the tenth lets its map go; the twelfth takes it at the
    // next fade step, fully faded until its faces are rendered.
    manager->tick(0.25f);
    EXPECT_EQ(shadowOf(*lights[9]), nullptr);
    EXPECT_FALSE(manager->getSelectedLights().exists(lights[9]));
    EXPECT_EQ(manager->getFreeCount(kShadow::SHADOW_POINT), 1);
    manager->tick(0.25f);
    EXPECT_EQ(shadowOf(*lights[11]), tenth);
    EXPECT_FLOAT_EQ(tenth->fade, 1.0f);
}

TEST_F(ShadowMaps, ADirectionalLightTakesItsMapAndPointLightsGetNone)
{
    make(true, false);
    kLightInstance& sun = light(kLight::LIGHT_DIRECTIONAL, kVectorF3(500, 0, 0));
    std::vector<kLightInstance*> points;
    for (int i = 1; i <= 3; ++i)
        points.push_back(&light(kLight::LIGHT_POINT, kVectorF3(static_cast<float>(i), 0, 0)));
    manager->tick(0.1f);
    EXPECT_TRUE(manager->isDirectionalPresent());
    EXPECT_NE(shadowOf(sun), nullptr);
    for (kLightInstance* p : points)
        EXPECT_EQ(shadowOf(*p), nullptr);
    EXPECT_EQ(manager->getSelectedLights().getCount(), 1u);
}

TEST_F(ShadowMaps, WeightsSumTheDistancesOfUpToFourViewers)
{
    struct Case
    {
        std::uint32_t viewers;
        float weight;
    };
    // Viewers at x = 0, 10, 20, 30, 40; the light at x = 100, y = 0.
    const Case cases[] = {{2, 190.0f}, {4, 340.0f}, {5, 340.0f}};
    for (const Case& c : cases)
    {
        make(true, false, c.viewers);
        for (std::uint32_t v = 0; v < c.viewers; ++v)
            world->setViewerPosition(static_cast<std::int32_t>(v),
                                     kVectorF3(10.0f * static_cast<float>(v), 0, 0));
        kLightInstance& l = light(kLight::LIGHT_SPOT, kVectorF3(100, 0, 0));
        manager->tick(0.1f);
        EXPECT_FLOAT_EQ(manager->getShadowedLight(l)->weight, c.weight) << c.viewers;
        TearDown();
    }
    make(true, false);
}

TEST_F(ShadowMaps, EqualWeightsKeepTheOrderOfTheShadowedLights)
{
    make(true, false);
    std::vector<kLightInstance*> spots;
    for (int i = 0; i < 5; ++i)
        spots.push_back(&light(kLight::LIGHT_SPOT, kVectorF3(0, 10, 0)));
    manager->tick(0.1f);
    // The shadowed lights are visited newest first: the oldest is fifth.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shadowOf(*spots[i]) != nullptr, i > 0) << i;
}

TEST_F(ShadowMaps, ClearingAllShadowsGivesTheMapsBackAndTheyFadeInAnew)
{
    make(true, false);
    kLightInstance& l = light(kLight::LIGHT_SPOT, kVectorF3(0, 10, 0));
    manager->tick(0.1f);
    renderAllFaces();
    manager->tick(1.0f);
    EXPECT_FLOAT_EQ(shadowOf(l)->fade, 0.0f);
    manager->clearAllShadows();
    EXPECT_EQ(shadowOf(l), nullptr);
    EXPECT_EQ(manager->getFreeCount(kShadow::SHADOW_SPOT), 4);
    manager->tick(0.1f);
    ASSERT_NE(shadowOf(l), nullptr);
    EXPECT_FLOAT_EQ(shadowOf(l)->fade, 1.0f);
    EXPECT_FALSE(manager->getShadowedLight(l)->complete);
}

TEST_F(ShadowMaps, SplitsOfTheView)
{
    struct Case
    {
        float nearPlane, farPlane;
        float d[4];
        float start[3], end[3];
    };
    const Case cases[] = {
        {1.0f,
         1000.0f,
         {1.0f, 71.0f, 138.5f, 333.5f},
         {0.0f, 70.0f / 999.0f, 137.5f / 999.0f},
         {70.0f / 999.0f, 137.5f / 999.0f, 332.5f / 999.0f}},
        {1.0f,
         100.0f,
         {1.0f, 71.0f, 100.0f, 100.0f},
         {0.0f, 70.0f / 99.0f, 1.0f},
         {70.0f / 99.0f, 1.0f, 1.0f}},
    };
    make(true, false);
    for (const Case& c : cases)
    {
        manager->constructSplits(viewCamera(c.nearPlane, c.farPlane));
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(manager->getSplitDistances()[i], c.d[i]) << c.farPlane << " " << i;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(manager->getSplitStarts()[i], c.start[i]) << c.farPlane << " " << i;
            EXPECT_FLOAT_EQ(manager->getSplitEnds()[i], c.end[i]) << c.farPlane << " " << i;
            const kCameraParams& split = manager->getSplitCamera(i);
            EXPECT_FLOAT_EQ(split.m_near, c.d[i]);
            EXPECT_FLOAT_EQ(split.m_far, c.d[i + 1]);
            EXPECT_FLOAT_EQ(split.m_viewport.getMinZ(), c.start[i]);
            EXPECT_FLOAT_EQ(split.m_viewport.getMaxZ(), c.end[i]);
        }
    }
}

TEST_F(ShadowMaps, DirectionalSplitsRenderFarthestFirstAndEveryFrameOnceChecked)
{
    make(true, false);
    kLightInstance& sun = light(kLight::LIGHT_DIRECTIONAL, kVectorF3(0, 0, 100));
    world->setFog(true, 0.5f, kColour::WHITE);
    manager->tick(0.1f);
    ASSERT_NE(shadowOf(sun), nullptr);
    const int id = rendererLight(sun)->id;
    const std::string of = " of " + std::to_string(id) + " flags 0";

    manager->update(viewCamera(1.0f, 1000.0f));
    EXPECT_EQ(renderer.faces(), (std::vector<std::string>{"9", "8", "7"}));
    EXPECT_NE(std::find(renderer.log.begin(), renderer.log.end(), "face 9" + of), renderer.log.end());
    EXPECT_TRUE(world->isFogEnabled());
    // A split's map never fades and is never blurred.
    EXPECT_FLOAT_EQ(shadowOf(sun)->fade, 1.0f);
    EXPECT_EQ(std::count_if(renderer.log.begin(), renderer.log.end(),
                            [](const std::string& s) { return s.rfind("blur", 0) == 0; }),
              0);

    // Rendered and clean, not yet checked: nothing to render next frame.
    renderer.log.clear();
    manager->update(viewCamera(1.0f, 1000.0f));
    EXPECT_TRUE(renderer.faces().empty());

    // The idle check makes split faces busy for good.
    runTask();
    for (int frame = 0; frame < 2; ++frame)
    {
        renderer.log.clear();
        manager->update(viewCamera(1.0f, 1000.0f));
        EXPECT_EQ(renderer.faces(), (std::vector<std::string>{"9", "8", "7"})) << frame;
    }
    EXPECT_EQ(manager->getActiveFaces().getCount(), 3u);
}

TEST_F(ShadowMaps, UpdateRendersThreeFacesAfterTheSplitsAndBlursACompleteCube)
{
    make(true, false);
    kLightInstance& bulb = light(kLight::LIGHT_POINT, kVectorF3(0, 10, 0));
    manager->tick(0.1f);
    manager->update(viewCamera(1.0f, 1000.0f));
    EXPECT_EQ(renderer.faces().size(), 3u);
    EXPECT_FALSE(manager->getShadowedLight(bulb)->complete);
    renderer.log.clear();
    int more = 0;
    while (manager->updateNextFace())
        ++more;
    EXPECT_EQ(more, 3);
    EXPECT_TRUE(manager->getShadowedLight(bulb)->complete);
    // The sixth face completes the cube: every face is blurred.
    std::vector<std::string> blurs;
    for (const std::string& s : renderer.log)
        if (s.rfind("blur", 0) == 0)
            blurs.push_back(s);
    EXPECT_EQ(blurs, (std::vector<std::string>{"blur 0", "blur 1", "blur 2", "blur 3", "blur 4", "blur 5"}));
}

// A light removed between update and the faces drawn while time lasts:
// its waiting faces go with it, and the other light's faces are still
// drawn in their order.
TEST_F(ShadowMaps, ALightRemovedMidFrameTakesItsWaitingFacesAlong)
{
    make(true, false);
    kLightInstance& first = light(kLight::LIGHT_POINT, kVectorF3(0, 10, 0));
    kLightInstance& second = light(kLight::LIGHT_POINT, kVectorF3(0, 20, 0));
    manager->tick(0.1f);
    ASSERT_NE(shadowOf(first), nullptr);
    ASSERT_NE(shadowOf(second), nullptr);
    const std::string secondId = std::to_string(rendererLight(second)->id);
    manager->update(viewCamera(1.0f, 1000.0f));
    ASSERT_EQ(renderer.faces().size(), 3u);
    ASSERT_EQ(manager->getSortedFaces().getCount(), 12);

    registry.removeLight(first);
    EXPECT_EQ(manager->getShadowedLight(first), nullptr);
    for (const kShadowManager::kActiveShadowFace* face : manager->getSortedFaces())
        EXPECT_NE(face->light->light, &first);
    renderer.log.clear();
    int drawn = 0;
    while (manager->updateNextFace())
        ++drawn;
    // Every face the second light had left is drawn, none of the first's.
    for (const std::string& line : renderer.log)
    {
        if (line.rfind("face ", 0) == 0)
        {
            EXPECT_NE(line.find(" of " + secondId + " "), std::string::npos) << line;
        }
    }
    EXPECT_EQ(drawn, static_cast<int>(renderer.faces().size()));
    EXPECT_TRUE(manager->getShadowedLight(second)->complete);
}

TEST_F(ShadowMaps, AMovingCasterKeepsItsFacesBusyUntilAnIdleCheck)
{
    make(true, false);
    kLightInstance& bulb = light(kLight::LIGHT_SPOT, kVectorF3(0, 0, 0));
    manager->tick(0.1f);
    renderAllFaces();
    TCaster& c = caster(kVectorF3(0, 20, 0), kInstance::PROPERTY_LIT | kInstance::PROPERTY_VISIBLE |
                                                 kInstance::PROPERTY_SHADOW_CASTER);
    registry.addInstanceToLight(bulb, c);
    registry.updateInstance(c);
    EXPECT_EQ(manager->getQueuedCount(), 1);
    runTask();
    EXPECT_EQ(manager->getQueuedCount(), 0);
    kShadowManager::kActiveShadowFace& face = manager->getShadowedLight(bulb)->faces[6];
    EXPECT_TRUE(face.active);
    EXPECT_TRUE(face.busy);

    renderer.log.clear();
    renderAllFaces();
    EXPECT_EQ(renderer.faces(), (std::vector<std::string>{"6"}));
    EXPECT_EQ(c.renders, 1);
    EXPECT_TRUE(face.active);
    // The caster stopped: the idle check finds no animated character, so
    // the clean face is not rendered again.
    runTask();
    EXPECT_FALSE(face.busy);
    renderer.log.clear();
    renderAllFaces();
    EXPECT_TRUE(renderer.faces().empty());
    // Seen appearing once more, it is rendered once and, clean, idle and
    // checked, leaves the active faces.
    registry.activateInstance(c);
    runTask();
    renderAllFaces();
    EXPECT_EQ(renderer.faces(), (std::vector<std::string>{"6"}));
    EXPECT_FALSE(face.active);
    EXPECT_TRUE(manager->getActiveFaces().isEmpty());
}

TEST_F(ProjectedShadows, MapModeDoesNothingInProjectedMode)
{
    make(false, true);
    EXPECT_TRUE(manager->isProjectedMode());
    light(kLight::LIGHT_DIRECTIONAL, kVectorF3(0, 0, 100));
    ASSERT_EQ(manager->getProjectedMaps().getCount(), 2);
    for (const kShadowManager::kShadowEntry& e : manager->getProjectedMaps())
        EXPECT_EQ(static_cast<TShadow*>(e.shadow)->shadow.type, kShadow::SHADOW_DIRECTIONAL);
    EXPECT_FALSE(manager->updateNextFace());
    manager->primeTimer(~0ull >> 2);
    EXPECT_EQ(manager->processTask(), STAGE_YIELD);
}

struct ThreeCasters : ShadowWorld
{
    // A shadowless directional light over three casters at y = 10, 20, 30,
    // and a shadow-casting point light, which makes the two shadows.
    void build()
    {
        make(false, true);
        world->setViewerPosition(0, kVectorF3(0, 0, 0));
        sun = &light(kLight::LIGHT_DIRECTIONAL, kVectorF3(0, 0, 100), false);
        kLightInstance& bulb = light(kLight::LIGHT_POINT, kVectorF3(0, 0, 50));
        const std::uint32_t mask =
            kInstance::PROPERTY_LIT | kInstance::PROPERTY_VISIBLE | kInstance::PROPERTY_PROJECTED_SHADOW;
        for (int i = 1; i <= 3; ++i)
        {
            TCaster& c = caster(kVectorF3(0, 10.0f * static_cast<float>(i), 0), mask);
            registry.addInstanceToLight(*sun, c);
            // The point light keeps the casters in the registry when the
            // sun goes.
            registry.addInstanceToLight(bulb, c);
            registry.activateInstance(c);
        }
    }
    // The light the shadow held for the caster falls from (null for none).
    kABCLight* lightOf(int caster)
    {
        for (auto it = manager->getShadowedInstances().begin(); it != manager->getShadowedInstances().end();
             ++it)
            if (it->data().instance == casters[caster].get() && it->data().map)
                return static_cast<TShadow*>(it->data().map->shadow)->light;
        return nullptr;
    }
    kLightInstance* sun = nullptr;
};

TEST_F(ThreeCasters, TheTwoNearestTakeTheShadowsAndTheThirdWaitsForAFade)
{
    build();
    manager->tick(0.25f);
    EXPECT_EQ(lightOf(0), sun->getRendererLight());
    EXPECT_EQ(lightOf(1), sun->getRendererLight());
    EXPECT_EQ(lightOf(2), nullptr);
    EXPECT_EQ(manager->getFreeProjectedCount(), 0);

    manager->update(viewCamera(1.0f, 1000.0f));
    EXPECT_EQ(renderer.log, (std::vector<std::string>{"cast", "blur", "apply", "cast", "blur", "apply"}));
    EXPECT_EQ(casters[0]->renders, 1);
    EXPECT_EQ(casters[1]->renders, 1);
    EXPECT_EQ(casters[2]->renders, 0);

    for (int i = 0; i < 3; ++i)
        manager->tick(0.25f);
    // The third comes nearest: the second keeps its shadow while it fades.
    moveTo(*casters[2], kVectorF3(0, 5, 0));
    for (int step = 1; step <= 3; ++step)
    {
        manager->tick(0.25f);
        EXPECT_EQ(lightOf(1), sun->getRendererLight()) << step;
        EXPECT_EQ(lightOf(2), nullptr) << step;
    }
    // At a second the second gives its shadow back; the third takes it at
    // the next fade step.
    manager->tick(0.25f);
    EXPECT_EQ(lightOf(1), nullptr);
    EXPECT_EQ(manager->getFreeProjectedCount(), 1);
    manager->tick(0.25f);
    EXPECT_EQ(lightOf(2), sun->getRendererLight());
    EXPECT_EQ(manager->getShadowedInstances().getCount(), 2u);
}

TEST_F(ThreeCasters, RemovingTheShadowlessLightReturnsItsShadowsAtOnce)
{
    build();
    manager->tick(0.25f);
    ASSERT_EQ(manager->getFreeProjectedCount(), 0);
    registry.removeLight(*sun);
    ASSERT_TRUE(manager->getProjectedCasters().exists(casters[0].get()));
    EXPECT_EQ(manager->getFreeProjectedCount(), 2);
    EXPECT_TRUE(manager->getShadowedInstances().isEmpty());
    for (const kShadowManager::kShadowEntry& e : manager->getProjectedMaps())
        EXPECT_EQ(static_cast<TShadow*>(e.shadow)->light, nullptr);
    renderer.log.clear();
    manager->update(viewCamera(1.0f, 1000.0f));
    EXPECT_TRUE(renderer.log.empty());
}

TEST_F(ThreeCasters, RemovingACasterReturnsItsShadowAtOnce)
{
    build();
    manager->tick(0.25f);
    registry.removeInstance(*casters[0]);
    EXPECT_EQ(manager->getFreeProjectedCount(), 1);
    EXPECT_FALSE(manager->getProjectedCasters().exists(casters[0].get()));
    // The third takes the free shadow at the next tick.
    manager->tick(0.25f);
    EXPECT_EQ(lightOf(2), sun->getRendererLight());
}
} // namespace
