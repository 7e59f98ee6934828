/*
 * Checks when data needs its bytes swapped between two byte orders, and which language the engine
 * reports. The language comes from an override if one is set, else from a cached answer, else from
 * the console setting. These three outlive a test, so the fixture clears the override and the
 * cache on both sides of each one and puts the console setting back.
 */
#include <gtest/gtest.h>

#include "engine/Foundation/kFoundation_Endian.h"
#include "engine/Foundation/kFoundation_Language.h"
#include "platform/System/plSystem_Config.h"
#include "platform/System/plSystem_Sim.h"

TEST(kEndian, SwapsExactlyBetweenLittleAndBigOrNative)
{
    using E = kEndian;
    // [from][to] over little, big, native.
    const bool expected[3][3] = {
        {false, true, true},
        {true, false, false},
        {true, false, false},
    };
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
            EXPECT_EQ(E::needsSwapping(static_cast<E::keEndianState>(from), static_cast<E::keEndianState>(to)),
                      expected[from][to])
                << from << " -> " << to;
}

TEST(kEndian, ValuesOutsideTheStatesNeverSwap)
{
    using E = kEndian;
    // These lie just below, just above and far above the valid states 0 to 2.
    for (int other : {-1, 3, 255})
    {
        EXPECT_FALSE(E::needsSwapping(static_cast<E::keEndianState>(other), E::ENDIAN_LITTLE));
        EXPECT_FALSE(E::needsSwapping(E::ENDIAN_LITTLE, static_cast<E::keEndianState>(other)));
    }
}

class kLanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedConsole = pl::getConsoleLanguage();
        kLanguage::overrideLanguage(LANGUAGE_NONE);
        kLanguage::resetCache();
    }
    void TearDown() override
    {
        pl::setConsoleLanguage(m_savedConsole);
        kLanguage::overrideLanguage(LANGUAGE_NONE);
        kLanguage::resetCache();
    }
    int m_savedConsole = 1;
};

TEST_F(kLanguageTest, ConsoleLanguagesMapToEngineCodes)
{
    // Codes without a language of their own, such as 10 and 200, give 1. The last row is 259,
    // whose low 8 bits are 3.
    const struct
    {
        int console;
        int engine;
    } table[] = {
        {0, 7}, {1, 1}, {2, 4},  {3, 3},  {4, 6},   {5, 5},   {6, 14},
        {7, 10}, {8, 9}, {9, 8}, {10, 1}, {200, 1}, {256 + 3, 3}, // only the low 8 bits count
    };
    for (const auto& row : table)
    {
        // Without this the first row's answer, 7, would be returned for all the others.
        kLanguage::resetCache();
        pl::setConsoleLanguage(row.console);
        EXPECT_EQ(kLanguage::getLanguage(), row.engine) << "console code " << row.console;
    }
}

TEST_F(kLanguageTest, FirstAnswerIsCachedAgainstLaterConsoleChanges)
{
    pl::setConsoleLanguage(6); // Dutch
    EXPECT_EQ(kLanguage::getLanguage(), LANGUAGE_DUTCH);
    pl::setConsoleLanguage(3);
    EXPECT_EQ(kLanguage::getLanguage(), LANGUAGE_DUTCH);
}

TEST_F(kLanguageTest, OverrideWinsAndRemovingItRestoresTheConsoleLanguage)
{
    pl::setConsoleLanguage(2); // German
    kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
    EXPECT_EQ(kLanguage::getLanguage(), LANGUAGE_ENGLISH);
    pl::setConsoleLanguage(0);
    EXPECT_EQ(kLanguage::getLanguage(), LANGUAGE_ENGLISH);

    // The override did not fill the cache: the console is asked now.
    kLanguage::overrideLanguage(LANGUAGE_NONE);
    EXPECT_EQ(kLanguage::getLanguage(), LANGUAGE_JAPANESE);
    // The cache now holds Japanese, so this shows that an override also wins over a filled cache.
    kLanguage::overrideLanguage(LANGUAGE_FRENCH);
    EXPECT_EQ(kLanguage::getLanguage(), LANGUAGE_FRENCH);
}
