// Lights in a world: the component's parts and lighting modes, lights that
// switch on with their activation, static lights that collect and re-test,
// dynamic lights that track their reach, and the light element's record and
// replication message.
#include <cstring>

#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "tests/engine/LightSystem/kLightSystem_TestSupport.h"
#include "tests/support/kTestSupport_BigEndian.h"

namespace
{
using namespace lighttest;

// Marks itself loaded in its constructor, so instances can hang on it without the element going
// through the component's loadElement.
class tElement : public kElement
{
public:
    explicit tElement(kWorldComponent& component) : kElement(component) { setStateFlags(ELEMENT_LOADED); }
};

// A lit instance that asks to be active whenever it is in a ring.
class tRingLit : public tLit
{
public:
    using tLit::tLit;
    // Only the sign of the new ring counts; the ring it came from is ignored. Both branches merely
    // submit a transaction, so the active state changes when the world flushes, not inside this
    // call.
    void ring(std::int32_t, std::int32_t newRing) override
    {
        if (newRing >= 0)
            submitActivationTransaction();
        else
            submitDeactivationTransaction();
    }
};

// Fixture with one initialised world, its light component and one loaded element. Only the world
// is deleted by hand; the component is fetched from it, and the tests never delete the element or
// the instances themselves.
struct LightWorld : DefaultLimits
{
    // Records what is asked of the renderer, so a test can read a light's renderer object as a
    // RecLight and count the live ones in scope.renderer.lights.
    rectest::RecordingRendererScope scope;
    kWorld* world = nullptr;
    kLightComponent* lights = nullptr;
    tElement* element = nullptr;

    void SetUp() override
    {
        DefaultLimits::SetUp();
        // The factories are registered before any system or world exists, and both systems are
        // created before the world, because the registrations below go through kWorldSystem::get()
        // and kLightSystem::get().
        registerFactory_kWorld();
        registerFactory_kLightElement();
        registerFactory_kLightInstance();
        registerFactory_kLightComponent();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), heap));
        ASSERT_TRUE(kLightSystem::create(kString("kLightSystem"), heap));
        kWorldSystem::get()->registerWorldableSystem(*kLightSystem::get());
        world = new kWorld();
        ASSERT_TRUE(world->initialise());
        // A baked tree whose root holds everything: world queries see every instance.
        world->getSphereView().setFinalized(true);
        world->getSphereView().getRoot().setSphere(kSphere(kVectorF3(0, 0, 0), 1000.0f));
        // The light system was registered with the world system above; here it is registered with
        // this one world, and the world's light component is then looked up by that system.
        world->registerWorldableSystem(*kLightSystem::get());
        lights = world->getWorldComponentAs<kLightComponent>(*kLightSystem::get());
        ASSERT_NE(lights, nullptr);
        element = new tElement(*lights);
    }
    void TearDown() override
    {
        // The world goes first, while the light system and the world system still exist; the
        // teardown runs in the reverse order of SetUp.
        delete world;
        kLightSystem::destroy();
        kWorldSystem::destroy();
        DefaultLimits::TearDown();
    }
    // Ticks the world and runs the light manager's re-tests and the sweep of
    // the dynamic light's task (when given), n times.
    void settle(int n = 4, kLightInstance* dynamic = nullptr)
    {
        // One pass is not enough for a new instance: pass 1 commits its insert, pass 2 rings and
        // activates it and queues it, and the manager's run in that same pass attaches its lights.
        // The default of four leaves room for that.
        for (int i = 0; i < n; ++i)
        {
            world->tick(0.1f);
            kLightManager& manager = *lights->getLightManager();
            manager.primeTimer(kTimer::toCounter(10.0));
            manager.runStages();
            // Looked up again in every pass, because the task comes and goes with the light's
            // activation. Without a dynamic light the sweep is skipped.
            if (kLightTask* task = dynamic ? manager.getLightTask(*dynamic) : nullptr)
            {
                // One whole sweep, as the task system runs a continuous task.
                task->resetTask();
                task->primeTimer(kTimer::toCounter(10.0));
                task->runStages();
            }
        }
    }
    kLightInstance* place(const kLight& light, const kVectorF3& p,
                          keLightUpdateMode mode = LIGHT_UPDATE_STATIC)
    {
        // A null element is passed on as a null instance, so a failed load shows up at the caller.
        kLightElement* e = lights->loadElement(light, true, mode);
        return e ? static_cast<kLightInstance*>(e->createInstance(at(p.x, p.y, p.z))) : nullptr;
    }
    // Only type and strength differ from a default light, so the reach stays at the default radius
    // of 5 that the distances in the tests are worked out from.
    kLightInstance* point(const kVectorF3& p, float strength = 0.5f,
                          keLightUpdateMode mode = LIGHT_UPDATE_STATIC)
    {
        kLight light;
        light.m_type = kLight::LIGHT_POINT;
        light.m_strength = strength;
        return place(light, p, mode);
    }
    // The lit bit makes the instance a candidate for lights. Its radius adds to a light's reach:
    // with the default of 1 and a reach of 5, it is lit up to a centre distance of 6.
    tRingLit* lit(const kVectorF3& p, float radius = 1.0f)
    {
        return new tRingLit(*element, at(p.x, p.y, p.z), radius,
                            kInstance::PROPERTY_LIT | kInstance::PROPERTY_MOVING);
    }
    // An instance without a collection counts as zero, the same as one with an empty collection. A
    // test that must tell the two apart has to ask the registry itself.
    std::int32_t lightCount(tRingLit* i)
    {
        const kLightCollection::tLightSet* set = lights->getRegistry()->getLightCollection(*i);
        return set ? set->getCount() : 0;
    }
    // False both when the instance has no collection and when the collection lacks this light.
    bool lights_(kLightInstance* l, tRingLit* i)
    {
        const kLightCollection::tLightSet* set = lights->getRegistry()->getLightCollection(*i);
        return set && set->exists(l);
    }
};

