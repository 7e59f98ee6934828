// The dialog file: sections, entries and lines become named groups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "platform/Disc/plDisc_Sim.h"

namespace
{
// Twenty lines: a multi-line section with attributes, one without, a chapter,
// a lower-case "chapter" (multi-line), an idle section, a duplicate name, a
// line without its number and a text-only line.
const char* const DIALOG_FILE = R"(<Dialog>
  <Combat Delay="5.0" Chance="0.25" Priority="0.7">
    <Taunt>
      <L Line="7" Character="Max" Text="Seven" EGH="TRUE"/>
      <L Character="Nobody" Text="no line"/>
      <L Line="12345" Character="Max" Text="Big"/>
    </Taunt>
    <taunt><L Line="8" Character="Dup"/></taunt>
  </Combat>
  <Plain Priority="x">
    <Hint><L Line="-3" Character="Sign" Text="Press A"/></Hint>
    <Empty><L Text="no line"/></Empty>
  </Plain>
  <Chapter1 Priority="0.9" Delay="3">
    <Intro><L Line="1" Character="Max" EGH="0"/><L Line="2" Character="Kid" EGH="1"/>
      <L Line="3" Character="Max" Text="Three" EGH="yes"/>
    </Intro>
  </Chapter1>
  <mychapter><Talk><L Line="4" Character="X"/></Talk></mychapter>
  <IdleChatter><Max><L Line="9" Character="Max"/><L Line="9" Character="Second"/></Max></IdleChatter>
</Dialog>
)";

// Joins the tokens of a path with "/", so a path of a single token, as in the cases below, appears
// bare: "0007".
std::string streamPath(const aDialogPhrase& phrase)
{
    std::string text;
    const kTokenPath& path = phrase.getStreamPath();
    for (std::int32_t i = 0; i < path.getCount(); ++i)
        text += (i ? "/" : "") + std::string(path.getPath()[i].str());
    return text;
}

class DialogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        // These systems are singletons, so each test creates them anew and TearDown() destroys
        // them. No groups or load errors carry over from one test to the next.
        ASSERT_TRUE(aDialogSystem::create(kString("aDialogSystem"), heap));
        ASSERT_TRUE(kFileSystem::create(kString("kFileSystem"), heap));
        ASSERT_TRUE(kAssetSystem::create(kString("kAssetSystem"), heap));
        // The simulated disc is shared by the tests, so it is emptied before and after each one.
        // Otherwise a file added by one could be found by another.
        pl::discRemoveAllFiles();
    }
    void TearDown() override
    {
        aDialogSystem::destroy();
        kAssetSystem::destroy();
        kFileSystem::destroy();
        pl::discRemoveAllFiles();
    }
    aDialogSystem& dialog() { return *aDialogSystem::get(); }
    // Parses text from memory and hands it to readDialog() without going through the disc. The
    // document is gone when this returns, while the tests go on reading the groups, so those
    // cannot lean on its nodes.
    bool read(const char* text)
    {
        kXmlDocument document;
        document.LoadMemory(std::strlen(text), text);
        // The root is tested first because text that does not parse may leave none to dereference.
        // The result is then false.
        return document.RootElement() && dialog().readDialog(*document.RootElement());
    }
};

