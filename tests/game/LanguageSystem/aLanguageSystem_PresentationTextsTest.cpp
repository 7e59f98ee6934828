// The menus' presentations in the player's language: the current language's
// MENU_TEXTS.XML pairs each text as a presentation writes it (an even ID)
// with the text drawn in its place (the next ID); '#' stands for a whole
// number, carried over in order; a text without a pair, a language without
// the collection and a game without a language system draw texts as
// written. The pairs follow the current language, and the collection is
// not kept loaded (collections are shared by name, whatever their
// language).
//
// The demo data's German pairs cover every text a menu presentation writes
// or its script puts on screen, and German has every menu message English
// has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/LanguageSystem/aLanguageSystem.h"
#include "game/LanguageSystem/aLanguageSystem_PresentationTexts.h"
#include "game/LanguageSystem/aLanguageSystem_TestSupport.h"

// Named: the unity build compiles the language tests together.
namespace presentationTexts
{
using assettest::text;
using disctest::file;

const char* const kLanguages = R"(<ROOT>
  <LANGUAGE NAME="American English" COLLECTION_PATH="TEXT/US/"/>
  <LANGUAGE NAME="German" COLLECTION_PATH="TEXT/DE/"/>
  <LANGUAGE NAME="French" COLLECTION_PATH="TEXT/FR/"/>
</ROOT>)";

// A pair without its drawn text (IDs 8 and 12) is no pair, nor is one
// whose written text is only white space (ID 18).
const char* const kGerman = R"(<ROOT>
  <STRING ID="0" VALUE="Play"/>
  <STRING ID="1" VALUE="Spielen"/>
  <STRING ID="2" VALUE="#% complete"/>
  <STRING ID="3" VALUE="#% geschafft"/>
  <STRING ID="4" VALUE="Best: # coins, #:#"/>
  <STRING ID="5" VALUE="Bestwert: # Muenzen, #:#"/>
  <STRING ID="6" VALUE="Chapter #, Act #"/>
  <STRING ID="7" VALUE="Akt #, Kapitel #"/>
  <STRING ID="8" VALUE="Options"/>
  <STRING ID="10" VALUE="Quit"/>
  <STRING ID="11" VALUE="Beenden"/>
  <STRING ID="12" VALUE="Back"/>
  <STRING ID="14" VALUE=" B: back   C: defaults  "/>
  <STRING ID="15" VALUE="B: zurueck   C: Standard"/>
  <STRING ID="16" VALUE="Lap #   of #"/>
  <STRING ID="17" VALUE="Runde #  von #"/>
  <STRING ID="18" VALUE="   "/>
  <STRING ID="19" VALUE="Leer"/>
</ROOT>)";

const char* const kFrench = R"(<ROOT>
  <STRING ID="0" VALUE="Play"/>
  <STRING ID="1" VALUE="Jouer"/>
</ROOT>)";

struct PresentationTextsTest : languagetest::LanguageFixture
{
    // The collections on the disc, beside the language file.
    virtual std::vector<pakformat::File> collections()
    {
        return {file("TEXT/DE/MENU_TEXTS.XML", text(kGerman)), file("TEXT/FR/MENU_TEXTS.XML", text(kFrench))};
    }
    void SetUp() override
    {
        AssetFixture::SetUp();
        startLanguages(kLanguages, collections());
    }
    static void speak(const char* language) { aLanguageSystem::get()->m_currentLanguage = language; }
    // What is drawn for text ("=" stands for "as written").
    std::string shown(const char* written)
    {
        const char* answer = aPresentationTexts::translateFor(written, &texts);
        return answer ? answer : "=";
    }
    aPresentationTexts texts;
};

