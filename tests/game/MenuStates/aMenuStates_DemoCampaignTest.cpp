#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/NetworkSystem/kNetworkSystem_Sink.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "game/MenuStates/aMenuStates_SaveGameData.h"
#include "game/PlayStatistics/aPlayStatistics_GamePlayStatistics.h"
#include "tests/game/MenuStates/aMenuStates_CampaignSupport.h"

namespace
{
std::string demoFile(const char* name)
{
    const char* data = std::getenv("QUORVEL_DATA");
    if (!data)
        return "";
    std::ifstream in(std::string(data) + "/main/GAMEDATA/MENUS/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// The demo disc's campaign sets up without a word and plays as its comments
// say: the tutorial, no story act, opens first, then the story's first act,
// the extras act after C1A2; the galleries, extras that wait for no act,
// are open from the start and are no part of the story's share complete.
TEST(DemoCampaign, SetsUpCleanlyAndOpensInOrder)
{
    ASSERT_NE(std::getenv("QUORVEL_DATA"), nullptr)
        << "QUORVEL_DATA names the demo data folder (ctest sets it)";
    const std::string levels = demoFile("LEVELS.XML");
    ASSERT_FALSE(levels.empty());
    tCampaign demo;
    ASSERT_TRUE(
        demo.setup(levels, demoFile("SKINS.XML"), demoFile("STATUES.XML"), demoFile("INGAMEMENU.XML")));
    kXmlDocument achievements;
    const std::string achievementsText = demoFile("ACHIEVEMENTS.XML");
    achievements.LoadMemory(static_cast<unsigned long>(achievementsText.size()), achievementsText.c_str());
    ASSERT_NE(achievements.RootElement(), nullptr);
    demo.mediator.getStatistics().initialiseAchievementData(*achievements.RootElement());
    EXPECT_EQ(demo.mediator.getStatistics().getGlobalConditions().getCount() +
                  demo.mediator.getStatistics().getLevelConditions().getCount(),
              2);
    // Every statistic the game keeps (and every kind of kill and death) has
    // a name of its own: unnamed ones would all be counted as one, and the
    // results screen would show the act's time as its deaths.
    {
        using S = aGamePlayStatistics;
        const kToken* kept[] = {&S::STAT_PICKUPS_COIN,
                                &S::STAT_PICKUPS_VELTRIUM,
                                &S::STAT_PICKUPS_HEALTH,
                                &S::STAT_PLAY_TIME,
                                &S::STAT_PLAYER_SHOT,
                                &S::STAT_PLAYER_SHOT_CONNECTED,
                                &S::STAT_ACCURACY,
                                &S::STAT_COMBO,
                                &S::STAT_DEATH,
                                &S::STAT_KILLS,
                                &S::STAT_ATOMIC_COMBO,
                                &S::STAT_COMPONENT_KILL_TYPE_PLAYER,
                                &S::STAT_COMPONENT_KILL_TYPE_ENEMY,
                                &S::STAT_COMPONENT_KILL_TYPE_OTHER};
        std::set<std::int32_t> ids;
        for (const kToken* name : kept)
        {
            const std::int32_t id = demo.mediator.getStatistics().getTokens().getId(*name);
            EXPECT_NE(id, -1) << name->str() << " is not named in ACHIEVEMENTS.XML";
            ids.insert(id);
        }
        EXPECT_EQ(ids.size(), std::size(kept)) << "two statistics share a name";
    }

    aGameMediator& model = demo.mediator;
    EXPECT_TRUE(model.getSetupReport().isEmpty()) << model.getSetupReport().c_str();
    EXPECT_EQ(model.getLevels().getCount(), 23);
    EXPECT_EQ(model.getSkins().getCount(), 2);
    EXPECT_EQ(model.getStatues().getCount(), 3);
    EXPECT_EQ(model.getIngameMenuPresentations().getCount(), 1);

    // The tutorial is the only open act of the story until it is complete;
    // the gallery and the battle arena are open beside it, and are not the
    // story's.
    EXPECT_FALSE(model.isLevelCanon(kToken("TRAINING")));
    EXPECT_FALSE(model.isLevelCanon(kToken("G3ANIM")));
    EXPECT_FALSE(model.isLevelCanon(kToken("DM1")));
    ktArray<kToken> open;
    model.getUnlockedCanonLevels(open);
    ASSERT_EQ(open.getCount(), 1);
    EXPECT_EQ(open[0], kToken("TRAINING"));
    ktArray<kToken> galleries;
    model.getUnlockedExtrasLevels(galleries);
    const char* const OPEN_FROM_THE_START[] = {"G1TEX",   "G2LIGHT", "G3ANIM", "G4TOWN",  "G5ARMS",
                                               "G6PROPS", "G7FOES",  "G8BOSS", "G9PATHS", "G10RIDE",
                                               "G11DUEL", "G12CAMS", "G13STORY", "G14TUTOR", "G15RUKO", "G16PLIMM",
                                               "G17HULVK", "DM1"};
    ASSERT_EQ(galleries.getCount(), static_cast<int>(std::size(OPEN_FROM_THE_START)));
    for (int i = 0; i < galleries.getCount(); ++i)
        EXPECT_EQ(galleries[i], kToken(OPEN_FROM_THE_START[i])) << i;
    kToken next;
    model.getNextProgressiveLevel(next, false);
    EXPECT_EQ(next, kToken("TRAINING"));
    model.makeLevelComplete("TRAINING");
    open.clear();
    model.getUnlockedCanonLevels(open);
    ASSERT_EQ(open.getCount(), 2);
    EXPECT_EQ(open[1], kToken("C1A1"));
    model.getNextProgressiveLevel(next, false);
    EXPECT_EQ(next, kToken("C1A1"));
    model.makeLevelComplete("C1A1");
    model.makeLevelComplete("C1A2");
    ktArray<kToken> extras;
    model.getUnlockedExtrasLevels(extras);
    ASSERT_EQ(extras.getCount(), static_cast<int>(std::size(OPEN_FROM_THE_START)) + 1);
    EXPECT_EQ(extras[0], kToken("X1A1"));
    for (int i = 1; i < extras.getCount(); ++i)
        EXPECT_EQ(extras[i], kToken(OPEN_FROM_THE_START[i - 1])) << i;
    EXPECT_EQ(model.getPercentageComplete(), 67);
}

// The pause menu's level information names the act by its own text: no
// two acts share a name (the battle arena is no training act), and every
// language of the disc has each act's name.
TEST(DemoCampaign, EveryActHasANameOfItsOwnInEveryLanguage)
{
    ASSERT_NE(std::getenv("QUORVEL_DATA"), nullptr);
    tCampaign demo;
    ASSERT_TRUE(demo.setup(demoFile("LEVELS.XML"), demoFile("SKINS.XML"), demoFile("STATUES.XML"),
                           demoFile("INGAMEMENU.XML")));
    std::map<std::int32_t, std::string> owners;
    for (const aGameMediator::tLevelData& level : demo.mediator.getLevels())
    {
        const std::string act = level.options->m_name.str();
        const std::int32_t id = level.options->m_levelNameId;
        EXPECT_GE(id, 0) << act;
        const auto [at, added] = owners.emplace(id, act);
        EXPECT_TRUE(added) << act << " has the name " << id << " of " << at->second;
    }
    for (const char* language : {"ENGLISH", "GERMAN"})
    {
        const std::string path =
            std::string(std::getenv("QUORVEL_DATA")) + "/main/GAMEDATA/LANGUAGE/" + language + "/INGAME_MENU.XML";
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        kXmlDocument texts;
        texts.LoadMemory(static_cast<unsigned long>(text.size()), text.c_str());
        ASSERT_NE(texts.RootElement(), nullptr) << path;
        std::set<std::int32_t> ids;
        for (const kXmlElement* e = texts.RootElement()->FirstChildElement("STRING"); e;
             e = e->NextSiblingElement("STRING"))
        {
            int id = -1;
            if (e->QueryIntAttribute("ID", &id) == 0)
                ids.insert(id);
        }
        for (const auto& [id, act] : owners)
            EXPECT_TRUE(ids.count(id)) << language << " has no name for " << act << " (" << id << ")";
    }
}

// Every record the demo campaign writes while it is played is one the load
// screen takes as a campaign, and comes back as it was: fresh; after each
// act in turn, on each difficulty, finished with scores of nothing, of a
// count and of a long time; an act left before its end; every skin and
// statue unlocked; every act opened by the cheat, which sets only the
// working flags the record then joins. A false "Damaged" here would cost a
// player his progress.
TEST(DemoCampaign, EveryRecordThePlayedCampaignWritesLoadsAsSound)
{
    ASSERT_NE(std::getenv("QUORVEL_DATA"), nullptr);
    tCampaign demo;
    ASSERT_TRUE(demo.setup(demoFile("LEVELS.XML"), demoFile("SKINS.XML"), demoFile("STATUES.XML"),
                           demoFile("INGAMEMENU.XML")));
    aGameMediator& model = demo.mediator;
    tLevelMaker maker;
    aGameEngine engine;
    model.setLevelStateMaker(&maker);
    const auto written = [&]
    {
        kSink sink;
        EXPECT_TRUE(model.saveGameData(sink, aSaveGameData::SAVE_FILE_SIZE));
        char* data = nullptr;
        std::int32_t count = 0;
        sink.getBuffer(&data, count);
        return std::vector<unsigned char>(data, data + count);
    };
    const auto sound = [&](const char* when)
    {
        SCOPED_TRACE(when);
        const std::vector<unsigned char> bytes = written();
        ASSERT_EQ(bytes.size(), std::size_t(aSaveGameData::SAVE_FILE_SIZE));
        kString why;
        EXPECT_TRUE(model.isSoundSaveRecord(bytes.data(), aSaveGameData::SAVE_FILE_SIZE, why)) << why.c_str();
        tCampaign other;
        ASSERT_TRUE(other.setup(demoFile("LEVELS.XML"), demoFile("SKINS.XML"), demoFile("STATUES.XML"),
                                demoFile("INGAMEMENU.XML")));
        ASSERT_TRUE(other.mediator.loadGameData(bytes.data(), aSaveGameData::SAVE_FILE_SIZE));
        EXPECT_TRUE(other.mediator.getLoadReport().isEmpty()) << other.mediator.getLoadReport().c_str();
        EXPECT_EQ(other.mediator.getPercentageComplete(), model.getPercentageComplete());
    };
    sound("a fresh campaign");
    const struct
    {
        std::int32_t coins, veltrium, kills, deaths, combo, time;
    } scores[] = {{0, 0, 0, 0, 0, 0}, {12, 3, 40, 7, 25, 95}, {250, 40, 999, 0, 120, 36000}};
    int played = 0;
    for (std::int32_t difficulty : {0, 1, 2})
        for (const aGameMediator::tLevelData& level : model.getLevels())
        {
            const std::string act = level.options->m_name.str();
            SCOPED_TRACE(act + ", difficulty " + std::to_string(difficulty));
            aMenuOptions options;
            options.m_difficulty = difficulty;
            ASSERT_TRUE(model.loadLevel(level.options->m_name, options, ktArray<kToken>(), engine));
            aiActHandler::tActCompleteData done;
            done.name = level.options->m_name;
            done.completed = played % 5 != 4;
            model.setActComplete(done);
            if (done.completed)
            {
                const auto& s = scores[played % std::size(scores)];
                model.updateLastLevelBestScores(s.coins, s.veltrium, s.kills, s.deaths, s.combo, s.time);
            }
            ++played;
            engine.release();
            sound("after the act");
        }
    for (const ktPair<kToken, bool>& statue : model.getStatues())
        model.unlockStatue(statue.first);
    for (const char* pickup : {"SkinPickupBoltChrome", "SkinPickupSprocketGold"})
        model.setSkinUnlocked(kToken(pickup));
    const std::vector<unsigned char> flags = written();
    EXPECT_EQ(std::vector<unsigned char>(flags.begin() + 4, flags.begin() + 19),
              (std::vector<unsigned char>{1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}))
        << "three statues and two skins unlocked";
    sound("every skin and statue unlocked");
    model.resetAll();
    model.unlockAllLevels();
    sound("every act opened by the cheat");
    engine.release();
}
