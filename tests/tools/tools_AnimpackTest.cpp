// The demo disc's actor as the build writes it: animpack's model and clips
// pass the engine's checks, and the actor's template names them and a mesh
// from objectmeshes with a piece for every group of the model, the body's
// skin fitted to the model's bones (without one the hero wearing the actor
// draws nothing).
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Animation.h"
#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "engine/AnimationSystem/kAnimationSystem_Template.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "scenegraph/main/NiMain_SkinData.h"
#include "scenegraph/main/NiMain_SkinPartition.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tests/support/kTestSupport_Paths.h"
#include "tests/support/kTestSupport_TempFolder.h"
#include "tests/tools/tools_AnimFiles.h"

namespace
{
using animfiles::read;

// The actor's template from the data folder.
void loadDemoActor(kAnimationTemplate& actor)
{
    const char* data = std::getenv("QUORVEL_DATA");
    ASSERT_NE(data, nullptr);
    const std::vector<unsigned char> xml = read(std::string(data) + "/main/ACTORS/DEMO.XML");
    kXmlDocument document;
    ASSERT_TRUE(document.LoadMemory(xml.size(), reinterpret_cast<const char*>(xml.data())));
    ASSERT_TRUE(actor.loadTemplate(document)) << actor.getLoadMessage().c_str();
}

TEST(Animpack, TheDemoActorIsWellFormed)
{
    kTestTempFolder folder("animpack");
    ASSERT_TRUE(folder.made());
    ASSERT_EQ(std::system((kTestPath("ANIMPACK") + " " + folder.path()).c_str()), 0);

    const std::vector<unsigned char> model = read(folder / "DEMO.TMF");
    kString message;
    ASSERT_TRUE(kModel::validate(model.data(), static_cast<std::uint32_t>(model.size()), message))
        << message.c_str();
    EXPECT_EQ(model[11], 7) << "six bones and the damage node";
    for (const char* name : {"IDLE.TAF", "WAVE.TAF", "JUMP.TAF", "ATTACK.TAF", "HIT.TAF", "DIE.TAF", "FALL.TAF"})
    {
        animfiles::expectWellFormedClip(read(folder / name), name);
    }

    kAnimationTemplate actor;
    ASSERT_NO_FATAL_FAILURE(loadDemoActor(actor));
    EXPECT_EQ(actor.getData()->m_modelFilename, kTokenPath("ACTORS/DEMO.TMF"));
    ASSERT_EQ(actor.getData()->getAnimationCount(), 7);
    EXPECT_EQ(actor.getData()->m_animationFilenames[1], kTokenPath("ACTORS/WAVE.TAF"));
    EXPECT_EQ(actor.getData()->m_animationFilenames[2], kTokenPath("ACTORS/JUMP.TAF"));
    EXPECT_EQ(actor.getData()->m_animationFilenames[3], kTokenPath("ACTORS/ATTACK.TAF"));
    EXPECT_EQ(actor.getData()->m_animationFilenames[4], kTokenPath("ACTORS/HIT.TAF"));
    EXPECT_EQ(actor.getData()->m_animationFilenames[5], kTokenPath("ACTORS/DIE.TAF"));
    EXPECT_EQ(actor.getData()->m_animationFilenames[6], kTokenPath("ACTORS/FALL.TAF"));
}

std::uint32_t be32(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
float beFloat(const std::vector<unsigned char>& b, std::size_t at)
{
    const std::uint32_t v = be32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

TEST(Animpack, TheDemoActorsMeshFitsItsModel)
{
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    kTestTempFolder folder("animpack-mesh");
    ASSERT_TRUE(folder.made());
    ASSERT_EQ(std::system((kTestPath("ANIMPACK") + " " + folder.path()).c_str()), 0);
    // objectmeshes writes the objects' meshes into its first folder and the
    // actor's into its second.
    ASSERT_EQ(std::system((kTestPath("OBJECTMESHES") + " " + folder.path() + " " + folder.path()).c_str()),
              0);

    kAnimationTemplate actor;
    ASSERT_NO_FATAL_FAILURE(loadDemoActor(actor));
    ASSERT_EQ(actor.getData()->m_meshFilename, kTokenPath("ACTORS/DEMO.NIF"));

    // The model: each bone's model-space position (the demo skeleton's rest
    // poses carry no turn and unit scale), the skinned group's skin list and
    // the group counts.
    const std::vector<unsigned char> model = read(folder / "DEMO.TMF");
    ASSERT_GT(model.size(), 32u);
    const std::uint32_t bones = be32(model, 8), skinnedGroups = be32(model, 12), rigidGroups = be32(model, 16);
    ASSERT_EQ(skinnedGroups, 1u);
    ASSERT_EQ(rigidGroups, 1u);
    std::vector<NiPoint3> bind(bones);
    for (std::uint32_t i = 0; i < bones; ++i)
    {
        const std::size_t at = be32(model, 20) + 80 * i + 32;
        ASSERT_EQ(beFloat(model, at + 28), 1.0f) << "bone " << i << " is turned";
        const NiPoint3 local(beFloat(model, at), beFloat(model, at + 4), beFloat(model, at + 8));
        const std::uint32_t parent = be32(model, at + 32);
        bind[i] = parent == 255 ? local : bind[parent] + local;
    }
    const std::size_t group = be32(model, 24);
    const std::uint32_t skinCount = be32(model, group + 32), skinAt = be32(model, group + 36);

    std::vector<unsigned char> mesh = read(folder / "DEMO.NIF");
    {
        NiStream stream;
        ASSERT_TRUE(stream.Load(reinterpret_cast<char*>(mesh.data()), static_cast<int>(mesh.size())));
        // The renderer's piece records, skinned groups first: (skin data,
        // skin partition, shape), then the hat's shape.
        ASSERT_EQ(stream.GetTopLevelObjectCount(), 4u);
        auto* skin = NiDynamicCast<NiSkinData>(stream.GetTopLevelObjectAt(0));
        ASSERT_NE(skin, nullptr);
        EXPECT_NE(NiDynamicCast<NiSkinPartition>(stream.GetTopLevelObjectAt(1)), nullptr);
        auto* body = NiDynamicCast<NiTriShape>(stream.GetTopLevelObjectAt(2));
        auto* hat = NiDynamicCast<NiTriShape>(stream.GetTopLevelObjectAt(3));
        ASSERT_NE(body, nullptr);
        ASSERT_NE(hat, nullptr);

        // One skin bone per entry of the skin list, each undoing its bone's
        // bind position, so the body stands in its bind pose unchanged.
        ASSERT_EQ(skin->GetBoneCount(), skinCount);
        const unsigned int vertices = body->GetModelData()->GetVertexCount();
        ASSERT_GT(vertices, 0u);
        std::vector<float> weight(vertices, 0.0f);
        for (std::uint32_t b = 0; b < skinCount; ++b)
        {
            SCOPED_TRACE(b);
            const NiSkinData::BoneData& bone = skin->GetBoneData()[b];
            const NiPoint3& expected = bind[model[skinAt + b]];
            EXPECT_FLOAT_EQ(bone.m_kSkinToBone.m_Translate.x, -expected.x);
            EXPECT_FLOAT_EQ(bone.m_kSkinToBone.m_Translate.y, -expected.y);
            EXPECT_FLOAT_EQ(bone.m_kSkinToBone.m_Translate.z, -expected.z);
            EXPECT_GT(bone.m_usVerts, 0) << "a bone that moves nothing";
            for (std::uint16_t w = 0; w < bone.m_usVerts; ++w)
            {
                ASSERT_LT(bone.m_pkBoneVertData[w].m_usVert, vertices);
                weight[bone.m_pkBoneVertData[w].m_usVert] += bone.m_pkBoneVertData[w].m_fWeight;
            }
        }
        for (unsigned int v = 0; v < vertices; ++v)
            EXPECT_FLOAT_EQ(weight[v], 1.0f) << "vertex " << v;

        // The one partition says what the skin data says: every skin bone,
        // each vertex (the map the identity) moved wholly by the bone that
        // names it in the skin data, and the shape's own triangles.
        auto* partition = NiDynamicCast<NiSkinPartition>(stream.GetTopLevelObjectAt(1));
        ASSERT_NE(partition, nullptr);
        ASSERT_EQ(partition->GetPartitionCount(), 1u);
        const NiSkinPartition::Partition& part = partition->GetPartitions()[0];
        ASSERT_EQ(part.m_usVertices, vertices);
        ASSERT_EQ(part.m_usBones, skinCount);
        ASSERT_EQ(part.m_usBonesPerVertex, 1u);
        ASSERT_EQ(part.m_usStrips, 0u);
        ASSERT_TRUE(part.m_pusBones && part.m_pusVertexMap && part.m_pfWeights && part.m_pucBonePalette &&
                    part.m_pusTriList);
        std::vector<int> boneOf(vertices, -1);
        for (std::uint32_t b = 0; b < skinCount; ++b)
            for (std::uint16_t w = 0; w < skin->GetBoneData()[b].m_usVerts; ++w)
                boneOf[skin->GetBoneData()[b].m_pkBoneVertData[w].m_usVert] = static_cast<int>(b);
        for (std::uint16_t b = 0; b < part.m_usBones; ++b)
            EXPECT_EQ(part.m_pusBones[b], b);
        for (unsigned int v = 0; v < vertices; ++v)
        {
            ASSERT_EQ(part.m_pusVertexMap[v], v);
            EXPECT_FLOAT_EQ(part.m_pfWeights[v], 1.0f) << "vertex " << v;
            EXPECT_EQ(part.m_pusBones[part.m_pucBonePalette[v]], boneOf[v]) << "vertex " << v;
        }
        const auto* shapeData = static_cast<const NiTriShapeData*>(body->GetModelData());
        ASSERT_EQ(part.m_usTriangles, shapeData->GetTriangleCount());
        EXPECT_TRUE(std::equal(part.m_pusTriList, part.m_pusTriList + 3u * part.m_usTriangles,
                               shapeData->GetTriList()))
            << "the partition's faces are the shape's";

        // The body reaches from the ground, half a unit (the height a
        // character rides above the floor) below the root, to the head; the
        // hat sits above its group's frame, in the head's.
        float low = 1e9f, high = -1e9f;
        for (unsigned int v = 0; v < vertices; ++v)
        {
            low = std::fmin(low, body->GetModelData()->GetVertices()[v].z);
            high = std::fmax(high, body->GetModelData()->GetVertices()[v].z);
        }
        EXPECT_FLOAT_EQ(low, -0.5f);
        EXPECT_GT(high, bind[model[skinAt + 2]].z) << "the head bone is within the body";
        EXPECT_GE(hat->GetModelData()->GetVertexCount(), 3u);
    }
    NiStaticDataManager::Shutdown();
}
} // namespace
