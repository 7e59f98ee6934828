// Models and texture entries: a model file's bones and groups as stored, a
// model with a mesh waiting for it, damaged model files refused with their
// place, and swaps and restorations of textures.
#include <cstring>

#include "engine/AnimationSystem/kAnimationSystem_Model.h"
#include "engine/AnimationSystem/kAnimationSystem_Texture.h"
#include "engine/DisplaySystem/kDisplaySystem_TestSupport.h"
#include "kAnimationSystem_TestSupport.h"
#include "support/kTestSupport_RecordingRenderer.h"

namespace
{
using animtest::Bytes;
using disctest::file;

// Three bones in a chain: the root's parent 255 means none, spine hangs from bone 0 and head from
// bone 1. The two skinned groups list two and three skin bones, {0, 1} and {2, 2, 1}, and the one
// rigid group sits on bone 2. Offsets and counts in the tests below rest on these sizes, so a bone
// or group added here shifts them. Only the spine's billboard mode varies.
animformat::Model threeBones(std::uint32_t billboard = 0)
{
    animformat::Model m;
    m.bones = {{"root", animformat::IDENTITY, 255, 0},
               {"spine", {1, 2, 3, 2, 0, 0, 0.6f, 0.8f}, 0, billboard},
               {"head", animformat::IDENTITY, 1, 0}};
    m.skinned = {{{0, 0, 1, 1, 0, 0, 0, 1}, {0, 1}}, {animformat::IDENTITY, {2, 2, 1}}};
    m.rigid = {{{5, 0, 0, 1, 0, 0, 0, 1}, 2}};
    return m;
}

struct Models : animtest::AnimationFixture
{
    // Assets go before the renderer that made their mesh and texture data, and the base fixture
    // goes last. Both destroy calls also run after tests that never called withRenderer.
    void TearDown() override
    {
        kAssetSystem::destroy();
        kRenderer::destroy();
        AnimationFixture::TearDown();
    }
    // The display renderer, which makes the mesh and texture assets' data.
    void withRenderer() { ASSERT_TRUE(kRenderer::create(*kMemorySystem::get().getDefaultHeap())); }
};

TEST_F(Models, BonesAndGroupsReadAsStored)
{
    start({file("A.TMF", animformat::model(threeBones())), file("B.TMF", animformat::model(threeBones(3)))});
    kModel model{kTokenPath("A.TMF")}, billboards{kTokenPath("B.TMF")};
    model.load();
    billboards.load();
    // load only starts the work; poll carries it to an end, so the model must not count as loaded
    // in between.
    EXPECT_FALSE(model.isLoaded()) << "still loading";
    ASSERT_TRUE(poll(model)) << model.getLoadMessage().c_str();
    ASSERT_TRUE(poll(billboards));
    EXPECT_EQ(model.getBoneCount(), 3u);
    EXPECT_EQ(model.getSkinnedGroupCount(), 2u);
    EXPECT_EQ(model.getRigidGroupCount(), 1u);
    EXPECT_EQ(model.getGroupCount(), 3u);
    EXPECT_STREQ(model.getBoneName(1), "spine");
    const kTransform spine = model.getBoneBindPose(1);
    // The eight stored floats are read as position, scale, then rotation: 1 2 3, 2, and 0 0 0.6
    // 0.8, a unit quaternion since 0.36 + 0.64 = 1.
    EXPECT_EQ(spine, kTransform(kVectorF3(1, 2, 3), 2, kQuatF4(0, 0, 0.6f, 0.8f)));
    EXPECT_EQ(model.getBoneParent(0), 255u);
    EXPECT_EQ(model.getBoneParent(2), 1u);
    EXPECT_EQ(model.getSkinnedGroupTransform(0).z, 1.0f);
    EXPECT_EQ(model.getRigidGroupTransform(0).x, 5.0f);
    EXPECT_EQ(model.getRigidGroupBone(0), 2);
    std::uint32_t count = 0;
    // The span covers every skinned group at once: two bytes from the first block and three from
    // the second, 5 in all.
    const unsigned char* skin = model.getSkinBones(count);
    ASSERT_EQ(count, 5u) << "both blocks, first start to last end";
    EXPECT_EQ(Bytes(skin, skin + count), (Bytes{0, 1, 2, 2, 1}));
    EXPECT_FALSE(model.hasBillboards());
    EXPECT_TRUE(billboards.hasBillboards());
    EXPECT_EQ(billboards.getBoneBillboardMode(1), 3u);

    model.unload();
    EXPECT_FALSE(model.isLoaded());
    EXPECT_EQ(model.getBoneCount(), 0u) << "nothing held after unload";
    // Unlike the bone count, which falls to 0, the billboard answer must outlive the file's data.
    billboards.unload();
    EXPECT_TRUE(billboards.hasBillboards()) << "kept across unload";
}

TEST_F(Models, AModelWithAMeshWaitsForIt)
{
    withRenderer();
    const std::vector<char> mesh = dstest::Nif({});
    start({file("A.TMF", animformat::model(threeBones())), file("A.NIF", Bytes(mesh.begin(), mesh.end())),
           file("BAD.NIF", Bytes{1, 2, 3})});
    // Without a mesh the model is loaded once its file parses; the same
    // file, already in memory, then parses at once for a model with a mesh,
    // which still waits for the mesh.
    kModel plain{kTokenPath("A.TMF")};
    plain.load();
    ASSERT_TRUE(poll(plain));
    EXPECT_EQ(plain.getMeshData(), nullptr);
    kModel model{kTokenPath("A.TMF"), kTokenPath("A.NIF")};
    model.load();
    // Parsed and loaded are separate states: the bones can be read already while isLoaded stays
    // false until the mesh arrives. A bone count above 0 is therefore no proof that the model is
    // ready.
    EXPECT_FALSE(model.isLoaded());
    EXPECT_EQ(model.getBoneCount(), 3u) << "parsed";
    ASSERT_TRUE(poll(model)) << model.getLoadMessage().c_str();
    EXPECT_NE(model.getMeshData(), nullptr);

    // A.TMF is sound here, yet the failed mesh fails the whole model. The parsed bones must go
    // too, so the count drops from 3 to 0, and the message names the mesh file, not the model
    // file.
    kModel broken{kTokenPath("A.TMF"), kTokenPath("BAD.NIF")};
    broken.load();
    EXPECT_FALSE(poll(broken));
    EXPECT_TRUE(broken.isFailed());
    EXPECT_EQ(broken.getBoneCount(), 0u) << "both assets returned";
    EXPECT_NE(std::string(broken.getLoadMessage().c_str()).find("BAD.NIF"), std::string::npos)
        << broken.getLoadMessage().c_str();
}

// A mesh file cut short inside its last object: the model's message keeps
// the scene file's own cause (the object, its class and the offset), not
// only that the mesh failed.
TEST_F(Models, ADamagedMeshKeepsItsCause)
{
    withRenderer();
    std::vector<char> mesh = dstest::TriangleNodeFile();
    // Dropping the last 12 bytes leaves the start of the file intact, so reading gets as far as an
    // object before it runs out.
    mesh.resize(mesh.size() - 12);
    start({file("A.TMF", animformat::model(threeBones())), file("CUT.NIF", Bytes(mesh.begin(), mesh.end()))});
    kModel model{kTokenPath("A.TMF"), kTokenPath("CUT.NIF")};
    model.load();
    EXPECT_FALSE(poll(model));
    const std::string message = model.getLoadMessage().c_str();
    EXPECT_NE(message.find("CUT.NIF: Corrupt NIF file: object "), std::string::npos) << message;
    EXPECT_NE(message.find("offset"), std::string::npos) << message;
}

// With withRenderer left out, a model that names a mesh must end as failed and not stay waiting
// for it.
TEST_F(Models, WithoutARendererTheMeshFails)
{
    start({file("A.TMF", animformat::model(threeBones())), file("A.NIF", Bytes{0})});
    kModel model{kTokenPath("A.TMF"), kTokenPath("A.NIF")};
    model.load();
    EXPECT_FALSE(poll(model));
    EXPECT_TRUE(model.isFailed());
}

void set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    animformat::put32(b, at, v);
}

