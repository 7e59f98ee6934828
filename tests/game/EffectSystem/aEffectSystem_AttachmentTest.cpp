// Attachments riding on a parent in the prop tests' world: the model kept
// upright while the sound follows the full transform, the spawn cue and the
// idle loop while active, the model hidden at the end of a one-shot
// animation, the rows of tutorial prompts across the first camera's view,
// removal once detached, and the type data and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <gmock/gmock.h>

#include "support/kTestSupport_ArchetypeError.h"
#include "aPropSystem_PropSupport.h"
#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "game/EffectSystem/aEffectSystem_Attachment.h"
#include "game/EffectSystem/aEffectSystem_TutorialAttachment.h"

using namespace proptest;

namespace
{
// Defaults for the "Marker" type, one whole declaration per item, so that a test can swap or drop
// a single item by its name. The two cue names must match those SetUp() gives the scripted audio.
const char* const MARKER_ITEMS[] = {"string propElement = \"HERO.XML\";",
                                    "string animName = \"once\";",
                                    "bool looping = false;",
                                    "string soundCueNameSpawn = \"Ping\";",
                                    "string soundCueNameIdle = \"Hum\";",
                                    "bool keepDefaultRotation = true;"};
// start() gives every prompt type a propElement of its own, so the array here only marks the
// item's place in the text.
const char* const PROMPT_ITEMS[] = {"string[] propElement = {\"SHADOW.XML\"};",
                                    "string animName = \"Default\";", "bool looping = true;"};

// Walks the defaults, not the map: a replacement keeps its default's position, and a key that
// names no default is never read. An empty replacement leaves the item out, which is how the
// failure cases are made.
std::string typeText(const char* typeName, const char* const* items, std::size_t count,
                     const std::map<std::string, std::string>& replace)
{
    std::string text = objtest::ddfText(typeName);
    for (std::size_t i = 0; i < count; ++i)
        text += avatartest::declarationWith(items[i], replace);
    return text;
}

// For n = 2 this gives string[] propElement = {"SHADOW.XML", "SHADOW.XML"}; with a comma before
// each entry but the first.
std::string prompts(int n)
{
    std::string list = "string[] propElement = {";
    for (int i = 0; i < n; ++i)
        list += i ? ", \"SHADOW.XML\"" : "\"SHADOW.XML\"";
    return list + "};";
}

class AttachmentTest : public PropFixture
{
protected:
    void SetUp() override
    {
        PropFixture::SetUp();
        registerFactory_aAttachmentArchetype();
        registerFactory_aTutorialAttachmentArchetype();
        scriptedAudio.cues = {"Ping", "Hum"};
    }
    void TearDown() override
    {
        // The objects go first, then the camera leaves the level before it is deleted, so the
        // level never holds a pointer to a dead camera. The base fixture comes last because both
        // steps still use its manager and level.
        manager.clear();
        if (camera)
            propLevel.removeCamera(*camera, 0);
        delete camera;
        PropFixture::TearDown();
    }
    // The parent "P" at the position, the marker and prompt types (their
    // items replaced), every type loaded.
    void start(const std::map<std::string, std::string>& marker = {},
               const std::map<std::string, std::string>& prompt = {}, kVectorF3 parentAt = {})
    {
        std::map<std::string, std::string> ddfs = {
            {"Parent", objtest::ddfText("kTestThing")},
            {"Marker", typeText("aAttachment", MARKER_ITEMS, std::size(MARKER_ITEMS), marker)}};
        // One type per row length, "Prompts1" to "Prompts4", each listing as many models as its
        // number.
        for (int n = 1; n <= 4; ++n)
        {
            std::map<std::string, std::string> replace = prompt;
            // emplace does not overwrite, so a propElement passed in by the test wins, and then
            // all four types share it.
            replace.emplace("propElement", prompts(n));
            ddfs["Prompts" + std::to_string(n)] =
                typeText("aTutorialAttachment", PROMPT_ITEMS, std::size(PROMPT_ITEMS), replace);
        }
        setDDFs(ddftest::tFiles(ddfs.begin(), ddfs.end()));
        addRecord("Parent", "P", 1, parentAt);
        // A failed assertion leaves only start(), not the test that called it.
        ASSERT_EQ(startProps(), K_RESULT_SUCCEEDED) << initialiseError;
    }
    // Dereferenced without a check: valid only after start() has succeeded and until the parent is
    // destroyed.
    kGameObject& parent() { return *manager.getGameObject(kToken("P")); }
    // The offset is in the parent's frame. The cast is unchecked, so T has to be the class that
    // the named type makes; a null result stays null for the caller to test.
    template <class T> T* attach(const char* type, const kVectorF3& offset = {})
    {
        // Loading the type first separates a bad type, reported here with its error text, from an
        // attachment that fails to be made. It has to be EXPECT because the function returns a
        // value.
        EXPECT_NE(manager.loadArchetype(kToken(type)), nullptr) << manager.getLoadArchetypeError().c_str();
        kGameObject* made = parent().createAttachment(
            kToken(type), kToken("NONE"), kTransform(offset, 1.0f, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
        return static_cast<T*>(made);
    }
    // Compares addresses only and never reads through the pointer, so it may be asked about an
    // object already removed. Only ids 1 to 63 are searched; a test that makes more objects needs
    // a higher bound.
    bool alive(kGameObject* object)
    {
        for (std::int32_t id = 1; id < 64; ++id)
            if (manager.getGameObject(id) == object)
                return true;
        return false;
    }
    // A camera for player 0 whose view runs along the world's -x.
    void turnedCamera()
    {
        // The three axes must stay perpendicular and agree with each other: direction (-1, 0, 0)
        // crossed with up (0, 0, 1) gives right (0, 1, 0).
        kCameraParams params;
        params.m_right = kVectorF3(0.0f, 1.0f, 0.0f);
        params.m_direction = kVectorF3(-1.0f, 0.0f, 0.0f);
        params.m_up = kVectorF3(0.0f, 0.0f, 1.0f);
        // Owned by the fixture and deleted in TearDown(), so call this at most once in a test.
        camera = new kCamera();
        ASSERT_TRUE(camera->initialise(kToken("View"), params));
        propLevel.pushCamera(*camera, 0);
    }
    static std::vector<kVectorF3> positionsOf(const aTutorialAttachment& prompts)
    {
        std::vector<kVectorF3> positions;
        for (const kPropInstance* model : prompts.getModels())
            positions.push_back(model->getTransform().getTranslate());
        return positions;
    }
    kCamera* camera = nullptr;
};

// The sine and cosine of 45 degrees, half the turn: as z and w of a quaternion they make 90
// degrees about z, which takes +x to +y.
const float H = std::sqrt(0.5f);
const kQuatF4 QUARTER_TURN(0.0f, 0.0f, H, H);

TEST_F(AttachmentTest, AnUprightModelOnASpinningParentWhileTheSoundTurns)
{
    start();
    auto* marker = attach<aAttachment>("Marker", kVectorF3(2.0f, 0.0f, 1.0f));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getThunk("aAttachment"), -1);
    parent().setRotation(QUARTER_TURN);
    frame();
    const kTransform model = marker->getModel()->getTransform();
    // The quarter turn carries the offset (2, 0, 1) to (0, 2, 1). The position follows the
    // parent's rotation even though the model's own rotation, checked below, stays the identity.
    EXPECT_NEAR(model.x, 0.0f, 1e-5f);
    EXPECT_NEAR(model.y, 2.0f, 1e-5f);
    EXPECT_NEAR(model.z, 1.0f, 1e-5f);
    EXPECT_EQ(model.rotation, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
    const kTransform sound = scriptedAudio.lastTransform;
    EXPECT_NEAR(sound.y, 2.0f, 1e-5f);
    EXPECT_NEAR(sound.rotation.z, H, 1e-5f);
    EXPECT_NEAR(sound.rotation.w, H, 1e-5f);
    // Without the item's request the model turns with the parent.
    restart();
    start({{"keepDefaultRotation", "bool keepDefaultRotation = false;"}});
    marker = attach<aAttachment>("Marker", kVectorF3(2.0f, 0.0f, 1.0f));
    ASSERT_NE(marker, nullptr);
    parent().setRotation(QUARTER_TURN);
    frame();
    EXPECT_NEAR(marker->getModel()->getTransform().rotation.z, H, 1e-5f);
}

TEST_F(AttachmentTest, TheSpawnCueAndTheIdleLoopWhileActive)
{
    start();
    auto* marker = attach<aAttachment>("Marker");
    ASSERT_NE(marker, nullptr);
    // Clears what was logged while the marker was made, so the cues checked next belong to the
    // frame.
    scriptedAudio.take();
    frame();
    // A superset match accepts other log entries and either order of the two cues.
    EXPECT_THAT(scriptedAudio.take(), ::testing::IsSupersetOf({"play Ping", "play Hum"}));
    // The channel pointer is kept and its current sound read again after later updates, so the
    // same channel is seen both playing and released.
    const aAudioComponent::tLoopingSoundChannel* idle = marker->getAudioComponent()->getChannel(0);
    ASSERT_NE(idle, nullptr);
    frame();
    ASSERT_NE(idle->current, nullptr);
    // Out of every focus's reach the loop is let go.
    ktArray<kVectorF3> far;
    // The manager is updated directly instead of through frame(), so that the only focus is this
    // one, 500 units from the parent at the origin.
    far.add(kVectorF3(500.0f, 0.0f, 0.0f));
    manager.update(1.0f / 60.0f, far, nullptr);
    EXPECT_FALSE(marker->isActive());
    EXPECT_EQ(idle->current, nullptr);
}

TEST_F(AttachmentTest, AOneShotAnimationHidesTheModelAtItsEnd)
{
    // Both values run the same steps; only the looping model may still be visible at the end.
    for (const bool looping : {false, true})
    {
        SCOPED_TRACE(looping);
        start({{"looping", looping ? "bool looping = true;" : "bool looping = false;"}});
        auto* marker = attach<aAttachment>("Marker");
        ASSERT_NE(marker, nullptr);
        // The model may take some frames to load. The wait is capped at 30 so that a load that
        // never finishes fails the checks instead of hanging the test.
        for (int i = 0; i < 30 && marker->getModel()->getModelCount() == 0; ++i)
            frame();
        // "once" lasts half a second of the world's animation clock.
        step(0.25f);
        flush();
        EXPECT_NE(marker->getModel()->getPropertyMask() & kInstance::PROPERTY_VISIBLE, 0u);
        // With the first step this makes 0.75 seconds, clearly past the end at 0.5, where the
        // check above was made at 0.25.
        step(0.25f);
        step(0.25f);
        flush();
        EXPECT_EQ((marker->getModel()->getPropertyMask() & kInstance::PROPERTY_VISIBLE) != 0, looping);
        // Reaching the end hides the model but does not remove the attachment.
        EXPECT_TRUE(alive(marker));
        // The idle loop plays on.
        const aAudioComponent::tLoopingSoundChannel* idle = marker->getAudioComponent()->getChannel(0);
        ASSERT_NE(idle, nullptr);
        EXPECT_NE(idle->current, nullptr);
        restart();
    }
}

TEST_F(AttachmentTest, PromptRowsWithoutACamera)
{
    // Offsets along x from the parent, by number of prompts. Neighbours are 7.5 apart. Odd rows
    // have their middle prompt at -1, but even rows centre elsewhere, at 1.25 for two and -0.25
    // for four, so the values are written out instead of computed.
    const std::vector<std::vector<float>> rows = {
        {-1.0f}, {-2.5f, 5.0f}, {-8.5f, -1.0f, 6.5f}, {-11.5f, -4.0f, 3.5f, 11.0f}};
    for (int n = 1; n <= 4; ++n)
    {
        SCOPED_TRACE(n);
        start({}, {}, kVectorF3(3.0f, 1.0f, 0.0f));
        auto* row = attach<aTutorialAttachment>(("Prompts" + std::to_string(n)).c_str());
        ASSERT_NE(row, nullptr);
        // The parent's turn and scale change nothing of the row.
        parent().setTransform(kTransform(kVectorF3(3.0f, 1.0f, 0.0f), 2.0f, QUARTER_TURN));
        frame();
        const std::vector<kVectorF3> at = positionsOf(*row);
        // Has to stop the test on a mismatch, since the loop indexes the expected row by the same
        // i.
        ASSERT_EQ(at.size(), rows[n - 1].size());
        for (std::size_t i = 0; i < at.size(); ++i)
        {
            // For three prompts the x values are -5.5, 2 and 9.5. The attachment has no offset, so
            // the height of 2 comes from the row itself.
            EXPECT_NEAR(at[i].x, 3.0f + rows[n - 1][i], 1e-4f) << i;
            EXPECT_NEAR(at[i].y, 1.0f, 1e-4f) << i;
            EXPECT_NEAR(at[i].z, 2.0f, 1e-4f) << i;
            const kTransform t = row->getModels()[static_cast<std::int32_t>(i)]->getTransform();
            // The parent's scale of 2 would give 1.5 if it were passed on.
            EXPECT_EQ(t.scale, 0.75f);
            EXPECT_EQ(t.rotation, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
        }
        restart();
    }
}

TEST_F(AttachmentTest, PromptRowsRunAcrossTheFirstCamerasView)
{
    start();
    turnedCamera();
    auto* row = attach<aTutorialAttachment>("Prompts3");
    ASSERT_NE(row, nullptr);
    parent().setPosition(kVectorF3());
    frame();
    // The camera's right is the world's y: the row runs along y, 7.5 apart,
    // its middle prompt one unit from the attachment.
    const std::vector<kVectorF3> at = positionsOf(*row);
    ASSERT_EQ(at.size(), 3u);
    for (const kVectorF3& p : at)
    {
        // No spread along x, the axis a row uses when there is no camera.
        EXPECT_NEAR(p.x, 0.0f, 1e-4f);
        EXPECT_NEAR(p.z, 2.0f, 1e-4f);
    }
    // Absolute values let the row run either way: y of -8.5, -1, 6.5 and of 8.5, 1, -6.5 both
    // pass. The signed comparison at the end makes sure that it does not double back.
    EXPECT_NEAR(std::fabs(at[1].y), 1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(at[1].y - at[0].y), 7.5f, 1e-4f);
    EXPECT_NEAR(at[2].y - at[1].y, at[1].y - at[0].y, 1e-4f);
}

TEST_F(AttachmentTest, DetachedOrOrphanedAttachmentsGoAtTheNextUpdate)
{
    start();
    auto* marker = attach<aAttachment>("Marker");
    auto* row = attach<aTutorialAttachment>("Prompts2");
    ASSERT_NE(marker, nullptr);
    ASSERT_NE(row, nullptr);
    frame();
    // Detaching does not remove the object at once: it is still found until the next frame has
    // run.
    marker->detach();
    EXPECT_TRUE(alive(marker));
    frame();
    EXPECT_FALSE(alive(marker));
    // The row shares the parent but was not detached, so it must outlive the marker.
    EXPECT_TRUE(alive(row));
    // The parent's removal detaches the row.
    manager.destroyGameObject(parent());
    // Two frames are allowed here, one more than after a direct detach. From here on parent() must
    // not be called.
    frame();
    frame();
    EXPECT_FALSE(alive(row));
}

TEST_F(AttachmentTest, TypeItemsAndTheirFailures)
{
    for (const char* d : MARKER_ITEMS)
    {
        const std::string item = itemOf(d);
        // The type loads without this item; the last case of the test covers it.
        if (item == "keepDefaultRotation")
            continue;
        SCOPED_TRACE(item);
        // Starting still succeeds with the item left out, because the error only appears when the
        // type itself is loaded.
        start({{item, ""}});
        EXPECT_EQ(manager.loadArchetype(kToken("Marker")), nullptr);
        EXPECT_EQ(std::string(manager.getLoadArchetypeError().c_str()),
                  archetypetest::itemError("Marker", "Could not get item: " + item));
        restart();
    }
    for (const char* d : PROMPT_ITEMS)
    {
        const std::string item = itemOf(d);
        if (item == "propElement")
            continue;
        SCOPED_TRACE(item);
        start({}, {{item, ""}});
        EXPECT_EQ(manager.loadArchetype(kToken("Prompts1")), nullptr);
        EXPECT_EQ(std::string(manager.getLoadArchetypeError().c_str()),
                  archetypetest::itemError("Prompts1", "Could not get item: " + item));
        restart();
    }
    // The item is present this time, so the load gets past the lookup and fails at creating the
    // element, with a different error.
    start({{"propElement", "string propElement = \"\";"}});
    EXPECT_EQ(manager.loadArchetype(kToken("Marker")), nullptr);
    EXPECT_STREQ(manager.getLoadArchetypeError().c_str(), "Failed in creation of PropElement.");
    restart();
    // One model that cannot load fails the whole row.
    start({}, {{"propElement", "string[] propElement = {\"SHADOW.XML\", \"\"};"}});
    EXPECT_EQ(manager.loadArchetype(kToken("Prompts1")), nullptr);
    EXPECT_STREQ(manager.getLoadArchetypeError().c_str(), "Failed in creation of PropElement.");
    restart();
    // The object's own item: without it no attachment is made.
    start({{"keepDefaultRotation", ""}});
    // attach() itself expects the type to load, so a null here means that making the object
    // failed, not loading its type.
    EXPECT_EQ(attach<aAttachment>("Marker"), nullptr);
}
} // namespace
