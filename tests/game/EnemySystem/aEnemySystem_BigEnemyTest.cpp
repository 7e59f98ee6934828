// The big enemy: the vulnerable-part texts (a table of good and bad
// records), and a boss whose body has the parts Primary, Head, Belly and Arm
// (every part reports "bc_hit"), with the weak spot Head opening Belly and
// the weak spot Tail naming a damage part the body does not have.
#include <gtest/gtest.h>

#include "aEnemySystem_EnemySupport.h"
#include "game/EnemySystem/aEnemySystem_BigEnemy.h"
#include "support/kTestSupport_MessageArgs.h"

namespace
{
using namespace enemytest;

// Checks how a big enemy's weak spots are read and how they open and close its window of
// vulnerability. The first test runs the parser alone; the others build a boss, strike its parts
// with "bc_hit" and send the "se_" messages that its state machine would send. A strike on a weak
// spot only remembers the spot and raises MAKE_VULNERABLE; the window opens when se_makeVulnerable
// arrives. Results are read from the machine's variables, the event counts and the flags that make
// a body part ignore attacks.
const std::string SAME_PART = "Vulnerable part name and damage part name cannot refer to the same part.\n";
// Each refused row of the table ends with this text. When a part names itself, SAME_PART comes in
// front of it, so the order of joining matters.
const std::string BIG_ENEMY_FORMAT =
    "Error reading vulnerable part info from DDF. Refer to the DDF for more information on "
    "the correct format for the info.";

TEST(BigEnemyParts, EachTextIsSevenNamesWithTheFirstRecordOfAWeakSpotKept)
{
    // An empty name in the middle still counts as one of the seven, but a comma at the end does
    // not add a seventh. An eighth name is dropped without an error.
    const struct
    {
        std::vector<const char*> texts;
        bool ok;
        std::string error;
        std::vector<std::string> first; // the record of the first weak spot
        // Weak spots held after parsing, also after a failure: in the last row the good first text
        // stays although the second is refused.
        int records;
    } cases[] = {
        {{"Head, Belly, HeadHit, Recover, Idle, BellyHit, HeadDie"},
         true,
         "",
         {"Head", "Belly", "HeadHit", "Recover", "Idle", "BellyHit", "HeadDie"},
         1},
        {{"Head,Belly,a,b,c,d,e,Extra"}, true, "", {"Head", "Belly", "a", "b", "c", "d", "e"}, 1},
        {{"Head,Belly,,b,c,d,e"}, true, "", {"Head", "Belly", "", "b", "c", "d", "e"}, 1},
        {{"Head,Belly,a,b,c,d"}, false, BIG_ENEMY_FORMAT, {}, 0},
        {{"Head,Belly,a,b,c,d,"}, false, BIG_ENEMY_FORMAT, {}, 0},
        {{"Head,Head,a,b,c,d,e"}, false, SAME_PART + BIG_ENEMY_FORMAT, {}, 0},
        {{"Head,"}, false, SAME_PART + BIG_ENEMY_FORMAT, {}, 0},
        {{""}, false, BIG_ENEMY_FORMAT, {}, 0},
        {{"Head,Belly,a,b,c,d,e", "Head,Arm,f,g,h,i,j"},
         true,
         "",
         {"Head", "Belly", "a", "b", "c", "d", "e"},
         1},
        {{"Head,Belly,a,b,c,d,e", "Tail;Arm"},
         false,
         BIG_ENEMY_FORMAT,
         {"Head", "Belly", "a", "b", "c", "d", "e"},
         1},
    };
    for (const auto& c : cases)
    {
        // Names the failing row by its first text, as the rows have no titles.
        SCOPED_TRACE(c.texts[0]);
        ktArray<kToken> texts;
        for (const char* t : c.texts)
            texts.add(kToken(t));
        aBigEnemyArchetype::tVulnerableParts parts;
        kString err;
        EXPECT_EQ(aBigEnemyArchetype::parseVulnerableParts(texts, parts, err), c.ok);
        // A good row must leave the error empty, not merely return true.
        EXPECT_EQ(std::string(err.c_str()), c.error);
        // Has to stop the test on a wrong count, because the lookup below uses the result of find
        // without checking it.
        ASSERT_EQ(parts.getCount(), c.records);
        if (c.records)
        {
            // Every row with a record has Head as its weak spot. In the row with two Head texts,
            // Belly must still be the second name, so the later text with Arm did not replace it.
            const ktArray<kToken>& record = parts.find(kToken("Head"))->data();
            ASSERT_EQ(record.getCount(), 7);
            for (int i = 0; i < 7; ++i)
                EXPECT_STREQ(record[i].str(), c.first[i].c_str()) << i;
        }
    }
}

class BigEnemyTest : public EnemyFixture
{
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        const std::string messages = "<HitMessages><Message value=\"bc_hit\"/></HitMessages>";
        // The parts differ in type and name only; the shared hit message lets one "bc_hit" reach
        // any of them, with the part told by its index.
        auto part = [&](const char* type, const char* name)
        {
            return std::string("<BodyPart type=\"") + type + "\"><Name value=\"" + name +
                   "\"/><AttachmentBone value=\"NONE\"/><Radius value=\"1.0\"/>" + messages + "</BodyPart>";
        };
        ASSERT_TRUE(loadBodyFiles(*aBodySystem::get(),
                                  {{"BODY.BDF", BODY_FILE},
                                   {"BIG.BDF", "<BodyData><BodyParts>" + part("Primary", "Primary") +
                                                   part("Additional", "Head") + part("Additional", "Belly") +
                                                   part("Additional", "Arm") + "</BodyParts></BodyData>"}}));
        // The tests read these variables by name, so they have to be declared before make()
        // creates the enemy, with the types used in the reads below.
        addStateFile(enemyVariables({{"hitsWhileVulnerable", "int"},
                                     {"vulnerableTimer", "float"},
                                     {"isVulnerable", "bool"},
                                     {"maxVulnerableTime", "float"},
                                     {"maxHitsWhileVulnerable", "int"},
                                     {"hitAnimationName", "string"},
                                     {"recoveryAnimation", "string"},
                                     {"vulnerableIdleAnimation", "string"},
                                     {"bigEnemyDeathAnimationName", "string"}}));
    }
    // The seven names of a weak spot are, in order: the weak spot, its damage part, the weak
    // spot's hit animation, recovery, idle, the damage part's hit animation, and death.
    void make(const char* maxTime = "2.0", const char* onlyWhenVulnerable = "true",
              const char* weakSpots = "\"Head,Belly,HeadHurt,HeadUp,HeadIdle,BellyHurt,HeadDie\", "
                                      "\"Tail,Fin,a,b,c,d,e\"")
    {
        ASSERT_NE(makeEnemy(enemyDDF(
                      {{"bodyDataFileName", "string bodyDataFileName = \"BIG.BDF\";"},
                       {"maxVulnerableTime", std::string("float maxVulnerableTime = ") + maxTime + ";"},
                       {"onlyDamageWhenVulnerable",
                        std::string("bool onlyDamageWhenVulnerable = ") + onlyWhenVulnerable + ";"},
                       {"maxHitsWhileVulnerable", "int maxHitsWhileVulnerable = 3;"},
                       {"vulnerableParts", std::string("string[] vulnerableParts = {") + weakSpots + "};"}},
                      "aBigEnemy")),
                  nullptr)
            << initialiseError;
        // The result goes into a member because ASSERT macros need a function that returns
        // nothing.
        big = tessan_cast<aBigEnemy>(enemy);
        ASSERT_NE(big, nullptr);
        tickFrame();
    }
    std::int32_t index(const char* part) { return enemy->getBodyComponent()->getBodyPartIndex(kToken(part)); }
    bool ignores(const char* part)
    {
        return enemy->getBodyComponent()->getBodyPartIgnoresAttacks(index(part));
    }
    // Sends the hit with the part as an index, as the body counts its parts. The default damage of
    // 10 takes a tenth of the enemy's health.
    void strike(const char* part, float damage = 10.0f, bool immune = false)
    {
        ASSERT_TRUE(sendEnemy(
            "bc_hit", messageArgs(HERO_A_ID, mask("Fire"), kVectorF3(1, 0, 0), damage, index(part), immune)));
    }
    std::string hitAnimation() { return variable<kToken>(*enemy, "hitAnimationName").str(); }

