// Geometry from a NIF buffer whose node casts an environment map on it: a
// file keeps an effect only as a child of the node, beside the geometry,
// and the map reaches the loaded leaf (an environment-mapped piece of a
// level is drawn with its map), its projection current for where the file
// puts it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLGeometryData.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using GeometryEffectTest = dstest::RendererFixture;

kABCGeometryData* loadNode(kNDLRenderer& r, NiNode* node)
{
    const std::vector<char> bytes = dstest::Nif({node});
    return r.createGeometryData(bytes.data(), bytes.size(), kTokenPath("piece"),
                                *kMemorySystem::get().getDefaultHeap());
}

// An environment map 2 m east of the node, parallel projection with the
// identity model projection, cast by the node on its children.
NiTextureEffect* environmentMap(NiNode& node)
{
    auto* effect = new NiTextureEffect();
    effect->SetTextureType(NiTextureEffect::ENVIRONMENT_MAP);
    effect->SetTextureCoordGen(NiTextureEffect::WORLD_PARALLEL);
    effect->SetTranslate(NiPoint3(2.0f, 0.0f, 0.0f));
    node.AttachChild(effect);
    node.AttachEffect(effect);
    return effect;
}

TEST_F(GeometryEffectTest, ANodesEnvironmentMapReachesTheLoadedGeometry)
{
    NiNodePtr node = new NiNode();
    node->AttachChild(dstest::Triangle());
    environmentMap(*node);
    kABCGeometryData* d = loadNode(r(), node);
    ASSERT_NE(d, nullptr) << "a geometry with its effect is refused";
    const auto& g = *static_cast<kNDLGeometryData*>(d);
    ASSERT_NE(g.getGeometry(), nullptr);
    ASSERT_NE(g.getEffectState(), nullptr) << "the node's effect is dropped";
    EXPECT_EQ(g.getGeometry()->GetEffectState(), g.getEffectState());
    NiTextureEffect* map = g.getEnvironmentMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetTextureType(), static_cast<std::uint32_t>(NiTextureEffect::ENVIRONMENT_MAP));
    // World translation m - M R^T t / s with R = I, s = 1, t = (2, 0, 0).
    const NiPoint3& t = map->GetWorldProjectionTranslation();
    EXPECT_FLOAT_EQ(t.x, -2.0f) << "the effect's world data is not current";
    EXPECT_FLOAT_EQ(t.y, 0.0f);
    EXPECT_FLOAT_EQ(t.z, 0.0f);
    r().destroyGeometryData(d);
}

// The map does not count as geometry, but it does not make up for it
// either: still exactly one geometry child. Other effects, which the
// loaded data would only point at, still refuse the file.
TEST_F(GeometryEffectTest, AnEnvironmentMapBesideTheGeometryLeavesTheOneGeometryRule)
{
    NiNodePtr noGeometry = new NiNode();
    environmentMap(*noGeometry);
    NiNodePtr twoGeometries = new NiNode();
    twoGeometries->AttachChild(dstest::Triangle());
    twoGeometries->AttachChild(dstest::Triangle());
    environmentMap(*twoGeometries);
    NiNodePtr projectedLight = new NiNode();
    projectedLight->AttachChild(dstest::Triangle());
    environmentMap(*projectedLight)->SetTextureType(NiTextureEffect::PROJECTED_LIGHT);
    EXPECT_EQ(loadNode(r(), noGeometry), nullptr) << "an environment map alone";
    EXPECT_EQ(loadNode(r(), twoGeometries), nullptr) << "two geometries and an environment map";
    EXPECT_EQ(loadNode(r(), projectedLight), nullptr) << "a geometry and a projected light";

    NiNodePtr plain = new NiNode();
    plain->AttachChild(dstest::Triangle());
    kABCGeometryData* p = loadNode(r(), plain);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<kNDLGeometryData*>(p)->getEffectState(), nullptr) << "no effect, no effect state";
    r().destroyGeometryData(p);
}

} // namespace