TEST_F(PresentationTextsTest, GermanPairsAndNumbers)
{
    speak("German");
    const struct
    {
        const char* written;
        const char* drawn; // "=": as written
    } cases[] = {
        {"Play", "Spielen"},
        {"Quit", "Beenden"},
        {"Back", "="}, // its drawn text is missing
        {"Options", "="},
        {"Spielen", "="}, // a drawn text is not a written one
        {"play", "="},    // texts are matched exactly
        {"Play ", "="},
        {"34% complete", "34% geschafft"},
        {"100% complete", "100% geschafft"},
        {"-1% complete", "-1% geschafft"},
        {"% complete", "="}, // no number
        {"x% complete", "="},
        {"34% complete!", "="},
        {"Best: 3 coins, 0:05", "Bestwert: 3 Muenzen, 0:05"},
        {"Chapter 1, Act 2", "Akt 1, Kapitel 2"}, // the numbers in their order
        {"", "="},
        // A written text is matched as the packer builds it (runs of white
        // space one space, none at either end); the drawn one keeps its gaps.
        {"B: back C: defaults", "B: zurueck   C: Standard"},
        {"B: back   C: defaults", "="},
        {" B: back C: defaults", "="},
        {"Lap 2 of 3", "Runde 2  von 3"},
        {"Lap 2   of 3", "="},
        {" ", "="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.written), c.drawn) << '"' << c.written << '"';
    EXPECT_EQ(texts.getPairCount(), 7);
    EXPECT_EQ(aPresentationTexts::translateFor(nullptr, &texts), nullptr);
    EXPECT_EQ(aPresentationTexts::translateFor("Play", nullptr), nullptr);
}

// The pairs are read again when the language changes; English has no
// collection and draws as written. Nothing stays loaded.
TEST_F(PresentationTextsTest, ThePairsFollowTheCurrentLanguage)
{
    EXPECT_EQ(shown("Play"), "=") << "American English, the presentations' own";
    speak("German");
    EXPECT_EQ(shown("Play"), "Spielen");
    speak("French");
    EXPECT_EQ(shown("Play"), "Jouer");
    EXPECT_EQ(shown("Quit"), "=");
    speak("German");
    EXPECT_EQ(shown("Quit"), "Beenden");
    speak("Dutch"); // not in the language file
    EXPECT_EQ(shown("Play"), "=");
    EXPECT_EQ(aLanguageSystem::get()->getSlotCount(), 0);
}

TEST_F(PresentationTextsTest, WithoutALanguageSystemTextsAreDrawnAsWritten)
{
    speak("German");
    EXPECT_EQ(shown("Play"), "Spielen");
    aLanguageSystem::destroy();
    EXPECT_EQ(shown("Play"), "=");
    ASSERT_TRUE(aLanguageSystem::create("aLanguageSystem", *kMemorySystem::get().getDefaultHeap()));
}

