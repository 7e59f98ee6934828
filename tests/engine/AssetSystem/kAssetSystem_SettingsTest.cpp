/*
 * Tests how asset settings files are parsed, merged, counted and removed, and how XML documents
 * load from disc, from memory and as assets. Files go in through loadSettings and out through
 * unloadSettings, while the tests read the result from the settings singleton. Loads and unloads
 * have to be paired, because users are counted per path.
 */
#include <cstring>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "kAssetSystem_TestSupport.h"

namespace
{
using assettest::text;
using disctest::file;
using disctest::pattern;

// The second Asset keeps three of its six children: NoType.bin, Words.bin and Model.nif. Type 6, a
// missing Path and a differently named element each drop one. The last Asset has no Path, which
// leaves two settings in the file.
const char* const kFirst = R"(<?xml version="1.0"?>
<AssetSystem>
  <Asset Path="Shared.nif">
    <Prerequisite Path="First.tex" Type="4"/>
  </Asset>
  <Asset Path="Only\First.nif">
    <Prerequisite Path="NoType.bin"/>
    <Prerequisite Path="Six.bin" Type="6"/>
    <Prerequisite Type="1"/>
    <Prerequisite Path="Words.bin" Type="x3"/>
    <Other Path="Ignored.bin"/>
    <Prerequisite Path="Model.nif" Type="3"/>
  </Asset>
  <Asset>
    <Prerequisite Path="NoAsset.bin" Type="0"/>
  </Asset>
</AssetSystem>)";

// Defines Shared.nif again in other letter case with a different prerequisite, so a test can tell
// which file's definition is in use.
const char* const kSecond = R"(<AssetSystem>
  <Asset Path="SHARED.NIF"><Prerequisite Path="Second.tex" Type="4"/></Asset>
  <Asset Path="Only\Second.nif"/>
</AssetSystem>)";

struct Settings : assettest::AssetFixture
{
    void SetUp() override
    {
        AssetFixture::SetUp();
        start({file("FIRST.XML", text(kFirst)), file("SECOND.XML", text(kSecond)), file("BROKEN.XML", text("<A><B></A>")),
               file("IDLE.BIN", pattern(10))});
    }
    kAssetSettings& settings() { return *ktSingleton<kAssetSettings>::get(); }
    // A path without an entry is recorded as a test failure and yields an empty list; an entry
    // without prerequisites also yields an empty list but passes.
    ktArray<kAssetSettings::kPrerequisite> prerequisites(const char* path)
    {
        ktArray<kAssetSettings::kPrerequisite> list;
        EXPECT_TRUE(settings().getPrerequisites(kTokenPath(path), list)) << path;
        return list;
    }
};

TEST_F(Settings, EntriesAreReadInFileOrderAndBadOnesSkipped)
{
    assets->loadSettings(kTokenPath("FIRST.XML"));
    // Slash direction and letter case differ from the file's text, yet the lookup still matches.
    const auto list = prerequisites("only/first.NIF");
    ASSERT_EQ(list.getCount(), 3);
    EXPECT_EQ(list[0].path, kTokenPath("NOTYPE.BIN"));
    EXPECT_EQ(list[0].type, 0u) << "a missing Type is a blob";
    EXPECT_EQ(list[1].path, kTokenPath("WORDS.BIN"));
    EXPECT_EQ(list[1].type, 0u) << "text without leading digits reads as 0";
    EXPECT_EQ(list[2].type, 3u);
    EXPECT_EQ(settings().getSettingCount(), 2u) << "an Asset without a Path is skipped";
    ktArray<kAssetSettings::kPrerequisite> none;
    EXPECT_FALSE(settings().getPrerequisites(kTokenPath("NOASSET.BIN"), none));
    assets->unloadSettings(kTokenPath("FIRST.XML"));
}

