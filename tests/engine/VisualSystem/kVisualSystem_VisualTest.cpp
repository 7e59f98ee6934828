// Visual and procedural-geometry instances on a recording renderer: rings
// as levels of detail, placements that stay with their own paths, lights,
// masks and alpha layers, shared and dynamic geometry data, the records
// older files hold, and the replication message.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine/AssetSystem/kAssetSystem_Asset.h"
#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Element.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "engine/VisualSystem/kVisualSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "tests/support/kTestSupport_BigEndian.h"
#include "tests/support/kTestSupport_WorldRecordingRenderer.h"

namespace
{
kTransform at(float x, float y, float z)
{
    return kTransform(kVectorF3(x, y, z), 1.0f, kQuatF4(0, 0, 0, 1));
}

// A geometry asset that is loaded from the start with the given data.
class tAsset : public kAssetGeometry
{
public:
    // Sets the load state by hand, so no file is read: an element that asks for the asset finds it
    // loaded, or failed when the flag is set.
    tAsset(const char* path, kABCGeometryData* data, bool failed = false)
        : kAssetGeometry(kTokenPath(path), 0)
    {
        m_payload = data;
        m_loadState = failed ? NOT_LOADED : LOADED;
        m_loadError = failed ? ERROR_LOAD_FAILED : ERROR_NONE;
    }
    // The geometry data are members of the fixture, not property of the asset. The payload is
    // cleared so that the base destructor has no data to let go of.
    ~tAsset() override { m_payload = nullptr; }
};

// Hands out the test's assets by path; "REFUSED" cannot be started.
std::map<std::string, tAsset*>* g_assets = nullptr;
// The element's overrides have no access to the fixture, so both containers are reached through
// globals that SetUp points at the fixture's members.
std::vector<std::string>* g_returned = nullptr;

class tVisualElement : public kVisualElement
{
public:
    using kVisualElement::kVisualElement;

protected:
    kAssetGeometry* requestGeometry(const kTokenPath& path) override
    {
        // A path missing from the map gives null, which is how "REFUSED" works: no test adds it.
        auto it = g_assets->find(path.asString('\\').c_str());
        return it == g_assets->end() ? nullptr : it->second;
    }
    void returnGeometry(kAssetGeometry& asset) override
    {
        // Records the path and frees nothing, since the fixture owns the assets. Tests read the
        // list to see what was given back and in which order.
        g_returned->push_back(asset.getPath().asString('\\').c_str());
    }
};

struct Visuals : ::testing::Test
{
    // Declared first because the reference below is bound to its renderer, and because members are
    // destroyed in reverse order, which keeps the renderer alive longer than the data and assets.
    rectest::RecordingRendererScope scope;
    rectest::RecordingRenderer& r = scope.renderer;
    rectest::RecGeometryData dataA{1001}, dataB{1002}, dataC{1003};
    std::map<std::string, tAsset*> assets;
    std::vector<std::string> returned;
    // Owns the assets that the map points to. The pointers in the map stay good when this vector
    // grows, because growing moves the unique_ptrs and not the assets.
    std::vector<std::unique_ptr<tAsset>> owned;
    kWorld* world = nullptr;
    kVisualComponent* visuals = nullptr;