// The light stands at (1, 2, 3) with a reach of 5. The near instance is about 4.12 away, inside 5
// + 1, and the far one about 39.2. Both are settled before the light exists, so it is the light
// that has to collect them.
TEST_F(LightWorld, AnActiveLightHasAPlacedRendererLightAndAStaticOneCollectsWhatItReaches)
{
    tRingLit* near = lit(kVectorF3(3, 0, 0));
    tRingLit* far = lit(kVectorF3(40, 0, 0));
    settle();
    // The sine and cosine of 45 degrees are equal, so one value serves as both z and w of the
    // quaternion for a quarter turn about z.
    const float turn = std::sin(0.25f * 3.14159265f);
    kLight spot;
    spot.m_type = kLight::LIGHT_SPOT;
    kLightElement* e = lights->loadElement(spot, false, LIGHT_UPDATE_STATIC);
    auto* l = static_cast<kLightInstance*>(
        e->createInstance(kTransform(kVectorF3(1, 2, 3), 1.0f, kQuatF4(0, 0, turn, turn))));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getRadius(), 5.0f);
    EXPECT_EQ(l->getPropertyMask(), 0x200u);
    EXPECT_EQ(l->getRendererLight(), nullptr) << "not in the registry yet";
    settle();
    ASSERT_TRUE(l->isActive());
    auto* rl = static_cast<rectest::RecLight*>(l->getRendererLight());
    ASSERT_NE(rl, nullptr);
    EXPECT_EQ(rl->light.m_type, kLight::LIGHT_SPOT);
    EXPECT_EQ(rl->position.x, 1.0f);
    EXPECT_EQ(rl->position.z, 3.0f);
    EXPECT_NEAR(rl->direction.y, 1.0f, 1e-6f) << "the first row of a quarter turn about z";
    EXPECT_NEAR(rl->direction.x, 0.0f, 1e-6f);
    EXPECT_TRUE(lights_(l, near));
    EXPECT_FALSE(lights_(l, far));

    l->submitTransformTransaction(kTransform(kVectorF3(7, 0, 0), 1.0f, kQuatF4(0, 0, 0, 1)));
    settle();
    // Read through the pointer fetched before the move: the renderer light is updated in place,
    // not replaced. The near instance is now 4 away, still in reach.
    EXPECT_EQ(rl->position.x, 7.0f);
    EXPECT_TRUE(lights_(l, near)) << "a moved static light keeps its instances";

    l->submitDeactivationTransaction();
    // A single pass has to be enough for a deactivation to release the renderer light and detach
    // the instances.
    settle(1);
    EXPECT_EQ(l->getRendererLight(), nullptr);
    EXPECT_EQ(scope.renderer.lights.size(), 0u);
    EXPECT_EQ(lightCount(near), 0);
}

