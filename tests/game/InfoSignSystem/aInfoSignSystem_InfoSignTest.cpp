// Info signs in the prop tests' world: the type data and its failures,
// anybody may read, and reading shows the dialog texts joined in the
// reader's viewport for 8 seconds, each time the button is pressed.
#include <gtest/gtest.h>

#include <cstring>
#include <gmock/gmock.h>

#include "support/kTestSupport_ArchetypeError.h"
#include "aPropSystem_PropSupport.h"
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "game/DialogSystem/aDialogSystem.h"
#include "game/InfoSignSystem/aInfoSignSystem_Archetypes.h"
#include "game/InfoSignSystem/aInfoSignSystem_InfoSign.h"

using namespace proptest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// The tests assemble the sign's type from these declarations, start a world with one sign and one
// player, and compare the events that reading produces. Each declaration can be replaced or
// dropped by its item name, which is how the failure test goes through them one at a time. make()
// prepares the world and empties the event list, so a test sees only what happened after it.
const char* const SIGN_ITEMS[] = {"string[] infoDialog = {\"SIGNS_HELLO\", \"SIGNS_WORLD\"};",
                                  "vector actionBounds = (1, 1, 1);",
                                  "string[] actionTriggersMask = {\"Player\"};",
                                  "string indicatorMeshName = \"SHADOW.XML\";",
                                  "vector indicatorOffset = (0, 0, 0);",
                                  "vector actionBoundsOffset = (0, 0, 0);",
                                  "string signXMLFile = \"SHADOW.XML\";"};

// SIGNS_HELLO and SIGNS_WORLD in the sign's items refer to Hello and World within Signs. The
// second text starts with a space, so joining the two as they are gives "Keep off the grass."
const char* const DIALOG = R"(<Dialog><Signs>
<Hello><L Line="1" Character="Sign" Text="Keep off"/></Hello>
<World><L Line="2" Character="Sign" Text=" the grass."/></World>
</Signs></Dialog>)";

class InfoSignTest : public PropFixture
{
protected:
    void SetUp() override
    {
        PropFixture::SetUp();
        registerFactory_aInfoSignArchetype();
    }
    void TearDown() override
    {
        // Only tests that asked for dialogs have this system. Left alive, it would still be there
        // for the test that needs it absent.
        if (aDialogSystem::get())
            aDialogSystem::destroy();
        PropFixture::TearDown();
    }
    void declare(const std::map<std::string, std::string>& replace = {})
    {
        std::string text = objtest::ddfText("aInfoSign");
        // replace maps an item's name to the declaration to use in its place; an empty text leaves
        // the item out.
        for (const char* d : SIGN_ITEMS)
            text += avatartest::declarationWith(d, replace);
        setDDFs({{"Sign", text}, {"Player", objtest::ddfText("tPropPlayer", "", "", "\"Player\"")}});
    }
    // The sign "S" (id 1) at the origin and the player P (id 7) away; the
    // dialog system holds the two lines unless told otherwise.
    aInfoSign* make(bool dialog = true)
    {
        if (dialog)
        {
            EXPECT_TRUE(
                aDialogSystem::create(kString("aDialogSystem"), *kMemorySystem::get().getDefaultHeap()));
            // The document is gone at the end of this block, before any sign is read, so the
            // dialog system cannot depend on it for the lines later.
            kXmlDocument document;
            document.LoadMemory(std::strlen(DIALOG), DIALOG);
            EXPECT_TRUE(document.RootElement() && aDialogSystem::get()->readDialog(*document.RootElement()));
        }
        declare();
        addRecord("Sign", "S", 1);
        addRecord("Player", "P", 7);
        // A start that succeeds with problems counts as failure too. The null makes the caller's
        // assertion print initialiseError.
        if (startProps() != K_RESULT_SUCCEEDED)
            return nullptr;
        // The player starts well outside the sign's box, so a test has to move it in to get a
        // prompt. The events of starting up are then thrown away.
        placePlayer("P", kVectorF3(8.0f, 8.0f, 0.0f));
        frame();
        takeEvents();
        return prop<aInfoSign>("S");
    }
};

TEST_F(InfoSignTest, ReadingShowsTheLinesJoinedForEightSecondsEachTime)
{
    aInfoSign* sign = make();
    ASSERT_NE(sign, nullptr) << initialiseError;
    auto& reader = *prop<tPropPlayer>("P");
    // Anybody in the box may read: the prompt comes at once.
    placePlayer("P", kVectorF3(0.5f, 0.0f, 0.0f));
    frame();
    EXPECT_EQ(sign->getActionComponent().getActioneeCount(), 1);
    // Drops the prompt's event, leaving only those of the two readings below.
    takeEvents();
    // The readings follow each other with no frame between them, so the second arrives while the
    // first text would still be showing and must be sent all the same.
    sign->onAction(reader);
    sign->onAction(reader);
    // Each event gives the reader's id, 7 and not the sign's 1, then the joined text and the 8
    // seconds.
    EXPECT_THAT(takeEvents(), ElementsAre("level message_hudTextPut 7 Keep off the grass. 8",
                                          "level message_hudTextPut 7 Keep off the grass. 8"));
    EXPECT_TRUE(sign->shouldAllowAction(reader));
    // An index of 0 or more means the sign offers that interface, and -1 that it does not.
    EXPECT_GE(sign->getThunk("aiActionable"), 0);
    EXPECT_EQ(sign->getThunk("kABCCollisionListener"), -1);
    EXPECT_NE(sign->getModel(), nullptr);
}

TEST_F(InfoSignTest, WithoutADialogSystemNothingIsShown)
{
    aInfoSign* sign = make(false);
    ASSERT_NE(sign, nullptr) << initialiseError;
    sign->onAction(*prop<tPropPlayer>("P"));
    // make() has already emptied the list, so an empty result means that onAction() itself sent
    // nothing.
    EXPECT_THAT(takeEvents(), IsEmpty());
}

TEST_F(InfoSignTest, TheTypeFailsWithoutItsItemsOrItsModel)
{
    for (const char* d : SIGN_ITEMS)
    {
        const std::string item = itemOf(d);
        SCOPED_TRACE(item);
        // One item is missing in each round while the others stay, so the error has to name
        // exactly that item.
        declare({{item, ""}});
        EXPECT_EQ(typeError("Sign"), archetypetest::itemError("Sign", "Could not get item: " + item));
        // Gives the next round, and the check after the loop, a fresh world in which to declare
        // the type.
        restart();
    }
    // Here the item is declared, so reading the items passes and the type fails in the later step
    // that makes its prop element.
    declare({{"signXMLFile", "string signXMLFile = \"\";"}});
    EXPECT_EQ(typeError("Sign"), "Failed to create the Prop Element from xml file .");
}
} // namespace