    void SetUp() override
    {
        g_assets = &assets;
        g_returned = &returned;
        for (auto [path, data] : {std::pair{"A", &dataA}, std::pair{"B", &dataB}, std::pair{"C", &dataC}})
        {
            owned.push_back(std::make_unique<tAsset>(path, data));
            assets[path] = owned.back().get();
        }
        // The factories are registered before any world exists, so that the record types can be
        // created by name when a test reads a file.
        registerFactory_kWorld();
        registerFactory_kVisualElement();
        registerFactory_kVisualInstance();
        registerFactory_kVisualComponent();
        registerFactory_kVisualSetup();
        registerFactory_kRingAssets();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), heap));
        ASSERT_TRUE(kVisualSystem::create(kString("kVisualSystem"), heap));
        kWorldSystem::get()->registerWorldableSystem(*kVisualSystem::get());
        // One viewer at the origin with rings of 10, 20 and 30.
        kViewerSetup viewers;
        // The first radius already exists and is overwritten, the other two are appended. An
        // instance 5 from the origin is then in ring 0, one at 15 in ring 1, one at 25 in ring 2
        // and one at 50 in none.
        viewers.getPebble(0)->getRadiuses()[0] = 10.0f;
        viewers.getPebble(0)->getRadiuses().add(20.0f);
        viewers.getPebble(0)->getRadiuses().add(30.0f);
        world = new kWorld();
        ASSERT_TRUE(world->initialise(viewers, kWorld::DEFAULT_WIDTH, kTokenPath()));
        // This world is made with new and not by the world system, so the visual system is
        // registered with it directly. Its component can be fetched only after that.
        world->registerWorldableSystem(*kVisualSystem::get());
        visuals = world->getWorldComponentAs<kVisualComponent>(*kVisualSystem::get());
        ASSERT_NE(visuals, nullptr);
    }
    void TearDown() override
    {
        // The world goes before the systems its components belong to. The globals are cleared last
        // because elements that go with the world may still give geometry back through them.
        delete world;
        kVisualSystem::destroy();
        kWorldSystem::destroy();
        g_assets = nullptr;
        g_returned = nullptr;
    }
    // Ticks the world and runs a whole sweep of its rings (which finds the
    // instances that left every ring), n times.
    void settle(int n = 4)
    {
        for (int i = 0; i < n; ++i)
        {
            // The tick comes first so that submitted moves and property changes are applied before
            // the sweep looks at the rings.
            world->tick(0.1f);
            kMainPebbleTask& sweep = world->getMainPebbleTask();
            sweep.resetTask();
            // A generous time allowance, so that the sweep is not cut short and one call covers
            // all of its stages.
            sweep.primeTimer(kTimer::toCounter(10.0));
            sweep.runStages();
        }
    }
    tVisualElement* element(const kVisualSetup& setup)
    {
        auto* e = new tVisualElement(*visuals);
        e->loadElement(setup);
        return e;
    }
    // The instance asks to be moved like a moving one, so that the pond
    // re-rings it at once.
    template <class T = kVisualInstance> T* place(kElement& e, const kTransform& t)
    {
        // The cast is unchecked, so T has to be the instance type this element creates: the
        // default for visual elements, kGeometryInstance for procedural ones.
        auto* i = static_cast<T*>(e.createInstance(t));
        i->submitPropertyChangeTransaction(kInstance::PROPERTY_MOVING, true);
        return i;
    }
    rectest::RecGeometry* geometry(kRenderableInstance& i, std::uint32_t n)
    {
        // Valid because the recording renderer makes all geometry in these tests. The index must
        // be below getGeometryCount().
        return static_cast<rectest::RecGeometry*>(i.getGeometry(n));
    }
};

// Builds one ring from pairs. Path n belongs to transform n, the pairing that the placement tests
// below try to upset.
kRingAssets ring(std::initializer_list<std::pair<const char*, kTransform>> items)
{
    kRingAssets r;
    for (const auto& item : items)
        r.add(kTokenPath(item.first), item.second);
    return r;
}

