/*
 * Checks the statistics code from the smallest part upward: token ids, the parsing of one
 * achievement condition, then whole runs of a level. The fixture wraps achievement elements in a
 * document whose first children are the shared tokens, and hands its root to a statistics object.
 * Tests then start a level, record events and complete it, and read the level getters only after
 * completion. A subclass collects awards as pairs, so both which achievements fire and their order
 * can be compared. The last test stays with the document itself, which refuses malformed text
 * before the statistics are involved.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/PlayStatistics/aPlayStatistics_AchievementParser.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"
#include "game/PlayStatistics/aPlayStatistics_StatsTokenManager.h"

namespace
{
// The statistic names of the achievement data, declared the way the data
// declares them.
const char* const STATS_TOKENS =
    "<Token name=\"COINS\"/><Token name=\"VELTRIUM\"/><Token name=\"HEALTH_PICKUPS\"/>"
    "<Token name=\"TIME\"/><Token name=\"PLAYER_SHOTS\"/>"
    "<Token name=\"PLAYER_SHOTS_CONNECTED\"/><Token name=\"ACCURACY\"/>"
    "<Token name=\"COMBO\"/><Token name=\"DEATHS\"/><Token name=\"KILLS\"/>"
    "<Token name=\"PLAYER\"/><Token name=\"ENEMY\"/><Token name=\"OTHER\"/>"
    "<Token name=\"LEVEL1\"/>";

// Replaces the award step with a list of (player, id) pairs. Tests compare the whole vector, so an
// extra award, a repeated one or a changed order fails as well as a missing one.
class tRecordingStatistics : public aGamePlayStatistics
{
public:
    void processAchievement(std::int32_t player, std::int32_t id) override
    {
        awarded.emplace_back(player, id);
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> awarded;
};

// Each test builds its own statistics object and passes it to load(); the fixture holds just the
// XML document, which a second load() in the same test fills again.
class StatisticsTest : public ::testing::Test
{
protected:
    // Loads <Achievements> with the declared names and the given children.
    void load(aGamePlayStatistics& stats, const std::string& achievements)
    {
        // The tokens come first, so the fourteen declared names take ids 0 to 13 and whatever a
        // test adds follows from 14. Tests that check ids depend on this order.
        const std::string xml =
            std::string("<Achievements>") + STATS_TOKENS + achievements + "</Achievements>";
        // An ASSERT in a helper leaves only the helper, which must return void for it. After a
        // failed load the calling test still runs on, with statistics that were never initialised.
        ASSERT_TRUE(document.LoadMemory(static_cast<unsigned long>(xml.size()), xml.c_str()));
        ASSERT_FALSE(document.Error()) << document.getLoadMessage().c_str();
        stats.initialiseAchievementData(*document.RootElement());
    }
    kXmlDocument document;
};

// Three coins before the checkpoint and two after it, then a death. With reverting on, the level
// keeps 3; with it off, all 5.
void coinsRun(aGamePlayStatistics& stats)
{
    stats.levelStarted("LEVEL1", 1, false, false);
    for (int i = 0; i < 3; ++i)
        stats.recordCoinCollected(0);
    stats.checkpointReached();
    stats.recordCoinCollected(0);
    stats.recordCoinCollected(0);
    stats.recordPlayerDeath(0, "Grunt", false);
    // The level getters report a completed level, so the run must end here before a test reads its
    // figures.
    stats.levelCompleted(ktArray<kToken>());
}

TEST(StatsTokenManager, IdsCountUpInOrderOfAddition)
{
    aStatsTokenManager tokens;
    tokens.addToken("COINS");
    tokens.addToken("KILLS");
    // A repeated name is not merged: it takes id 2, while looking up the name still gives the
    // first id, 0.
    tokens.addToken("COINS");
    EXPECT_EQ(tokens.getId("COINS"), 0);
    EXPECT_EQ(tokens.getId("KILLS"), 1);
    EXPECT_STREQ(tokens.getToken(2).str(), "COINS");
    tokens.addToken("TIME");
    // TIME gets 3 and not 2, because the second COINS used up an id.
    EXPECT_EQ(tokens.getId("TIME"), 3);
    EXPECT_EQ(tokens.getId("NEVER"), -1);
    EXPECT_TRUE(tokens.getToken(-1).isEmpty());
    // Ids 0 to 3 are taken, so 4 is the first one past the end. Both ends of the range answer with
    // an empty token instead of failing.
    EXPECT_TRUE(tokens.getToken(4).isEmpty());
}

TEST(AchievementParser, ConditionTable)
{
    // One row is one Achievement element and what the parser should make of it. Refused rows leave
    // the later columns at their defaults, since for them the loop checks only that nothing was
    // stored.
    struct tCase
    {
        // Pasted as it stands into an XML tag, so a less-than sign has to be written as an entity
        // here.
        const char* attributes;
        bool accepted;
        // Tells which of the two output lists receives the condition. The row with level="ANY"
        // shows that naming a level, even that one, selects the level list.
        bool level = false;
        std::vector<const char*> path = {};
        // The rows fix the numbering: 0 for <=, 1 for == and 2 for >=. A plain < and != are
        // refused.
        std::int32_t comparison = 0;
        float threshold = 0.0f;
        // A mode the parser does not know, such as SOMETIMES, still gives an accepted condition,
        // and it applies to all modes.
        aAchievementParser::eAchievementGameMode mode = aAchievementParser::GAME_MODE_ALL;
    };
    // The accepted rows also show what is tolerated: spaces around the path's dot, no space before
    // the number, and trailing text after it ("300 seconds", "12.5f"). The id is stricter: "10x"
    // is refused although it begins with digits.
    const tCase cases[] = {
        {"id=\"1\" condition=\"KILLS . ENEMY >=25\"",
         true,
         false,
         {"KILLS", "ENEMY"},
         2,
         25.0f,
         aAchievementParser::GAME_MODE_ALL},
        {"id=\"2\" condition=\"TIME &lt; 300\"", false, false},
        {"id=\"3\" condition=\"TIME &lt;= 300 seconds\"",
         true,
         false,
         {"TIME"},
         0,
         300.0f,
         aAchievementParser::GAME_MODE_ALL},
        {"id=\"4\" condition=\"COMBO == 12.5f\" mode=\"SPLITSCREEN\"",
         true,
         false,
         {"COMBO"},
         1,
         12.5f,
         aAchievementParser::GAME_MODE_SPLITSCREEN},
        {"id=\"5\" condition=\"COINS &lt;= -3\" level=\"ANY\" mode=\"STORY\"",
         true,
         true,
         {"COINS"},
         0,
         -3.0f,
         aAchievementParser::GAME_MODE_STORY},
        {"id=\"6\" condition=\"COINS >= 1\" mode=\"SOMETIMES\"",
         true,
         false,
         {"COINS"},
         2,
         1.0f,
         aAchievementParser::GAME_MODE_ALL},
        {"id=\"7\" condition=\"COINS != 1\"", false, false},
        {"id=\"8\" condition=\"COINS >=\"", false, false},
        {"id=\"9\" condition=\". COINS >= 1\"", false, false},
        {"id=\"x\" condition=\"COINS >= 1\"", false, false},
        {"id=\"10x\" condition=\"COINS >= 1\"", false, false},
        {"condition=\"COINS >= 1\"", false, false},
        {"id=\"11\" condition=\"\"", false, false},
        {"id=\"12\"", false, false},
    };
    // The number is read with a "." whatever the program's locale says.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    for (const auto& c : cases)
    {
        const std::string xml = std::string("<Achievement ") + c.attributes + "/>";
        kXmlDocument doc;
        ASSERT_TRUE(doc.LoadMemory(static_cast<unsigned long>(xml.size()), xml.c_str()));
        ASSERT_FALSE(doc.Error()) << xml;
        aAchievementParser parser;
        // Fresh lists for every row, so the counts below are those of a single parse.
        ktArray<aAchievementParser::tAchievementCondition> global, level;
        EXPECT_EQ(parser.parseAchievement(*doc.RootElement(), global, level), c.accepted) << c.attributes;
        if (!c.accepted)
        {
            // A refused element must leave both lists untouched, not store a half-filled
            // condition.
            EXPECT_EQ(global.getCount() + level.getCount(), 0) << c.attributes;
            continue;
        }
        ASSERT_EQ((c.level ? level : global).getCount(), 1) << c.attributes;
        ASSERT_EQ((c.level ? global : level).getCount(), 0) << c.attributes;
        const auto& got = (c.level ? level : global)[0];
        ASSERT_EQ(got.path.getCount(), static_cast<std::int32_t>(c.path.size())) << c.attributes;
        for (std::size_t i = 0; i < c.path.size(); ++i)
            EXPECT_STREQ(got.path[static_cast<std::int32_t>(i)].str(), c.path[i]) << c.attributes;
        EXPECT_EQ(got.comparison, c.comparison) << c.attributes;
        // Exact comparison works because these thresholds have exact float forms. The 12.5 row is
        // the one that notices the locale: a reader expecting a decimal comma would stop at the
        // dot and give 12.
        EXPECT_EQ(got.threshold, c.threshold) << c.attributes;
        EXPECT_EQ(got.mode, c.mode) << c.attributes;
    }
    // setlocale returns null when the machine lacks the German locale. Nothing was switched then,
    // so there is nothing to put back.
    if (previous)
        std::setlocale(LC_NUMERIC, "C");
}

TEST_F(StatisticsTest, CoinsCommitAtCheckpointsAndRevertOnDeath)
{
    aGamePlayStatistics reverting;
    load(reverting, "");
    coinsRun(reverting);
    EXPECT_EQ(reverting.getLevelCoins(0), 3);
    // The global total counts the two coins lost by the death as well, 3 + 2 = 5; only the level's
    // figure goes back to the checkpoint.
    EXPECT_EQ(reverting.getGlobalStatistic(0, "COINS")->getValue(), 5.0f);
    // The death went straight into the level's figures.
    EXPECT_EQ(reverting.getLevelDeaths(0), 1);

    aGamePlayStatistics keeping;
    load(keeping, "");
    keeping.setShouldRevertToCheckpointOnDeath(false);
    coinsRun(keeping);
    EXPECT_EQ(keeping.getLevelCoins(0), 5);
}

TEST_F(StatisticsTest, LevelFigures)
{
    aGamePlayStatistics stats;
    load(stats, "");
    // Nothing to read before a level has been completed.
    EXPECT_EQ(stats.getLevelCoins(0), 0);
    EXPECT_EQ(stats.getLevelAccuracy(0), 0.0f);
    stats.recordCoinCollected(0);
    // A coin recorded outside a level does not show up in the level figures.
    EXPECT_EQ(stats.getLevelCoins(0), 0);

    stats.levelStarted("LEVEL1", 2, false, false);
    // The mode follows from the player count given to levelStarted: 2 gives split-screen here.
    EXPECT_EQ(stats.getGameMode(), aAchievementParser::GAME_MODE_SPLITSCREEN);
    for (int i = 0; i < 8; ++i)
        stats.recordPlayerShot(0);
    for (int i = 0; i < 6; ++i)
        stats.recordPlayerShotConnected(0);
    stats.recordPlayerKill(0, "Grunt", false);
    stats.recordPlayerKill(0, "Grunt", false);
    stats.recordPlayerKill(0, "Hero", true);
    stats.recordComboCompleted(0, 12);
    stats.recordComboCompleted(0, 7);
    stats.recordPlayerDeath(1, kToken(), true);
    stats.incrementPlayTime(2.5f);
    stats.levelCompleted(ktArray<kToken>());

    // 6 hits from 8 shots: 6 / 8 * 100 = 75, so accuracy is a percentage and not a ratio.
    EXPECT_EQ(stats.getLevelAccuracy(0), 75.0f);
    // Player 1 fired no shot; the answer is 0 and not the result of a division by zero.
    EXPECT_EQ(stats.getLevelAccuracy(1), 0.0f);
    EXPECT_EQ(stats.getLevelKills(0), 3);
    // The level keeps the best combo, 12, and not the last one (7) or the sum (19).
    EXPECT_EQ(stats.getLevelCombo(0), 12);
    // incrementPlayTime takes no player, yet the time is there for player 1 too.
    EXPECT_EQ(stats.getLevelTime(1), 2.5f);
    EXPECT_EQ(stats.getLevelDeaths(1), 1);
    // A death with an empty killer name is filed under OTHER, even though its flag is true; PLAYER
    // stays at 0.
    EXPECT_EQ(stats.getGlobalStatistic(1, "DEATHS")->getComponentValue("OTHER"), 1.0f);
    EXPECT_EQ(stats.getGlobalStatistic(1, "DEATHS")->getComponentValue("PLAYER"), 0.0f);
    // All three kills count in the total above, but the one recorded with true is not an ENEMY
    // kill.
    EXPECT_EQ(stats.getGlobalStatistic(0, "KILLS")->getComponentValue("ENEMY"), 2.0f);
    EXPECT_EQ(stats.getLevelCoins(-1), 0);
    // Player numbers outside the valid range read as 0 instead of failing.
    EXPECT_EQ(stats.getLevelCoins(3), 0);
}

TEST_F(StatisticsTest, AchievementsAreJudgedOnChangeOnCombosAndAtLevelEnd)
{
    tRecordingStatistics stats;
    load(stats, "<Achievement id=\"1\" condition=\"COINS >= 2\"/>"
                "<Achievement id=\"2\" condition=\"KILLS . ENEMY >=2\"/>"
                "<Achievement id=\"3\" condition=\"COMBO >= 15\"/>"
                "<Achievement id=\"4\" condition=\"DEATHS &lt;= 0\" level=\"ANY\" mode=\"STORY\"/>"
                "<Achievement id=\"5\" condition=\"COINS >= 1\" level=\"OTHER_LEVEL\"/>"
                "<Achievement id=\"6\" condition=\"COINS >= 1\" mode=\"DEATHMATCH\"/>"
                "<Achievement id=\"7\" condition=\"KILLS.ENEMY >= 2\" level=\"LEVEL1\"/>");
    // A level attribute decides the list: 1, 2, 3 and 6 are global, while 4, 5 and 7 name a level
    // or ANY.
    EXPECT_EQ(stats.getGlobalConditions().getCount(), 4);
    EXPECT_EQ(stats.getLevelConditions().getCount(), 3);

    stats.levelStarted("LEVEL1", 1, false, false);
    stats.recordCoinCollected(0);
    EXPECT_TRUE(stats.awarded.empty());
    stats.recordCoinCollected(0);
    stats.recordPlayerKill(0, "Grunt", true);
    stats.recordPlayerKill(0, "Grunt", false);
    stats.recordPlayerKill(0, "Grunt", false);
    using tAward = std::pair<std::int32_t, std::int32_t>;
    // Id 1 fires at the second coin and id 2 at the second ENEMY kill. Id 6 also has its coin but
    // asks for another mode, and the level conditions wait for the end of the level.
    EXPECT_EQ(stats.awarded, (std::vector<tAward>{{0, 1}, {0, 2}}));

    stats.awarded.clear();
    stats.setShouldAwardAchievements(false);
    // This third coin still satisfies id 1, but with the switch off a change is not judged, so no
    // second award appears.
    stats.recordCoinCollected(0);
    stats.recordComboCompleted(0, 20);
    stats.levelCompleted(ktArray<kToken>());
    // The combo ignores the switch, and so does the end of the level, where
    // the kills are still known by kind after the commit.
    EXPECT_EQ(stats.awarded, (std::vector<tAward>{{0, 3}, {0, 4}, {0, 7}}));

    stats.awarded.clear();
    stats.levelStarted("LEVEL1", 1, false, true);
    // The death breaks DEATHS <= 0 for id 4, and this run has no kills for id 7, so the level's
    // end awards nothing.
    stats.recordPlayerDeath(0, "Grunt", false);
    stats.levelCompleted(ktArray<kToken>());
    EXPECT_TRUE(stats.awarded.empty());
}

TEST_F(StatisticsTest, AchievementListsRunFromTheirFirstNamedElement)
{
    aGamePlayStatistics stats;
    // A nameless token takes the next id; an element read as the wrong kind
    // adds nothing to the achievements.
    load(stats,
         "<Token/><Achievement id=\"1\" condition=\"COINS >= 1\"/><Other id=\"2\" condition=\"TIME >= 1\"/>"
         "<Achievement id=\"3\" condition=\"TIME\"/>");
    // Once the first Achievement is found, the siblings after it are read as achievements whatever
    // their element name, so Other adds id 2. Id 3 adds nothing because its condition has no
    // comparison.
    EXPECT_EQ(stats.getGlobalConditions().getCount(), 2);
    EXPECT_EQ(stats.getTokens().getId(kToken()), 14);
    // Every later sibling was read as a token too, named or not.
    EXPECT_TRUE(stats.getTokens().getToken(17).isEmpty());
    // The extra tokens come after the declared ones, so the known ids do not shift.
    EXPECT_EQ(stats.getTokens().getId("LEVEL1"), 13);
}

TEST(AchievementData, AMalformedDocumentNamesTheFileAndLine)
{
    // The statistics read an element; a text that is no XML never gets that
    // far: the document refuses it with the file's name and the line.
    kXmlDocument document;
    // The name has to be set before loading, since the message made during the load begins with
    // it.
    document.SetValue("Achievements.xml");
    // The text stops inside the third line's tag, after the closing quote but before the end of
    // the element.
    const std::string text =
        "<Achievements>\n<Token name=\"COINS\"/>\n<Achievement id=\"1\" condition=\"COINS >= 1\"";
    document.LoadMemory(static_cast<unsigned long>(text.size()), text.c_str());
    EXPECT_TRUE(document.Error());
    // rfind with start 0 can match only at the very beginning, so this is a starts-with test.
    EXPECT_EQ(std::string(document.getLoadMessage().c_str()).rfind("Achievements.xml:", 0), 0u)
        << document.getLoadMessage().c_str();
}
} // namespace