    aBigEnemy* big = nullptr;
};

TEST_F(BigEnemyTest, AWeakSpotOpensItsDamagePartOnlyWhenTheMachineOpensTheWindow)
{
    make();
    // With damage limited to the window, the primary part and the damage part start closed. The
    // weak spot has to be open, or nothing could ever start the window.
    EXPECT_TRUE(ignores("Primary"));
    EXPECT_TRUE(ignores("Belly"));
    EXPECT_FALSE(ignores("Head"));
    EXPECT_FALSE(ignores("Arm"));

    strike("Head");
    EXPECT_EQ(eventCount(*enemy, "MAKE_VULNERABLE"), 1);
    EXPECT_EQ(hitAnimation(), "HeadHurt");
    // The strike alone must not open the window; that is left to the machine's answer to
    // MAKE_VULNERABLE.
    EXPECT_FALSE(big->isVulnerable());
    EXPECT_FLOAT_EQ(enemy->getLife().getHealthRatio(), 0.9f);

    ASSERT_TRUE(sendEnemy("se_makeVulnerable"));
    EXPECT_TRUE(variable<bool>(*enemy, "isVulnerable"));
    // Opening swaps the two parts: the damage part now takes hits and the weak spot stops taking
    // them.
    EXPECT_FALSE(ignores("Belly"));
    EXPECT_TRUE(ignores("Head"));
    // Another part during the window counts.
    strike("Arm");
    strike("Belly");
    EXPECT_EQ(variable<std::int32_t>(*enemy, "hitsWhileVulnerable"), 2);
    // The later strike, on Belly, decides the animation, here the sixth name of Head's record.
    EXPECT_EQ(hitAnimation(), "BellyHurt");
    // The two strikes inside the window account for both events, so the first strike on Head
    // raised MAKE_VULNERABLE and no HIT.
    EXPECT_EQ(eventCount(*enemy, "HIT"), 2);

    ASSERT_TRUE(sendEnemy("se_setDeathAnimation"));
    EXPECT_EQ(variable<kToken>(*enemy, "bigEnemyDeathAnimationName"), kToken("HeadDie"));
    ASSERT_TRUE(sendEnemy("se_setRecoveryAnimation"));
    EXPECT_EQ(variable<kToken>(*enemy, "recoveryAnimation"), kToken("HeadUp"));
    ASSERT_TRUE(sendEnemy("se_setVulnerableIdleAnimation"));
    EXPECT_EQ(variable<kToken>(*enemy, "vulnerableIdleAnimation"), kToken("HeadIdle"));

    ASSERT_TRUE(sendEnemy("se_makeNotVulnerable"));
    EXPECT_FALSE(variable<bool>(*enemy, "isVulnerable"));
    EXPECT_TRUE(ignores("Belly"));
    EXPECT_FALSE(ignores("Head"));
    // The count stays until the next opening.
    EXPECT_EQ(big->getHitsWhileVulnerable(), 2);
    ASSERT_TRUE(sendEnemy("se_setDeathAnimation"));
    // Once the window is closed the death animation is no longer the weak spot's HeadDie, though
    // Head is still the last spot struck.
    EXPECT_EQ(variable<kToken>(*enemy, "bigEnemyDeathAnimationName"), kToken("GroundedDie"));
    strike("Arm");
    EXPECT_EQ(hitAnimation(), "ArmHit");
}