// One way to break a sound model file. The name is both the path in the archive and the start of
// the expected message, so each case needs its own. The damage is a plain function pointer, so its
// lambdas can't capture anything.
struct BadModel
{
    const char* name;
    void (*damage)(Bytes&);
    const char* message;
};

// Each case changes the sound file so that one check refuses it, and the offset in the message
// points at the field at fault. Two cases guard against 32-bit wrap: 0x10000000 groups of 48 bytes
// come to 0x300000000, which wraps to 0, and a start of 0xFFFFFFF0 plus 48 wraps to 32; both would
// look in range. BONES asks for 32 + 5 * 80 = 432 bytes of 421. PARENT and LOOP make a bone its
// own parent, bone 1 and bone 0.
TEST_F(Models, DamagedFilesFailWithTheirPlace)
{
    // Bones at 32, skinned groups at 272, rigid at 368, skin blocks at 416.
    const BadModel cases[] = {
        {"SHORT.TMF", [](Bytes& b) { b.resize(31); }, "SHORT.TMF: offset 0: 31 bytes"},
        {"EMPTY.TMF", [](Bytes& b) { b.clear(); }, "EMPTY.TMF: "},
        {"MAGIC.TMF", [](Bytes& b) { b[0] = 'X'; }, "MAGIC.TMF: offset 0: not a model file"},
        {"V4.TMF", [](Bytes& b) { set32(b, 4, 4); }, "V4.TMF: offset 4: version 4"},
        {"MANY.TMF", [](Bytes& b) { set32(b, 8, 256); }, "MANY.TMF: offset 8: more than 255 bones"},
        {"BONES.TMF", [](Bytes& b) { set32(b, 8, 5); }, "BONES.TMF: offset 20: bone records past the end"},
        {"SKIN.TMF", [](Bytes& b) { set32(b, 12, 0x10000000); },
         "SKIN.TMF: offset 24: skinned-group records"},
        {"RIGID.TMF", [](Bytes& b) { set32(b, 28, 0xFFFFFFF0u); },
         "RIGID.TMF: offset 28: rigid-group records"},
        {"NAME.TMF", [](Bytes& b) { std::memset(&b[32 + 80], 'x', 32); }, "NAME.TMF: offset 112: bone name"},
        {"PARENT.TMF", [](Bytes& b) { set32(b, 32 + 80 + 64, 1); }, "PARENT.TMF: offset 176: parent"},
        {"LOOP.TMF", [](Bytes& b) { set32(b, 32 + 64, 0); }, "LOOP.TMF: offset 96: parent"},
        {"BLOCK.TMF", [](Bytes& b) { set32(b, 272 + 48 + 32, 1000); }, "BLOCK.TMF: offset 352: skin block"},
        {"SKINBONE.TMF", [](Bytes& b) { b[417] = 3; }, "SKINBONE.TMF: offset 417: skin bone"},
        // The second block moved one byte on: the byte left between the
        // blocks is still handed to the renderer.
        {"GAP.TMF",
         [](Bytes& b)
         {
             // The second block's start goes from 418 to 419, which leaves byte 418 in neither
             // block.
             set32(b, 272 + 48 + 36, 419);
             // Three bytes from 419 end at 422, one past the original 421, so the file grows by
             // one to keep the block itself in range. The added 1 is a valid bone, which leaves
             // the 7 at 418 as the only bad one.
             b.push_back(1);
             b[418] = 7;
         },
         "GAP.TMF: offset 418: skin bone"},
        {"GROUPBONE.TMF", [](Bytes& b) { set32(b, 368 + 32, 0x103); },
         "GROUPBONE.TMF: offset 400: group bone"},
    };
    const Bytes good = animformat::model(threeBones());
    // 32 header + 3 * 80 bones + 2 * 48 skinned + 48 rigid + 5 skin bytes = 421. If the layout
    // changes, this stops the test before the fixed offsets above damage the wrong fields.
    ASSERT_EQ(good.size(), 421u);
    std::vector<pakformat::File> files;
    for (const BadModel& c : cases)
    {
        // Damage is done to a fresh copy, so no case carries over into the next.
        Bytes b = good;
        c.damage(b);
        files.push_back(file(c.name, b));
    }
    start(files);
    for (const BadModel& c : cases)
    {
        kModel model{kTokenPath(c.name)};
        model.load();
        EXPECT_FALSE(poll(model)) << c.name;
        EXPECT_TRUE(model.isFailed()) << c.name;
        // A refused file must leave no bones behind, even where the damage lies after sound bone
        // records, as in GROUPBONE.
        EXPECT_EQ(model.getBoneCount(), 0u) << c.name;
        EXPECT_NE(std::string(model.getLoadMessage().c_str()).find(c.message), std::string::npos)
            << c.name << ": " << model.getLoadMessage().c_str();
    }
}

