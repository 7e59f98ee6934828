// Environment maps and geometry files. A geometry file's node holds its one
// geometry and nothing else: a node that also holds the environment map it
// casts is refused, with a reason that says where in the file. The map
// reaches geometry through a model file instead, as the record before the
// geometry, its projection current for where the file puts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_NDLGeometryData.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLModel.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_GeometryTestSupport.h"
#include "tests/engine/DisplaySystem/kDisplaySystem_TestSupport.h"

namespace
{

using GeometryEffectTest = dstest::RendererFixture;

kABCHeap& heap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

// An environment map 2 m east of where it hangs, parallel projection with
// the identity model projection.
NiTextureEffect* environmentMap()
{
    auto* effect = new NiTextureEffect();
    effect->SetTextureType(NiTextureEffect::ENVIRONMENT_MAP);
    effect->SetTextureCoordGen(NiTextureEffect::WORLD_PARALLEL);
    effect->SetTranslate(NiPoint3(2.0f, 0.0f, 0.0f));
    return effect;
}

// The offset the reason names, -1 when it names none.
long namedOffset(const std::string& reason)
{
    const std::size_t at = reason.find("offset ");
    long offset = -1;
    if (at == std::string::npos || std::sscanf(reason.c_str() + at, "offset %ld", &offset) != 1)
        return -1;
    return offset;
}

TEST_F(GeometryEffectTest, ANodeHoldingItsEnvironmentMapBesideTheGeometryIsRefusedSayingWhere)
{
    struct Case
    {
        const char* what;
        bool withMap;
        int geometries;
        const char* children;
    };
    const Case cases[] = {
        {"a geometry and the map it is cast", true, 1, "2 children"},
        {"two geometries", false, 2, "2 children"},
        {"two geometries and a map", true, 2, "3 children"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NiNodePtr node = new NiNode();
        for (int i = 0; i < c.geometries; ++i)
            node->AttachChild(dstest::Triangle());
        if (c.withMap)
        {
            NiTextureEffect* map = environmentMap();
            node->AttachChild(map);
            node->AttachEffect(map);
        }
        const std::vector<char> bytes = dstest::Nif({node});
        EXPECT_EQ(r().createGeometryData(bytes.data(), bytes.size(), kTokenPath("piece"), heap()), nullptr);
        const std::string reason = r().getLastDataError().c_str();
        EXPECT_NE(reason.find(c.children), std::string::npos) << reason;
        const long offset = namedOffset(reason);
        EXPECT_GT(offset, 0) << reason;
        EXPECT_LT(offset, static_cast<long>(bytes.size())) << reason;
    }

    NiNodePtr plain = new NiNode();
    plain->AttachChild(dstest::Triangle());
    const std::vector<char> bytes = dstest::Nif({plain});
    kABCGeometryData* p = r().createGeometryData(bytes.data(), bytes.size(), kTokenPath("piece"), heap());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<kNDLGeometryData*>(p)->getEffectState(), nullptr) << "no effect, no effect state";
    r().destroyGeometryData(p);
}

TEST_F(GeometryEffectTest, AModelFilesEnvironmentMapReachesItsGeometryWithItsProjectionCurrent)
{
    NiTextureEffectPtr map = environmentMap();
    NiTriShapePtr panel = dstest::Triangle();
    const std::vector<char> bytes = dstest::Nif({map, panel});
    kABCModelData* d = r().createModelData(bytes.data(), bytes.size(), kTokenPath("panel"), heap());
    ASSERT_NE(d, nullptr) << r().getLastDataError().c_str();
    const auto& model = *static_cast<kNDLModelData*>(d);
    ASSERT_EQ(model.getPieces().getCount(), 1);
    const kNDLGeometryData& g = *model.getPieces()[0];
    ASSERT_NE(g.getEffectState(), nullptr) << "the record's effect is dropped";
    NiTextureEffect* loaded = g.getEnvironmentMap();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTextureType(), static_cast<std::uint32_t>(NiTextureEffect::ENVIRONMENT_MAP));
    // World translation m - M R^T t / s with R = I, s = 1, t = (2, 0, 0).
    const NiPoint3& t = loaded->GetWorldProjectionTranslation();
    EXPECT_FLOAT_EQ(t.x, -2.0f) << "the effect's world data is not current";
    EXPECT_FLOAT_EQ(t.y, 0.0f);
    EXPECT_FLOAT_EQ(t.z, 0.0f);
    r().destroyModelData(d);
}

} // namespace