// Group names are upper case, SECTION_ENTRY. Chapter1 and IdleChatter get one group for each line,
// with the line number appended, as in CHAPTER1_INTRO_2.
TEST_F(DialogFileTest, GroupsTheirValuesAndPhrases)
{
    ASSERT_TRUE(read(DIALOG_FILE));
    struct tCase
    {
        const char* name;
        // A missing attribute or one that is no number, like Priority="x", reads as 0. The
        // one-line groups take fixed values instead: Chapter1 asks for a priority of 0.9 and a
        // delay of 3 but gets 0.5 and 0.
        float priority, delay, chance;
        // Line numbers are padded to four places, the sign included: 7 gives "0007" and -3 gives
        // "-003", while 12345 keeps its five digits.
        const char* paths; // the phrases' stream paths, in order
    } cases[] = {
        {"COMBAT_TAUNT", 0.7f, 5.0f, 0.25f, "0007 12345"}, {"PLAIN_HINT", 0.0f, 0.0f, 0.0f, "-003"},
        {"CHAPTER1_INTRO_1", 0.5f, 0.0f, 1.0f, "0001"},    {"CHAPTER1_INTRO_2", 0.5f, 0.0f, 1.0f, "0002"},
        {"CHAPTER1_INTRO_3", 0.5f, 0.0f, 1.0f, "0003"},    {"MYCHAPTER_TALK", 0.0f, 0.0f, 0.0f, "0004"},
        {"IDLECHATTER_MAX_9", 0.5f, 0.0f, 1.0f, "0009"},
    };
    EXPECT_EQ(dialog().getGroupCount(), 7);
    for (const tCase& c : cases)
    {
        const aDialogGroup* group = dialog().getGroup(c.name);
        // Must be an ASSERT, since the checks after it dereference the group.
        ASSERT_NE(group, nullptr) << c.name;
        EXPECT_FLOAT_EQ(group->getPriority(), c.priority) << c.name;
        EXPECT_FLOAT_EQ(group->getDelay(), c.delay) << c.name;
        EXPECT_FLOAT_EQ(group->getChance(), c.chance) << c.name;
        // The timer starts out equal to the delay, not at 0.
        EXPECT_FLOAT_EQ(group->getDelayTimer(), c.delay) << c.name;
        std::string paths;
        for (const aDialogPhrase* phrase : group->getPhrases())
            paths += (paths.empty() ? "" : " ") + streamPath(*phrase);
        EXPECT_EQ(paths, c.paths) << c.name;
    }
    const aDialogGroup& taunt = *dialog().getGroup("COMBAT_TAUNT");
    EXPECT_TRUE(taunt.getPhrases()[0]->isEGH());
    EXPECT_FALSE(taunt.getPhrases()[1]->isEGH());
    // A negative line number marks a phrase as text only: Hint has -3, Taunt starts with 7.
    EXPECT_TRUE(dialog().getGroup("PLAIN_HINT")->getPhrases()[0]->isTextOnly());
    EXPECT_FALSE(taunt.getPhrases()[0]->isTextOnly());
    EXPECT_FALSE(dialog().getGroup("CHAPTER1_INTRO_1")->getPhrases()[0]->isEGH());
    EXPECT_TRUE(dialog().getGroup("CHAPTER1_INTRO_2")->getPhrases()[0]->isEGH());
    EXPECT_FALSE(dialog().getGroup("CHAPTER1_INTRO_3")->getPhrases()[0]->isEGH()) << "\"yes\" is no boolean";

    // Of the group's two phrases the first supplies the text, "Seven" and not "Big".
    EXPECT_STREQ(dialog().getDialogText("COMBAT_TAUNT").str(), "Seven");
    EXPECT_STREQ(dialog().getCharacter("COMBAT_TAUNT").str(), "Max");
    EXPECT_STREQ(dialog().getCharacter("IDLECHATTER_MAX_9").str(), "Max") << "the first of a name stays";
    EXPECT_TRUE(dialog().getDialogText("Combat_Taunt").isEmpty()) << "names are compared exactly";
    // An unknown name gives an empty string, so callers need not check that the group exists.
    EXPECT_TRUE(dialog().getCharacter("NONE").isEmpty());
}

TEST_F(DialogFileTest, TheFileComesFromDiscAndASecondReplacesTheFirst)
{
    // The disc holds the name in upper case while the call below uses mixed case, so the lookup
    // must convert it. getDialogFile() still returns the spelling it was given.
    pl::discAddFile("CHARACTERDIALOG.XML", DIALOG_FILE, std::strlen(DIALOG_FILE));
    ASSERT_TRUE(dialog().processDialogXML("CharacterDialog.xml")) << dialog().getLoadError().c_str();
    EXPECT_EQ(dialog().getGroupCount(), 7);
    EXPECT_STREQ(dialog().getDialogFile().str(), "CharacterDialog.xml");

    const char* other = "<D><S><E><L Line=\"1\"/></E></S></D>";
    pl::discAddFile("OTHER.XML", other, std::strlen(other));
    ASSERT_TRUE(dialog().processDialogXML("Other.xml"));
    // One group and not eight: a second file replaces the groups of the first instead of adding to
    // them.
    EXPECT_EQ(dialog().getGroupCount(), 1);
    EXPECT_NE(dialog().getGroup("S_E"), nullptr);
}

TEST_F(DialogFileTest, AMalformedFileNamesFileAndLineAndLeavesNoGroups)
{
    // Loads seven groups first, so the count of 0 below shows that a failed load also drops what
    // was there before.
    ASSERT_TRUE(read(DIALOG_FILE));
    const char* broken = "<Dialog>\n  <Combat>\n    <Taunt><L Line=\"7\"/>\n  </Combat>\n</Dialog>\n";
    pl::discAddFile("BROKEN.XML", broken, std::strlen(broken));
    EXPECT_FALSE(dialog().processDialogXML("Broken.xml"));
    EXPECT_EQ(dialog().getGroupCount(), 0);
    const std::string error = dialog().getLoadError().c_str();
    EXPECT_NE(error.find("BROKEN.XML"), std::string::npos) << error;
    EXPECT_NE(error.find("4"), std::string::npos) << error;

    EXPECT_FALSE(dialog().processDialogXML("Missing.xml"));
    // The error now names the second file, so each failed load replaces the message of the one
    // before.
    EXPECT_NE(std::string(dialog().getLoadError().c_str()).find("MISSING.XML"), std::string::npos)
        << dialog().getLoadError().c_str();
}
} // namespace