TEST_F(Models, TexturesSwapAFileOrRestoreWithoutLoading)
{
    withRenderer();
    const std::vector<char> image = dstest::Nif({dstest::Image(8, 8)});
    start({file("SKIN.NIF", Bytes(image.begin(), image.end())), file("JUNK.NIF", Bytes{9, 9})});
    // A token alone, with no path, makes a restoration: it counts as loaded from construction,
    // load changes nothing, and its replacement texture stays null.
    kTexture restore{kToken("body")};
    EXPECT_TRUE(restore.isRestoration());
    EXPECT_TRUE(restore.isLoaded()) << "nothing to load";
    restore.load();
    EXPECT_TRUE(restore.isLoaded());
    EXPECT_EQ(restore.getReplacementTexture(), nullptr);

    kTexture swap{kTokenPath("SKIN.NIF"), kToken("body")};
    EXPECT_FALSE(swap.isLoaded()) << "not asked for yet";
    swap.load();
    ASSERT_TRUE(poll(swap));
    ASSERT_NE(swap.getReplacementTexture(), nullptr);
    EXPECT_EQ(swap.getReplacementTexture()->getWidth(), 8u);
    // After unload the swap is back to its state before load, with no texture to hand out.
    swap.unload();
    EXPECT_FALSE(swap.isLoaded());
    EXPECT_EQ(swap.getReplacementTexture(), nullptr);

    kTexture junk{kTokenPath("JUNK.NIF"), kToken("body")};
    junk.load();
    EXPECT_FALSE(poll(junk));
    EXPECT_TRUE(junk.isFailed());
    EXPECT_NE(std::string(junk.getLoadMessage().c_str()).find("JUNK.NIF"), std::string::npos);
}

} // namespace