// The demo data, as the disc carries it.
std::string dataFile(const std::string& path)
{
    const char* data = std::getenv("QUORVEL_DATA");
    EXPECT_NE(data, nullptr) << "QUORVEL_DATA names the demo data folder (ctest sets it)";
    std::ifstream in(std::string(data ? data : "") + "/" + path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A presentation's text as the built presentation holds it: the packer
// makes each run of white space one space and drops it at either end.
std::string packed(const std::string& written)
{
    const std::string one = std::regex_replace(written, std::regex(R"([ \t\r\n]+)"), " ");
    const std::size_t first = one.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : one.substr(first, one.find_last_not_of(' ') - first + 1);
}

struct DemoGermanTest : PresentationTextsTest
{
    std::vector<pakformat::File> collections() override
    {
        return {file("TEXT/DE/MENU_TEXTS.XML", text(german.c_str())),
                file("TEXT/DE/MENU_DIALOGS.XML", text(germanDialogs.c_str())),
                file("TEXT/US/MENU_DIALOGS.XML", text(englishDialogs.c_str()))};
    }
    const std::string german = dataFile("main/GAMEDATA/LANGUAGE/GERMAN/MENU_TEXTS.XML");
    const std::string germanDialogs = dataFile("main/GAMEDATA/LANGUAGE/GERMAN/MENU_DIALOGS.XML");
    const std::string englishDialogs = dataFile("main/GAMEDATA/LANGUAGE/ENGLISH/MENU_DIALOGS.XML");
};

// Every text a menu presentation of the demo disc writes ("textstring"),
// and every text its scripts put on screen, is drawn in German: names and
// signs are the same in every language. The wrist-strap notice has a file
// per language, the pause menu's title is never shown, and the developer
// screens are not the menus.
TEST_F(DemoGermanTest, EveryMenuTextHasItsGermanForm)
{
    const char* const menus[] = {"BATTLESELECT", "CHEATS",        "DIFFICULTY", "DMCHARJOIN", "DMPOSTGAME",
                                 "EXTRAS",       "HUB",           "LANGUAGE",   "LOAD",       "MENU",
                                 "OPTIONS",      "OPTIONSSTATE",  "RESULTS",    "SAVE",       "STORYCHARJOIN",
                                 "TITLE",        "TROPHYROOM"};
    const std::set<std::string> same = {"QUORVEL", "P1", "P2", "P3", "P4", "o", "==========", "English", "Deutsch"};
    std::vector<std::string> written;
    const std::regex textstring(R"(<attribute name="textstring">([^<]+)</attribute>)");
    for (const char* menu : menus)
    {
        const std::string xml = dataFile(std::string("ui/") + menu + ".xml");
        for (std::sregex_iterator i(xml.begin(), xml.end(), textstring), end; i != end; ++i)
            written.push_back(packed((*i)[1]));
    }
    ASSERT_GT(written.size(), 80u);
    // What the scripts put on screen (their words, and a number where they
    // put one), and what the game writes into them.
    for (const char* put :
         {"Empty", "34% complete", "On", "Off", "Player 1", "Big heads", "Infinite health", "Every act open",
          "Unlimited ammo", "Unlimited power", "unlocked", "locked", "2 of 3 unlocked", "Ready", "Choose", "Press A",
          "Go on without saving?", "Training", "Chapter 1, Act 1", "Chapter 2, Act 1", "Extra: Chapter 1, Act 1",
          "Gallery: Hulvak", "Gallery: Plimm", "Gallery: Ruko", "Gallery: Tutorial", "Gallery: Story",
          "Gallery: Cameras", "Gallery: Duel", "Gallery: Ride", "Gallery: Paths", "Gallery: Bosses",
          "Gallery: Foes", "Gallery: Props", "Gallery: Armoury", "Gallery: Town", "Gallery: Textures",
          "Gallery: Lights", "Gallery: Animation", "Best: none yet", "Best: 2 coins, 0:31", "Best: 1 coin, 0:31",
          "Player 2: press A to join", "Two players must join to battle", "Player 2: one hero only", "Player 2: joined, no hero", "Player 2",
          "Player 1: Bolt", "Player 2: Sprocket", "Time", "Kills", "5 min", "10 kills", "1 kill",
          "Damaged", "Player", "Hero", "Deaths", "Accuracy", "[ Easy ]", "[ Normal ]", "[ Hard ]"})
        written.push_back(put);
    speak("German");
    for (const std::string& w : written)
    {
        if (!same.count(w))
        {
            EXPECT_NE(shown(w.c_str()), "=") << '"' << w << "\" has no German form";
        }
    }
    EXPECT_EQ(shown("Play"), "Spielen");
    EXPECT_EQ(shown("34% complete"), "34% geschafft");
}

// The level select's acts (ui/HUB.xml's acts table) read apart in either
// language: without the galleries' common "Gallery: " ("Galerie: "), no
// two names are the same, so that the tutorial's gallery is not read as the
// story's training act (the level select lists the two one under the
// other).
TEST_F(DemoGermanTest, TheLevelSelectsActsReadApartInEitherLanguage)
{
    std::vector<std::string> names;
    const std::string hub = dataFile("ui/HUB.xml");
    const std::regex act(R"re(\{ ref = '[A-Z0-9]+', name = '([^']+)' \})re");
    for (std::sregex_iterator i(hub.begin(), hub.end(), act), end; i != end; ++i)
        names.push_back((*i)[1]);
    ASSERT_GE(names.size(), 20u);
    for (const char* language : {"English", "German"})
    {
        SCOPED_TRACE(language);
        speak(language);
        std::map<std::string, std::string> seen;
        for (const std::string& name : names)
        {
            const std::string drawn = shown(name.c_str()) == "=" ? name : shown(name.c_str());
            std::string own = drawn;
            for (const char* gallery : {"Gallery: ", "Galerie: "})
                if (own.rfind(gallery, 0) == 0)
                    own = own.substr(std::string(gallery).size());
            const auto [at, fresh] = seen.emplace(own, drawn);
            EXPECT_TRUE(fresh) << '"' << drawn << "\" reads as \"" << at->second << '"';
        }
    }
}

// Where a presentation's text lies on its 640-pixel-wide layer (x from -320
// to 320): the element's position and its alignment (0 from the left edge,
// 1 centred, 2 to the right edge) with the width of text at the element's
// font size: the presentations' fonts advance the pen a cell of 12 s pixels a
// character, where 16 s is the size.
struct tTextSpan
{
    float left, right;
};
tTextSpan spanOf(const std::string& xml, const char* element, const std::string& text, float scale = 1.0f)
{
    const std::size_t at = xml.find(std::string("<attribute name=\"name\">") + element + "</attribute>");
    EXPECT_NE(at, std::string::npos) << element;
    const std::string rest = xml.substr(at, xml.find("</element>", at) - at);
    std::smatch m;
    float size = 0.0f, x = 0.0f;
    int align = 0;
    if (std::regex_search(rest, m, std::regex(R"(name="size">([-0-9.]+)<)")))
        size = std::stof(m[1]);
    if (std::regex_search(rest, m, std::regex(R"(name="position">([-0-9.]+) )")))
        x = std::stof(m[1]);
    if (std::regex_search(rest, m, std::regex(R"(name="horzalign">([0-9])<)")))
        align = std::stoi(m[1]);
    const float width = static_cast<float>(text.size()) * 12.0f * size / 16.0f * scale;
    const float left = align == 1 ? x - width / 2.0f : align == 2 ? x - width : x;
    return {left, left + width};
}

// The German save questions stand clear of the screen's edges (20 pixels at
// least each side), and so do the key help lines along the bottom of the
// battle select, options, cheats and join screens, in German (which each
// has) as in English; the results' turning coin stands clear of the coins'
// label in German as in English.
TEST_F(DemoGermanTest, GermanTextsKeepClearOfTheEdgesAndOfTheTurningCoin)
{
    const std::regex help(
        R"(<attribute name="name">Help</attribute>\s*<attribute name="textstring">([^<]+)<)");
    for (const char* screen : {"BATTLESELECT", "OPTIONSSTATE", "CHEATS", "DMCHARJOIN", "STORYCHARJOIN"})
    {
        const std::string xml = dataFile(std::string("ui/") + screen + ".xml");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(xml, m, help)) << screen << " has its key help";
        const std::string english = packed(m[1]);
        for (const char* language : {"American English", "German"})
        {
            speak(language);
            const std::string drawn = shown(english.c_str()) == "=" ? english : shown(english.c_str());
            if (std::string(language) == "German")
            {
                EXPECT_NE(drawn, english) << screen << ": the key help stays English";
            }
            const tTextSpan span = spanOf(xml, "Help", drawn);
            EXPECT_GE(span.left, -300.0f) << screen << ", " << language << ": " << drawn;
            EXPECT_LE(span.right, 300.0f) << screen << ", " << language << ": " << drawn;
        }
    }

    const std::string save = dataFile("ui/SAVE.xml");
    for (const char* question : {"Save your progress?", "Go on without saving?"})
    {
        ASSERT_NE(save.find(question), std::string::npos) << "the save screen's script asks " << question;
        speak("German");
        const tTextSpan span = spanOf(save, "Title", shown(question));
        EXPECT_GE(span.left, -300.0f) << shown(question);
        EXPECT_LE(span.right, 300.0f) << shown(question);
    }
    const std::string results = dataFile("ui/RESULTS.xml");
    const tTextSpan coin = spanOf(results, "CoinTurning", "o");
    for (const char* language : {"American English", "German"})
    {
        speak(language);
        const std::string drawn = shown("Coins") == "=" ? "Coins" : shown("Coins");
        EXPECT_LT(coin.right, spanOf(results, "CoinsLabel", drawn).left) << language << ": " << drawn;
    }
}

// Every text element of a presentation that has a name and writes a text:
// its name and its text as built.
std::vector<std::pair<std::string, std::string>> writtenTexts(const std::string& xml)
{
    std::vector<std::pair<std::string, std::string>> texts;
    const std::regex named(
        R"(<attribute name="name">([^<]+)</attribute>\s*<attribute name="textstring">([^<]*)<)");
    for (std::sregex_iterator i(xml.begin(), xml.end(), named), end; i != end; ++i)
        if (!packed((*i)[2]).empty())
            texts.emplace_back((*i)[1], packed((*i)[2]));
    return texts;
}

// The join screen's four columns and the options screen's rows, in German
// as in English: every text either screen writes, the options' switch
// values and player line, and each column's state (a ready player's at the
// top of its beat, an eighth larger) stand 20 pixels clear of the screen's
// edges; side by side, a column's state stands as far from its
// neighbour's, so that the four do not read as one line, and the heroes'
// names do not come closer than that either.
TEST_F(DemoGermanTest, TheJoinColumnsAndTheOptionsRowsKeepApartAndClearOfTheEdges)
{
    const auto drawn = [this](const std::string& english)
    {
        const std::string answer = shown(english.c_str());
        return answer == "=" ? english : answer;
    };
    const auto clear = [](const tTextSpan& span, const std::string& what)
    {
        EXPECT_GE(span.left, -300.0f) << what;
        EXPECT_LE(span.right, 300.0f) << what;
    };
    const std::string join = dataFile("ui/DMCHARJOIN.xml");
    const std::string options = dataFile("ui/OPTIONSSTATE.xml");
    for (const char* language : {"American English", "German"})
    {
        speak(language);
        for (const auto& [screen, xml] : {std::pair{"join", &join}, std::pair{"options", &options}})
        {
            const auto written = writtenTexts(*xml);
            ASSERT_GE(written.size(), 5u) << screen;
            for (const auto& [element, text] : written)
                clear(spanOf(*xml, element.c_str(), drawn(text)),
                      std::string(screen) + ", " + language + ", " + element + ": " + drawn(text));
        }
        // The join's rule, which its script writes.
        clear(spanOf(join, "JoinRule", drawn("Two players must join to battle")),
              std::string(language) + ": " + drawn("Two players must join to battle"));
        const struct
        {
            const char* row;
            const char* text;
            float scale;
        } rows[] = {{"State", "Press A", 1.0f},      {"State", "Choose", 1.0f},
                    {"State", "Ready", 1.125f},      {"Character", "Bolt", 1.0f},
                    {"Character", "Sprocket", 1.0f}, {"Character", "Kestrum", 1.0f},
                    {"Character", "Vorlan", 1.0f}};
        for (const auto& r : rows)
        {
            const std::string text = drawn(r.text);
            std::vector<tTextSpan> columns;
            for (const char* column : {"1", "2", "3", "4"})
                columns.push_back(spanOf(join, (std::string(r.row) + column).c_str(), text, r.scale));
            for (std::size_t c = 1; c < columns.size(); ++c)
                EXPECT_GE(columns[c].left - columns[c - 1].right, 20.0f)
                    << language << ", " << r.row << c << " and " << c + 1 << ": " << text;
            if (std::string(r.row) == "State")
            {
                clear(columns.front(), std::string(language) + ", first column: " + text);
                clear(columns.back(), std::string(language) + ", last column: " + text);
            }
        }
        for (const char* value : {"On", "Off"})
            clear(spanOf(options, "friendlyFireValue", drawn(value)),
                  std::string(language) + ": " + drawn(value));
        clear(spanOf(options, "Player", drawn("Player 4")), std::string(language) + ": " + drawn("Player 4"));
    }
}

// A prompt of the menus (the training question, the cheat reminder) reads
// its texts by number from MENU_DIALOGS.XML: German has each that English
// has, and none empty.
TEST_F(DemoGermanTest, GermanHasEveryMenuMessage)
{
    aLanguageSystem& lang = *aLanguageSystem::get();
    const aLanguageCollectionHandle english = lang.loadLanguageCollection(kToken("American English"),
                                                                          kToken("MENU_DIALOGS.XML"));
    ASSERT_GE(english, 0);
    std::vector<long> ids;
    for (long id = 0; id < lang.getCollection(english)->getCount(); ++id)
        if (!lang.getLanguageText(english, id).isEmpty())
            ids.push_back(id);
    lang.unloadLanguageCollection(english);
    ASSERT_GE(ids.size(), 5u);
    const aLanguageCollectionHandle inGerman =
        lang.loadLanguageCollection(kToken("German"), kToken("MENU_DIALOGS.XML"));
    ASSERT_GE(inGerman, 0) << "German has no menu messages";
    for (long id : ids)
        EXPECT_FALSE(lang.getLanguageText(inGerman, id).isEmpty()) << "message " << id;
    lang.unloadLanguageCollection(inGerman);
}
} // namespace presentationTexts