// A later definition of the same path is dropped when its file loads, not kept in reserve, so
// unloading the first file leaves no entry for it.
TEST_F(Settings, TheFirstDefinitionWinsAndUnloadingItsFileRemovesIt)
{
    assets->loadSettings(kTokenPath("FIRST.XML"));
    assets->loadSettings(kTokenPath("SECOND.XML"));
    EXPECT_EQ(prerequisites("Shared.nif")[0].path, kTokenPath("FIRST.TEX"));
    EXPECT_EQ(prerequisites("Only/Second.nif").getCount(), 0) << "an entry without prerequisites is kept";
    assets->unloadSettings(kTokenPath("FIRST.XML"));
    ktArray<kAssetSettings::kPrerequisite> list;
    EXPECT_FALSE(settings().getPrerequisites(kTokenPath("Shared.nif"), list))
        << "gone although the second file defines it too";
    EXPECT_TRUE(settings().getPrerequisites(kTokenPath("Only/Second.nif"), list));
    assets->unloadSettings(kTokenPath("SECOND.XML"));
    EXPECT_EQ(settings().getSettingCount(), 0u);
    EXPECT_EQ(settings().getFileCount(), 0);
}

TEST_F(Settings, AFileWithTwoUsersStaysUntilTheSecondLetsGo)
{
    assets->loadSettings(kTokenPath("FIRST.XML"));
    // The other spelling counts as the same file and raises its users to 2, so the entries survive
    // the first unload.
    assets->loadSettings(kTokenPath("first.xml"));
    EXPECT_EQ(assets->getSettingsUsers(kTokenPath("FIRST.XML")), 2u);
    assets->unloadSettings(kTokenPath("FIRST.XML"));
    EXPECT_EQ(settings().getSettingCount(), 2u);
    assets->unloadSettings(kTokenPath("FIRST.XML"));
    EXPECT_EQ(settings().getSettingCount(), 0u);
    EXPECT_EQ(assets->getSettingsUsers(kTokenPath("FIRST.XML")), 0u);

    // Missing and malformed files change nothing (their users still count).
    assets->loadSettings(kTokenPath("MISSING.XML"));
    assets->loadSettings(kTokenPath("BROKEN.XML"));
    EXPECT_EQ(settings().getSettingCount(), 0u);
    EXPECT_EQ(assets->getSettingsUsers(kTokenPath("BROKEN.XML")), 1u);
    // Failed loads are paired with an unload too, because the user was counted even though no
    // settings came in.
    assets->unloadSettings(kTokenPath("MISSING.XML"));
    assets->unloadSettings(kTokenPath("BROKEN.XML"));
}

// Loading an XML file destroys assets that nobody holds, so code must not keep a pointer to an
// idle asset across such a load.
TEST_F(Settings, ReadingAnXmlFileFlushesIdleAssets)
{
    kAssetBlob* idle = assets->loadBlobSynchronous(kTokenPath("IDLE.BIN"));
    ASSERT_NE(idle, nullptr);
    assets->returnAsset(*idle, false);
    ASSERT_EQ(manager().getAssetCount(), 1u);
    kXmlDocument document;
    ASSERT_TRUE(document.LoadFile("SECOND.XML"));
    EXPECT_EQ(manager().getAssetCount(), 0u);
    ASSERT_NE(document.FirstChildElement("AssetSystem"), nullptr);

    kXmlDocument broken;
    EXPECT_FALSE(broken.LoadFile("BROKEN.XML"));
    // From memory: only a missing copy fails; malformed text leaves the
    // parser's error state.
    EXPECT_TRUE(broken.LoadMemory(10, "<A><B></A>"));
    EXPECT_TRUE(broken.Error());
    EXPECT_GT(broken.ErrorRow(), 0);
    // Three characters with no NUL after them: the given length alone marks the end of the input.
    const char unterminated[3] = {'<', 'A', '>'};
    kXmlDocument partial;
    EXPECT_TRUE(partial.LoadMemory(3, unterminated)) << "the copy is NUL-terminated";
}

// For XML assets a syntax error is not a load failure: the request succeeds and the document
// carries the error, so users have to check it before reading elements.
TEST_F(Settings, XmlAssetsKeepMalformedDocumentsWithTheirError)
{
    kAssetXml* good = assets->loadXMLSynchronous(kTokenPath("SECOND.XML"));
    ASSERT_NE(good, nullptr);
    ASSERT_NE(good->getData(), nullptr);
    EXPECT_FALSE(good->getData()->Error());
    kAssetXml* bad = assets->loadXMLSynchronous(kTokenPath("BROKEN.XML"));
    ASSERT_NE(bad, nullptr);
    ASSERT_NE(bad->getData(), nullptr);
    EXPECT_TRUE(bad->getData()->Error());
    assets->returnAsset(*good, false);
    // The flush on this last return also destroys the good document, which is idle by now.
    assets->returnAsset(*bad, true);
}

} // namespace