TEST_F(Visuals, RingsAreLevelsOfDetailAndAChangeKeepingTheDataKeepsTheGeometry)
{
    kVisualSetup setup;
    setup.m_radius = 2.0f;
    // Rings 0 and 1 use the same asset at different depths, while ring 2 uses two others. Going
    // from 0 to 1 can therefore keep the geometry, and going to 2 has to replace it.
    setup.m_rings.add(ring({{"A", at(0, 0, 1)}}));
    setup.m_rings.add(ring({{"A", at(0, 0, 2)}}));
    setup.m_rings.add(ring({{"B", at(0, 0, 0)}, {"C", at(0, 1, 0)}}));
    tVisualElement* e = element(setup);
    kVisualInstance* i = place(*e, at(5, 0, 0));
    EXPECT_EQ(i->getRadius(), 2.0f);
    EXPECT_EQ(i->getPropertyMask(), 0x1821Eu);
    settle();
    ASSERT_TRUE(i->isActive());
    EXPECT_EQ(i->getBuiltRing(), 0);
    ASSERT_EQ(i->getGeometryCount(), 1u);
    rectest::RecGeometry* g = geometry(*i, 0);
    EXPECT_EQ(g->data, &dataA);
    // The x of 5 comes from the instance and the z of 1 from ring 0's own placement, so both
    // transforms have been combined.
    EXPECT_EQ(g->world.getTranslate().x, 5.0f);
    EXPECT_EQ(g->world.getTranslate().z, 1.0f) << "the ring's placement first, then the instance's";
    EXPECT_EQ(g->alphaLayer, 0u);
    EXPECT_TRUE(g->culling);

    // Lights already on the instance light what it makes.
    rectest::RecLight light(7, kLight(), r.log);
    i->addLight(light);
    EXPECT_EQ(light.geometries, (std::vector<kABCGeometry*>{g}));

    // Cleared so that the empty log below proves that nothing was created, destroyed or relit by
    // the change of ring.
    r.log.clear();
    i->submitTransformTransaction(at(15, 0, 0));
    settle();
    EXPECT_EQ(i->getWantedRing(), 1);
    EXPECT_EQ(i->getBuiltRing(), 0) << "ring 1 uses the same data";
    ASSERT_EQ(i->getGeometryCount(), 1u);
    EXPECT_EQ(geometry(*i, 0), g);
    EXPECT_TRUE(r.log.empty());
    // Ring 1 asks for a z of 2, yet the kept geometry still has ring 0's 1: the change of ring
    // alone does not place it again. The next move does.
    EXPECT_EQ(g->world.getTranslate().z, 1.0f);
    i->submitTransformTransaction(at(16, 0, 0));
    settle();
    EXPECT_EQ(g->world.getTranslate().x, 16.0f);
    EXPECT_EQ(g->world.getTranslate().z, 2.0f)
        << "a move places it by the wanted ring, not the ring it was built for";

    i->submitTransformTransaction(at(25, 0, 0));
    settle();
    EXPECT_EQ(i->getBuiltRing(), 2);
    ASSERT_EQ(i->getGeometryCount(), 2u);
    EXPECT_EQ(geometry(*i, 0)->data, &dataB);
    EXPECT_EQ(geometry(*i, 1)->data, &dataC);
    EXPECT_EQ(geometry(*i, 1)->world.getTranslate().y, 1.0f);
    // The light followed the rebuild: it lists the two new geometries and no longer the destroyed
    // one.
    EXPECT_EQ(light.geometries, (std::vector<kABCGeometry*>{geometry(*i, 0), geometry(*i, 1)}));
    EXPECT_EQ(r.geometries.size(), 2u) << "the ring-0 geometry was destroyed";

    r.log.clear();
    i->render(kFrustum(), true);
    EXPECT_EQ(r.log, (std::vector<std::string>{
                         "render geometry " + std::to_string(geometry(*i, 0)->id) + " inside",
                         "render geometry " + std::to_string(geometry(*i, 1)->id) + " inside"}));

    // 50 is beyond the outermost radius of 30, so the instance is deactivated and gives up its
    // geometry. A built ring of -1 stands for none.
    i->submitTransformTransaction(at(50, 0, 0));
    settle();
    EXPECT_FALSE(i->isActive()) << "beyond the last ring";
    EXPECT_EQ(i->getGeometryCount(), 0u);
    EXPECT_EQ(i->getBuiltRing(), -1);
    // The light is still attached to the instance, but its list must not keep pointers to geometry
    // that is gone.
    EXPECT_TRUE(light.geometries.empty());
    EXPECT_TRUE(r.geometries.empty());

    // Occlusion culling follows the property.
    i->submitTransformTransaction(at(5, 0, 0));
    settle();
    i->submitPropertyChangeTransaction(kInstance::PROPERTY_OCCLUSION_CULLING, false);
    settle();
    ASSERT_EQ(i->getGeometryCount(), 1u);
    EXPECT_FALSE(geometry(*i, 0)->culling);
    // The light is a local of this test and ends before TearDown deletes the world, so the
    // instance must let go of it first.
    i->removeLight(light);
}

