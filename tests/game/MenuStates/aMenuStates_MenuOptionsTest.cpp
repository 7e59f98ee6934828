/*
 * Drives aMenuOptions through its setters and getters and checks what is kept, what is clamped and
 * what is ignored. Each test builds its own object, so none depends on another. Several getters
 * write through a reference and leave it untouched for an index out of range, so the tests seed
 * those variables first to tell a real answer from no answer. The last test changes nearly all the
 * settings and then shows which of them makeDefaultOptions() puts back.
 */
#include <gtest/gtest.h>

#include "game/MenuStates/aMenuStates_MenuOptions.h"

TEST(MenuOptions, StartsWithTheDocumentedValues)
{
    aMenuOptions options;
    EXPECT_EQ(options.m_optionStatePort, -1);
    EXPECT_EQ(options.getMusicLevel(), 5);
    EXPECT_EQ(options.getEffectsLevel(), 7);
    EXPECT_EQ(options.getVoiceLevel(), 10);
    EXPECT_EQ(options.getNumPlayers(), 1);
    EXPECT_EQ(options.getDeathmatchTimeLimit(), 300.0f);
    EXPECT_EQ(options.getDeathmatchKillLimit(), 10);
    EXPECT_FALSE(options.m_friendlyFire);
    EXPECT_TRUE(options.m_verticalSplitScreen);
    EXPECT_EQ(options.m_gameMode, 0);
    EXPECT_EQ(options.m_difficulty, 1);
    EXPECT_EQ(options.getNumberOfSelectedCharacters(), 0);
    // One entry for each port from 0 to 3. ASSERT ends the test here on a different count, before
    // the loop reads by port.
    ASSERT_EQ(options.m_perPlayerData.getCount(), 4);
    for (std::int32_t port = 0; port < 4; ++port)
    {
        // Each variable starts at the opposite of the expected default, so a getter that wrote
        // nothing would fail the check.
        bool x = true, y = true, vibrate = false;
        options.getPerPlayerInvertX(port, x);
        options.getPerPlayerInvertY(port, y);
        options.getPerPlayerVibrate(port, vibrate);
        EXPECT_FALSE(x);
        EXPECT_FALSE(y);
        EXPECT_TRUE(vibrate);
    }
}

TEST(MenuOptions, LevelsAndPlayersAreClamped)
{
    // Pairs a setter with its getter through member pointers, so that one loop can run the same
    // check on four different settings.
    struct Case
    {
        void (aMenuOptions::*set)(std::int32_t);
        std::int32_t (aMenuOptions::*get)() const;
        std::int32_t given, stored;
    };
    // The three levels are held to 0..10 and the player count to 1..4: a music level of 12 is
    // stored as 10, an effects level of -3 as 0, and 7 players as 4. Values already in range,
    // limits included, come back unchanged.
    const Case cases[] = {
        {&aMenuOptions::setMusicLevel, &aMenuOptions::getMusicLevel, 12, 10},
        {&aMenuOptions::setMusicLevel, &aMenuOptions::getMusicLevel, 3, 3},
        {&aMenuOptions::setEffectsLevel, &aMenuOptions::getEffectsLevel, -3, 0},
        {&aMenuOptions::setEffectsLevel, &aMenuOptions::getEffectsLevel, 10, 10},
        {&aMenuOptions::setVoiceLevel, &aMenuOptions::getVoiceLevel, 0, 0},
        {&aMenuOptions::setVoiceLevel, &aMenuOptions::getVoiceLevel, 11, 10},
        {&aMenuOptions::setNumPlayers, &aMenuOptions::getNumPlayers, 0, 1},
        {&aMenuOptions::setNumPlayers, &aMenuOptions::getNumPlayers, -5, 1},
        {&aMenuOptions::setNumPlayers, &aMenuOptions::getNumPlayers, 1, 1},
        {&aMenuOptions::setNumPlayers, &aMenuOptions::getNumPlayers, 3, 3},
        {&aMenuOptions::setNumPlayers, &aMenuOptions::getNumPlayers, 7, 4},
    };
    for (const Case& c : cases)
    {
        // A new object for each case, so that a value left by the case before cannot make this one
        // pass.
        aMenuOptions options;
        (options.*c.set)(c.given);
        EXPECT_EQ((options.*c.get)(), c.stored) << "given " << c.given;
    }
    aMenuOptions options;
    // The deathmatch limits are not clamped: a negative time and a kill limit of 1000 are returned
    // exactly as given.
    options.setDeathmatchTimeLimit(-2.5f);
    options.setDeathmatchKillLimit(1000);
    EXPECT_EQ(options.getDeathmatchTimeLimit(), -2.5f);
    EXPECT_EQ(options.getDeathmatchKillLimit(), 1000);
}

