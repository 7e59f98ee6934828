/*
 * Checks the disc error messages in six languages, from the raw tables to the text on screen. One
 * test inspects the tables alone; the others set a language or pass a table, let the error system
 * build a message, and compare its buffer or the last drawn frame with the expected text. The
 * language is global state and must be set before a message is requested, because the table is
 * chosen during that request.
 */
#include <cstring>

#include "kErrorSystem_TestSupport.h"
#include "platform/System/plSystem_Config.h"
#include "platform/System/plSystem_Sim.h"

namespace
{

using LanguageTest = ErrorSystemFixture;

// The order serves only for walking the tables and is not the engine's language numbering: German
// is index 1 here but language 4, and French is index 2 but language 3.
const kToken* const kTables[] = {
    kErrorSystemWii::s_dvdErrorMessagesEnglish, kErrorSystemWii::s_dvdErrorMessagesGerman,
    kErrorSystemWii::s_dvdErrorMessagesFrench,  kErrorSystemWii::s_dvdErrorMessagesSpanish,
    kErrorSystemWii::s_dvdErrorMessagesItalian, kErrorSystemWii::s_dvdErrorMessagesDutch,
};

// Counts matches by searching again one character after each hit, so overlapping matches count
// too. The searched string must not be empty: it would match at the terminator, and the next
// search would start past the end of the text.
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
        // Both counts must be 1, so the only percent sign is the one in "%s". A literal "%%" would
        // count as two and fail here.
        EXPECT_EQ(countOf(table[0].str(), "%"), 1);
        EXPECT_EQ(countOf(table[0].str(), "%s"), 1);
        EXPECT_NE(table[2], table[0]);
        EXPECT_NE(table[3], table[2]);
        for (int e = 0; e < kErrorSystemWii::DVD_ERROR_COUNT; ++e)
        {
            EXPECT_FALSE(table[e].isEmpty());
            // The title takes the place of "%s", so "Quorvel" lengthens the text by 7 - 2 = 5
            // characters, well within the 64 kept free.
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
    // The first six rows have a table of their own. The other seven (2, 7, 8, 9, 10, 11 and 13)
    // fall back to English.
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
            // Drawing clears the pending flag, so the check in the next pass proves that the new
            // request set it again.
            es->render();
        }
    }
}

