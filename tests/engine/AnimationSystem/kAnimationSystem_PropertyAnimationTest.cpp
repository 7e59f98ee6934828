// Material and texture tracks played on a model's geometry groups: binding
// in the order the groups name their tracks, one registration per
// interpolator, calls in channel order, and only changed channels written.
#include "engine/AnimationSystem/kAnimationSystem_PropertyAnimation.h"
#include "kAnimationSystem_TestSupport.h"
#include "support/kTestSupport_RecordingRenderer.h"

namespace
{
using disctest::file;
using Log = std::vector<std::string>;

// One bone, two skinned groups and a rigid one: groups 0, 1 and 2.
animformat::Model threeGroups()
{
    animformat::Model m;
    m.bones = {{"root", animformat::IDENTITY, 255, 0}};
    m.skinned = {{animformat::IDENTITY, {0}}, {animformat::IDENTITY, {0}}};
    m.rigid = {{animformat::IDENTITY, 0}};
    return m;
}

// Track 0 a texture track, tracks 1 and 2 material tracks.
animformat::Clip looks()
{
    animformat::Clip c;
    c.boneMap = {255};
    c.textureMin = 0;
    c.textureMax = 2;
    // Rotation 255 -> 2, U offset 51 -> 0.4, no V offset or U scale, V scale
    // 255 -> 2; each one key.
    c.textures = {{{{{0}, {0}, {}, {}, {0}}}, {255, 51, 255}}};
    // Track 1: value 128, colour 0 white, colour 3 blue; one key each.
    animformat::PropertyTrack still{{{{0}, {0}, {}, {}, {0}}}, {128, 255, 255, 255, 0, 0, 255}};
    // Track 2: the value rising from 0 to 1 over the clip, colour 2 once.
    animformat::PropertyTrack rising{{{{0, 65535}, {}, {}, {100}, {}}}, {0, 255, 255, 0, 51}};
    c.materials = {still, rising};
    // Group 0 names track 2 first, then group 1 track 1; group 2 shares 2.
    c.materialMap = {2, 1, 2};
    c.textureMap = {255, 0, 255};
    return c;
}

struct Properties : animtest::PlaybackFixture
{
    Log log;
    rendertest::RecordingModelData data{kTokenPath("M")};
    rendertest::RecordingModel renderModel{log, 1, data};
    Log heard()
    {
        Log out;
        out.swap(log);
        return out;
    }
};

TEST_F(Properties, GroupsShareInterpolatorsAndOnlyChangesAreWritten)
{
    start({file("G.TMF", animformat::model(threeGroups())), file("L.TAF", animtest::clipFile(looks()))});
    kModel& model = *this->model("G.TMF");
    kPropertyAnimation animation(model);
    ASSERT_TRUE(animation.reset(*clip("L.TAF")));
    ASSERT_EQ(animation.getMaterialInterpolators().getCount(), 2);
    EXPECT_EQ(animation.getMaterialInterpolators()[0].getTrack(), 2u)
        << "bound in the order groups name tracks";
    EXPECT_EQ(animation.getMaterialInterpolators()[1].getTrack(), 1u);
    ASSERT_EQ(animation.getTextureInterpolators().getCount(), 1);

    EXPECT_TRUE(animation.update(0.5f, renderModel));
    EXPECT_EQ(heard(), (Log{
                           "model 1 registerGroup 0 2 -> 0",
                           "model 1 setValue 0 0 0.499992",
                           "model 1 setColour 2 0 1 0 0.2 1",
                           "model 1 registerGroup 1 -> 1",
                           "model 1 setValue 0 1 0.501961",
                           "model 1 setColour 0 1 1 1 1 1",
                           "model 1 setColour 3 1 0 0 1 1",
                           "model 1 registerGroup 1 -> 1",
                           "model 1 setTextureTransform 1 4 2",
                           "model 1 setTextureTransform 1 0 0.4",
                           "model 1 setTextureTransform 1 3 2",
                       }));
    EXPECT_EQ(animation.getMaterialInterpolators()[0].getGroupId(), 0u);
    // Later frames: no registration; constants are not written again.
    animation.update(0.75f, renderModel);
    EXPECT_EQ(heard(), (Log{"model 1 setValue 0 0 0.749996"}));
    animation.update(0.75f, renderModel);
    EXPECT_EQ(heard(), (Log{"model 1 setValue 0 0 0.749996"})) << "interpolating: written every frame";
}

TEST_F(Properties, TracksTheMapsDoNotNameStayUnbound)
{
    animformat::Clip c = looks();
    // No texture tracks at all, so the material tracks are 0 and 1; only
    // track 0 is named.
    c.materialMap = {255, 0, 255};
    c.textureMap = {255, 255, 255};
    c.textures.clear();
    c.materials[0].times[0].clear();
    c.materials[0].values = {255, 255, 255, 0, 0, 255};
    start({file("G.TMF", animformat::model(threeGroups())), file("U.TAF", animtest::clipFile(c))});
    kPropertyAnimation animation(*model("G.TMF"));
    ASSERT_TRUE(animation.reset(*clip("U.TAF")));
    EXPECT_EQ(animation.getTextureInterpolators().getCount(), 0);
    ASSERT_EQ(animation.getMaterialInterpolators().getCount(), 2);
    EXPECT_EQ(animation.getMaterialInterpolators()[1].getClip(), nullptr);
    animation.update(0, renderModel);
    EXPECT_EQ(heard(), (Log{"model 1 registerGroup 1 -> 0", "model 1 setColour 0 0 1 1 1 1",
                            "model 1 setColour 3 0 0 0 1 1"}));
}

} // namespace