TEST_F(BigEnemyTest, TheTimeoutIsRaisedEveryTickPastTheMaximum)
{
    make("2.0");
    strike("Head");
    ASSERT_TRUE(sendEnemy("se_makeVulnerable"));
    // Counted first so that the check at the end sees the timeouts of this test's own ticks alone.
    const std::int32_t before = eventCount(*enemy, "VULNERABLE_TIMEOUT");
    enemy->tick(1.5f);
    EXPECT_EQ(eventCount(*enemy, "VULNERABLE_TIMEOUT"), before);
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "vulnerableTimer"), 1.5f);
    // The timer reaches 2.0, 2.5 and 3.0. Reaching the maximum already counts, and the event is
    // raised again on each tick until the machine closes the window, which makes three.
    enemy->tick(0.5f);
    enemy->tick(0.5f);
    enemy->tick(0.5f);
    EXPECT_EQ(eventCount(*enemy, "VULNERABLE_TIMEOUT") - before, 3);
}

TEST_F(BigEnemyTest, WithNoMaximumTimeTheWindowNeverTimesOut)
{
    // A maximum of 0 means no limit. With damage not limited to the window, Belly is open from the
    // start.
    make("0.0", "false");
    EXPECT_FALSE(ignores("Belly"));
    strike("Head");
    ASSERT_TRUE(sendEnemy("se_makeVulnerable"));
    for (int i = 0; i < 5; ++i)
        enemy->tick(1.0f);
    // The timer does not even run without a maximum: five seconds leave it at 0.
    EXPECT_EQ(variable<float>(*enemy, "vulnerableTimer"), 0.0f);
    EXPECT_EQ(eventCount(*enemy, "VULNERABLE_TIMEOUT"), 0);
    // Closing leaves damage parts open when they always take damage.
    ASSERT_TRUE(sendEnemy("se_makeNotVulnerable"));
    EXPECT_FALSE(ignores("Belly"));
}