namespace presentationTexts
{
// The pause menu's Level information names the act being played as the
// screen the player chose it on does: each act of the level select
// (ui/HUB.xml's acts table) by the name that table gives it, and the
// battle arena (LEVELS.XML's DM1) by its map title on the battle select,
// VARNLOCK. The name comes from the English in-game texts by the act's
// ingameMenuLevelNameId.
TEST(PresentationTexts, LevelInformationNamesEachActAsTheScreenItWasChosenOn)
{
    std::map<std::string, std::string> chosenAs;
    const std::string hub = dataFile("ui/HUB.xml");
    const std::regex act(R"re(\{ ref = '([A-Z0-9]+)', name = '([^']+)' \})re");
    for (std::sregex_iterator i(hub.begin(), hub.end(), act), end; i != end; ++i)
        chosenAs[(*i)[1]] = (*i)[2];
    ASSERT_GE(chosenAs.size(), 20u);
    chosenAs["DM1"] = "VARNLOCK";

    std::map<std::string, std::string> textOf;
    const std::string menu = dataFile("main/GAMEDATA/LANGUAGE/ENGLISH/INGAME_MENU.XML");
    const std::regex string(R"re(<STRING ID="([0-9]+)" VALUE="([^"]*)"/>)re");
    for (std::sregex_iterator i(menu.begin(), menu.end(), string), end; i != end; ++i)
        textOf[(*i)[1]] = (*i)[2];

    const std::string levels = dataFile("main/GAMEDATA/MENUS/LEVELS.XML");
    const std::regex named(R"re(<Act ref="([A-Z0-9]+)"[^>]* ingameMenuLevelNameId="([0-9]+)")re");
    std::size_t acts = 0;
    for (std::sregex_iterator i(levels.begin(), levels.end(), named), end; i != end; ++i, ++acts)
    {
        const std::string ref = (*i)[1], id = (*i)[2];
        ASSERT_TRUE(chosenAs.count(ref)) << ref << " is on neither select screen";
        ASSERT_TRUE(textOf.count(id)) << ref << "'s name " << id << " is not in the in-game texts";
        EXPECT_EQ(textOf[id], chosenAs[ref]) << ref;
    }
    EXPECT_EQ(acts, chosenAs.size()) << "an act of the level select without a name in the pause menu";
}
} // namespace presentationTexts
