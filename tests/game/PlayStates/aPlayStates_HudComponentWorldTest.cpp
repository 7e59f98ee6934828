// The HUD world: its staged load (paks over several frames, a failing pak,
// no file), files that do not load (missing, truncated, corrupt; text and
// binary), one archetype for records of the same name, skipped records, the
// prototypes, the layout's places and the settling after the load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "aPlayStates_HudTestSupport.h"

using namespace hudcomptest;

namespace
{
struct tStep
{
    bool done;
    keResult result;
};

class HudWorldTest : public HudFixture
{
protected:
    std::string fileText(const kTokenPath& path) { return path.asString('\\').c_str(); }
};

TEST_F(HudWorldTest, PaksTakeThreeFramesThenTheFileLoads)
{
    const kTokenPath path = writeHud("HUD.TXT", FULL_HUD);
    std::int32_t frame = 0;
    PakOwner first(frame, 5), second(frame, 5);
    aHudComponent hud;
    hud.initialise(path);
    hud.registerPakOwner(first);
    hud.registerPakOwner(second);
    hud.startLoadHud();
    const tStep expected[] = {
        {false, K_RESULT_SUCCEEDED}, // paks started
        {false, K_RESULT_WAITING},   {false, K_RESULT_WAITING},
        {false, K_RESULT_WAITING},   {false, K_RESULT_SUCCEEDED}, // paks loaded
        {false, K_RESULT_SUCCEEDED},                              // the file
        {false, K_RESULT_SUCCEEDED},                              // the elements
        {true, K_RESULT_SUCCEEDED},                               // paks let go
    };
    const float progress[] = {0.2f, 0.2f, 0.2f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (std::int32_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        ++frame;
        keResult result = K_RESULT_FAILED;
        float p = -1.0f;
        EXPECT_EQ(hud.updateLoad(result, p), expected[i].done);
        EXPECT_EQ(result, expected[i].result);
        EXPECT_FLOAT_EQ(p, progress[i]);
        // The file is read at the sixth call, not before.
        EXPECT_EQ(hud.getImp()->getWorld() != nullptr, i >= 5);
    }
    EXPECT_EQ(first.loads, 1);
    EXPECT_EQ(second.unloads, 1);
    EXPECT_EQ(hud.getImp()->getObjects().getObjectCount(), static_cast<std::int32_t>(FULL_HUD.size()));
    // Finished: nothing more runs and the result is left alone.
    keResult result = K_RESULT_WAITING;
    float p = -1.0f;
    EXPECT_TRUE(hud.updateLoad(result, p));
    EXPECT_EQ(result, K_RESULT_WAITING);
    EXPECT_EQ(first.unloads, 1);
}

TEST_F(HudWorldTest, AFailingPakFailsTheLoad)
{
    const kTokenPath path = writeHud("HUD.TXT", FULL_HUD);
    std::int32_t frame = 0;
    PakOwner good(frame, 0), bad(frame, 0);
    bad.loadSucceeds = false;
    aHudComponent hud;
    hud.initialise(path);
    hud.registerPakOwner(good);
    hud.registerPakOwner(bad);
    hud.startLoadHud();
    keResult result = K_RESULT_SUCCEEDED;
    float p = 0.0f;
    EXPECT_TRUE(hud.updateLoad(result, p));
    EXPECT_EQ(result, K_RESULT_FAILED);
    EXPECT_EQ(good.loads, 1);
    EXPECT_EQ(bad.loads, 1);
    EXPECT_EQ(hud.getImp()->getWorld(), nullptr);
}

TEST_F(HudWorldTest, NoFileFinishesAtOnce)
{
    aHudComponent hud;
    hud.initialise(kTokenPath());
    hud.startLoadHud();
    keResult result = K_RESULT_WAITING;
    float p = -1.0f;
    EXPECT_TRUE(hud.updateLoad(result, p));
    EXPECT_EQ(result, K_RESULT_WAITING);
    hud.levelLoadComplete();
    hud.tick(0.1f);
    EXPECT_EQ(hud.getImp()->getWorld(), nullptr);
}

TEST_F(HudWorldTest, FilesThatDoNotLoadLeaveAnEmptyHudAndSayWhere)
{
    // A good file of each form, then broken copies.
    const kTokenPath text = writeHud("GOOD.TXT", FULL_HUD);
    const kTokenPath binary = writeHud("GOOD.TBR", FULL_HUD);
    const std::string goodText = (temp / "GOOD.TXT"), goodBinary = (temp / "GOOD.TBR");
    const auto size = [](const std::string& f) { return std::filesystem::file_size(f); };
    std::filesystem::copy_file(goodBinary, temp / "SHORT.TBR");
    std::filesystem::resize_file(temp / "SHORT.TBR", size(goodBinary) / 2);
    std::filesystem::copy_file(goodText, temp / "SHORT.TXT");
    std::filesystem::resize_file(temp / "SHORT.TXT", size(goodText) / 2);
    {
        // A section name changed in the middle of the text.
        std::ifstream in(goodText);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = all.find("RecordManager");
        ASSERT_NE(at, std::string::npos);
        all.replace(at, 13, "RecordMangler");
        std::ofstream(temp / "BAD.TXT") << all;
    }
    const struct
    {
        const char* file;
        const char* where; // "offset" or "line"
    } cases[] = {
        {"SHORT.TBR", "offset"}, {"SHORT.TXT", "line"}, {"BAD.TXT", "line"}, {"MISSING.TXT", nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const kTokenPath path((temp / c.file).c_str());
        aHudComponent hud;
        hud.initialise(path);
        hud.startLoadHud();
        keResult result = K_RESULT_SUCCEEDED;
        float p = 0.0f;
        std::int32_t calls = 0;
        bool done = false;
        keResult fileResult = K_RESULT_FAILED;
        testing::internal::CaptureStderr();
        while (!done && calls < 10)
        {
            done = hud.updateLoad(result, p);
            if (++calls == 3)
                fileResult = result;
        }
        // The error holds the archive's first message; the reader printed
        // the others, the place among them.
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(done);
        EXPECT_EQ(fileResult, K_RESULT_SUCCEEDED_WITH_PROBLEMS);
        EXPECT_NE(result, K_RESULT_FAILED);
        const std::string said = hud.getImp()->getLoadError().c_str();
        EXPECT_EQ(said.find("Failed to load play state hud world " + fileText(path)), 0u) << said;
        if (c.where)
        {
            EXPECT_NE((said + printed).find(c.where), std::string::npos) << said << "\n" << printed;
        }
        EXPECT_EQ(hud.getImp()->getWorld(), nullptr);
        EXPECT_EQ(hud.getImp()->getObjects().getObjectCount(), 0);
        EXPECT_EQ(hud.getImp()->getHudIcon(), nullptr);
        // Play goes on with a HUD that shows nothing.
        hud.startPrimeHud();
        EXPECT_TRUE(hud.updatePrimeHud(0.0f, p));
        hud.levelLoadComplete();
        hud.viewportPlayerSet(0, kToken("hero"), true);
        hud.iconActiveSet(0, kToken("coin"), aHudLayoutType::tLocation::TOP_CENTRE, false, 0.0f);
        hud.tick(0.1f);
        EXPECT_TRUE(hud.getImp()->viewportGet(0)->getActive().isEmpty());
    }
    // The good files load, in both forms.
    for (const kTokenPath& good : {text, binary})
    {
        aHudComponent hud;
        EXPECT_TRUE(loadAll(hud, good));
        EXPECT_TRUE(hud.getImp()->getLoadError().isEmpty()) << hud.getImp()->getLoadError().c_str();
        EXPECT_EQ(hud.getImp()->getObjects().getObjectCount(), static_cast<std::int32_t>(FULL_HUD.size()));
    }
}

TEST_F(HudWorldTest, OneArchetypePerNameAndPrototypesByClass)
{
    aHudComponent hud;
    ASSERT_TRUE(loadAll(hud, writeHud("HUD.TXT", FULL_HUD)));
    const aHudComponentImp& imp = *hud.getImp();
    const aHudComponentWorldObjects& objects = imp.getObjects();
    // Twelve records, eleven archetype names: the two icons share one.
    EXPECT_EQ(objects.getArchetypeCount(), 11);
    // Settled after the load: three ticks of 0.001 s; a frame's tick runs
    // the world's clock on.
    EXPECT_NEAR(imp.getWorld()->getClock(), 0.003f, 1e-6f);
    hud.tick(0.25f);
    EXPECT_NEAR(imp.getWorld()->getClock(), 0.253f, 1e-6f);
    ASSERT_EQ(objects.getObjectCount(), 12);
    EXPECT_EQ(objects.getObject(3)->getArchetype(), objects.getObject(4)->getArchetype());
    EXPECT_STREQ(objects.getObjectRecord(4)->getName().str(), "icon2");
    // The first of each class.
    EXPECT_EQ(imp.getHudIcon(), objects.getObject(3));
    EXPECT_EQ(imp.getHudBarPower(), objects.getObject(0));
    EXPECT_EQ(imp.getHudBarHealth(), objects.getObject(1));
    EXPECT_EQ(imp.getHudRadar(), objects.getObject(2));
    EXPECT_EQ(imp.getHudFade(), objects.getObject(5));
    EXPECT_EQ(imp.getHudNif(), objects.getObject(6));
    EXPECT_EQ(imp.getHudBarBoss(), objects.getObject(7));
    EXPECT_EQ(imp.getHudReticule(), objects.getObject(8));
    // Layouts are counted among layouts only.
    EXPECT_EQ(imp.getHudLayout(0), objects.getObject(9));
    EXPECT_EQ(imp.getHudLayout(1), objects.getObject(10));
    EXPECT_EQ(imp.getHudLayout(2), objects.getObject(11));
    EXPECT_EQ(imp.getHudLayout(3), nullptr);
    // The health bar is a bar, never the power bar's prototype.
    EXPECT_NE(static_cast<void*>(imp.getHudBarHealth()), static_cast<void*>(imp.getHudBarPower()));
}

TEST_F(HudWorldTest, RecordsThatCannotBeMadeAreSkipped)
{
    // An unknown class and a DDF without a type name; the others are made.
    const tRecords records = {{"a", "HudUnknown"}, {"b", "HudIcon"}, {"c", "HudNoType"}, {"d", "LayoutBars"}};
    const kTokenPath path = writeHud("SOME.TXT", records);
    aHudComponent hud;
    hud.initialise(path);
    hud.startLoadHud();
    keResult result = K_RESULT_SUCCEEDED;
    float p = 0.0f;
    bool done = false;
    for (int i = 0; i < 10 && !done; ++i)
        done = hud.updateLoad(result, p);
    EXPECT_TRUE(done);
    EXPECT_NE(result, K_RESULT_FAILED);
    const aHudComponentWorldObjects& objects = hud.getImp()->getObjects();
    ASSERT_EQ(objects.getObjectCount(), 2);
    EXPECT_STREQ(objects.getObjectRecord(0)->getName().str(), "b");
    EXPECT_STREQ(objects.getObjectRecord(1)->getName().str(), "d");
}

TEST_F(HudWorldTest, PlacesCountAcrossLayoutsAndOnly32ClassesHaveBits)
{
    const tRecords records = {{"icons", "LayoutIcons"}, {"right", "LayoutRight"}, {"many", "LayoutMany"}};
    aHudComponent hud;
    const kTokenPath path = writeHud("LAYOUT.TXT", records);
    hud.initialise(path);
    // A name asked for before the layouts are known is never placed.
    aHudComponentLayout& layout = hud.getImp()->getLayout();
    kVectorF3 place;
    aHudLayoutType::tLocation::tEnum location = aHudLayoutType::tLocation::NONE;
    EXPECT_FALSE(layout.getLayoutData(kToken("aHudBarBoss"), 0, place, location));
    ASSERT_TRUE(loadAll(hud, path));
    ASSERT_EQ(layout.getLayoutCount(), 3);
    EXPECT_FALSE(layout.getLayoutData(kToken("aHudBarBoss"), 0, place, location));

    // Icons: three top centre, then one top right.
    const struct
    {
        std::int32_t n;
        float x;
        std::int32_t location;
    } icons[] = {{0, -0.1f, 1}, {1, 0.0f, 1}, {2, 0.1f, 1}, {3, -0.1f, 2}};
    for (const auto& c : icons)
    {
        SCOPED_TRACE(c.n);
        ASSERT_TRUE(layout.getLayoutData(kToken("aHudIcon"), c.n, place, location));
        EXPECT_FLOAT_EQ(place.x, c.x);
        EXPECT_EQ(location, c.location);
    }
    EXPECT_FALSE(layout.getLayoutData(kToken("aHudIcon"), 4, place, location));
    ASSERT_TRUE(
        layout.getLayoutLocationData(kToken("aHudIcon"), aHudLayoutType::tLocation::TOP_RIGHT, 0, place));
    EXPECT_FLOAT_EQ(place.x, -0.1f);
    EXPECT_FALSE(
        layout.getLayoutLocationData(kToken("aHudIcon"), aHudLayoutType::tLocation::TOP_RIGHT, 1, place));
    EXPECT_FALSE(
        layout.getLayoutLocationData(kToken("aHudIcon"), aHudLayoutType::tLocation::MIDDLE_CENTRE, 0, place));

    // aHudBarBoss and aHudIcon took bits 0 and 1; thirty more fit.
    for (int i = 0; i < 33; ++i)
    {
        SCOPED_TRACE(i);
        const kToken name(("class" + std::to_string(i)).c_str());
        const bool placed = layout.getLayoutData(name, 0, place, location);
        EXPECT_EQ(placed, i < 30);
        if (placed)
        {
            EXPECT_FLOAT_EQ(place.x, static_cast<float>(i));
            EXPECT_EQ(location, aHudLayoutType::tLocation::MIDDLE_CENTRE);
        }
    }
    std::uint32_t mask = 0;
    std::int32_t index = 0;
    layout.getFlagIndex(kToken("class31"), mask, index);
    EXPECT_EQ(index, 33);
    EXPECT_EQ(mask, 0u);
    layout.getFlagIndex(kToken("class29"), mask, index);
    EXPECT_EQ(index, 31);
    EXPECT_EQ(mask, 0x80000000u);
    EXPECT_EQ(layout.getLayoutMask(2) & 0x80000000u, 0x80000000u);
    EXPECT_EQ(layout.getLayoutMask(0), 0x2u);
}

TEST_F(HudWorldTest, SettlingAndTickingWithoutAWorldDoNothing)
{
    aHudComponent hud;
    hud.levelLoadComplete();
    hud.tick(1.0f);
    float p = 0.0f;
    hud.startPrimeHud();
    EXPECT_TRUE(hud.updatePrimeHud(0.0f, p));
    EXPECT_FLOAT_EQ(p, 1.0f);
}
} // namespace
