// Shadows in a world: the light component makes the shadow manager in the
// mode the renderer allows, and in projected mode a caster placed under a
// directional light gets a shadow through the world's own transactions,
// which it loses the moment the light is switched off.
#include "engine/LightSystem/kLightSystem_ShadowManager.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "tests/engine/LightSystem/kLightSystem_TestSupport.h"

namespace
{
using namespace lighttest;

// Its constructor sets the loaded flag itself, so an instance can be made on it without any load
// having run.
class tLoadedElement : public kElement
{
public:
    explicit tLoadedElement(kWorldComponent& component) : kElement(component)
    {
        setStateFlags(ELEMENT_LOADED);
    }
};

// A caster that is active while in a ring and counts its draws.
class tCaster : public tLit
{
public:
    using tLit::tLit;
    int renders = 0;
    // A negative ring means outside every ring and submits nothing. The activation is only
    // requested here, so isActive() turns true in a later world tick.
    void ring(std::int32_t, std::int32_t newRing) override
    {
        if (newRing >= 0)
            submitActivationTransaction();
    }
    void render(const kFrustum&, bool) override { ++renders; }
};

struct ShadowsInAWorld : DefaultLimits
{
    rectest::RecordingRendererScope scope;
    // The maker is process-wide, so make() keeps the previous one here and TearDown() puts it
    // back. Pair each make() with one TearDown().
    kLightComponent::tShadowMaker oldMaker = nullptr;
    kWorld* world = nullptr;
    kLightComponent* lights = nullptr;

    void make(bool maps, bool projected)
    {
        // The renderer's abilities and the maker must be set before the system is registered with
        // the world below, because the shadow manager already exists, or is absent, when make()
        // returns.
        scope.renderer.shadows = maps;
        scope.renderer.projectedShadows = projected;
        oldMaker = kLightComponent::getShadowMaker();
        kLightComponent::setShadowMaker(&kShadowManager::make);
        registerFactory_kWorld();
        registerFactory_kLightElement();
        registerFactory_kLightInstance();
        registerFactory_kLightComponent();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), heap));
        ASSERT_TRUE(kLightSystem::create(kString("kLightSystem"), heap));
        world = new kWorld();
        ASSERT_TRUE(world->initialise());
        world->getSphereView().setFinalized(true);
        // A root sphere of radius 1000 around the origin encloses everything these tests place.
        world->getSphereView().getRoot().setSphere(kSphere(kVectorF3(0, 0, 0), 1000.0f));
        world->registerWorldableSystem(*kLightSystem::get());
        lights = world->getWorldComponentAs<kLightComponent>(*kLightSystem::get());
        ASSERT_NE(lights, nullptr);
    }
    void TearDown() override
    {
        // The world goes first, while the systems it was registered with still exist.
        delete world;
        kLightSystem::destroy();
        kWorldSystem::destroy();
        kLightComponent::setShadowMaker(oldMaker);
        DefaultLimits::TearDown();
    }
    // The cast holds because make() installs kShadowManager::make. A null manager stays null,
    // which the mode test relies on.
    kShadowManager* shadows() { return static_cast<kShadowManager*>(lights->getShadowManager()); }
    kLightInstance* place(kLight::keLightType type, const kVectorF3& p, bool castsShadows)
    {
        kLight light;
        light.m_type = type;
        light.m_radius = 100.0f;
        kLightElement* e = lights->loadElement(light, castsShadows, LIGHT_UPDATE_STATIC);
        return e ? static_cast<kLightInstance*>(e->createInstance(at(p.x, p.y, p.z))) : nullptr;
    }
    // Each round ticks the world, which carries out submitted transactions, then runs the light
    // manager's stages with a budget of ten seconds so that time does not cut them short.
    void settle(int n = 3)
    {
        for (int i = 0; i < n; ++i)
        {
            world->tick(0.25f);
            kLightManager& manager = *lights->getLightManager();
            manager.primeTimer(kTimer::toCounter(10.0));
            manager.runStages();
        }
    }
};

TEST_F(ShadowsInAWorld, TheModeFollowsTheRenderer)
{
    struct Case
    {
        bool maps, projected;
        bool made, projectedMode;
    };
    // Shadow maps win when both kinds are allowed, projected mode needs maps to be off, and with
    // neither there is no manager.
    const Case cases[] = {{true, true, true, false},
                          {true, false, true, false},
                          {false, true, true, true},
                          {false, false, false, false}};
    for (const Case& c : cases)
    {
        make(c.maps, c.projected);
        ASSERT_EQ(shadows() != nullptr, c.made) << c.maps << c.projected;
        if (c.made)
        {
            EXPECT_EQ(shadows()->isProjectedMode(), c.projectedMode) << c.maps << c.projected;
            EXPECT_STREQ(shadows()->taskName(), "kShadowManager");
        }
        TearDown();
    }
    // The loop has already deleted its last world, and the framework calls TearDown() once more
    // after the body. This gives that call a live world to delete.
    make(false, false);
}

TEST_F(ShadowsInAWorld, ACasterUnderADirectionalLightGetsAProjectedShadowUntilTheLightGoes)
{
    make(false, true);
    ASSERT_NE(shadows(), nullptr);
    // The sun is created without shadows, yet the projected shadow falls from it. The
    // shadow-casting point light is what brings the two projected maps into being.
    kLightInstance* sun = place(kLight::LIGHT_DIRECTIONAL, kVectorF3(0, 0, 20), false);
    ASSERT_NE(place(kLight::LIGHT_POINT, kVectorF3(0, 0, 5), true), nullptr);
    auto* element = new tLoadedElement(*lights);
    auto* caster = new tCaster(*element, at(0, 3, 0), 1.0f,
                               kInstance::PROPERTY_LIT | kInstance::PROPERTY_VISIBLE |
                                   kInstance::PROPERTY_PROJECTED_SHADOW | kInstance::PROPERTY_MOVING);
    settle();
    ASSERT_TRUE(sun->isActive());
    ASSERT_TRUE(caster->isActive());
    EXPECT_TRUE(shadows()->getProjectedCasters().exists(caster));

    lights->tick(0.25f);
    ASSERT_EQ(shadows()->getShadowedInstances().getCount(), 1u);
    // One of the two maps is taken, so 2 - 1 = 1 is free.
    EXPECT_EQ(shadows()->getFreeProjectedCount(), 1);
    EXPECT_FALSE(lights->updateNextFace());
    kCameraParams camera;
    lights->update(camera);
    EXPECT_EQ(caster->renders, 1);

    // Switching the light off returns the shadow at once, though the
    // caster is still lit by the point light.
    sun->submitDeactivationTransaction();
    // A tick of zero seconds carries out the deactivation but advances no fade, so the shadow's
    // return cannot be a fade running out.
    world->tick(0.0f);
    EXPECT_FALSE(sun->isActive());
    EXPECT_TRUE(shadows()->getShadowedInstances().isEmpty());
    EXPECT_EQ(shadows()->getFreeProjectedCount(), 2);
    lights->update(camera);
    // With no shadow held the update does not draw the caster, so the count stays at 1 instead of
    // reaching 2.
    EXPECT_EQ(caster->renders, 1);
}
} // namespace
