#include <cstring>

#include "kErrorSystem_TestSupport.h"
#include "platform/System/plSystem_Config.h"
#include "platform/System/plSystem_Sim.h"

namespace
{

using LanguageTest = ErrorSystemFixture;

const kToken* const kTables[] = {
    kErrorSystemWii::s_dvdErrorMessagesEnglish, kErrorSystemWii::s_dvdErrorMessagesGerman,
    kErrorSystemWii::s_dvdErrorMessagesFrench,  kErrorSystemWii::s_dvdErrorMessagesSpanish,
    kErrorSystemWii::s_dvdErrorMessagesItalian, kErrorSystemWii::s_dvdErrorMessagesDutch,
};

int countOf(const char* text, const char* what)
{
    int n = 0;
    for (const char* p = std::strstr(text, what); p; p = std::strstr(p + 1, what))
        ++n;
    return n;
}

TEST_F(LanguageTest, TablesAreWellFormed)
{
    for (std::size_t t = 0; t < std::size(kTables); ++t)
    {
        SCOPED_TRACE(t);
        const kToken* table = kTables[t];
        // The two insert-disc entries are one text with exactly one string
        // argument and no other conversion.
        EXPECT_EQ(table[0], table[1]);
        EXPECT_EQ(countOf(table[0].str(), "%"), 1);
        EXPECT_EQ(countOf(table[0].str(), "%s"), 1);
        EXPECT_NE(table[2], table[0]);
        EXPECT_NE(table[3], table[2]);
        for (int e = 0; e < kErrorSystemWii::DVD_ERROR_COUNT; ++e)
        {
            EXPECT_FALSE(table[e].isEmpty());
            EXPECT_LT(table[e].length(), kErrorSystemWii::MESSAGE_BUFFER_SIZE - 64) << "room for the title";
        }
        // Each language has texts of its own.
        for (std::size_t u = t + 1; u < std::size(kTables); ++u)
            for (int e = 0; e < kErrorSystemWii::DVD_ERROR_COUNT; ++e)
                EXPECT_NE(table[e], kTables[u][e]);
    }
}

struct tLanguageCase
{
    int language;
    const kToken* table;
};

TEST_F(LanguageTest, EngineLanguageChoosesTheTable)
{
    const tLanguageCase cases[] = {
        {1, kErrorSystemWii::s_dvdErrorMessagesEnglish}, {3, kErrorSystemWii::s_dvdErrorMessagesFrench},
        {4, kErrorSystemWii::s_dvdErrorMessagesGerman},  {5, kErrorSystemWii::s_dvdErrorMessagesItalian},
        {6, kErrorSystemWii::s_dvdErrorMessagesSpanish}, {14, kErrorSystemWii::s_dvdErrorMessagesDutch},
        {2, kErrorSystemWii::s_dvdErrorMessagesEnglish}, {7, kErrorSystemWii::s_dvdErrorMessagesEnglish},
        {8, kErrorSystemWii::s_dvdErrorMessagesEnglish}, {9, kErrorSystemWii::s_dvdErrorMessagesEnglish},
        {10, kErrorSystemWii::s_dvdErrorMessagesEnglish}, {11, kErrorSystemWii::s_dvdErrorMessagesEnglish},
        {13, kErrorSystemWii::s_dvdErrorMessagesEnglish},
    };
    for (const tLanguageCase& c : cases)
    {
        SCOPED_TRACE(c.language);
        kLanguage::overrideLanguage(static_cast<keLanguage>(c.language));
        for (int e = 0; e < kErrorSystemWii::DVD_ERROR_COUNT; ++e)
        {
            es->getErrorMessage(static_cast<kErrorSystemWii::eDvdError>(e));
            EXPECT_TRUE(es->isMessagePending());
            EXPECT_EQ(std::string(es->getMessage().c_str()), expected(c.table, e));
            es->render();
        }
    }
}

TEST_F(LanguageTest, ScreenFollowsTheEngineLanguageWhateverTheConsoleSays)
{
    // The application fixes the engine's language to English at start-up;
    // the console's own setting (German here) then no longer counts.
    pl::setConsoleLanguage(2);
    kLanguage::resetCache();
    kLanguage::overrideLanguage(LANGUAGE_NONE);
    script({6});
    es->tick();
    EXPECT_EQ(shownText(), expected(kErrorSystemWii::s_dvdErrorMessagesGerman, 1));

    kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
    script({-1});
    es->tick();
    EXPECT_EQ(shownText(), expected(kErrorSystemWii::s_dvdErrorMessagesEnglish, 3));
    pl::setConsoleLanguage(1);
    kLanguage::resetCache();
}

TEST_F(LanguageTest, FormattedInsertDiscMessageHoldsTheTitleInEveryLanguage)
{
    for (const kToken* table : kTables)
    {
        es->formatErrorMessage(table, kErrorSystemWii::DVD_ERROR_WRONG_DISC);
        const std::string message = es->getMessage().c_str();
        EXPECT_NE(message.find("\n    Quorvel"), std::string::npos) << message;
        EXPECT_EQ(message.find('%'), std::string::npos) << message;
    }
}

} // namespace