// Here the light is settled first and the instance arrives or moves afterwards, so attaching and
// detaching must come from the instance's own re-test and not from the light collecting.
TEST_F(LightWorld, InstancesAreReTestedAgainstStaticLightsWhenTheyMove)
{
    kLightInstance* l = point(kVectorF3(0, 0, 0));
    settle();
    // Reach 5, instance radius 1: exactly at 6 the spheres touch.
    tRingLit* i = lit(kVectorF3(6, 0, 0));
    settle();
    EXPECT_TRUE(lights_(l, i)) << "attached at the limit distance";
    // 6.01 is just over the limit of 5 + 1, so the pair must come apart.
    i->submitTransformTransaction(at(6.01f, 0, 0));
    settle();
    EXPECT_FALSE(lights_(l, i));
    i->submitTransformTransaction(at(2, 0, 0));
    settle();
    EXPECT_TRUE(lights_(l, i));

    // Clearing the lit bit detaches at once; setting it again waits for a move.
    i->submitPropertyChangeTransaction(kInstance::PROPERTY_LIT, false);
    settle();
    // Null, not merely empty: losing the lit bit removes the whole collection.
    EXPECT_EQ(lights->getRegistry()->getLightCollection(*i), nullptr);
    i->submitPropertyChangeTransaction(kInstance::PROPERTY_LIT, true);
    settle();
    // The property change alone does not queue the instance, however many passes run; the
    // transform below does.
    EXPECT_EQ(lightCount(i), 0);
    i->submitTransformTransaction(at(1, 0, 0));
    settle();
    EXPECT_TRUE(lights_(l, i));

    // An instance destroyed while queued leaves the queue.
    i->submitTransformTransaction(at(2, 0, 0));
    // Only the world ticks here. A settle would also run the manager, which empties the queue
    // before it can be counted.
    world->tick(0.1f);
    EXPECT_EQ(lights->getLightManager()->getQueuedCount(), 1);
    i->submitDestroyTransaction();
    world->tick(0.1f);
    EXPECT_EQ(lights->getLightManager()->getQueuedCount(), 0);
    // The light's side of the pairing must be gone too, or it would keep a pointer to a destroyed
    // instance.
    EXPECT_EQ(lights->getRegistry()->getInstanceCollection(*l)->getInstances().getCount(), 0u);
}

// A new instance goes dark for a frame, as a hero swapped in does: the flush
// that commits its insert gives it no ring, the next world tick's pond rings
// it and that tick's flush activates it, with no light yet; only the light
// manager's next run, a task slice (the next frame's), attaches the static
// light it stands in.
TEST_F(LightWorld, ANewInstanceHasNoLightUntilTheManagersRunAfterItsActivation)
{
    kLightInstance* l = point(kVectorF3(0, 0, 0));
    settle();
    tRingLit* i = lit(kVectorF3(2, 0, 0));
    // Ticks are made one at a time without settle, because settle runs the manager straight after
    // each tick and would hide the active but unlit state.
    world->tick(0.1f);
    EXPECT_FALSE(i->isActive()) << "inserted by this flush, rung by the next tick's pond";
    world->tick(0.1f);
    ASSERT_TRUE(i->isActive());
    EXPECT_EQ(lightCount(i), 0) << "activated, not lit";
    EXPECT_EQ(lights->getLightManager()->getQueuedCount(), 1);
    kLightManager& manager = *lights->getLightManager();
    manager.primeTimer(kTimer::toCounter(10.0));
    manager.runStages();
    EXPECT_TRUE(lights_(l, i));
    EXPECT_EQ(manager.getQueuedCount(), 0);
}

