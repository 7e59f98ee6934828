// The world-UI data definitions: their own pak ("MDF_PAK.PAK") and record
// cache beside the game objects' DDF system, use counts, a change of folder,
// lookups by name in any case, inheritance through the world-UI pak, and
// damaged paks and files refused with the file and the place of the fault,
// and where a level finds its world UI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/DDFSystem/kDDFSystem_TestSupport.h"
#include "game/GuiSystem/aGuiSystem_WorldLevel.h"
#include "game/GuiSystem/aUiFaceDDFSystem.h"

namespace
{
using ddftest::pakBytes;

struct WorldUiDDFTest : ::testing::Test
{
    void SetUp() override
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        ASSERT_TRUE(kTextPakSystem::create("kTextPakSystem", heap));
        ASSERT_TRUE(kDDFSystem::create("kDDFSystem", heap));
        ASSERT_TRUE(aUiFaceDDFSystem::create("aUiFaceDDFSystem", heap));
        mdf().setPakDirectory("GAMEDATA\\WORLDUI", "");
        kDDFSystem::get()->setPakDirectory("GAMEDATA", "");
        // The game objects' pak has a file of the same name as a world-UI
        // file: records must never come from it.
        fill(*kDDFSystem::get(), {{"DDF\\PANEL.DDF", "int width = 99;"}});
        fill(mdf(), {{"MDF\\BASEPANEL.MDF", "int width = 3;\nfloat height = 2.5;"},
                     {"MDF\\PANEL.MDF", "inherits BasePanel;\noverride int width = 7;"},
                     {"MDF\\FONTS\\SMALLFONT.MDF", "string fontName = \"small\";"},
                     {"MDF\\BROKEN.MDF", "int width = 1;\nfloat height"}});
    }
    void TearDown() override
    {
        aUiFaceDDFSystem::destroy();
        kDDFSystem::destroy();
        kTextPakSystem::destroy();
    }
    static aUiFaceDDFSystem& mdf() { return *aUiFaceDDFSystem::get(); }
    template <class S> static void fill(S& system, const ddftest::tFiles& files)
    {
        const std::vector<char> bytes = pakBytes(files);
        auto* pak = static_cast<kTextPak*>(system.getDDFTextPak());
        ASSERT_NE(pak, nullptr);
        ASSERT_TRUE(pak->loadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size())));
    }
    const kDDFRecord* load(const char* name)
    {
        kString message;
        const kDDFRecord* record = mdf().loadDDFRecord(kToken(name), message, false);
        error = message.c_str();
        return record;
    }
    std::int32_t uses(const char* name) { return mdf().getImp().getUseCount(kToken(name)); }

    std::string error;
};

TEST_F(WorldUiDDFTest, OwnPakBesideTheGameObjectsPak)
{
    ASSERT_NE(mdf().getDDFTextPak(), nullptr);
    EXPECT_STREQ(static_cast<kTextPak*>(mdf().getDDFTextPak())->getPath().asString('\\').c_str(),
                 "GAMEDATA\\WORLDUI\\MDF_PAK.PAK");
    EXPECT_EQ(kTextPakSystem::get()->getTextPaks().getCount(), 2);
    EXPECT_TRUE(mdf().isPakLoaded());

    // Inheritance is resolved in the world-UI pak, and the same name in the
    // game objects' pak is not consulted.
    const kDDFRecord* panel = load("Panel");
    ASSERT_NE(panel, nullptr) << error;
    EXPECT_EQ(panel->getVariant(kToken("width"))->get<std::int32_t>(), 7);
    EXPECT_FLOAT_EQ(panel->getVariant(kToken("height"))->get<float>(), 2.5f);
    EXPECT_EQ(kDDFSystem::get()->getImp().getRecordCache().getCount(), 0u);
    mdf().releaseDDFRecord(*panel);

    ktArray<kToken> names;
    mdf().getDDFNameList(names);
    std::vector<std::string> listed;
    for (const kToken& name : names)
        listed.push_back(name.str());
    EXPECT_EQ(listed, (std::vector<std::string>{"BASEPANEL", "PANEL", "SMALLFONT", "BROKEN"}));
}

TEST_F(WorldUiDDFTest, RecordsAreSharedUntilTheLastRelease)
{
    const kDDFRecord* first = load("SmallFont");
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(load("SmallFont"), first);
    EXPECT_EQ(uses("SmallFont"), 2);
    mdf().releaseDDFRecord(*first);
    EXPECT_EQ(uses("SmallFont"), 1);
    EXPECT_EQ(first->getVariant(kToken("fontName"))->get<kToken>(), "small");
    mdf().releaseDDFRecord(*first);
    EXPECT_EQ(uses("SmallFont"), 0);
    EXPECT_EQ(mdf().getImp().getRecordCache().getCount(), 0u);
}

