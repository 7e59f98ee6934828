// Records through the DDF system: cache and use counts, name lookup, the
// pak's state, and records outliving a change of pak directory.
#include <string>
#include <vector>

#include "kDDFSystem_TestSupport.h"

using namespace ddftest;

namespace
{
class DDFSystemTest : public DDFFixture
{
protected:
    void SetUp() override
    {
        DDFFixture::SetUp();
        // The texts are chosen for the tests below: Goblin inherits from Base, so its record also
        // has speed and id; a second GOBLIN.DDF in a later folder must lose to the first; and
        // Broken lacks the '=' that a value needs.
        setFiles({{"DDF\\MONSTERS\\GOBLIN.DDF", "inherits Base;\nstatic derivable int hp = 3 { int max = 9; };"},
                  {"DDF\\BASE.DDF", "unspecified static float speed;\nint id = 1;\nself { int v = 2; };"},
                  {"DDF\\OTHER\\GOBLIN.DDF", "int wrong = 1;"},
                  {"DDF\\BROKEN.DDF", "int x"}});
    }

    // Loads a record and keeps its message in lastError. Each result that is not null counts as
    // one use and must be paired with a releaseDDFRecord.
    const kDDFRecord* load(const char* name, bool withMetaData = false)
    {
        // The preset text lets a test tell a message that was left alone from one that was
        // written.
        kString message("untouched");
        const kDDFRecord* record = system().loadDDFRecord(kToken(name), message, withMetaData);
        lastError = message.c_str();
        return record;
    }

    // Gives 0 for a name that is not in the cache, so it can also be asked after the last release.
    std::int32_t uses(const char* name) { return system().getImp().getUseCount(kToken(name)); }