TEST_F(LightWorld, AReTestedInstanceKeepsTheFourStrongestStaticLights)
{
    // The strengths are unsorted, so keeping the first four or the last four placed would fail.
    // The limit of four keeps 0.3, 0.6, 0.5 and 0.4 and drops 0.1 and 0.2.
    const float strengths[] = {0.3f, 0.1f, 0.6f, 0.2f, 0.5f, 0.4f};
    std::vector<kLightInstance*> placed;
    for (float s : strengths)
        placed.push_back(point(kVectorF3(0, 0, 0), s));
    settle();
    tRingLit* i = lit(kVectorF3(1, 0, 0));
    settle();
    EXPECT_EQ(lightCount(i), 4);
    for (std::size_t k = 0; k < placed.size(); ++k)
        EXPECT_EQ(lights_(placed[k], i), strengths[k] >= 0.3f) << "strength " << strengths[k];
    // A stronger light placed later takes the weakest one's place at the next re-test.
    kLightInstance* strongest = point(kVectorF3(0, 0, 0), 0.9f);
    settle();
    // The small step leaves the instance well within reach of all the lights, about 1.12 from
    // them; its purpose is to queue the re-test.
    i->submitTransformTransaction(at(1, 0, 0.5f));
    settle();
    EXPECT_TRUE(lights_(strongest, i));
    EXPECT_FALSE(lights_(placed[0], i)) << "0.3 was the weakest of the four";
    EXPECT_EQ(lightCount(i), 4);
}

// Covers both ways a pair can change, the instance moving and the light moving. The limit is again
// 5 + 1: distances 20 and 26 are out of reach, 4 and 1 are within it.
TEST_F(LightWorld, ADynamicLightTracksItsReach)
{
    tRingLit* i = lit(kVectorF3(20, 0, 0));
    kLightInstance* l = point(kVectorF3(0, 0, 0), 0.5f, LIGHT_UPDATE_DYNAMIC);
    // The light is handed to settle so that its own task is swept as well; the manager's runs
    // alone would leave that task untouched.
    settle(4, l);
    ASSERT_NE(lights->getLightManager()->getLightTask(*l), nullptr);
    EXPECT_FALSE(lights_(l, i));
    i->submitTransformTransaction(at(4, 0, 0));
    settle(4, l);
    EXPECT_TRUE(lights_(l, i)) << "entered the light's ring";
    l->submitTransformTransaction(at(30, 0, 0));
    settle(4, l);
    EXPECT_FALSE(lights_(l, i)) << "the ring follows the light";
    l->submitTransformTransaction(at(3, 0, 0));
    settle(4, l);
    EXPECT_TRUE(lights_(l, i));
    l->submitDeactivationTransaction();
    settle(4, l);
    // Deactivation removes the task along with the attachments, so a task pointer must not be kept
    // across it.
    EXPECT_EQ(lights->getLightManager()->getLightTask(*l), nullptr);
    EXPECT_EQ(lightCount(i), 0);
}

// All three lights are in reach, at distances of 1, about 1.41 and about 2.24, so only the limit
// decides which stay. MAX_LIGHTS is read through the class, not the component, so a mode set here
// reaches beyond this world.
TEST_F(LightWorld, LightingModesChangeThePointLimitOfEveryInstance)
{
    tRingLit* i = lit(kVectorF3(1, 0, 0));
    kLightInstance* weak = point(kVectorF3(0, 0, 0), 0.2f);
    kLightInstance* strong = point(kVectorF3(0, 1, 0), 0.4f);
    kLightInstance* middle = point(kVectorF3(0, 2, 0), 0.3f);
    settle();
    EXPECT_EQ(lightCount(i), 3);
    // Takes effect inside the call: the counts are checked with no tick or manager run in between.
    // With a limit of 1 only the 0.4 light stays.
    lights->setLightingMode(kLightComponent::LIGHTING_PS2);
    EXPECT_EQ(kLightCollection::MAX_LIGHTS[kLight::LIGHT_POINT], 1);
    EXPECT_EQ(lightCount(i), 1);
    EXPECT_TRUE(lights_(strong, i));
    // Raising the limit cannot bring back the 0.2 and 0.3 lights, because their pairs were dropped
    // when the limit fell.
    lights->setLightingMode(kLightComponent::LIGHTING_DEFAULT);
    EXPECT_EQ(kLightCollection::MAX_LIGHTS[kLight::LIGHT_POINT], 4);
    EXPECT_EQ(lightCount(i), 1) << "only the pairs still attached are offered again";
    i->submitTransformTransaction(at(1, 0, 0.5f));
    settle();
    EXPECT_EQ(lightCount(i), 3) << "until the instance is re-tested";
    EXPECT_TRUE(lights_(weak, i) && lights_(middle, i));
    for (auto mode : {kLightComponent::LIGHTING_WII, kLightComponent::LIGHTING_PS2})
    {
        lights->setLightingMode(mode);
        EXPECT_EQ(kLightCollection::MAX_LIGHTS[kLight::LIGHT_AMBIENT], 1);
        EXPECT_EQ(kLightCollection::MAX_LIGHTS[kLight::LIGHT_DIRECTIONAL], 1);
    }
}

