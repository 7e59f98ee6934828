// The light registry: per-kind limits and eviction by influence, the
// influence of each light type, the order of its notifications, and the
// renderer attachments that follow the pairs.
#include <algorithm>
#include <cmath>

#include "tests/engine/LightSystem/kLightSystem_TestSupport.h"

namespace
{
using namespace lighttest;

// Members are destroyed in reverse order, so instances and lights go before the views, the
// registry and the renderer scope. Keep that in mind when adding or moving a member.
struct Registry : DefaultLimits
{
    rectest::RecordingRendererScope scope;
    kLightRegistry registry;
    tRegistryLog views;
    kLightElement litElement;
    // Held by pointer so that growing the vector never moves a light: the returned references and
    // the raw pointers in the labels have to stay valid.
    std::vector<std::unique_ptr<tLight>> lights;
    std::vector<std::unique_ptr<tLit>> instances;

    void SetUp() override
    {
        DefaultLimits::SetUp();
        registry.addView(views);
    }
    kLightInstance& light(kLight::keLightType type, float strength, const kVectorF3& p = kVectorF3(0, 0, 0),
                          const kQuatF4& q = kQuatF4(0, 0, 0, 1))
    {
        lights.push_back(std::make_unique<tLight>(type, p, strength, q));
        kLightInstance& l = **lights.back();
        // The label is stored before addLight so that the notification of the addition can already
        // name the light. Labels count from L1 in order of creation, and the expected logs rely on
        // that numbering.
        views.labels.push_back({&l, "L" + std::to_string(lights.size())});
        registry.addLight(l);
        return l;
    }
    // The instance is only labelled here. The registry first hears of it when a test pairs it with
    // a light.
    tLit& lit(const kVectorF3& p = kVectorF3(0, 0, 0))
    {
        instances.push_back(std::make_unique<tLit>(litElement, at(p.x, p.y, p.z), 1.0f));
        views.labels.push_back({instances.back().get(), "I" + std::to_string(instances.size())});
        return *instances.back();
    }
    // Returns an empty list both for an instance without a collection and for one whose collection
    // is empty. Sorting by address removes the set's own order, so expected lists go through
    // sorted() as well.
    std::vector<kLightInstance*> lightsOf(tLit& i)
    {
        std::vector<kLightInstance*> out;
        if (const kLightCollection::tLightSet* set = registry.getLightCollection(i))
            for (const auto& e : *set)
                out.push_back(e.key());
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<kLightInstance*> sorted(std::vector<kLightInstance*> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(Registry, AFullInstanceKeepsTheStrongestAndEqualInfluenceAdmitsTheNewcomer)
{
    tLit& i = lit();
    // Default point lights reach with 6 x strength at any distance.
    kLightInstance& a = light(kLight::LIGHT_POINT, 0.2f);
    kLightInstance& b = light(kLight::LIGHT_POINT, 0.1f);
    kLightInstance& c = light(kLight::LIGHT_POINT, 0.3f);
    kLightInstance& d = light(kLight::LIGHT_POINT, 0.4f);
    // With 6 x strength the influences are 1.2, 0.6, 1.8 and 2.4, so b is the weakest and the
    // first to go.
    for (kLightInstance* l : {&a, &b, &c, &d})
        registry.addInstanceToLight(*l, i);
    EXPECT_EQ(lightsOf(i), sorted({&a, &b, &c, &d}));

    views.log.clear();
    kLightInstance& weaker = light(kLight::LIGHT_POINT, 0.05f);
    // Creating the light is itself logged, so the log is cleared again to leave only what the
    // pairing does.
    views.log.clear();
    registry.addInstanceToLight(weaker, i);
    EXPECT_EQ(lightsOf(i), sorted({&a, &b, &c, &d})) << "a fifth, weaker light is refused";
    EXPECT_TRUE(views.log.empty()) << "and nothing is told";
    // The refused light stays registered with a collection of its own; it merely has no instances.
    EXPECT_EQ(registry.getInstanceCollection(weaker)->getInstances().getCount(), 0u);

    kLightInstance& equal = light(kLight::LIGHT_POINT, 0.1f);
    views.log.clear();
    registry.addInstanceToLight(equal, i);
    EXPECT_EQ(lightsOf(i), sorted({&a, &equal, &c, &d})) << "equal influence evicts the weakest";
    // The eviction is reported before the new pair, so a view never sees more pairs than the
    // limit. L2 is b; the newcomer is L6 because the refused light took L5.
    EXPECT_EQ(views.log, (std::vector<std::string>{"pair- L2 I1", "pair+ L6 I1"}));
    EXPECT_FALSE(registry.getInstanceCollection(b)->getInstances().exists(&i));
}

TEST_F(Registry, SpotAndPointLightsShareOneLimitAndEvictEachOther)
{
    tLit& i = lit();
    std::vector<kLightInstance*> points;
    for (int n = 0; n < 4; ++n)
    {
        points.push_back(&light(kLight::LIGHT_POINT, 0.5f));
        registry.addInstanceToLight(*points.back(), i);
    }
    // On its axis (the first row of the identity rotation, +x) a spot of
    // angle 0 reaches fully: 6 x 1.0 beats 3.
    kLightInstance& spot = light(kLight::LIGHT_SPOT, 1.0f, kVectorF3(-5, 0, 0));
    registry.addInstanceToLight(spot, i);
    std::vector<kLightInstance*> now = lightsOf(i);
    EXPECT_EQ(now.size(), 4u);
    EXPECT_TRUE(std::find(now.begin(), now.end(), &spot) != now.end());
    // The four were equal: the first in the set's order (the one made
    // first) went.
    EXPECT_TRUE(std::find(now.begin(), now.end(), points.front()) == now.end());

    // Influence 12 displaces another of the points at 3, and the spot stays with its 6.
    kLightInstance& point = light(kLight::LIGHT_POINT, 2.0f);
    registry.addInstanceToLight(point, i);
    now = lightsOf(i);
    EXPECT_TRUE(std::find(now.begin(), now.end(), &point) != now.end());
    EXPECT_TRUE(std::find(now.begin(), now.end(), &spot) != now.end()) << "6 is not the weakest";

    // Directional and ambient lights have limits of their own.
    kLightInstance& sun = light(kLight::LIGHT_DIRECTIONAL, 0.1f);
    kLightInstance& sky = light(kLight::LIGHT_AMBIENT, 0.1f);
    registry.addInstanceToLight(sun, i);
    registry.addInstanceToLight(sky, i);
    EXPECT_EQ(lightsOf(i).size(), 6u);
}

// Of equally weak lights the one made first is given up, wherever the heap
// put it: here the light made first lies at the higher address.
TEST_F(Registry, OfEqualWeakestTheLightMadeFirstGoesWhereverItLies)
{
    // The limit is static, so it applies to every collection and not just to those of this
    // registry.
    kLightCollection::setMaximumLightCount(kLight::LIGHT_POINT, 2);
    tLit& i = lit();
    kLight values;
    values.m_type = kLight::LIGHT_POINT;
    values.m_strength = 0.1f;
    kLightElement element;
    element.loadElement(values, false, LIGHT_UPDATE_STATIC);
    alignas(kLightInstance) unsigned char storage[2][sizeof(kLightInstance)];
    // The first light goes into the upper slot. If ties were broken by address, the second would
    // be evicted and the test would fail.
    kLightInstance* first = new (storage[1]) kLightInstance(element, at(0, 0, 0), values.m_radius, 0x200);
    kLightInstance* second = new (storage[0]) kLightInstance(element, at(0, 0, 0), values.m_radius, 0x200);
    ASSERT_LT(static_cast<void*>(second), static_cast<void*>(first));
    for (kLightInstance* l : {first, second})
    {
        registry.addLight(*l);
        registry.addInstanceToLight(*l, i);
    }
    kLightInstance& stronger = light(kLight::LIGHT_POINT, 0.5f);
    registry.addInstanceToLight(stronger, i);
    EXPECT_EQ(lightsOf(i), sorted({second, &stronger})) << "the light made first went";
    // These lights live in local storage and not in the fixture's list, so they have to leave the
    // registry and be destroyed by hand before the storage goes out of scope.
    for (kLightInstance* l : {first, second})
    {
        registry.removeLight(*l);
        l->~kLightInstance();
    }
}

TEST_F(Registry, InfluenceOfEachKindOfLight)
{
    struct Case
    {
        const char* what;
        kLight::keLightType type;
        // c, l and q are the constant, linear and quadratic attenuation. At distance 2 with 1, 1,
        // 1 the divisor is 1 + 2 + 4 = 7, which gives 3/7.
        float spotAngle, c, l, q;
        kVectorF3 lightAt, point;
        float expected;
    };
    const kVectorF3 o(0, 0, 0);
    // The spot cases compare the cosine of the angle off the axis with the cone's limits. At 60
    // degrees the share is 0.5 / 0.7071, so about 2.12 of 3; at (1, 0.1, 0) the cosine is 0.995,
    // beyond cosInner, and the influence stays at the full 3.
    const Case cases[] = {
        {"point 1,0,0 at any distance", kLight::LIGHT_POINT, 0, 1, 0, 0, o, kVectorF3(100, 50, 3), 3.0f},
        {"point 1,1,1 at distance 2", kLight::LIGHT_POINT, 0, 1, 1, 1, o, kVectorF3(0, 2, 0), 3.0f / 7.0f},
        {"point with no attenuation", kLight::LIGHT_POINT, 0, 0, 0, 0, o, kVectorF3(0, 2, 0), 0.0f},
        {"point with negative attenuation", kLight::LIGHT_POINT, 0, -1, 0, 0, o, kVectorF3(0, 2, 0), 0.0f},
        {"directional", kLight::LIGHT_DIRECTIONAL, 0, 5, 5, 5, o, kVectorF3(9, 9, 9), 3.0f},
        {"ambient", kLight::LIGHT_AMBIENT, 0, 5, 5, 5, o, kVectorF3(9, 9, 9), 1.5f},
        {"spot angle 0 on its axis", kLight::LIGHT_SPOT, 0, 1, 0, 0, o, kVectorF3(4, 0, 0), 3.0f},
        {"spot angle 0 off its axis", kLight::LIGHT_SPOT, 0, 1, 0, 0, o, kVectorF3(4, 0.5f, 0), 0.0f},
        {"spot at its own position", kLight::LIGHT_SPOT, 0, 1, 0, 0, o, o, 0.0f},
        // cosOuter = cos 90 = 0, cosInner = cos 45: 60 degrees off axis is
        // (0.5 - 0) / 0.7071 of the way in.
        {"spot 90 at 60 degrees", kLight::LIGHT_SPOT, 90, 1, 0, 0, o,
         kVectorF3(0.5f, std::sqrt(3.0f) / 2.0f, 0), 3.0f * 0.5f / std::cos(0.25f * 3.14159265f)},
        {"spot 90 inside its inner cone", kLight::LIGHT_SPOT, 90, 1, 0, 0, o, kVectorF3(1, 0.1f, 0), 3.0f},
        {"spot 90 behind", kLight::LIGHT_SPOT, 90, 1, 0, 0, o, kVectorF3(-1, 0, 0), 0.0f},
        {"type outside 0..3", static_cast<kLight::keLightType>(7), 0, 1, 0, 0, o, o, 0.0f},
    };
    for (const Case& k : cases)
    {
        kLight light;
        light.m_type = k.type;
        light.m_spotAngle = k.spotAngle;
        light.m_constantAttenuation = k.c;
        light.m_linearAttenuation = k.l;
        light.m_quadraticAttenuation = k.q;
        const float got = kLightCollection::getLightInfluence(light, k.lightAt, kVectorF3(1, 0, 0), k.point);
        EXPECT_NEAR(got, k.expected, 1e-5f) << k.what;
        // A zero attenuation sum and a point at the spot's own position could both lead to a
        // division by zero, so the result is checked for NaN as well.
        EXPECT_FALSE(std::isnan(got)) << k.what;
    }
    // A light instance's axis is the first row of its rotation: a quarter
    // turn about z points it along +y.
    tLight spot(kLight::LIGHT_SPOT, kVectorF3(0, 0, 0), 0.5f,
                kQuatF4(0, 0, std::sin(0.25f * 3.14159265f), std::cos(0.25f * 3.14159265f)));
    // A quaternion holds half the angle, so the sine and cosine of 45 degrees make a turn of 90.
    // The point on +y gets 6 x 0.5 = 3, and the one on the unrotated axis gets nothing.
    EXPECT_NEAR(kLightCollection::getLightInfluence(*spot, kVectorF3(0, 3, 0)), 3.0f, 1e-5f);
    EXPECT_EQ(kLightCollection::getLightInfluence(*spot, kVectorF3(3, 0, 0)), 0.0f);
}

TEST_F(Registry, RemovingALightDetachesEachInstanceThenLetsTheLightGo)
{
    tLit& a = lit();
    tLit& b = lit();
    tLit& c = lit();
    rectest::RecGeometryData data(0);
    rectest::RecGeometry g(100, data);
    // Only b has geometry, so exactly one attachment appears in the renderer's log.
    b.geometry = &g;
    kLightInstance& l = light(kLight::LIGHT_POINT, 0.5f);
    kLightInstance& other = light(kLight::LIGHT_DIRECTIONAL, 0.5f);
    for (tLit* i : {&a, &b, &c})
        registry.addInstanceToLight(l, *i);
    // The second light keeps b's collection alive when the first one is removed.
    registry.addInstanceToLight(other, b);
    rectest::RecLight* rl = static_cast<rectest::RecLight*>(l.getRendererLight());
    ASSERT_NE(rl, nullptr) << "the registry's addition made the renderer light";
    EXPECT_EQ(rl->geometries, (std::vector<kABCGeometry*>{&g}));
    EXPECT_EQ(b.getLights().getCount(), 2);

    views.log.clear();
    scope.renderer.log.clear();
    registry.removeLight(l);
    // The light's instances in the set's order, the newest first.
    EXPECT_EQ(views.log, (std::vector<std::string>{"pair- L1 I3", "instance- I3", "pair- L1 I2",
                                                   "pair- L1 I1", "instance- I1", "light- L1"}));
    // The geometry is detached before the renderer light is destroyed, so the renderer never holds
    // an attachment to a light that is gone.
    EXPECT_EQ(scope.renderer.log, (std::vector<std::string>{"light 1 - geometry 100", "destroy light 1"}));
    EXPECT_EQ(l.getRendererLight(), nullptr);
    EXPECT_EQ(registry.getInstanceCollection(l), nullptr);
    EXPECT_EQ(registry.getLightCollection(a), nullptr);
    EXPECT_EQ(lightsOf(b), (std::vector<kLightInstance*>{&other}));

    views.log.clear();
    registry.removeLight(l);
    registry.removeInstanceFromLight(l, b);
    EXPECT_TRUE(views.log.empty()) << "unknown lights and pairs are ignored";
    // c already lost its collection along with its only light, yet the explicit removal is still
    // passed on to the views.
    registry.removeInstance(c);
    EXPECT_EQ(views.log, (std::vector<std::string>{"instance- I3"})) << "reported even without a collection";
}

TEST_F(Registry, AnInstanceKeepsItsCollectionWhenItsFirstLightIsRefused)
{
    kLightCollection::setMaximumLightCount(kLight::LIGHT_POINT, 0);
    tLit& i = lit();
    kLightInstance& l = light(kLight::LIGHT_POINT, 0.5f);
    views.log.clear();
    registry.addInstanceToLight(l, i);
    // The collection is created and announced before the limit is applied, so the refusal leaves
    // it empty and in place, with no pair+ in the log.
    EXPECT_EQ(views.log, (std::vector<std::string>{"instance+ I1"}));
    ASSERT_NE(registry.getLightCollection(i), nullptr);
    EXPECT_TRUE(registry.getLightCollection(i)->isEmpty());
}

TEST_F(Registry, WithoutARendererALightHasNoRendererLightButStillPairs)
{
    // The exchange has to come before the light is added, since that addition is what makes the
    // renderer light. It returns the fixture's renderer, which is put back at the end.
    kABCRenderer* mine = kRenderer::exchange(nullptr);
    tLit& i = lit();
    kLightInstance& l = light(kLight::LIGHT_POINT, 0.5f);
    // EXPECT is used throughout because a failing ASSERT would leave the test early and skip
    // restoring the renderer.
    EXPECT_EQ(l.getRendererLight(), nullptr);
    registry.addInstanceToLight(l, i);
    EXPECT_EQ(lightsOf(i), (std::vector<kLightInstance*>{&l}));
    registry.removeLight(l);
    kRenderer::exchange(mine);
}
} // namespace
