// Trace ribbons in a world with a visual component on a recording
// renderer: the ribbon's vertices, texture coordinates, triangles and
// render settings, the history ring fed and eroded, rows rebuilt in the
// owner's space oldest first, hiding at one row, and the choice of the
// current trace by name and power level.
#include <gtest/gtest.h>

#include <vector>

#include "engine/VisualSystem/kVisualSystem.h"
#include "engine/VisualSystem/kVisualSystem_Component.h"
#include "engine/VisualSystem/kVisualSystem_Geometry.h"
#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponent.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponentFoundation.h"
#include "aAvatarSystem_TraceItems.h"
#include "tests/support/kTestSupport_NullLevel.h"
#include "tests/support/kTestSupport_WorldRecordingRenderer.h"

namespace
{
// Builds trace components from a hand-made record and checks the ribbons down to the vertices the
// renderer's data receives. The fixture brings up the world and visual systems, loads three traces
// into a foundation and leaves initialising the component to each test. Transforms go in through
// addTraceTransform, update turns the stored rows into vertices in the owner's space, and settle
// ticks the world. A row is kept only while its trace is the current one, so setCurrentTrace has
// to come before feeding. The component must go before the world, and the world before the
// systems.
kTransform at(float x, float y, float z)
{
    kTransform t;
    t.setTranslate(kVectorF3(x, y, z));
    return t;
}

// Hands out whatever world it is given. Left at null it serves as the level without a world, which
// the last test expects initialise to refuse.
class tWorldLevel : public kNullGameLevel
{
public:
    kWorld* getWorld() override { return world; }
    kWorld* world = nullptr;
};

class Traces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factories are registered before the systems and the world are created. The world is
        // then initialised before the visual system is registered with it, and the foundation
        // comes last because it takes the finished world.
        registerFactory_kWorld();
        registerFactory_kVisualComponent();
        registerFactory_kGeometryInstance();
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kWorldSystem::create(kString("kWorldSystem"), heap));
        ASSERT_TRUE(kVisualSystem::create(kString("kVisualSystem"), heap));
        kWorldSystem::get()->registerWorldableSystem(*kVisualSystem::get());
        kViewerSetup viewers;
        viewers.getPebble(0)->getRadiuses()[0] = 1000.0f;
        world = new kWorld();
        ASSERT_TRUE(world->initialise(viewers, kWorld::DEFAULT_WIDTH, kTokenPath()));
        world->registerWorldableSystem(*kVisualSystem::get());
        level.world = world;

        avvistest::setTraceItems(record, {"hand", "hand", "foot"});
        kString error;
        ASSERT_TRUE(foundation.initialise(record, *world, error)) << foundation.getDiagnostic().c_str();
    }
    void TearDown() override
    {
        // Teardown runs against the order of SetUp. The component holds instances in this world,
        // so it is released first, then the world, then the visual system and the world system.
        component.reset();
        delete world;
        kVisualSystem::destroy();
        kWorldSystem::destroy();
    }
    // Ticks the world and sweeps its rings, so instances come and go.
    void settle(int n = 3)
    {
        for (int i = 0; i < n; ++i)
        {
            world->tick(0.1f);
            // The sweep task is reset and given its time before its stages run. This happens once
            // per tick, so settle(1) is one full frame.
            kMainPebbleTask& sweep = world->getMainPebbleTask();
            sweep.resetTask();
            sweep.primeTimer(kTimer::toCounter(10.0));
            sweep.runStages();
        }
    }
    // Works only after initialise, because it goes through the trace's instance. The cast is
    // unchecked and relies on the recording renderer installed by scope having made the geometry
    // data.
    rectest::RecGeometryData& data(std::int32_t trace)
    {
        return *static_cast<rectest::RecGeometryData*>(
            component->getTrace(trace).getInstance()->getGeometryData());
    }
    // Reads the flag from the instance itself, so it shows what the last update left there and not
    // merely what the ribbon's length would suggest.
    bool visible(std::int32_t trace)
    {
        return (component->getTrace(trace).getInstance()->getPropertyMask() & kInstance::PROPERTY_VISIBLE) !=
               0;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    rectest::RecordingRendererScope scope;
    kWorld* world = nullptr;
    tWorldLevel level;
    kItemArchetypeRecord record;
    aTraceComponentFoundation foundation;
    // Held by pointer so that TearDown can end the component while the world still exists. As a
    // plain member it would outlive the world.
    std::unique_ptr<aTraceComponent> component = std::make_unique<aTraceComponent>();
};