TEST_F(Visuals, EachGeometryKeepsThePlacementOfItsOwnPath)
{
    kVisualSetup setup;
    // The first path is refused, so B becomes geometry 0 and C geometry 1. Using the geometry's
    // number as an index into the ring's transforms would give them z 9 and 3 in place of 3 and 4.
    setup.m_rings.add(ring({{"REFUSED", at(0, 0, 9)}, {"B", at(0, 0, 3)}, {"C", at(0, 0, 4)}}));
    tVisualElement* e = element(setup);
    kVisualInstance* i = place(*e, at(1, 0, 0));
    settle();
    ASSERT_EQ(i->getGeometryCount(), 2u);
    EXPECT_EQ(geometry(*i, 0)->data, &dataB);
    EXPECT_EQ(geometry(*i, 0)->world.getTranslate().z, 3.0f);
    EXPECT_EQ(geometry(*i, 1)->world.getTranslate().z, 4.0f);
    // A move computes the placements again, a second chance to pair them wrongly, so the check is
    // repeated afterwards.
    i->submitTransformTransaction(at(2, 0, 0));
    settle();
    EXPECT_EQ(geometry(*i, 0)->world.getTranslate().z, 3.0f) << "moved, still with its own path's placement";
    EXPECT_EQ(geometry(*i, 1)->world.getTranslate().x, 2.0f);
    EXPECT_EQ(geometry(*i, 1)->world.getTranslate().z, 4.0f);
    // Counts the accepted assets and not the three paths listed, so index 2 is already out of
    // range and gives null. A negative ring is answered in the same way.
    EXPECT_EQ(e->getGeometryCount(0), 2);
    EXPECT_EQ(e->getGeometryData(0, 2), nullptr);
    EXPECT_EQ(e->getGeometryData(-1, 0), nullptr);
    EXPECT_FALSE(e->isRingValid(-1));
    EXPECT_FALSE(e->isRingValid(1));
}

// An asset that loads without geometry data is left out of the instance;
// the geometries after it keep their own paths' placements when built and
// after every move.
TEST_F(Visuals, AGeometryLeftOutForWantOfDataShiftsNoPlacement)
{
    // Unlike "REFUSED", this asset is handed out and reports itself loaded. It is found to have no
    // data when the geometry is built, a later point at which the numbering can slip.
    owned.push_back(std::make_unique<tAsset>("EMPTY", nullptr));
    assets["EMPTY"] = owned.back().get();
    // Each unused placement has a z of 7, and the wanted ones have z 0 and their own y. In the
    // second row C comes after the gap: if it slipped by one it would show y 5 and z 7 instead of
    // 2 and 0.
    const struct
    {
        kRingAssets ring;
        std::vector<rectest::RecGeometryData*> data; // of the geometries built
        std::vector<float> y;                        // their placements' y
    } rows[] = {
        {ring({{"EMPTY", at(0, 0, 7)}, {"B", at(0, 1, 0)}}), {&dataB}, {1.0f}},
        {ring({{"B", at(0, 1, 0)}, {"EMPTY", at(0, 5, 7)}, {"C", at(0, 2, 0)}}), {&dataB, &dataC}, {1.0f, 2.0f}},
    };
    for (const auto& row : rows)
    {
        kVisualSetup setup;
        setup.m_rings.add(row.ring);
        tVisualElement* e = element(setup);
        kVisualInstance* i = place(*e, at(5, 0, 0));
        settle();
        // The instance is placed at 5, so that pass checks the built state without a move. 6 and 4
        // are moves in both directions that stay within ring 0's radius of 10, so they place the
        // geometry again without a change of ring.
        for (float x : {5.0f, 6.0f, 4.0f})
        {
            if (x != 5.0f)
            {
                i->submitTransformTransaction(at(x, 0, 0));
                settle();
            }
            // Has to be an ASSERT: the loop below indexes by the expected count and would read
            // past the geometries if fewer were built.
            ASSERT_EQ(i->getGeometryCount(), row.data.size());
            for (std::uint32_t n = 0; n < row.data.size(); ++n)
            {
                const kVectorF3 p = geometry(*i, n)->world.getTranslate();
                EXPECT_EQ(geometry(*i, n)->data, row.data[n]);
                EXPECT_EQ(p.x, x) << "geometry " << n;
                EXPECT_EQ(p.y, row.y[n]) << "geometry " << n << " at x " << x;
                EXPECT_EQ(p.z, 0.0f) << "geometry " << n << " at x " << x;
            }
        }
    }
}