namespace
{
// The pieces a drawn actor hands its renderer model, taken from a loaded
// model file: the local transforms of its groups, then the skin span and the
// rigid groups' bones with the bone transforms.
TEST_F(Models, AModelFeedsARecordingRendererModel)
{
    start({file("A.TMF", animformat::model(threeBones()))});
    kModel model{kTokenPath("A.TMF")};
    model.load();
    ASSERT_TRUE(poll(model));
    rendertest::RecordingRenderer renderer;
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    kABCModelData* data = renderer.createModelData(nullptr, 0, kTokenPath("A.NIF"), heap);
    kABCModel* drawn = renderer.createModel(*data, heap);
    ktArray<kTransform> locals;
    // Skinned groups go in first and rigid ones after them, so the rigid group lands at index 2 of
    // the three local transforms. The checks on localTransforms[2] and the piece numbers below
    // rely on this order.
    for (std::uint32_t g = 0; g < model.getSkinnedGroupCount(); ++g)
        locals.add(model.getSkinnedGroupTransform(g));
    for (std::uint32_t g = 0; g < model.getRigidGroupCount(); ++g)
        locals.add(model.getRigidGroupTransform(g));
    drawn->setLocalTransforms(locals);
    ktArray<kTransform> bones;
    for (std::uint32_t b = 0; b < model.getBoneCount(); ++b)
        bones.add(model.getBoneBindPose(b));
    std::uint32_t skinCount = 0;
    const unsigned char* skin = model.getSkinBones(skinCount);
    // One bone index per rigid group, in group order; the final 1 passed to update is this array's
    // length.
    const unsigned char attach[] = {model.getRigidGroupBone(0)};
    drawn->update(kTransform(), bones, skin, skinCount, attach, 1);
    // Pieces 0 and 2 are the first skinned group and the rigid group; piece 1 is left out.
    ktArray<unsigned long> pieces;
    pieces.add(0);
    pieces.add(2);
    EXPECT_EQ(drawn->registerGroup(pieces), 0u);
    // Registering an equal list gives back the same index 0 and not a new one, though both calls
    // still appear in the log.
    EXPECT_EQ(drawn->registerGroup(pieces), 0u) << "the same list again";
    drawn->setValue(MATERIAL_VALUE_ALPHA, 0, 0.5f);
    renderer.renderModel(*drawn, true);
    // Models are numbered from 1 in the order created, matching "createModel 1" in the log. The
    // recorded values are read before destroyModel.
    const rendertest::RecordingModel& recorded = *renderer.model(1);
    EXPECT_EQ(recorded.localTransforms[2].x, 5.0f);
    EXPECT_EQ(recorded.skin, (Bytes{0, 1, 2, 2, 1}));
    EXPECT_EQ(recorded.attach, (Bytes{2}));
    EXPECT_EQ(recorded.boneTransforms[1].scale, 2.0f);
    // The model was created from the data, so it goes first and the data after it.
    renderer.destroyModel(drawn);
    renderer.destroyModelData(data);
    // The whole log is compared, so an extra, missing or reordered call fails the test. "update 3
    // 5 1" stands for three bones, five skin bytes and one rigid group's bone.
    EXPECT_EQ(renderer.log,
              (std::vector<std::string>{"createModelData A.NIF", "createModel 1 A.NIF",
                                        "model 1 setLocalTransforms 3", "model 1 update 3 5 1",
                                        "model 1 registerGroup 0 2 -> 0", "model 1 registerGroup 0 2 -> 0",
                                        "model 1 setValue 0 0 0.5", "renderModel 1 1", "destroyModel 1",
                                        "destroyModelData A.NIF"}));
}
} // namespace