TEST_F(WorldUiDDFTest, NamesAreLookedUpInAnyCase)
{
    kTokenPath path;
    for (const char* name : {"smallfont", "SmallFont", "SMALLFONT"})
    {
        ASSERT_TRUE(mdf().getDDFPath(name, path)) << name;
        EXPECT_STREQ(path.asString('\\').c_str(), "MDF\\FONTS\\SMALLFONT.MDF");
    }
    EXPECT_FALSE(mdf().getDDFPath("SMALLFONT.MDF", path));
}

TEST_F(WorldUiDDFTest, ANewFolderReleasesTheOldPakAndItsRecords)
{
    const kDDFRecord* held = load("BasePanel");
    ASSERT_NE(held, nullptr);
    mdf().setPakDirectory("ELSEWHERE", "");
    EXPECT_EQ(kTextPakSystem::get()->getTextPaks().getCount(), 2);
    EXPECT_STREQ(static_cast<kTextPak*>(mdf().getDDFTextPak())->getPath().asString('\\').c_str(),
                 "ELSEWHERE\\MDF_PAK.PAK");
    EXPECT_EQ(mdf().getImp().getRecordCache().getCount(), 0u);
    // The record handed out stays readable until its user lets it go.
    EXPECT_EQ(held->getVariant(kToken("width"))->get<std::int32_t>(), 3);
    mdf().releaseDDFRecord(*held);
    // The new pak is not loaded yet.
    EXPECT_FALSE(mdf().isPakLoaded());
    EXPECT_EQ(load("BasePanel"), nullptr);
    EXPECT_EQ(error, "DDF Pak is not loaded.");
}

TEST_F(WorldUiDDFTest, DamagedFilesAndPaksNameTheFileAndPlace)
{
    EXPECT_EQ(load("Broken"), nullptr);
    EXPECT_NE(error.find("\"Broken\" Line #2"), std::string::npos) << error;
    EXPECT_EQ(mdf().getImp().getRecordCache().getCount(), 0u);

    // Every truncation of the pak is refused whole, naming the pak and the
    // offset where its data ran out.
    const std::vector<char> bytes = pakBytes({{"MDF\\A.MDF", "int a = 1;"}});
    auto* pak = static_cast<kTextPak*>(mdf().getDDFTextPak());
    for (std::size_t size = 0; size < bytes.size(); ++size)
    {
        EXPECT_FALSE(pak->loadBuffer(bytes.data(), static_cast<std::int32_t>(size))) << size;
        EXPECT_EQ(pak->getLoadMessage().find(0, "GAMEDATA\\WORLDUI\\MDF_PAK.PAK: "), 0)
            << pak->getLoadMessage().c_str();
        EXPECT_FALSE(mdf().isPakLoaded());
        EXPECT_GT(pak->getLoadMessage().find(0, " offset "), 0) << pak->getLoadMessage().c_str();
    }
    EXPECT_EQ(load("A"), nullptr);
    EXPECT_EQ(error, "DDF Pak is not loaded.");
}
// A level's world UI lies under the world-UI pak's folder at the level's own
// path, with the extension "TBR"; a level the disc has no such file for has
// none, and nothing is made without a pak folder.
TEST_F(WorldUiDDFTest, ALevelsWorldUiFileLiesUnderThePaksFolderAtTheLevelsPath)
{
    const struct
    {
        const char* level;
        const char* file;
    } cases[] = {
        {"LEVELS/G4TOWN.TBW", "GAMEDATA\\WORLDUI\\LEVELS\\G4TOWN.TBR"},
        {"LEVELS/STORY/ACT1.TBW", "GAMEDATA\\WORLDUI\\LEVELS\\STORY\\ACT1.TBR"},
        {"DEMO.TBR", "GAMEDATA\\WORLDUI\\DEMO.TBR"},
        {"LEVELS/", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(aUiFaceWorldLevel::recordFileFor(kTokenPath(c.level)).asString('\\').c_str(), c.file) << c.level;
    EXPECT_FALSE(aUiFaceWorldLevel::existsFor(kTokenPath("LEVELS/G4TOWN.TBW")));

    aUiFaceDDFSystem::destroy();
    EXPECT_TRUE(aUiFaceWorldLevel::recordFileFor(kTokenPath("LEVELS/G4TOWN.TBW")).isEmpty());
    aUiFaceWorldLevel level;
    kString why;
    EXPECT_FALSE(level.load(kTokenPath("LEVELS/G4TOWN.TBW"), why));
    EXPECT_STREQ(why.c_str(), "no world UI pak");
    EXPECT_EQ(level.getUi(), nullptr);
    ASSERT_TRUE(aUiFaceDDFSystem::create("aUiFaceDDFSystem", *kMemorySystem::get().getDefaultHeap()));
}

} // namespace