// Exact screens, written out here as the player reads them (ISO 8859-1),
// with the game's name in the insert-disc message.
TEST_F(LanguageTest, ScreensShowTheConsoleWordingOfEachLanguage)
{
    struct Case
    {
        keLanguage language;
        kErrorSystemWii::eDvdError error;
        const char* text;
    };
    // A hex escape takes in every hex digit that follows it. "Dr\xFC" and "r\xE9" therefore end
    // their literal before "cke" and "f", whose first letters are hex digits; "ins\xE9rer" needs
    // no split because r is not one.
    const Case cases[] = {
        {LANGUAGE_ENGLISH, kErrorSystemWii::DVD_ERROR_WRONG_DISC, "Please insert the\n    Quorvel\nGame Disc."},
        {LANGUAGE_ENGLISH, kErrorSystemWii::DVD_ERROR_RETRY,
         "The Game Disc could not be read.\nPlease read the Wii Operations Manual\nfor more information."},
        {LANGUAGE_ENGLISH, kErrorSystemWii::DVD_ERROR_FATAL,
         "An error has occurred.\n\nPress the EJECT Button, remove the Game Disc,\nand turn the power off.\n"
         "Please read the Wii Operations Manual\nfor more information."},
        {LANGUAGE_GERMAN, kErrorSystemWii::DVD_ERROR_NO_DISC, "Bitte schiebe die\n    Quorvel-Disc ein."},
        {LANGUAGE_GERMAN, kErrorSystemWii::DVD_ERROR_FATAL,
         "Ein Fehler ist aufgetreten.\n\nDr\xFC" "cke den Ausgabeknopf, entnimm die Disc und schalte die "
         "Wii-Konsole aus. Bitte lies die Wii-Bedienungsanleitung, um weitere Informationen zu erhalten."},
        {LANGUAGE_FRENCH, kErrorSystemWii::DVD_ERROR_WRONG_DISC, "Veuillez ins\xE9rer le disque\n    Quorvel."},
        {LANGUAGE_FRENCH, kErrorSystemWii::DVD_ERROR_RETRY,
         "Impossible de lire le disque.\nVeuillez vous r\xE9" "f\xE9rer au mode d'emploi Wii\npour plus de d\xE9tails."},
        {LANGUAGE_SPANISH, kErrorSystemWii::DVD_ERROR_WRONG_DISC, "Inserta el disco de\n    Quorvel."},
        {LANGUAGE_SPANISH, kErrorSystemWii::DVD_ERROR_FATAL,
         "Se ha producido un error.\n\nPulsa el Bot\xF3n EJECT, extrae el disco y apaga la consola. Consulta el "
         "manual de instrucciones de la consola Wii para obtener m\xE1s informaci\xF3n."},
        {LANGUAGE_ITALIAN, kErrorSystemWii::DVD_ERROR_WRONG_DISC, "Inserisci il disco di\n    Quorvel."},
        {LANGUAGE_ITALIAN, kErrorSystemWii::DVD_ERROR_FATAL,
         "Si \xE8 verificato un errore.\n\nPremi il pulsante EJECT, estrai il disco e spegni la console. Per "
         "maggiori informazioni, consulta il manuale di istruzioni della console Wii."},
        {LANGUAGE_DUTCH, kErrorSystemWii::DVD_ERROR_WRONG_DISC, "Voer de disk van\n    Quorvel\nin."},
        {LANGUAGE_DUTCH, kErrorSystemWii::DVD_ERROR_RETRY,
         "De disk kan niet worden gelezen.\nLees de Wii-handleiding voor meer informatie."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "language " << c.language << ", error " << c.error);
        kLanguage::overrideLanguage(c.language);
        es->getErrorMessage(c.error);
        EXPECT_EQ(std::string(es->getMessage().c_str()), c.text);
        es->render();
        // The buffer was compared before drawing; this compares the text of the presented frame,
        // so a change on the way to the renderer would show up as well.
        EXPECT_EQ(shownText(), c.text);
    }
}

// The console numbers languages differently from the engine: 2 is German in the console setting,
// while the engine's language 2 gets the English table.
TEST_F(LanguageTest, ScreenFollowsTheEngineLanguageWhateverTheConsoleSays)
{
    // The application fixes the engine's language to English at start-up;
    // the console's own setting (German here) then no longer counts.
    pl::setConsoleLanguage(2);
    kLanguage::resetCache();
    // SetUp forced English. With LANGUAGE_NONE in its place the console's setting decides, as the
    // German text expected below shows.
    kLanguage::overrideLanguage(LANGUAGE_NONE);
    // One status 6 and then idle: the tick draws a single frame with entry 1 and returns.
    script({6});
    es->tick();
    EXPECT_EQ(shownText(), expected(kErrorSystemWii::s_dvdErrorMessagesGerman, 1));

    // The console is still set to German here, so the English text below can only come from the
    // override.
    kLanguage::overrideLanguage(LANGUAGE_ENGLISH);
    script({-1});
    es->tick();
    EXPECT_EQ(shownText(), expected(kErrorSystemWii::s_dvdErrorMessagesEnglish, 3));
    pl::setConsoleLanguage(1);
    // SetUp does not choose a console language, so the test puts back value 1 itself and drops the
    // cache once more, or German could reach later tests.
    kLanguage::resetCache();
}

TEST_F(LanguageTest, FormattedInsertDiscMessageHoldsTheTitleInEveryLanguage)
{
    for (const kToken* table : kTables)
    {
        // The table is passed in directly, so the language forced by SetUp plays no part and no
        // override is needed in each pass.
        es->formatErrorMessage(table, kErrorSystemWii::DVD_ERROR_WRONG_DISC);
        const std::string message = es->getMessage().c_str();
        // Only the line break, the indent and the title are common to the languages; what follows
        // differs, as in the German "Quorvel-Disc".
        EXPECT_NE(message.find("\n    Quorvel"), std::string::npos) << message;
        EXPECT_EQ(message.find('%'), std::string::npos) << message;
    }
}

} // namespace