TEST_F(Visuals, AFailedAssetFailsTheElementsLoad)
{
    owned.push_back(std::make_unique<tAsset>("BAD", nullptr, true));
    assets["BAD"] = owned.back().get();
    kVisualSetup setup;
    setup.m_rings.add(ring({{"A", at(0, 0, 0)}}));
    setup.m_rings.add(ring({{"BAD", at(0, 0, 0)}}));
    tVisualElement* e = element(setup);
    // The failure is not reported by the first call, which just says that loading has begun. It
    // comes out at the update, and one bad asset in the second ring is enough to fail the whole
    // element.
    EXPECT_EQ(e->onAssetLoad(), kElement::ASSETS_LOADING);
    EXPECT_EQ(e->onAssetUpdateLoad(), kElement::LOAD_FAILED);
    // Forgets anything returned earlier, so the list below shows what releaseAssets itself gives
    // back: the good asset and the failed one, in ring order.
    returned.clear();
    e->releaseAssets();
    EXPECT_EQ(returned, (std::vector<std::string>{"A", "BAD"}));
    EXPECT_EQ(e->getGeometryCount(0), 0);
}

using Bytes = testsupport::BigEndianBytes;

TEST_F(Visuals, TheReplicationMessageCarriesTheSetup)
{
    kVisualSetup setup;
    setup.m_radius = 4.0f;
    setup.m_rings.add(ring({{"A", kTransform(kVectorF3(1, 2, 3), 0.5f, kQuatF4(0, 0, 0, 1))}}));
    tVisualElement* e = element(setup);
    ASSERT_TRUE(e->isReplicable());
    kSink sink;
    ASSERT_TRUE(e->generateReplicationMessage(sink, 7));
    Bytes expected;
    // The expected message is written by hand, byte by byte, so that a change in the format cannot
    // pass unnoticed. The third byte is the 7 given to generateReplicationMessage.
    expected.u8(5).u8(0).u8(7).str("kVisualSystem").u32(1);
    expected.u32(1).str("A"); // the paths as the sink writes a path array
    // One transform: the translation 1, 2, 3, then the rotation 0, 0, 0, 1, then the scale 0.5.
    // The last number, 4.0, is the element's radius. The order differs from the constructor's,
    // where the scale comes before the rotation.
    expected.u32(1).f(1).f(2).f(3).f(0).f(0).f(0).f(1).f(0.5f).f(4.0f);
    char* data = nullptr;
    std::int32_t size = 0;
    sink.getBuffer(&data, size);
    // The string is built with an explicit size because the message contains zero bytes, at which
    // a plain C string would end.
    EXPECT_EQ(std::string(data, static_cast<std::size_t>(size)), expected.s);
}