TEST_F(BigEnemyTest, AResetClosesTheWindowAndKeepsTheWeakSpot)
{
    make();
    strike("Head");
    ASSERT_TRUE(sendEnemy("se_makeVulnerable"));
    strike("Arm");
    enemy->processResetMessage(false);
    EXPECT_FALSE(big->isVulnerable());
    EXPECT_FALSE(variable<bool>(*enemy, "isVulnerable"));
    EXPECT_EQ(variable<std::int32_t>(*enemy, "hitsWhileVulnerable"), 0);
    // The limits from the description must be in the variables again after the reset, while the
    // hit count goes back to 0.
    EXPECT_EQ(variable<std::int32_t>(*enemy, "maxHitsWhileVulnerable"), 3);
    EXPECT_FLOAT_EQ(variable<float>(*enemy, "maxVulnerableTime"), 2.0f);
    EXPECT_TRUE(ignores("Belly"));
    EXPECT_TRUE(ignores("Primary"));
    EXPECT_EQ(big->getCurrentVulnerablePart(), kToken("Head"));
    // The kept weak spot opens the window again without a new strike.
    ASSERT_TRUE(sendEnemy("se_makeVulnerable"));
    EXPECT_FALSE(ignores("Belly"));
}

TEST_F(BigEnemyTest, WindowMessagesBeforeAnyWeakSpotChangeNothing)
{
    make();
    // The messages are still accepted, but with no weak spot struck there is no record to take a
    // part or an animation from.
    for (const char* message : {"se_makeVulnerable", "se_makeNotVulnerable", "se_setRecoveryAnimation",
                                "se_setVulnerableIdleAnimation"})
        ASSERT_TRUE(sendEnemy(message)) << message;
    EXPECT_FALSE(big->isVulnerable());
    EXPECT_TRUE(ignores("Belly"));
    EXPECT_FALSE(ignores("Head"));
    EXPECT_EQ(variable<kToken>(*enemy, "recoveryAnimation"), kToken());
}

TEST_F(BigEnemyTest, ImmuneHitsAndUnknownPartsAreIgnored)
{
    make();
    strike("Head", 10.0f, true);
    // Index 17 is far outside the body's four parts, so the hit has no part to belong to.
    ASSERT_TRUE(
        sendEnemy("bc_hit", messageArgs(HERO_A_ID, mask("Fire"), kVectorF3(1, 0, 0), 10.0f, 17, false)));
    // Such hits leave no trace at all: no window request, no ATTACKED event and no health lost.
    EXPECT_EQ(eventCount(*enemy, "MAKE_VULNERABLE"), 0);
    EXPECT_EQ(eventCount(*enemy, "ATTACKED"), 0);
    EXPECT_FLOAT_EQ(enemy->getLife().getHealthRatio(), 1.0f);
}

TEST_F(BigEnemyTest, AWeakSpotWhoseDamagePartIsMissingStillOpensTheWindow)
{
    // Replaces the default list, so Head is an ordinary part here and Arm is the weak spot, with a
    // damage part the body lacks.
    make("2.0", "true", "\"Arm,Fin,a,b,c,d,e\"");
    EXPECT_TRUE(big->isVulnerablePart(kToken("Arm")));
    EXPECT_FALSE(big->isVulnerablePart(kToken("Head")));
    strike("Arm");
    EXPECT_EQ(big->getCurrentVulnerablePart(), kToken("Arm"));
    ASSERT_TRUE(sendEnemy("se_makeVulnerable"));
    EXPECT_TRUE(big->isVulnerable());
    // Without a damage part to open, the weak spot's own flag is still switched on opening and
    // switched back on closing.
    EXPECT_TRUE(ignores("Arm"));
    ASSERT_TRUE(sendEnemy("se_makeNotVulnerable"));
    EXPECT_FALSE(big->isVulnerable());
    EXPECT_FALSE(ignores("Arm"));
}
} // namespace