TEST_F(Traces, ARibbonIsRowsOfTheOutlineWithClampedTextureCoordinates)
{
    ASSERT_TRUE(component->initialise(at(0, 0, 0), foundation, level));
    ASSERT_EQ(component->traceCountGet(), 3);
    auto* element = static_cast<kGeometryElement*>(component->getTrace(0).getElement());
    const kGeometrySetup& setup = element->getSetup();
    // Four rows across an outline of two points give 4 * 2 = 8 vertices, with one texture
    // coordinate for each.
    ASSERT_EQ(setup.m_vertices.getCount(), 8);
    ASSERT_EQ(setup.m_textureCoords.getCount(), 8);
    // Vertex (r, c) at r * 2 + c; u along the outline, v down the rows.
    const float u[] = {0.01f, 0.99f};
    // Row r has v = 1 - r / 3, and the ends are clamped to 0.01 and 0.99. Row 0 would be 1 and
    // becomes 0.99, row 1 stays at 2/3, and row 3 would be 0 and becomes 0.01.
    const float v[] = {0.99f, 1.0f - 1.0f / 3.0f, 1.0f - 2.0f / 3.0f, 0.01f};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_FLOAT_EQ(setup.m_textureCoords[r * 2 + c].u, u[c]) << r << "," << c;
            EXPECT_FLOAT_EQ(setup.m_textureCoords[r * 2 + c].v, v[r]) << r << "," << c;
        }
    // Each pair of neighbouring rows makes two triangles, (2r, 2r+1, 2r+2) and (2r+3, 2r+2, 2r+1).
    // For r = 1 that is 2, 3, 4 and 5, 4, 3. Three row gaps give the six triangles.
    const std::vector<std::vector<int>> triangles = {{0, 1, 2}, {3, 2, 1}, {2, 3, 4},
                                                     {5, 4, 3}, {4, 5, 6}, {7, 6, 5}};
    ASSERT_EQ(setup.m_triangles.getCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        const kTriangleI3& t = setup.m_triangles[i];
        EXPECT_EQ((std::vector<int>{t.index1, t.index2, t.index3}), triangles[static_cast<std::size_t>(i)])
            << i;
    }
    // Radius, alpha, blend modes and emittance come straight from the record's items; the
    // emittance's g is the middle value of (1, 0.5, 0.25).
    EXPECT_EQ(setup.m_radius, 20.0f);
    EXPECT_TRUE(setup.m_dynamic);
    EXPECT_TRUE(setup.m_twoSided);
    EXPECT_FALSE(setup.m_writeToZ);
    EXPECT_EQ(setup.m_alpha, 0.5f);
    EXPECT_EQ(setup.m_srcBlend, 6);
    EXPECT_EQ(setup.m_destBlend, 0);
    EXPECT_EQ(setup.m_emittance.g, 0.5f);
    // The mask is compared after some ticks, so it is the instance's state in a running world that
    // counts.
    settle();
    // Not lit, no shadow, no reserved 0x10, no occlusion culling.
    EXPECT_EQ(component->getTrace(0).getInstance()->getPropertyMask(),
              kGeometryElement::INSTANCE_PROPERTIES & ~0x1001Cu);
}

TEST_F(Traces, OneRowOrOneColumnMakesNoTriangles)
{
    struct
    {
        std::int32_t rows, columns;
    } cases[] = {{1, 3}, {3, 1}, {1, 1}};
    // The triangle count is (rows - 1) * (columns - 1) * 2, so a 1 by 3 ribbon gives 0 * 2 * 2 =
    // 0. The vertices are still made, three in that case.
    for (const auto& c : cases)
    {
        aTraceComponentData ribbon;
        ASSERT_TRUE(ribbon.initialise(*world, kTransform(), c.rows, c.columns, 1.0f, kColour(), kTokenPath(),
                                      kTokenPath(), 5.0f, 6, 7));
        const kGeometrySetup& setup = static_cast<kGeometryElement*>(ribbon.getElement())->getSetup();
        EXPECT_EQ(setup.m_vertices.getCount(), c.rows * c.columns);
        EXPECT_EQ(setup.m_triangles.getCount(), 0);
        for (const kUVCoordF2& uv : setup.m_textureCoords)
        {
            // With a single column there is no span to divide by, so u is exactly 0, without the
            // clamp to 0.01 that wider ribbons get. The same holds for v with a single row.
            if (c.columns == 1)
            {
                EXPECT_EQ(uv.u, 0.0f);
            }
            if (c.rows == 1)
            {
                EXPECT_EQ(uv.v, 0.0f);
            }
        }
    }
}