TEST_F(Visuals, ProceduralGeometryIsSharedUnlessDynamic)
{
    kGeometrySetup setup;
    setup.m_radius = 3.0f;
    setup.m_rings = 2;
    // The two elements differ in the dynamic flag alone, so any difference in how their instances
    // get data comes from it.
    kGeometryElement* shared = visuals->loadGeometryElement(setup);
    setup.m_dynamic = true;
    kGeometryElement* dynamic = visuals->loadGeometryElement(setup);
    ASSERT_TRUE(shared && dynamic);

    auto* a = place<kGeometryInstance>(*shared, at(1, 0, 0));
    auto* b = place<kGeometryInstance>(*shared, at(2, 0, 0));
    auto* d = place<kGeometryInstance>(*dynamic, at(3, 0, 0));
    EXPECT_EQ(a->getRadius(), 3.0f);
    EXPECT_EQ(a->getPropertyMask(), 0x1021Eu);
    // The data are made on activation, so there is nothing to lock until settle has run.
    EXPECT_FALSE(d->lockGeometry()) << "no data before it is active";
    settle();
    ASSERT_TRUE(a->isActive() && b->isActive() && d->isActive());
    EXPECT_EQ(a->getGeometryData(), b->getGeometryData());
    // Both instances of the shared element use the element's own data object, while the dynamic
    // instance has one to itself.
    EXPECT_EQ(a->getGeometryData(), shared->getSharedGeometryData());
    EXPECT_NE(d->getGeometryData(), nullptr);
    EXPECT_NE(d->getGeometryData(), a->getGeometryData());
    ASSERT_EQ(a->getGeometryCount(), 1u);
    rectest::RecGeometry* g = geometry(*a, 0);
    EXPECT_EQ(g->alphaLayer, 1u);
    EXPECT_EQ(g->world.getTranslate().x, 1.0f);
    EXPECT_TRUE(static_cast<rectest::RecGeometryData*>(a->getGeometryData())->generated);

    // Vertices are fetched between a successful lock and its unlock.
    ASSERT_TRUE(d->lockGeometry());
    d->getVertices();
    EXPECT_TRUE(d->unlockGeometry(true));

    r.log.clear();
    a->render(kFrustum(), false);
    EXPECT_EQ(r.log, (std::vector<std::string>{"render custom " + std::to_string(g->id)}));

    // Out of its rings: the shared data stays, the dynamic one goes.
    const auto* dynamicData = static_cast<rectest::RecGeometryData*>(d->getGeometryData());
    // The number is copied out now because the data object is destroyed below and the pointer must
    // not be followed after that.
    const int dynamicId = dynamicData->id;
    r.log.clear();
    a->submitTransformTransaction(at(50, 0, 0));
    d->submitTransformTransaction(at(50, 0, 0));
    settle();
    EXPECT_FALSE(a->isActive());
    EXPECT_EQ(a->getGeometryCount(), 0u);
    EXPECT_NE(shared->getSharedGeometryData(), nullptr);
    EXPECT_NE(std::find(r.log.begin(), r.log.end(), "destroy data " + std::to_string(dynamicId)),
              r.log.end());
    // Exactly one data object may be destroyed. A second entry would mean that the shared data
    // went too, although instance b is still using it.
    EXPECT_EQ(std::count_if(r.log.begin(), r.log.end(),
                            [](const std::string& s) { return s.rfind("destroy data", 0) == 0; }),
              1);
    d->submitTransformTransaction(at(4, 0, 0));
    settle();
    ASSERT_NE(d->getGeometryData(), nullptr);
    EXPECT_NE(static_cast<rectest::RecGeometryData*>(d->getGeometryData())->id, dynamicId)
        << "each activation makes fresh data";
}

