// Language collections by handle: a collection is shared by name and
// counted, so one user's unload leaves the other's handle valid; freed slots
// are reused and trailing ones dropped; missing IDs read empty; IDs past the
// cap are skipped; the first definition of a language stays; a language
// without a name is not taken (nor its data leaked, which the leak checker
// of the sanitizer build reports).
#include "engine/AssetSystem/kAssetSystem_TestSupport.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "game/LanguageSystem/aLanguageSystem.h"

namespace
{
using assettest::text;
using disctest::file;

// A collection path ends in a slash because the file name is joined straight onto it: "TEXT/US/"
// and "HUD.XML" give the "TEXT/US/HUD.XML" registered in SetUp.
const char* const kLanguages = R"(<ROOT>
  <LANGUAGE NAME="American English" COLLECTION_PATH="TEXT/US/" DIALOG_PATH="DIALOG/US"/>
  <LANGUAGE NAME="French" COLLECTION_PATH="TEXT/FR/" DIALOG_PATH="DIALOG/FR"/>
  <LANGUAGE NAME="French" COLLECTION_PATH="TEXT/XX/" DIALOG_PATH="DIALOG/XX"/>
  <LANGUAGE COLLECTION_PATH="TEXT/NONE/" DIALOG_PATH="DIALOG/NONE"/>
</ROOT>)";

// ID 0 is defined next to an entry without an ID, so treating a missing ID as 0 would overwrite
// "zero". ID 5 comes twice, and here the later text wins, unlike repeated languages.
const char* const kHud = R"(<ROOT>
  <STRING ID="0" VALUE="zero"/>
  <STRING VALUE="no id"/>
  <STRING ID="-3" VALUE="negative"/>
  <STRING ID="5" VALUE="five"/>
  <STRING ID="4000000000" VALUE="far too far"/>
  <STRING ID="5" VALUE="five again"/>
</ROOT>)";

struct LanguageTest : assettest::AssetFixture
{
    void SetUp() override
    {
        AssetFixture::SetUp();
        // Fixed before the system is initialised, so that the current language the tests load from
        // is the American English entry.
        kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
        start({file("LANG.XML", text(kLanguages)), file("TEXT/US/HUD.XML", text(kHud)),
               file("TEXT/US/A.XML", text("<ROOT/>")), file("TEXT/US/B.XML", text("<ROOT/>")),
               file("TEXT/US/C.XML", text("<ROOT/>")), file("TEXT/US/NOROOT.XML", text("<OTHER/>"))});
        // A fatal failure here keeps the test body from running, which matters because lang()
        // dereferences the instance without a check.
        ASSERT_TRUE(aLanguageSystem::create("aLanguageSystem", *kMemorySystem::get().getDefaultHeap()));
        lang().initialise("LANG.XML");
    }
    void TearDown() override
    {
        aLanguageSystem::destroy();
        // The override is static state that outlives the fixture, so it is reset to keep it from
        // affecting later tests.
        kLanguage::overrideLanguage(LANGUAGE_NONE);
        AssetFixture::TearDown();
    }
    static aLanguageSystem& lang() { return *aLanguageSystem::get(); }
    aLanguageCollectionHandle load(const char* name)
    {
        return lang().loadLanguageCollection(lang().m_currentLanguage, kToken(name));
    }
};

TEST_F(LanguageTest, LanguagesFromTheFile)
{
    EXPECT_EQ(lang().m_currentLanguage, "American English");
    EXPECT_EQ(lang().getLanguageCollectionPath(kToken("French")), "TEXT/FR/");
    EXPECT_EQ(lang().getLanguageDialogPath(kToken("French")), "DIALOG/FR");
    // An unknown name and an empty token both give an empty path rather than an error.
    EXPECT_TRUE(lang().getLanguageCollectionPath(kToken("German")).isEmpty());
    EXPECT_TRUE(lang().getLanguageCollectionPath(kToken()).isEmpty());
}

TEST_F(LanguageTest, TextsByIdWithGapsAndCap)
{
    const aLanguageCollectionHandle hud = load("HUD.XML");
    ASSERT_EQ(hud, 0);
    EXPECT_EQ(lang().getLanguageText(hud, 0), "zero");
    EXPECT_EQ(lang().getLanguageText(hud, 5), "five again");
    // Covers an ID below the range, both ends of the gap between 0 and 5, and the first ID past
    // the end.
    for (long id : {-1L, 1L, 4L, 6L})
        EXPECT_TRUE(lang().getLanguageText(hud, id).isEmpty()) << id;
    // The count is the highest accepted ID plus one, 5 + 1 = 6, so it includes the gaps; the ID of
    // 4000000000 did not stretch it.
    EXPECT_EQ(lang().getCollection(hud)->getCount(), 6);
    EXPECT_TRUE(lang().getLanguageText(7, 0).isEmpty());
    EXPECT_EQ(load("MISSING.XML"), -1);
    // The file exists but its root element is not ROOT, which fails with the same -1 as a missing
    // file.
    EXPECT_EQ(load("NOROOT.XML"), -1);
}

TEST_F(LanguageTest, SharedCollectionsAreCounted)
{
    const aLanguageCollectionHandle first = load("HUD.XML");
    const aLanguageCollectionHandle second = load("HUD.XML");
    EXPECT_EQ(first, second);
    // Two loads need two unloads: this one takes the count from 2 to 1, and the texts stay
    // readable through the other handle.
    lang().unloadLanguageCollection(first);
    EXPECT_TRUE(lang().handleValid(second));
    EXPECT_EQ(lang().getLanguageText(second, 0), "zero");
    lang().unloadLanguageCollection(second);
    EXPECT_FALSE(lang().handleValid(second));
    // Unloading a handle that is no longer valid, or the -1 of a failed load, must simply do
    // nothing.
    lang().unloadLanguageCollection(second);
    lang().unloadLanguageCollection(-1);
}

TEST_F(LanguageTest, SlotsAreReusedAndTrailingOnesDropped)
{
    const aLanguageCollectionHandle a = load("A.XML");
    const aLanguageCollectionHandle b = load("B.XML");
    const aLanguageCollectionHandle c = load("C.XML");
    ASSERT_EQ(c, 2);
    // Freeing the middle slot leaves a hole instead of moving c down, since a handle is a slot
    // index and c must remain 2.
    lang().unloadLanguageCollection(b);
    EXPECT_TRUE(lang().handleValid(a));
    EXPECT_TRUE(lang().handleValid(c));
    // The new collection fills the hole at 1 instead of being appended as 3.
    EXPECT_EQ(load("HUD.XML"), 1);
    lang().unloadLanguageCollection(c);
    // Slot 2 was the last one, so freeing it shrinks the list from 3 to 2.
    EXPECT_EQ(lang().getSlotCount(), 2);
}
} // namespace