TEST(MenuOptions, AtMostFourCharactersAndReadsInsideTheList)
{
    aMenuOptions options;
    // Five names for a list that takes four. The fifth, Eve, is dropped without replacing an
    // earlier one, so index 3 still holds Dax.
    const char* names[] = {"Ace", "Bree", "Cole", "Dax", "Eve"};
    for (const char* name : names)
        options.addSelectedCharacter(name);
    ASSERT_EQ(options.getNumberOfSelectedCharacters(), 4);
    kToken out("unchanged");
    options.getSelectedCharacter(3, out);
    EXPECT_EQ(out, kToken("Dax"));
    // The list is full here, with valid indexes 0 to 3, so -1 and 4 are the nearest indexes
    // outside it on either side.
    for (std::int32_t outside : {-1, 4})
    {
        kToken keep("unchanged");
        options.getSelectedCharacter(outside, keep);
        EXPECT_EQ(keep, kToken("unchanged")) << outside;
    }
    options.clearSelectedCharacters();
    EXPECT_EQ(options.getNumberOfSelectedCharacters(), 0);
    // Clearing makes room again: the name refused above is now accepted and lands at index 0.
    options.addSelectedCharacter("Eve");
    options.getSelectedCharacter(0, out);
    EXPECT_EQ(out, kToken("Eve"));
}

TEST(MenuOptions, PortFlagsOnlyForPortsZeroToThree)
{
    aMenuOptions options;
    options.setPerPlayerInvertX(2, true);
    options.setPerPlayerInvertY(3, true);
    // Ports 4 and -1 are just outside the range, and setting their flags has no effect.
    options.setPerPlayerInvertX(4, true);
    options.setPerPlayerInvertY(-1, true);
    bool x = false, y = false;
    options.getPerPlayerInvertX(2, x);
    options.getPerPlayerInvertY(3, y);
    EXPECT_TRUE(x);
    EXPECT_TRUE(y);
    // x and y are still true from the reads above, so false here means that the getters really
    // wrote the flags of ports 0 and 1.
    for (std::int32_t port : {0, 1})
    {
        options.getPerPlayerInvertX(port, x);
        options.getPerPlayerInvertY(port, y);
        EXPECT_FALSE(x) << port;
        EXPECT_FALSE(y) << port;
    }
    // Outside 0..3 the answer is left as it was, whichever it was.
    for (bool before : {false, true})
    {
        bool vibrate = before, ix = before, iy = before;
        options.getPerPlayerVibrate(4, vibrate);
        options.getPerPlayerInvertX(-1, ix);
        options.getPerPlayerInvertY(4, iy);
        EXPECT_EQ(vibrate, before);
        EXPECT_EQ(ix, before);
        EXPECT_EQ(iy, before);
    }
}

TEST(MenuOptions, DefaultsRestoreSoundAndControlsButKeepTheGameChoices)
{
    aMenuOptions options;
    // Every setting is moved off its default first, for example the game mode from 0 to 2 and the
    // music level from 5 to 1. Only then can the checks below tell a value that was kept from one
    // that was restored.
    options.m_gameMode = 2;
    options.setNumPlayers(3);
    options.m_difficulty = 2;
    options.addSelectedCharacter("Ace");
    options.setDeathmatchKillLimit(25);
    options.setMusicLevel(1);
    options.setEffectsLevel(2);
    options.setVoiceLevel(3);
    options.m_friendlyFire = true;
    options.m_verticalSplitScreen = false;
    options.setPerPlayerInvertX(1, true);
    options.setPerPlayerInvertY(1, true);
    // Written straight into the entry for port 1, the same entry that getPerPlayerVibrate(1, ...)
    // reads below.
    options.m_perPlayerData[1].vibrate = false;

    options.makeDefaultOptions();
    EXPECT_EQ(options.m_gameMode, 2);
    EXPECT_EQ(options.getNumPlayers(), 3);
    EXPECT_EQ(options.m_difficulty, 2);
    EXPECT_EQ(options.getNumberOfSelectedCharacters(), 1);
    EXPECT_EQ(options.getDeathmatchKillLimit(), 25);
    EXPECT_EQ(options.getMusicLevel(), 5);
    EXPECT_EQ(options.getEffectsLevel(), 7);
    EXPECT_EQ(options.getVoiceLevel(), 10);
    EXPECT_FALSE(options.m_friendlyFire);
    EXPECT_TRUE(options.m_verticalSplitScreen);
    bool x = true, y = true, vibrate = false;
    options.getPerPlayerInvertX(1, x);
    options.getPerPlayerInvertY(1, y);
    options.getPerPlayerVibrate(1, vibrate);
    EXPECT_FALSE(x);
    EXPECT_FALSE(y);
    EXPECT_TRUE(vibrate);
}