std::string text(kScribe& writer)
{
    // The writer has to be closed before its bytes are taken, so that the text is complete.
    writer.close();
    const ktArray<char>& bytes = writer.getSavedBytes();
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(Visuals, OlderRecordsLoad)
{
    kVisualSetup setup;
    setup.m_radius = 6.0f;
    setup.m_rings.add(ring({{"A", at(1, 2, 3)}, {"B", at(4, 5, 6)}}));
    kScribe writer(kScribe::TEXT_WRITE);
    writer.transcribe("VisualSetup", setup);
    const std::string current = text(writer);
    SCOPED_TRACE(current);
    // The edits below search this text for fixed strings. Checking the current version first makes
    // a changed format fail here, with a clear cause.
    ASSERT_NE(current.find("kRingAssets Version: 3"), std::string::npos);

    // Reads one text into a setup and returns whether that succeeded. The reader is closed before
    // its messages are collected, so errors found while closing are included.
    auto read = [](const std::string& t, kVisualSetup& out, std::string& messages)
    {
        kScribe reader(static_cast<std::int32_t>(t.size()), t.data(), kScribe::TEXT_READ);
        reader.transcribe("VisualSetup", out);
        reader.close();
        for (const kString& m : reader.getErrorMessages())
            messages += std::string(m.c_str()) + "\n";
        return !reader.failed();
    };
    // Revision 2 names paths, revision 1 tokens: both get identity placements.
    const std::string two = R"(VisualSetup:
	kVisualSetup Version: 2
	Rings:
		Count: 1
		Item:
			kRingAssets Version: 2
			Assets:
				Count: 2
				Item:
					Path: "A"
				Item:
					Path: "B"
	Radius: 6.0
)";
    std::string one = two;
    // 22 is the length of the text being replaced, so just the version digit changes.
    one.replace(one.find("kRingAssets Version: 2"), 22, "kRingAssets Version: 1");
    // Swaps the five characters "Path:" for "String:" in front of each name and leaves the quoted
    // name alone.
    for (const char* name : {"\"A\"", "\"B\""})
        one.replace(one.find(std::string("Path: ") + name), 5, "String:");
    // Revision 1 of the setup has no radius.
    std::string setupOne = current;
    setupOne.replace(setupOne.find("kVisualSetup Version: 2"), 23, "kVisualSetup Version: 1");
    // Erases from the radius to the end of the text, which works because it is the last field of
    // the setup.
    setupOne.erase(setupOne.find("Radius:"));
    // The cast gives both list entries the same pointer type: one is not const and two is, and a
    // braced list needs a single type.
    for (const std::string* t : {&two, static_cast<const std::string*>(&one)})
    {
        kVisualSetup got;
        std::string messages;
        ASSERT_TRUE(read(*t, got, messages)) << messages << *t;
        ASSERT_EQ(got.m_rings.getCount(), 1);
        const kRingAssets& r0 = got.m_rings[0];
        ASSERT_EQ(r0.getCount(), 2);
        EXPECT_STREQ(r0.getPaths()[1].asString('\\').c_str(), "B");
        // Neither text holds transforms, yet there must be one per path, since a ring's paths and
        // transforms are paired by index.
        ASSERT_EQ(r0.getTransforms().getCount(), 2);
        EXPECT_EQ(r0.getTransforms()[1].getTranslate().x, 0.0f);
        EXPECT_EQ(r0.getTransforms()[1].getScale(), 1.0f);
        EXPECT_EQ(got.m_radius, 6.0f);
    }
    kVisualSetup got;
    std::string messages;
    ASSERT_TRUE(read(setupOne, got, messages)) << messages << setupOne;
    // A setup without a radius gets 10, not the 6 that was saved. The ring record in this text is
    // still version 3, so its placements are read: A keeps its z of 3.
    EXPECT_EQ(got.m_radius, 10.0f);
    EXPECT_EQ(got.m_rings[0].getTransforms()[0].getTranslate().z, 3.0f);

    // Unequal counts fail with the record named.
    std::string unequal = current;
    // The search starts at "Transforms:" so that the path count, which has the same text and comes
    // earlier, stays at 2.
    const std::size_t count = unequal.find("Count: 2", unequal.find("Transforms:"));
    unequal.replace(count, 8, "Count: 1");
    const std::size_t second = unequal.find("Item:", unequal.find("Item:", unequal.find("Transforms:")) + 1);
    unequal.erase(second, unequal.find("kVisualSetup") - second);
    std::string said;
    EXPECT_FALSE(read(unequal, got, said)) << unequal;
    // The message must give both counts, so that someone with a damaged file can find the record.
    EXPECT_NE(said.find("kRingAssets: 2 Paths but 1 Transforms before line"), std::string::npos) << said;
}
} // namespace