// The component has no shadow manager in this setup, so each shadow call has to cope with null.
// The results are fixed as well: update answers 1 and updateNextFace false.
TEST_F(LightWorld, WithoutShadowsTheShadowCallsDoNothing)
{
    EXPECT_EQ(lights->getShadowManager(), nullptr);
    kCameraParams camera;
    EXPECT_EQ(lights->update(camera), 1);
    EXPECT_FALSE(lights->updateNextFace());
    lights->tick(0.1f);
    lights->redistributeShadows();
    lights->clearAllShadows();
    ASSERT_NE(lights->getLightView(), nullptr);
    EXPECT_STREQ(lights->getLightView()->taskName(), "kLightView");
    kLightComponent loading;
    EXPECT_EQ(loading.getRegistry(), nullptr) << "a component made for loading waits for its post-load step";
}

using Bytes = testsupport::BigEndianBytes;

// Fixes the byte layout of the message: kind 3, the id with its high byte first, the system name,
// the light's type and values, and the update mode last. Changing the order or width of a field
// breaks both ends of the replication.
TEST_F(LightWorld, TheReplicationMessageCarriesTheSeed)
{
    kLightElement* e = lights->loadElement(kLight(), false, LIGHT_UPDATE_STATIC);
    ASSERT_TRUE(e->isReplicable());
    kSink sink;
    ASSERT_TRUE(e->generateReplicationMessage(sink, 0x1234));
    Bytes expected;
    expected.u8(3).u8(0x12).u8(0x34).str("kLightSystem").u32(0).f(5.0f);
    for (int c = 0; c < 3; ++c)
        expected.f(1).f(1).f(1).f(1);
    expected.f(0.5f).f(1.0f).f(0.0f).f(0.0f).f(0.0f).f(1.0f).u8(0).u32(0);
    char* data = nullptr;
    std::int32_t size = 0;
    sink.getBuffer(&data, size);
    // Built with an explicit size, because the message contains zero bytes at which a C string
    // would end.
    EXPECT_EQ(std::string(data, static_cast<std::size_t>(size)), expected.s);

    // The receiving side reads the same seed.
    kSink reader(data, size);
    unsigned char kind = 0;
    // The kind byte has to be taken off first, since the seed starts reading at the id.
    reader.sink(kind);
    kLightElementSeed seed;
    ASSERT_TRUE(seed.sink(reader));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(seed.id, 0x1234);
    EXPECT_STREQ(seed.systemName.c_str(), "kLightSystem");
    EXPECT_EQ(seed.light.m_radius, 5.0f);
    EXPECT_EQ(seed.light.m_spotExponent, 1.0f);

    // A received type or update mode that no light has fails the seed.
    const std::uint32_t bad[][2] = {{7, 0}, {0xFFFFFFFFu, 0}, {0, 3}};
    for (const auto& b : bad)
    {
        Bytes message;
        message.u8(3).u8(0x12).u8(0x34).str("kLightSystem").u32(b[0]).f(5.0f);
        for (int c = 0; c < 3; ++c)
            message.f(1).f(1).f(1).f(1);
        message.f(0.5f).f(1.0f).f(0.0f).f(0.0f).f(0.0f).f(1.0f).u8(0).u32(b[1]);
        kSink in(message.s.data(), static_cast<std::int32_t>(message.s.size()));
        unsigned char k = 0;
        in.sink(k);
        kLightElementSeed refused;
        EXPECT_FALSE(refused.sink(in)) << b[0] << " " << b[1];
    }
}