    std::string lastError;
};

TEST_F(DDFSystemTest, PakPathIsTheFolderAndExtension)
{
    EXPECT_STREQ(pak().getPath().asString('\\').c_str(), "GAMEDATA\\DDF_PAK.PAK");
    EXPECT_EQ(kTextPakSystem::get()->getTextPaks().getCount(), 1);
    system().setPakDirectory("OTHER", "");
    EXPECT_STREQ(pak().getPath().asString('\\').c_str(), "OTHER\\DDF_PAK.PAK");
    // The count stays at 1 because the pak of the new directory takes the place of the old one in
    // the text pak system.
    EXPECT_EQ(kTextPakSystem::get()->getTextPaks().getCount(), 1);
}

TEST_F(DDFSystemTest, RecordsAreSharedAndCountedUntilTheLastRelease)
{
    const kDDFRecord* first = load("Goblin");
    ASSERT_NE(first, nullptr) << lastError;
    EXPECT_EQ(lastError, "untouched"); // a result of 1 leaves error alone
    // The second load returns the same object and raises its count to 2, so it takes two releases
    // to let it go.
    EXPECT_EQ(load("Goblin"), first);
    EXPECT_EQ(uses("Goblin"), 2);
    system().releaseDDFRecord(*first);
    EXPECT_EQ(uses("Goblin"), 1);
    EXPECT_EQ(first->getVariant(kToken("hp"))->get<std::int32_t>(), 3);
    system().releaseDDFRecord(*first);
    EXPECT_EQ(uses("Goblin"), 0);
    // The last release takes the record out of the cache, and first must not be read after it.
    EXPECT_EQ(system().getImp().getRecordCache().getCount(), 0u);
    // The new pointer is not compared with first, since a fresh record may be given the same
    // address.
    const kDDFRecord* again = load("Goblin");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(uses("Goblin"), 1);
    system().releaseDDFRecord(*again);
}

TEST_F(DDFSystemTest, NamesDifferingInCaseAreTwoRecordsOfOneFile)
{
    // The file is found without regard to case, but the cache goes by the exact spelling. Each
    // spelling therefore gets its own record and its own count, and must be released separately.
    const kDDFRecord* a = load("goblin");
    const kDDFRecord* b = load("GOBLIN");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_STREQ(a->getName().c_str(), "goblin");
    EXPECT_EQ(uses("goblin"), 1);
    EXPECT_EQ(uses("GOBLIN"), 1);
    system().releaseDDFRecord(*a);
    system().releaseDDFRecord(*b);
}

TEST_F(DDFSystemTest, QueriesOfTheRecord)
{
    const kDDFRecord* r = load("Goblin");
    ASSERT_NE(r, nullptr);
    // speed comes from Base as "unspecified static": it can be derived without the word derivable,
    // and static takes away its instance scope. id has neither word, so it has instance scope and
    // cannot be derived. hp is marked both static and derivable.
    EXPECT_TRUE(r->isItemUnspecified(kToken("speed")));
    EXPECT_TRUE(r->isItemDerivable(kToken("speed")));
    EXPECT_FALSE(r->hasInstanceScope(kToken("speed")));
    EXPECT_TRUE(r->hasInstanceScope(kToken("id")));
    EXPECT_FALSE(r->isItemDerivable(kToken("id")));
    EXPECT_FALSE(r->hasInstanceScope(kToken("hp")));
    EXPECT_TRUE(r->isItemDerivable(kToken("hp")));
    // An unknown name answers false to each question, so false alone does not show that an item
    // exists.
    EXPECT_FALSE(r->hasInstanceScope(kToken("nothing")));
    EXPECT_FALSE(r->isItemDerivable(kToken("nothing")));
    EXPECT_FALSE(r->isItemUnspecified(kToken("nothing")));
    EXPECT_EQ(r->getVariant(kToken("nothing")), nullptr);
    // The message names the record that was loaded, Goblin, although speed is declared in Base.
    EXPECT_STREQ(r->getErrorText().c_str(), "speed was left unspecified after parsing Goblin");
    // Loaded without meta data: a later request for meta data changes nothing.
    EXPECT_EQ(r->getMetaData().getCount(), 0u);
    // Even a load that asks for meta data is answered from the cache and adds a use, hence the two
    // releases below.
    const kDDFRecord* same = load("Goblin", true);
    EXPECT_EQ(same, r);
    EXPECT_EQ(same->getMetaData().getCount(), 0u);
    system().releaseDDFRecord(*r);
    system().releaseDDFRecord(*r);

    // Base is asked for by its own name for the first time here, so it is read with meta data; its
    // self block is the single entry.
    const kDDFRecord* withMeta = load("Base", true);
    ASSERT_NE(withMeta, nullptr);
    EXPECT_EQ(withMeta->getMetaData().getCount(), 1u);
    system().releaseDDFRecord(*withMeta);
}

TEST_F(DDFSystemTest, FailuresAreNotCached)
{
    // Names are given without the extension: "Goblin.ddf" is looked up as it stands and not found.
    EXPECT_EQ(load("Goblin.ddf"), nullptr);
    EXPECT_EQ(lastError, "Unable to find DDF file matching the name: Goblin.ddf. Record will be ignored.");
    EXPECT_EQ(load("Broken"), nullptr);
    EXPECT_EQ(lastError, "Expected '=' while adding: x - In \"Broken\" Line #1");
    // A failed load leaves no entry behind, so there is nothing to release after a null result.
    EXPECT_EQ(system().getImp().getRecordCache().getCount(), 0u);
}

TEST_F(DDFSystemTest, ThePakMustBeLoadedForNewRecordsOnly)
{
    const kDDFRecord* cached = load("Base");
    ASSERT_NE(cached, nullptr);
    system().unloadPak();
    EXPECT_FALSE(system().isPakLoaded());
    // A cached record is served before the state of the pak matters. This call adds a second use,
    // which is why Base is released twice below.
    EXPECT_EQ(load("Base"), cached);
    EXPECT_EQ(load("Goblin"), nullptr);
    EXPECT_EQ(lastError, "DDF Pak is not loaded.");
    kTokenPath path;
    EXPECT_FALSE(system().getDDFPath("Goblin", path));
    system().releaseDDFRecord(*cached);
    system().releaseDDFRecord(*cached);
    // Without a synchronous asset system there is nothing to start a read.
    EXPECT_FALSE(system().loadPak(true));
}

TEST_F(DDFSystemTest, ReleasingAStrangerChangesNothing)
{
    const kDDFRecord* cached = load("Base");
    ASSERT_NE(cached, nullptr);
    kDDFRecord stranger;
    // Loaded directly and not through the system, so it has the name of the cached record but is a
    // different object; 1 is the result for success.
    ASSERT_EQ(stranger.load("Base", false, system()), 1);
    // A release goes by the object and not just by its name: the count of Base stays at 1, and the
    // stranger, a local variable, is left to its own scope.
    system().releaseDDFRecord(stranger);
    EXPECT_EQ(uses("Base"), 1);
    system().releaseDDFRecord(*cached);
}

TEST_F(DDFSystemTest, NameMapTakesTheFirstListedPath)
{
    kTokenPath path;
    ASSERT_TRUE(system().getDDFPath("goblin", path));
    EXPECT_STREQ(path.asString('\\').c_str(), "DDF\\MONSTERS\\GOBLIN.DDF");
    EXPECT_FALSE(system().getDDFPath("GOBLIN.DDF", path));
    ktArray<kToken> names;
    // The list is added to, not replaced, so this entry must still come first.
    names.add(kToken("KEPT"));
    system().getDDFNameList(names);
    std::vector<std::string> text;
    for (const kToken& t : names)
        text.push_back(t.str());
    // Names come in file order, in the upper case of the paths and without folder or extension.
    // The two GOBLIN.DDF files give one entry.
    EXPECT_EQ(text, (std::vector<std::string>{"KEPT", "GOBLIN", "BASE", "BROKEN"}));
}

TEST_F(DDFSystemTest, RecordsInUseOutliveANewPakDirectory)
{
    const kDDFRecord* held = load("Goblin");
    const kDDFRecord* twice = load("Base");
    // The result is the pointer already held in twice, so only the added use matters.
    load("Base");
    ASSERT_NE(held, nullptr);
    ASSERT_NE(twice, nullptr);
    system().setPakDirectory("ELSEWHERE", "");
    // Changing the directory empties the cache at once, but records still in use stay alive until
    // their own last release.
    EXPECT_EQ(system().getImp().getRecordCache().getCount(), 0u);
    // Still readable (the sanitizer build would catch a deleted record).
    EXPECT_EQ(held->getVariant(kToken("hp"))->get<std::int32_t>(), 3);
    system().releaseDDFRecord(*held);
    // Base had two uses, so this release leaves one and the record can still be read on the next
    // line. The release after that is the last.
    system().releaseDDFRecord(*twice);
    EXPECT_EQ(twice->getVariant(kToken("id"))->get<std::int32_t>(), 1);
    system().releaseDDFRecord(*twice);
    // The new pak is empty and not loaded.
    EXPECT_EQ(load("Goblin"), nullptr);
    EXPECT_EQ(lastError, "DDF Pak is not loaded.");
}

TEST(DDFSystemWithoutPak, ReportsNothingLoaded)
{
    // Works on the implementation alone, with no pak ever set, so each call has to cope with there
    // being none.
    kDDFSystemImp imp;
    EXPECT_FALSE(imp.loadPak(false));
    EXPECT_FALSE(imp.isPakLoaded());
    imp.unloadPak();
    kTokenPath path;
    EXPECT_FALSE(imp.getDDFPath("A", path));
    ktArray<kToken> names;
    imp.getDDFNameList(names);
    EXPECT_EQ(names.getCount(), 0);
    kString error;
    // An owner that refuses everything and never writes to the error string, so the message
    // checked below can only come from the implementation itself.
    class tNoOwner : public kiDDFOwner
    {
    public:
        const kDDFRecord* loadDDFRecord(const kToken&, kString&, bool) override { return nullptr; }
        void releaseDDFRecord(const kDDFRecord&) override {}
        void getDDFNameList(ktArray<kToken>&) override {}
        bool getDDFPath(const kString&, kTokenPath&) override { return false; }
        kiTextPak* getDDFTextPak() override { return nullptr; }
    } owner;
    EXPECT_EQ(imp.loadDDFRecord(kToken("A"), error, owner, false), nullptr);
    EXPECT_STREQ(error.c_str(), "DDF Pak is not loaded.");
}
} // namespace