namespace
{
// Adds saving a whole world to text and loading it back through the world system, on top of the
// world and assets of the base fixture.
struct VisualFiles : Visuals
{
    std::string save(kWorld& w)
    {
        kScribe writer(kScribe::TEXT_WRITE);
        EXPECT_TRUE(kWorldSystem::get()->saveWorld(w, writer));
        return text(writer);
    }
    kWorld* load(const std::string& t, std::string& messages)
    {
        kScribe reader(static_cast<std::int32_t>(t.size()), t.data(), kScribe::TEXT_READ);
        kWorld* loaded = kWorldSystem::get()->loadWorld(reader);
        reader.close();
        for (const kString& m : reader.getErrorMessages())
            messages += std::string(m.c_str()) + "\n";
        // A world read from a failing text is not handed on. The caller gets null and finds the
        // reasons in the messages.
        return reader.failed() ? nullptr : loaded;
    }
};

TEST_F(VisualFiles, AnElementWithAMemoryGroupLoadsAndIsWrittenBackWithout)
{
    kVisualSetup setup;
    setup.m_radius = 7.0f;
    setup.m_rings.add(ring({{"A", at(0, 0, 1)}}));
    auto* e = new kVisualElement(*visuals);
    e->loadElement(setup);
    e->createInstance(at(1, 0, 0));
    // The new instance is flushed into the world's database before saving, so that the saved text
    // includes it.
    world->flushSceneDatabase();
    std::string t = save(*world);
    const std::size_t version = t.find("kVisualElement Version: 4");
    ASSERT_NE(version, std::string::npos) << t;
    // 25 is the length of the version text, so the record keeps its layout and just claims the
    // older version.
    t.replace(version, 25, "kVisualElement Version: 3");
    // The group follows the setup, at the element's own indent.
    const std::string tabs(version - (t.rfind('\n', version) + 1), '\t');
    const std::size_t after = t.find("Radius: 7", version);
    ASSERT_NE(after, std::string::npos) << t;
    const std::size_t lineEnd = t.find('\n', after);
    // Goes in just after the line with the radius, the last line of the setup.
    t.insert(lineEnd + 1, tabs + "MemoryGroup:\n" + tabs + "\tString: \"Level\"\n");
    std::string messages;
    kWorld* again = load(t, messages);
    ASSERT_NE(again, nullptr) << messages << t;
    again->flushSceneDatabase();
    ktArray<kInstance*> instances;
    again->getInstances(instances);
    ASSERT_EQ(instances.getCount(), 1);
    // Both bits of 0x18000 must be set. They are part of the 0x1821E that a newly created visual
    // instance has, so loading must not lose them.
    EXPECT_EQ(instances[0]->getPropertyMask() & 0x18000u, 0x18000u) << "receiver and culling after loading";
    auto* element = static_cast<kVisualElement*>(instances[0]->getElement());
    EXPECT_EQ(element->getSetup().m_radius, 7.0f);
    EXPECT_TRUE(element->isElementLoaded());
    const std::string written = save(*again);
    EXPECT_NE(written.find("kVisualElement Version: 4"), std::string::npos);
    // The group was accepted on reading but not kept: the element is written as version 4 again
    // and without it.
    EXPECT_EQ(written.find("MemoryGroup"), std::string::npos);
    // The loaded world came from the world system and is given back to it, unlike the fixture's
    // own world, which TearDown deletes.
    kWorldSystem::get()->releaseWorld(*again);
}
} // namespace