// Adds a round trip through the text form of a world, so a test can edit the saved text and load
// it again.
struct LightFiles : LightWorld
{
    // The writer is closed before its bytes are taken, and the text is copied out because the
    // writer ends with this function.
    std::string save()
    {
        kScribe writer(kScribe::TEXT_WRITE);
        EXPECT_TRUE(kWorldSystem::get()->saveWorld(*world, writer));
        writer.close();
        const ktArray<char>& bytes = writer.getSavedBytes();
        return std::string(bytes.begin(), bytes.end());
    }
    // Success is judged by the reader, not by the returned world: once the reader has failed the
    // result is null. Error messages are appended to the caller's string, one per line, in either
    // case.
    kWorld* load(const std::string& text, std::string& messages)
    {
        kScribe reader(static_cast<std::int32_t>(text.size()), text.data(), kScribe::TEXT_READ);
        kWorld* loaded = kWorldSystem::get()->loadWorld(reader);
        reader.close();
        for (const kString& m : reader.getErrorMessages())
            messages += std::string(m.c_str()) + "\n";
        return reader.failed() ? nullptr : loaded;
    }
};

TEST_F(LightFiles, ALightIsStoredWithAZeroDirectionAndReadBack)
{
    // Keeps the fixture's own element out of the file; no factory is registered here for its type,
    // and the light must be the only instance read back.
    element->setRegisteredForSaving(false);
    kLight light;
    light.m_type = kLight::LIGHT_SPOT;
    light.m_radius = 12.0f;
    light.m_diffuse = kColour(0.25f, 0.5f, 0.75f, 1.0f);
    light.m_linearAttenuation = 0.125f;
    light.m_spotAngle = 30.0f;
    kLightElement* e = lights->loadElement(light, true, LIGHT_UPDATE_DYNAMIC_IMMEDIATE);
    e->createInstance(at(1, 2, 3));
    // Commits the new instance's insert without a full tick, so that the world holds it when it is
    // saved.
    world->flushSceneDatabase();
    const std::string text = save();
    const std::size_t direction = text.find("Direction:");
    ASSERT_NE(direction, std::string::npos);
    // The search starts at the direction entry, so an X stored earlier in the text cannot satisfy
    // it.
    EXPECT_NE(text.find("X: 0.0", direction), std::string::npos);

    std::string messages;
    kWorld* again = load(text, messages);
    ASSERT_NE(again, nullptr) << messages;
    again->flushSceneDatabase();
    ktArray<kInstance*> instances;
    again->getInstances(instances);
    ASSERT_EQ(instances.getCount(), 1);
    auto* read = static_cast<kLightInstance*>(instances[0]);
    // The cast above is unchecked, so the type has to be confirmed before any member is read.
    ASSERT_TRUE(tessan_is_type<kLightInstance>(read));
    EXPECT_EQ(read->getLight().m_type, kLight::LIGHT_SPOT);
    EXPECT_EQ(read->getLight().m_radius, 12.0f);
    EXPECT_EQ(read->getLight().m_diffuse.g, 0.5f);
    EXPECT_EQ(read->getLight().m_linearAttenuation, 0.125f);
    EXPECT_EQ(read->getLight().m_spotAngle, 30.0f);
    EXPECT_TRUE(read->castsShadows());
    EXPECT_EQ(read->getUpdateMode(), LIGHT_UPDATE_DYNAMIC_IMMEDIATE);
    auto* component = again->getWorldComponentAs<kLightComponent>(*kLightSystem::get());
    ASSERT_NE(component, nullptr);
    EXPECT_NE(component->getRegistry(), nullptr) << "the post-load step made the parts";
    // A world that came from loadWorld goes back to the world system, unlike the fixture's world,
    // which is deleted directly.
    kWorldSystem::get()->releaseWorld(*again);

    struct Case
    {
        const char* from;
        const char* to;
        const char* says;
    };
    // The saved light is a spot in the immediate dynamic mode, so the text holds type 3 and mode
    // 2, the top of each range. 4 and 3 are the first values beyond, and -1 lies below.
    const Case cases[] = {
        {"Type: 3", "Type: 4", "type 4 is not a light type 0..3"},
        {"Type: 3", "Type: -1", "type -1 is not a light type 0..3"},
        {"Mode: 2", "Mode: 3", "3 is not an update mode 0..2"},
    };
    for (const Case& c : cases)
    {
        std::string bad = text;
        // Replaces the first match only. If the saved format changes and the text is not found,
        // replace throws for a position past the end.
        bad.replace(bad.find(c.from), std::strlen(c.from), c.to);
        std::string said;
        EXPECT_EQ(load(bad, said), nullptr) << c.to;
        // The message has to name the class, the refused value with its range, and a line in the
        // text.
        EXPECT_NE(said.find("kLightElement"), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("line "), std::string::npos) << said;
    }
}
} // namespace