TEST_F(Traces, AFedRibbonKeepsItsLastRowsAndErodesToHidden)
{
    ASSERT_TRUE(component->initialise(at(0, 0, 0), foundation, level));
    // The geometry data must have been generated before the test can size its vertex list, and
    // that takes ticks of the world.
    settle();
    // The recording renderer's data keeps no vertices of its own: give it
    // room for the ribbon's eight.
    ASSERT_TRUE(data(0).generated);
    data(0).vertices.setCount(8);
    // The component's own switch is still off here. Trace 0 is "swing" at level 1, so being
    // current already lets the row at x = 50 in.
    component->setCurrentTrace(kToken("swing"), 1, foundation);
    component->addTraceTransform(0, at(50, 0, 0));
    EXPECT_EQ(component->getTrace(0).getLength(), 1) << "a trace's own flag is enough to keep history";
    component->setActive(true);
    component->setTraceNodeActive(0, true);
    // Level 2 selects trace 1, so the next row offered to trace 0 is dropped and its length stays
    // 1 although its bone flag is on.
    component->setCurrentTrace(kToken("swing"), 2, foundation);
    component->addTraceTransform(0, at(50, 0, 0));
    EXPECT_EQ(component->getTrace(0).getLength(), 1) << "another trace is current: not fed";
    component->setCurrentTrace(kToken("swing"), 1, foundation);

    // Ten frames at x = 0 ... 9; the owner stands at z = 5.
    const kTransform owner = at(0, 0, 5);
    for (int frame = 0; frame < 10; ++frame)
    {
        // Feed, update, tick is the order of a frame. The ring holds four rows, so the early x =
        // 50 row and frames 0 to 5 are pushed out by the end.
        component->addTraceTransform(0, at(static_cast<float>(frame), 0, 0));
        component->update(owner, foundation);
        settle(1);
    }
    const aTraceComponentData& ribbon = component->getTrace(0);
    EXPECT_EQ(ribbon.getLength(), 4);
    // Index 0 is the newest row and index 3 the oldest, the opposite of the order in which the
    // vertices are laid out.
    EXPECT_EQ(ribbon.historyTransformGet(0).x, 9.0f);
    EXPECT_EQ(ribbon.historyTransformGet(3).x, 6.0f);
    // Rows oldest first, in the owner's space.
    ASSERT_EQ(data(0).vertices.getCount(), 8u);
    for (int r = 0; r < 4; ++r)
    {
        // Row r came from x = 6 + r, and the second outline point lies 1 further along. The owner
        // at z = 5 turns a world z of 0 into -5.
        EXPECT_FLOAT_EQ(data(0).vertices[static_cast<std::uint32_t>(r * 2)].x, 6.0f + static_cast<float>(r));
        EXPECT_FLOAT_EQ(data(0).vertices[static_cast<std::uint32_t>(r * 2 + 1)].x,
                        7.0f + static_cast<float>(r));
        EXPECT_FLOAT_EQ(data(0).vertices[static_cast<std::uint32_t>(r * 2)].z, -5.0f);
    }
    EXPECT_TRUE(visible(0));

    // Unfed: one row less a frame; rows past the length sit on the newest point.
    const bool shown[] = {true, true, false, false};
    const std::int32_t lengths[] = {3, 2, 1, 0};
    for (int frame = 0; frame < 4; ++frame)
    {
        // Eroding only shortens the history; the update after it rewrites the vertices and hides
        // the ribbon once the length has fallen to 1.
        component->erodeTraceTransform(0);
        component->update(owner, foundation);
        settle(1);
        EXPECT_EQ(ribbon.getLength(), lengths[frame]);
        EXPECT_EQ(visible(0), shown[frame]) << "frame " << frame;
        if (frame == 0)
        {
            // Length 3: rows 0 to 2 are x 7, 8, 9; row 3 repeats 9.
            EXPECT_FLOAT_EQ(data(0).vertices[0u].x, 7.0f);
            EXPECT_FLOAT_EQ(data(0).vertices[6u].x, 9.0f);
        }
    }
    EXPECT_FALSE(visible(1)) << "never fed: hidden from the first update";
}

TEST_F(Traces, TheCurrentTraceIsChosenByNameAndPowerLevel)
{
    ASSERT_TRUE(component->initialise(at(0, 0, 0), foundation, level));
    component->setActive(true);
    // All three traces are named "swing" and differ only in level, so level 2 picks index 1 and
    // nothing else.
    component->setCurrentTrace(kToken("swing"), 2, foundation);
    EXPECT_FALSE(component->getTraceActive(0));
    EXPECT_TRUE(component->getTraceActive(1));
    EXPECT_FALSE(component->getTraceActive(2));
    // No trace is called "kick", so the choice matches nothing and the trace that was current goes
    // off.
    component->setCurrentTrace(kToken("kick"), 2, foundation);
    EXPECT_FALSE(component->getTraceActive(1));
    // The switch gates them all and, switched off, clears the bone flags.
    component->setCurrentTrace(kToken("swing"), 3, foundation);
    // Trace 2 is now current and has its bone flag set, so both results below can only come from
    // switching the component off.
    component->setTraceNodeActive(2, true);
    component->setActive(false);
    EXPECT_FALSE(component->getTraceActive(2));
    EXPECT_FALSE(component->getTraceNodeActive(2));
}

TEST_F(Traces, NoTracesOrNoWorldMakesNoComponent)
{
    // A foundation that was never initialised has no traces, which is enough for a refusal even
    // though the level has a world. The second case turns this around, with good traces and a null
    // world.
    aTraceComponentFoundation empty;
    EXPECT_FALSE(component->initialise(kTransform(), empty, level));
    tWorldLevel nowhere;
    EXPECT_FALSE(component->initialise(kTransform(), foundation, nowhere));
}
} // namespace
