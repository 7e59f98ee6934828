/*
 * Checks the game mediator, which reads the campaign's acts, skins, statues and menu presentations
 * from XML, tracks what is complete or unlocked, and launches acts. Most tests use one small
 * campaign, change its progress through the mediator and compare the lists it then gives; others
 * build a special campaign inline to reach a limit or an odd layout. The launch tests also go
 * through a level maker, which keeps what the mediator handed over so that it can be inspected,
 * and it must be set before a launch can succeed. Completion and unlock state is held in the
 * mediator, so tests that loop over cases reset it at the start of each round.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/External/kExternal_System.h"
#include "game/ControllerSystem/aControllerSystem.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/MenuStates/aMenuStates_MenuOptions.h"
#include "tests/game/MenuStates/aMenuStates_CampaignSupport.h"

namespace
{
// Two canon tiers (chapters 1 and 2 of three acts, chapter 3 of two) and
// an extras tier. Chapter 1's player list shows that any element after the
// first "Player" counts; C1A2's overrides show that only "Player" counts
// there.
const char* const CAMPAIGN = R"(<Levels>
  <Tier num="1">
    <Chapter number="1">
      <Players><Player name="Ace"/><Sidekick name="Bree"/></Players>
      <Act ref="C1A1" number="1" sequence="1" ingameMenuLevelNameId="7">
        <World file="WORLDS/C1A1"/><Sky file="SKY/ONE"/><Hud file="HUD/STORY"/>
        <IntroStates><GameState type="First"/><GameState type="Second"/></IntroStates>
        <OutroStates><GameState type="Last"/></OutroStates>
      </Act>
      <Act ref="C1A2" number="2" sequence="2">
        <PlayerOverides><Player name="Cole"/><Sidekick name="Nobody"/><Player name="Ace"/></PlayerOverides>
      </Act>
      <Act ref="C1A3" number="3" sequence="3"/>
    </Chapter>
    <Chapter number="2">
      <Players><Player name="Dax"/></Players>
      <Act ref="C2A1" number="1" sequence="4"/>
      <Act ref="C2A2" number="2" sequence="5"/>
      <Act ref="C2A3" number="3" sequence="6"/>
    </Chapter>
  </Tier>
  <Tier num="2">
    <Chapter number="3">
      <Players><Player name="Eve"/></Players>
      <Act ref="C3A1" number="1" sequence="7"/>
      <Act ref="C3A2" number="2" sequence="8"/>
    </Chapter>
  </Tier>
  <Tier num="-1">
    <Chapter number="1">
      <Players><Player name="Fox"/></Players>
      <Act ref="X1" number="1" sequence="20"/>
      <Act ref="X2" number="2" sequence="21">
        <UnlockDependancy><Level ref="C1A3"/><Level ref="C2A3"/></UnlockDependancy>
      </Act>
      <Act ref="X3" number="3" sequence="22"><UnlockDependancy><Level ref="NOPE"/></UnlockDependancy></Act>
    </Chapter>
  </Tier>
</Levels>)";

// The Other element between the two skins must be skipped, so this list yields two entries. That
// is stricter than the tier, chapter and act lists, where later siblings of another name count
// too.
const char* const SKINS = R"(<Skins>
  <Skin name="Ace" pickupName="SkinAce"/><Other name="Skipped"/><Skin name="Bree" pickupName="SkinBree"/>
</Skins>)";
// Owl stands here twice on purpose: both entries are kept at setup, and the later tests show which
// of them an unlock reaches.
const char* const STATUES =
    R"(<Statues><Statue name="Owl"/><Statue name="Bear"/><Statue name="Owl"/></Statues>)";
const char* const INGAME_MENU =
    R"(<IngameMenu><Presentation name="PAUSE" file="MENUS/PAUSE.BNI"/></IngameMenu>)";

// Plain strings let whole lists be compared in one check, order included, and give readable output
// when a check fails.
std::vector<std::string> tokenNames(const ktArray<kToken>& tokens)
{
    std::vector<std::string> out;
    for (const kToken& token : tokens)
        out.push_back(token.str());
    return out;
}

ktArray<kToken> tokenList(const std::vector<std::string>& list)
{
    ktArray<kToken> out;
    for (const std::string& name : list)
        out.add(kToken(name.c_str()));
    return out;
}

// Holds a campaign already set up from the four texts above, plus an engine and a level maker. The
// maker is not connected by SetUp: a test that wants a launch to succeed calls setLevelStateMaker
// itself, which leaves the case without a maker open to testing.
struct Mediator : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(campaign.setup(CAMPAIGN, SKINS, STATUES, INGAME_MENU)); }
    // TearDown runs before the members are destroyed, so the engine is released while the maker
    // and the campaign both still exist.
    void TearDown() override { engine.release(); }
    // Marks the acts one by one in the order given. Names that match no act can be passed too,
    // since the mediator ignores them.
    void complete(const std::vector<std::string>& acts)
    {
        for (const std::string& act : acts)
            m().makeLevelComplete(act.c_str());
    }
    // Starts from an empty list on each call, because the mediator's list getters can add to what
    // the caller's array already holds.
    std::vector<std::string> open() const
    {
        ktArray<kToken> out;
        campaign.mediator.getUnlockedCanonLevels(out);
        return tokenNames(out);
    }
    aGameMediator& m() { return campaign.mediator; }
    // Returns what loadLevel returns, so a test can assert a refusal as well as a success. Without
    // a cheats argument the act is launched with an empty list.
    bool launch(const char* act, const aMenuOptions& options,
                const ktArray<kToken>& cheats = ktArray<kToken>())
    {
        return m().loadLevel(act, options, cheats, engine);
    }

    tCampaign campaign;
    aGameEngine engine;
    tLevelMaker maker;
};

// Tier 1's acts in file order. The order matters: the list serves as an expected result and is
// also indexed to predict the random pick, besides being the set whose completion opens tier 2.
const std::vector<std::string> TIER1 = {"C1A1", "C1A2", "C1A3", "C2A1", "C2A2", "C2A3"};

TEST_F(Mediator, SetupReadsActsSkinsStatuesAndPresentations)
{
    // The extras tier is part of the first count but not of the second: three tier elements, of
    // which those numbered 1 and 2 are canon.
    EXPECT_EQ(m().getTierCount(), 3);
    EXPECT_EQ(m().getCanonTierCount(), 2);
    EXPECT_EQ(m().getSetupReport(), kString());
    const auto& levels = m().getLevels();
    // Eight canon acts and three extras, kept in file order. The indices below rely on that order:
    // 0 is C1A1, 1 is C1A2 and 9 is X2.
    ASSERT_EQ(levels.getCount(), 11);
    const aGameMediator::tLevelData& first = levels[0];
    EXPECT_EQ(first.options->m_name, kToken("C1A1"));
    EXPECT_EQ(first.options->m_tier, 1);
    EXPECT_EQ(first.options->m_chapter, 1);
    EXPECT_EQ(first.options->m_act, 1);
    EXPECT_EQ(first.options->m_levelNameId, 7);
    EXPECT_EQ(first.options->m_worldFile, kTokenPath("WORLDS/C1A1"));
    EXPECT_EQ(first.options->m_skyFile, kTokenPath("SKY/ONE"));
    EXPECT_EQ(first.options->m_hudFile, kTokenPath("HUD/STORY"));
    EXPECT_EQ(first.sequence, 1);
    EXPECT_FALSE(first.complete);
    EXPECT_FALSE(first.workingComplete);
    // A score of -1 means that no result has been stored yet. Zero could not serve for this,
    // because zero deaths is a real result.
    for (std::int32_t score : {first.bestKills, first.fewestDeaths, first.bestCoins, first.bestVeltrium,
                               first.bestTime, first.bestCombo})
        EXPECT_EQ(score, -1);
    // The state lists run backwards.
    EXPECT_EQ(tLevelMaker::types(first.introStates), (std::vector<std::string>{"Second", "First"}));
    EXPECT_EQ(tLevelMaker::types(first.outroStates), (std::vector<std::string>{"Last"}));
    // C1A2 has no World element and no name id, so it keeps an empty path and -1 and takes nothing
    // over from the act before it.
    EXPECT_EQ(levels[1].options->m_worldFile, kTokenPath());
    EXPECT_EQ(levels[1].options->m_levelNameId, -1);

    // C1A1 has no list of its own and takes its chapter's, Sidekick included. C1A2 has overrides,
    // and these replace the chapter's list instead of adding to it.
    EXPECT_EQ(tokenNames(first.defaultCharacters), (std::vector<std::string>{"Ace", "Bree"}));
    EXPECT_EQ(tokenNames(levels[1].defaultCharacters), (std::vector<std::string>{"Cole", "Ace"}));
    // Both characters of the act become players, but only the first is logical before a launch has
    // said how many people joined.
    ASSERT_EQ(first.options->m_players.getPlayerCount(), 2);
    EXPECT_TRUE(first.options->m_players.getPlayer(0)->logical);
    EXPECT_FALSE(first.options->m_players.getPlayer(1)->logical);
    EXPECT_EQ(tokenNames(levels[9].unlockDependencies), (std::vector<std::string>{"C1A3", "C2A3"}));
    EXPECT_EQ(levels[9].options->m_tier, -1);

    ASSERT_EQ(m().getSkins().getCount(), 2);
    EXPECT_EQ(m().getSkins()[1].first, kToken("Bree"));
    EXPECT_FALSE(m().getSkins()[1].second);
    // The repeated Owl is not merged, so three entries are expected for two different names.
    ASSERT_EQ(m().getStatues().getCount(), 3);
    ASSERT_EQ(m().getIngameMenuPresentations().getCount(), 1);
    EXPECT_EQ(m().getIngameMenuPresentations()[0].first, kToken("PAUSE"));
    EXPECT_EQ(m().getIngameMenuPresentations()[0].second, kTokenPath("MENUS/PAUSE.BNI"));

    kToken last;
    m().getLastLevelPlayed(last);
    EXPECT_EQ(last, kToken("NONE"));
    EXPECT_EQ(m().getSaveSlot(), 0);
    EXPECT_FALSE(m().wasLastLevelCompleted());
}

TEST_F(Mediator, ALevelsFileWithoutTiersIsRefusedAndTheActsStay)
{
    kXmlDocument empty;
    // The chapter stands directly under the root with no tier around it, so there is nothing from
    // which an act could be read.
    tCampaign::load(empty, "<Levels><Chapter number=\"1\"><Act ref=\"Z\"/></Chapter></Levels>", "BAD.XML");
    // A refused setup must leave the mediator usable: the eleven acts read in SetUp are still
    // there, and the report names the file and line of the refusal.
    EXPECT_FALSE(m().setupData(*empty.RootElement(), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(m().getLevels().getCount(), 11);
    EXPECT_NE(m().getSetupReport().find(0, "BAD.XML, line 1"), -1) << m().getSetupReport().c_str();
}

// Within an open tier each chapter is walked on its own, from its first act up to and including
// the first incomplete one. With C1A1, C1A2 and C2A1 done, chapter 1 lists three acts and chapter
// 2 lists two. The next tier opens only when the acts of the tier before it are all complete, so
// C3A1 first appears after the six acts of tier 1.
TEST_F(Mediator, UnlockWalk)
{
    struct Case
    {
        std::vector<std::string> complete, open;
    };
    const Case cases[] = {
        {{}, {"C1A1", "C2A1"}},
        {{"C1A1"}, {"C1A1", "C1A2", "C2A1"}},
        // An act past a gap opens nothing and is not listed itself.
        {{"C1A2"}, {"C1A1", "C2A1"}},
        {{"C1A1", "C1A2", "C2A1"}, {"C1A1", "C1A2", "C1A3", "C2A1", "C2A2"}},
        // Extras never take part in the canon walk.
        {{"X1", "X2", "X3"}, {"C1A1", "C2A1"}},
        {TIER1, {"C1A1", "C1A2", "C1A3", "C2A1", "C2A2", "C2A3", "C3A1"}},
        {{"C1A1", "C1A2", "C1A3", "C2A1", "C2A2", "C2A3", "C3A1"},
         {"C1A1", "C1A2", "C1A3", "C2A1", "C2A2", "C2A3", "C3A1", "C3A2"}},
        {{"C1A1", "C1A2", "C1A3", "C2A1", "C2A2", "C2A3", "C3A1", "C3A2"},
         {"C1A1", "C1A2", "C1A3", "C2A1", "C2A2", "C2A3", "C3A1", "C3A2"}},
    };
    for (const Case& c : cases)
    {
        // Completion adds up in the mediator, so without this reset each case would also hold the
        // acts of the cases before it.
        m().resetAll();
        complete(c.complete);
        EXPECT_EQ(open(), c.open) << "completed: " << c.complete.size();
    }
}

TEST(MediatorTiers, EmptyTiersCountAsCompleteAndTheWalkStopsAtTheTierCount)
{
    // Tier 1 has no acts, so tier 2 is open from the start.
    tCampaign empty;
    ASSERT_TRUE(empty.setup(R"(<Levels><Tier num="1"/><Tier num="2"><Chapter number="1">)" +
                            campaignAct("B1", 1, 1) + campaignAct("B2", 2, 2) +
                            "</Chapter></Tier></Levels>"));
    ktArray<kToken> out;
    empty.mediator.getUnlockedCanonLevels(out);
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"B1"}));

    // Two tier elements numbered 1 and 3: the walk visits tiers 0 to 2, so
    // tier 3 never opens, not even when tier 1 is done.
    tCampaign gap;
    ASSERT_TRUE(gap.setup(R"(<Levels><Tier num="1"><Chapter number="1">)" + campaignAct("A1", 1, 1) +
                          R"(</Chapter></Tier><Tier num="3"><Chapter number="1">)" + campaignAct("D1", 1, 2) +
                          "</Chapter></Tier></Levels>"));
    gap.mediator.makeLevelComplete("A1");
    out.clear();
    gap.mediator.getUnlockedCanonLevels(out);
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"A1"}));
}

TEST(MediatorTiers, TierElementsPastTheByteCounterAreLeftOutAndSaid)
{
    std::string text = "<Levels>\n";
    // Each tier takes one line after the opening line, so the tier of index i is on line i + 2.
    // Only the first tier has an act; the others have an empty chapter and count as complete.
    for (int i = 0; i < 256; ++i)
        text += "<Tier num=\"" + std::to_string(i + 1) + "\"><Chapter number=\"1\">" +
                (i == 0 ? campaignAct("FIRST", 1, 1) : std::string()) + "</Chapter></Tier>\n";
    text += "</Levels>";
    tCampaign many;
    ASSERT_TRUE(many.setup(text));
    EXPECT_EQ(many.mediator.getTierCount(), 254);
    // The 255th tier element is on line 256.
    EXPECT_NE(many.mediator.getSetupReport().find(0, "LEVELS.XML, line 256:"), -1)
        << many.mediator.getSetupReport().c_str();
    many.mediator.makeLevelComplete("FIRST");
    ktArray<kToken> out;
    many.mediator.getUnlockedCanonLevels(out);
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"FIRST"}));
    kToken next;
    // Every tier that was kept is complete, so the default name comes back. It is a fixed name and
    // not looked up: this campaign has no act called C1A1.
    many.mediator.getNextProgressiveLevel(next, false);
    EXPECT_EQ(next, kToken("C1A1"));
}

// X1 names no dependency and is open at once. X2 names two acts and needs both, so completing C1A3
// alone leaves the list unchanged and C2A3 then adds X2.
TEST_F(Mediator, ExtrasOpenByTheirDependencies)
{
    ktArray<kToken> out;
    m().getUnlockedExtrasLevels(out);
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"X1"}));
    complete({"C1A3"});
    out.clear();
    m().getUnlockedExtrasLevels(out);
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"X1"}));
    complete({"C2A3"});
    out.clear();
    m().getUnlockedExtrasLevels(out);
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"X1", "X2"}));
    // X3 waits for an act that does not exist, however much is complete.
    m().unlockAllLevels();
    out.clear();
    m().getUnlockedExtrasLevels(out);
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"X1", "X2"}));
}

TEST_F(Mediator, CanonQueriesAndCompletionChanges)
{
    EXPECT_TRUE(m().isLevelCanon("C3A2"));
    EXPECT_FALSE(m().isLevelCanon("X1"));
    EXPECT_FALSE(m().isLevelCanon("NOPE"));
    EXPECT_FALSE(m().isLevelComplete("NOPE"));
    m().makeLevelComplete("NOPE");

    // The union only adds: the canon act and the extra become complete, and the unknown name is
    // passed over. The canon list below leaves X1 out although it is complete.
    m().makeLevelCompleteUnion(tokenList({"C2A2", "X1", "NOPE"}));
    ktArray<kToken> out;
    m().getCompletedCanonLevels(out);
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"C2A2"}));
    EXPECT_TRUE(m().isLevelComplete("X1"));

    // Stored flags come back after an intersection cleared the working ones.
    m().updateCompleteStatusFromWorking();
    m().makeLevelCompleteIntersection(tokenList({"X1"}));
    EXPECT_FALSE(m().isLevelComplete("C2A2"));
    EXPECT_TRUE(m().isLevelComplete("X1"));
    m().updateCompleteStatusToWorking();
    EXPECT_TRUE(m().isLevelComplete("C2A2"));

    // Copying the stored flags back after the reset shows that the reset cleared both sets. Had
    // the stored flag survived, C2A2 would be complete again here.
    m().resetAllLevels();
    m().updateCompleteStatusToWorking();
    EXPECT_FALSE(m().isLevelComplete("C2A2"));
}

TEST_F(Mediator, NextProgressiveAndSequentialActs)
{
    struct Case
    {
        std::vector<std::string> complete;
        std::string progressive;
    };
    // The progressive choice is the first incomplete act of the first unfinished tier. In the
    // third case C2A2 is already done but C2A1 is not, so the gap is answered and not the act
    // after it.
    const Case cases[] = {
        {{}, "C1A1"},
        {{"C1A1"}, "C1A2"},
        {{"C1A1", "C1A2", "C1A3", "C2A2"}, "C2A1"},
        {TIER1, "C3A1"},
        // Every canon tier done: the default act (extras lie outside the walk).
        {{"C1A1", "C1A2", "C1A3", "C2A1", "C2A2", "C2A3", "C3A1", "C3A2"}, "C1A1"},
    };
    for (const Case& c : cases)
    {
        m().resetAll();
        complete(c.complete);
        kToken next;
        m().getNextProgressiveLevel(next, false);
        EXPECT_EQ(std::string(next.str()), c.progressive) << c.complete.size();
    }

    m().resetAll();
    kToken next;
    // C1A2 (sequence 2) is not open yet: the progressive choice stands in.
    m().getNextSequentialLevel("C1A1", next);
    EXPECT_EQ(next, kToken("C1A1"));
    complete({"C1A1"});
    m().getNextSequentialLevel("C1A1", next);
    EXPECT_EQ(next, kToken("C1A2"));
    // The act of the highest sequence answers itself; so does an unknown one.
    m().getNextSequentialLevel("X3", next);
    EXPECT_EQ(next, kToken("X3"));
    m().getNextSequentialLevel("NOPE", next);
    EXPECT_EQ(next, kToken("NOPE"));
}

TEST_F(Mediator, RandomPickOnceEverythingIsDone)
{
    // The random choice is made once the canon tiers are done; until then the walk finds an
    // incomplete act to offer.
    m().unlockAllLevels();
    // The two draws are taken in advance and the generator is then seeded again, so the mediator
    // sees the same numbers. The first draw picks the tier and the second the act, so an added or
    // reordered draw would break the prediction.
    kSystem::srand(11);
    const std::int32_t first = kSystem::rand();
    const std::int32_t second = kSystem::rand();
    // An even first draw gives tier 1 with six acts, an odd one tier 2 with two.
    const std::int32_t tier = first % 2 + 1;
    const std::vector<std::string> tierActs = tier == 1 ? TIER1 : std::vector<std::string>{"C3A1", "C3A2"};
    kSystem::srand(11);
    kToken next;
    m().getNextProgressiveLevel(next, true);
    // The remainder by 256 follows an index held in one byte. For lists of six or two acts it
    // changes nothing: a second draw of 20 in tier 1 gives 20 % 6 = 2, which is C1A3.
    EXPECT_EQ(std::string(next.str()), tierActs[(second % tierActs.size()) % 256]);
}

TEST(MediatorTiers, RandomPickWithoutCanonTiersOrWithAnEmptyTierKeepsTheDefault)
{
    // Only extras: no canon tier to draw from.
    tCampaign extras;
    ASSERT_TRUE(extras.setup(R"(<Levels><Tier num="-1"><Chapter number="1">)" + campaignAct("X", 1, 1) +
                             "</Chapter></Tier></Levels>"));
    EXPECT_EQ(extras.mediator.getCanonTierCount(), 0);
    kToken next;
    extras.mediator.getNextProgressiveLevel(next, true);
    EXPECT_EQ(next, kToken("C1A1"));
    // With no canon acts there is nothing to take a share of, and the answer is 0.
    EXPECT_EQ(extras.mediator.getPercentageComplete(), 0);

    // Canon tiers numbered 1 and 3: a draw of tier 2 finds no act.
    tCampaign gap;
    ASSERT_TRUE(gap.setup(R"(<Levels><Tier num="1"><Chapter number="1">)" + campaignAct("A1", 1, 1) +
                          R"(</Chapter></Tier><Tier num="3"><Chapter number="1">)" + campaignAct("D1", 1, 2) +
                          "</Chapter></Tier></Levels>"));
    // All acts must be done before the draw is reached; otherwise the walk would answer A1, which
    // is incomplete.
    gap.mediator.unlockAllLevels();
    std::uint32_t seed = 1;
    // Looks for a seed whose first draw is odd, since 1 + 1 gives tier 2. The draw covers the
    // count of canon tiers, here two, and not their numbers, so 2 can come up although no tier has
    // that number.
    for (;; ++seed)
    {
        kSystem::srand(seed);
        if (kSystem::rand() % 2 + 1 == 2)
            break;
    }
    // The search has used up the first number of this seed, so the generator is seeded again for
    // the mediator to draw it.
    kSystem::srand(seed);
    gap.mediator.getNextProgressiveLevel(next, true);
    EXPECT_EQ(next, kToken("C1A1"));
}

// Five acts are read but only A, B and C count, so each of them is worth a third.
TEST(MediatorPercentage, OfCanonActsOnly)
{
    tCampaign three;
    ASSERT_TRUE(three.setup(R"(<Levels><Tier num="0"><Chapter number="1">)" + campaignAct("Z", 1, 9) +
                            R"(</Chapter></Tier><Tier num="1"><Chapter number="1">)" +
                            campaignAct("A", 1, 1) + campaignAct("B", 2, 2) + campaignAct("C", 3, 3) +
                            R"(</Chapter></Tier><Tier num="-1"><Chapter number="1">)" +
                            campaignAct("X", 1, 4) + "</Chapter></Tier></Levels>"));
    aGameMediator& model = three.mediator;
    // Tier 0 and extras acts count for nothing.
    model.makeLevelComplete("Z");
    model.makeLevelComplete("X");
    EXPECT_EQ(model.getPercentageComplete(), 0);
    const struct
    {
        const char* act;
        // The share is rounded up: one of three is 33.3 and gives 34, two of three are 66.7 and
        // give 67. Rounding to the nearest would give 33 for the first step.
        std::int32_t percent;
    } steps[] = {{"A", 34}, {"B", 67}, {"C", 100}};
    for (const auto& step : steps)
    {
        model.makeLevelComplete(step.act);
        EXPECT_EQ(model.getPercentageComplete(), step.percent) << step.act;
    }
}

TEST_F(Mediator, CharacterLists)
{
    ktArray<kToken> out;
    m().getUnlockedCanonCharacters(out);
    EXPECT_TRUE(out.isEmpty());
    // The acts are completed out of order to show that the result follows the campaign and not the
    // order of completion. C1A1 gives Ace and Bree, C1A2 adds Cole but not Ace again, and C3A1
    // adds Eve. Fox belongs to X1 and stays out.
    complete({"C3A1", "C1A2", "C1A1", "X1"});
    m().getUnlockedCanonCharacters(out);
    // By tier: tier 1's acts in order, then tier 2; extras are not walked.
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"Ace", "Bree", "Cole", "Eve"}));
    out.clear();
    // This list does not depend on completion: Dax is in it although no act of chapter 2 is done.
    // Fox is missing because only canon acts supply names.
    m().getDeathMatchDefaultCharacterNames(out);
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"Ace", "Bree", "Cole", "Dax", "Eve"}));

    // The two getters treat the caller's array differently. The default names replace what it
    // held, so Old is gone, while the current names are added after Kept. Callers of the second
    // must clear the array themselves if they want only the act's names.
    ktArray<kToken> replaced = tokenList({"Old"});
    m().getDefaultCharacterNames("C1A2", replaced);
    EXPECT_EQ(tokenNames(replaced), (std::vector<std::string>{"Cole", "Ace"}));
    ktArray<kToken> current = tokenList({"Kept"});
    m().getCurrentCharacterNames("C2A1", current);
    EXPECT_EQ(tokenNames(current), (std::vector<std::string>{"Kept", "Dax"}));

    // The two calls use the pickup name and the skin's own name, and between them they list Bree
    // once.
    m().setSkinUnlocked("SkinBree");
    m().setSkinUnlocked("Bree");
    out.clear();
    m().getPurchasedCharacters(out);
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"Bree"}));
    m().unlockStatue("Owl");
    m().unlockStatue("Bear");
    out.clear();
    m().getUnlockedStatues(out);
    // The first "Owl" only, named once.
    EXPECT_EQ(tokenNames(out), (std::vector<std::string>{"Owl", "Bear"}));
    EXPECT_FALSE(m().getStatues()[2].second);
}

TEST_F(Mediator, ResetsClearTheCollectedListsToo)
{
    m().setSkinUnlocked("SkinAce");
    m().unlockStatue("Bear");
    // What was collected during play is kept in the working data, apart from the unlocked flags of
    // skins and statues. Both are filled here because a reset has to empty both.
    m().getWorkingData().m_skinsCollected.add("SkinAce");
    m().getWorkingData().recordStatueCollected(0, "Bear");
    m().resetAll();
    ktArray<kToken> out;
    m().getPurchasedCharacters(out);
    m().getUnlockedStatues(out);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(m().getWorkingData().m_skinsCollected.isEmpty());
    EXPECT_TRUE(m().getWorkingData().m_statuesCollected.isEmpty());
}

TEST_F(Mediator, ActCompletionAndBestScores)
{
    aMenuOptions options;
    m().setLevelStateMaker(&maker);
    // The scores below carry no act name: they go to the act launched last, so C2A1 has to be
    // launched first.
    ASSERT_TRUE(launch("C2A1", options));
    EXPECT_EQ(maker.actHandler, static_cast<aiActHandler*>(&m()));

    // Nothing to merge into: the scores of an act never played stay.
    std::int32_t coins = 5, veltrium = 5, kills = 5, deaths = 5, combo = 5, time = 5;
    m().getBestLevelScores("NOPE", coins, veltrium, kills, deaths, combo, time);
    EXPECT_EQ(coins + veltrium + kills + deaths + combo + time, 30);

    struct Case
    {
        std::int32_t coins, veltrium, kills, deaths, combo, time;
    };
    // Each row is merged into what the rows above left.
    const struct
    {
        Case given, best;
    } rows[] = {
        {{12, 3, 4, 3, 4, 120}, {12, 3, 4, 3, 4, 120}},
        {{10, 7, 4, 5, 9, 95}, {12, 7, 4, 3, 9, 95}},
        {{13, 0, 6, 0, 1, 200}, {13, 7, 6, 0, 9, 95}},
    };
    for (const auto& row : rows)
    {
        const Case& g = row.given;
        m().updateLastLevelBestScores(g.coins, g.veltrium, g.kills, g.deaths, g.combo, g.time);
        m().getBestLevelScores("C2A1", coins, veltrium, kills, deaths, combo, time);
        const Case& b = row.best;
        EXPECT_EQ(coins, b.coins);
        EXPECT_EQ(veltrium, b.veltrium);
        EXPECT_EQ(kills, b.kills);
        EXPECT_EQ(deaths, b.deaths);
        EXPECT_EQ(combo, b.combo);
        EXPECT_EQ(time, b.time);
    }

    aiActHandler::tActCompleteData done;
    done.name = "C2A1";
    done.completed = true;
    m().setActComplete(done);
    EXPECT_TRUE(m().isLevelComplete("C2A1"));
    EXPECT_TRUE(m().wasLastLevelCompleted());
    // A new launch clears the answer about the last attempt, but not the completion of the act
    // itself.
    ASSERT_TRUE(launch("C2A1", options));
    EXPECT_FALSE(m().wasLastLevelCompleted());
    // Quit before its end: the act stays complete from before, and the
    // attempt does not count as completed (its results are passed over).
    done.completed = false;
    m().setActComplete(done);
    EXPECT_TRUE(m().isLevelComplete("C2A1"));
    EXPECT_FALSE(m().wasLastLevelCompleted());
    ASSERT_TRUE(launch("C2A1", options));
    done.name = "NOPE";
    m().setActComplete(done);
    EXPECT_FALSE(m().wasLastLevelCompleted());
    // The answer about the last attempt follows the completed flag alone, even when the name
    // belongs to no act.
    done.completed = true;
    m().setActComplete(done);
    EXPECT_TRUE(m().wasLastLevelCompleted());
}

TEST_F(Mediator, LaunchChoosesThePlayers)
{
    m().setLevelStateMaker(&maker);
    // The column numPlayers is how many people joined and logical is how many players should be
    // theirs. The names in players include characters without a person, so that list can be
    // longer: C1A2 with one person gives Cole and Ace but a single logical player.
    struct Case
    {
        const char* act;
        std::int32_t mode;
        bool completeFirst;
        std::vector<std::string> selected;
        std::int32_t numPlayers;
        std::vector<std::string> players;
        std::int32_t logical;
    };
    const Case cases[] = {
        // An incomplete act plays its own characters whatever was chosen.
        {"C1A2", 0, false, {"Eve", "Fox"}, 1, {"Cole", "Ace"}, 1},
        // A complete canon act in story mode plays the chosen ones, at most 2.
        {"C1A2", 0, true, {"Eve", "Fox", "Dax"}, 2, {"Eve", "Fox"}, 2},
        // A complete extras act is not canon.
        {"X1", 0, true, {"Eve"}, 1, {"Fox"}, 1},
        // Network play keeps the act's own, even when complete.
        {"C1A1", 1, true, {"Eve", "Fox"}, 2, {"Ace", "Bree"}, 2},
        // Battle always plays the chosen ones, up to four.
        {"C2A1", 2, false, {"Ace", "Bree", "Cole", "Dax"}, 3, {"Ace", "Bree", "Cole", "Dax"}, 3},
        // The story join screen writes player 2's character even for an act
        // whose chapter has one (an empty name there): no second player is
        // made of it, and the one the act has is still player 1.
        {"C2A1", 0, true, {"Dax", ""}, 1, {"Dax"}, 1},
        {"C2A1", 0, true, {"Dax", ""}, 2, {"Dax"}, 1},
        // A second character that nobody joined for still comes along.
        {"C1A1", 0, true, {"Eve", "Fox"}, 1, {"Eve", "Fox"}, 1},
        // A battle slot without a name is no player; the others keep their
        // order and their slots' joining.
        {"C2A1", 2, false, {"Ace", "", "Cole"}, 2, {"Ace", "Cole"}, 1},
        {"C2A1", 2, false, {"Ace", "", "Cole"}, 3, {"Ace", "Cole"}, 2},
    };
    for (const Case& c : cases)
    {
        // The completion left by the case before would change whose characters are played, so each
        // case starts from a clean campaign.
        m().resetAll();
        if (c.completeFirst)
            m().makeLevelComplete(c.act);
        aMenuOptions options;
        options.m_gameMode = c.mode;
        options.setNumPlayers(c.numPlayers);
        for (const std::string& name : c.selected)
            options.addSelectedCharacter(name.c_str());
        ASSERT_TRUE(launch(c.act, options)) << c.act;
        ktArray<kToken> out;
        m().getLastLogicalNames(out);
        EXPECT_EQ(tokenNames(out), c.players) << c.act << " mode " << c.mode;
        EXPECT_EQ(maker.levelOptions->m_players.getLogicalPlayerCount(), c.logical) << c.act;
        EXPECT_EQ(maker.levelOptions->m_gameMode, c.mode);
    }
}

TEST_F(Mediator, LaunchHandsOverModeSettingsStatesAndCheats)
{
    m().setLevelStateMaker(&maker);
    aMenuOptions options;
    options.m_difficulty = 2;
    options.m_verticalSplitScreen = false;
    options.setDeathmatchTimeLimit(90.0f);
    options.setDeathmatchKillLimit(7);
    const ktArray<kToken> cheats = tokenList({"BIGHEADS"});

    ASSERT_TRUE(launch("C1A1", options, cheats));
    // The reference is read again after the later launches, which works because every launch here
    // is of C1A1 and writes to the same options object. Launching another act in between would
    // leave these checks looking at old values.
    aLevelOptions& level = *maker.levelOptions;
    EXPECT_EQ(maker.workingData, &m().getWorkingData());
    EXPECT_EQ(static_cast<std::int32_t>(m().getWorkingData().m_difficulty), 2);
    EXPECT_FALSE(m().getWorkingData().m_verticalSplit);
    EXPECT_FALSE(level.m_friendlyFire);
    EXPECT_EQ(tokenNames(level.m_cheats), (std::vector<std::string>{"BIGHEADS"}));
    EXPECT_EQ(maker.introTypes, (std::vector<std::string>{"Second", "First"}));
    EXPECT_EQ(maker.outroTypes, (std::vector<std::string>{"Last"}));
    EXPECT_EQ(engine.getCount(), 1);
    kToken last;
    m().getLastLevelPlayed(last);
    EXPECT_EQ(last, kToken("C1A1"));

    // Network play drops the intro and outro states and empties the cheats. The cheats of the
    // story launch must not linger in the act's options, hence the check on an object that held
    // one before.
    options.m_gameMode = 1;
    ASSERT_TRUE(launch("C1A1", options, cheats));
    EXPECT_TRUE(maker.introTypes.empty());
    EXPECT_TRUE(maker.outroTypes.empty());
    EXPECT_TRUE(level.m_cheats.isEmpty());

    options.m_gameMode = 2;
    // Battle plays the chosen characters and not the act's own, so one has to be chosen before
    // this launch.
    options.addSelectedCharacter("Ace");
    ASSERT_TRUE(launch("C1A1", options, cheats));
    EXPECT_TRUE(level.m_friendlyFire);
    // Both limits were set in the options from the start; only battle is checked for handing them
    // to the act. Battle keeps the intro states but, like network play, not the cheats.
    EXPECT_EQ(level.m_battleTimeLimit, 90.0f);
    EXPECT_EQ(level.m_battleScoreLimit, 7);
    EXPECT_TRUE(level.m_cheats.isEmpty());
    EXPECT_EQ(maker.introTypes, (std::vector<std::string>{"Second", "First"}));
}

TEST_F(Mediator, LaunchFailures)
{
    aMenuOptions options;
    options.setMusicLevel(2);
    EXPECT_FALSE(launch("NOPE", options));
    EXPECT_EQ(maker.calls, 0);

    // Without a level state the act is set up but not launched.
    EXPECT_FALSE(launch("C1A1", options));
    m().setLevelStateMaker(&maker);
    maker.refuse = true;
    EXPECT_FALSE(launch("C1A1", options));
    // The maker was asked once and refused, and the last level played is still NONE: an act is
    // recorded as played only when its launch succeeds.
    EXPECT_EQ(maker.calls, 1);
    kToken last;
    m().getLastLevelPlayed(last);
    EXPECT_EQ(last, kToken("NONE"));
    // Settings and players are written before the maker is asked, so they stay even though the
    // launch failed. Music level 2 has become 2 / 10 = 0.2.
    EXPECT_EQ(m().getWorkingData().m_musicVolume, 0.2f);
    ktArray<kToken> current;
    m().getCurrentCharacterNames("C1A1", current);
    EXPECT_EQ(tokenNames(current), (std::vector<std::string>{"Ace", "Bree"}));
}

// A controller that is not a local one and so has no port to look preferences up by. Its input
// answers are irrelevant to the test and are all false.
class tPad : public aiController
{
public:
    bool isInputTriggered(kToken) const override { return false; }
    bool isInputActive(kToken) const override { return false; }
    bool isInputReleased(kToken) const override { return false; }
};

// Ties the life of the controller system to a scope, so it is destroyed even when an assertion
// leaves the test early.
struct Controllers
{
    Controllers() { aControllerSystem::create("Controllers", *kMemorySystem::get().getDefaultHeap()); }
    ~Controllers() { aControllerSystem::destroy(); }
};

TEST_F(Mediator, PortsGiveTheirPreferencesAndComeBack)
{
    // Declared before the controllers so that it is destroyed after them, since locals go in
    // reverse order.
    Controllers controllers;
    aLocalController port2(2), port0(0);
    tPad remote;
    // Port 2 became active before port 0; a controller of no port of this
    // console joined last.
    aControllerSystem::get()->activateController(port2);
    aControllerSystem::get()->activateController(port0);
    aControllerSystem::get()->activateController(remote);

    m().setLevelStateMaker(&maker);
    aMenuOptions options;
    options.m_gameMode = 2;
    options.setNumPlayers(4);
    for (const char* name : {"Ace", "Bree", "Cole", "Dax"})
        options.addSelectedCharacter(name);
    // Preferences are set by port, while players are numbered by the order in which controllers
    // became active. Port 2 is therefore player 0 and port 0 is player 1. The flag on port 3
    // belongs to no active controller and must reach no player.
    options.setPerPlayerInvertX(2, true);
    options.setPerPlayerInvertY(0, true);
    options.m_perPlayerData[0].vibrate = false;
    options.setPerPlayerInvertX(3, true);
    ASSERT_TRUE(launch("C1A1", options));

    const aPlayerData& players = maker.levelOptions->m_players;
    const struct
    {
        // The last two rows are the defaults, no inversion and vibration on: player 2 has the
        // controller without a port, and player 3 has none at all.
        bool x, y, vibrate;
    } expected[] = {{true, false, true}, {false, true, false}, {false, false, true}, {false, false, true}};
    for (std::int32_t i = 0; i < 4; ++i)
    {
        const aPlayerData::tPlayerPreferences& p = players.getPlayerPreferences(i);
        EXPECT_EQ(p.invertX, expected[i].x) << i;
        EXPECT_EQ(p.invertY, expected[i].y) << i;
        EXPECT_EQ(p.vibrate, expected[i].vibrate) << i;
    }

    // Back into fresh options: the two local ports get their players' flags.
    aMenuOptions back;
    // Port 0 starts with a flag its player does not have, so the copy has to clear flags as well
    // as set them.
    back.setPerPlayerInvertX(0, true);
    m().updateMenuOptionsFromGameData(back);
    bool x = false, y = false;
    back.getPerPlayerInvertX(2, x);
    back.getPerPlayerInvertY(2, y);
    EXPECT_TRUE(x);
    EXPECT_FALSE(y);
    back.getPerPlayerInvertX(0, x);
    back.getPerPlayerInvertY(0, y);
    EXPECT_FALSE(x);
    EXPECT_TRUE(y);
    // Port 3 had this flag in the options used for the launch. It does not come back, because only
    // ports with an active controller are written.
    back.getPerPlayerInvertX(3, x);
    EXPECT_FALSE(x);
}

TEST_F(Mediator, VolumeLevelsSurviveTheTripThroughTheWorkingData)
{
    m().setLevelStateMaker(&maker);
    // Each of the eleven levels is tried because a tenth is seldom exact as a float. 0.7f, for
    // example, lies just below 0.7, and turning it back must still give 7. Effects run the
    // opposite way, so a mix-up between the volumes shows at every level but 5.
    for (std::int32_t level = 0; level <= 10; ++level)
    {
        aMenuOptions options;
        options.setMusicLevel(level);
        options.setEffectsLevel(10 - level);
        options.setVoiceLevel(level);
        ASSERT_TRUE(launch("C1A1", options));
        EXPECT_EQ(m().getWorkingData().m_musicVolume, static_cast<float>(level) / 10.0f);
        aMenuOptions back;
        m().updateMenuOptionsFromGameData(back);
        EXPECT_EQ(back.getMusicLevel(), level);
        EXPECT_EQ(back.getEffectsLevel(), 10 - level);
        EXPECT_EQ(back.getVoiceLevel(), level);
    }
}

TEST(MediatorCapacity, WhatTheSaveRecordCannotHoldIsLeftOutAndSaid)
{
    std::string text = "<Levels><Tier num=\"1\"><Chapter number=\"1\">\n";
    // Two acts more than the 34 that fit. The first text line holds only the opening tags, so the
    // act of index i is on line i + 2.
    for (int i = 0; i < 36; ++i)
        text += campaignAct("A" + std::to_string(i), i + 1, i + 1) + "\n";
    text += "</Chapter></Tier></Levels>";
    tCampaign big;
    // Setup still succeeds when entries are left out; the report is the only notice of it. Skins
    // stop at 9 of 11 and statues at 6 of 8.
    ASSERT_TRUE(big.setup(text, campaignNames("Skins", "Skin", 11, "S", "P"),
                          campaignNames("Statues", "Statue", 8, "T")));
    aGameMediator& model = big.mediator;
    EXPECT_EQ(model.getLevels().getCount(), 34);
    EXPECT_EQ(model.getLevels()[33].options->m_name, kToken("A33"));
    EXPECT_EQ(model.getSkins().getCount(), 9);
    EXPECT_EQ(model.getStatues().getCount(), 6);
    const kString& report = model.getSetupReport();
    // The 35th and 36th acts are on lines 36 and 37; skins and statues each
    // sit on one line.
    for (const char* line : {"LEVELS.XML, line 36: act left out", "LEVELS.XML, line 37: act left out",
                             "SKINS.XML, line 1: skin left out", "STATUES.XML, line 1: statue left out"})
        EXPECT_NE(report.find(0, line), -1) << line << "\n" << report.c_str();
    // Unlocking what was left out changes nothing.
    model.setSkinUnlocked("P9");
    model.unlockStatue("T6");
    ktArray<kToken> out;
    model.getPurchasedCharacters(out);
    model.getUnlockedStatues(out);
    EXPECT_TRUE(out.isEmpty());
    // A34 is the first act left out, so its name is unknown to the mediator and marking it
    // complete has no effect.
    model.makeLevelComplete("A34");
    EXPECT_FALSE(model.isLevelComplete("A34"));
}

TEST(MediatorCapacity, BadPathsAndAudioAreReportedWithTheirLines)
{
    tCampaign bad;
    ASSERT_TRUE(bad.setup(R"(<Levels>
<AudioData ambientVolumeRatio="loud"/>
<Tier num="1"><Chapter number="1">
<Act ref="A" number="1" sequence="1">
<World file="A/B/C/D/E/F/G/H/I/J/K/L/M/N/O/P/Q/R/S/T/U/V/W/X/Y/Z"/>
</Act></Chapter></Tier></Levels>)"));
    const kString& report = bad.mediator.getSetupReport();
    EXPECT_NE(report.find(0, "LEVELS.XML:2:"), -1) << report.c_str();
    EXPECT_NE(report.find(0, "LEVELS.XML, line 5:"), -1) << report.c_str();
    // A path that cannot be taken does not cost the act: it is kept with an empty world path.
    ASSERT_EQ(bad.mediator.getLevels().getCount(), 1);
    EXPECT_EQ(bad.mediator.getLevels()[0].options->m_worldFile, kTokenPath());
}

TEST(MediatorTiers, EverySiblingAfterTheFirstTierChapterAndActCounts)
{
    // The files' lists run from the first element of the name through all
    // that follow it, whatever they are called; what comes before is not
    // read.
    tCampaign loose;
    ASSERT_TRUE(loose.setup(R"(<Levels>
  <Chapter number="9"><Act ref="BEFORE" number="1" sequence="1"/></Chapter>
  <Tier num="1"><Note/><Chapter number="1"><Act ref="A" number="1" sequence="2"/><Extra ref="B" number="2" sequence="3"/></Chapter>
    <Section number="2"><Act ref="C" number="1" sequence="4"/></Section></Tier>
  <Bonus num="2"><Chapter number="3"><Act ref="D" number="1" sequence="5"/></Chapter></Bonus>
</Levels>)"));
    const aGameMediator& model = loose.mediator;
    EXPECT_EQ(model.getTierCount(), 2);
    EXPECT_EQ(model.getCanonTierCount(), 2);
    std::vector<std::string> refs;
    for (const auto& level : model.getLevels())
        refs.push_back(std::string(level.options->m_name.str()) + "@" +
                       std::to_string(level.options->m_tier) + "." +
                       std::to_string(level.options->m_chapter) + "." + std::to_string(level.options->m_act));
    EXPECT_EQ(refs, (std::vector<std::string>{"A@1.1.1", "B@1.1.2", "C@1.2.1", "D@2.3.1"}));
}
} // namespace
