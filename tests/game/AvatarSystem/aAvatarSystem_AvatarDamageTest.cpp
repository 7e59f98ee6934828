// How hits become damage: resistances, invincibility and death, the events,
// cues and reactions of sufferDamage, freezing, slide-back and deaths.
#include "aAvatarSystem_AvatarSupport.h"

namespace
{
using namespace avatartest;

// Tests strike the hero and read the outcome from three places: its health, the recorded calls,
// where "Ouch" means damage and "Clunk" means none, and the count of "HIT" events.
class AvatarDamage : public AvatarFixture
{
protected:
    void makeWithCues(std::map<std::string, std::string> replace = {})
    {
        // emplace() leaves an entry alone if the caller already gave one, so a test can replace
        // these default cues through the same map.
        replace.emplace("damageReceivedSoundCues",
                        "string[] damageReceivedSoundCues = {\"0.5, Ouch, Blunt\"};");
        replace.emplace("noDamageReceivedSoundCues",
                        "string[] noDamageReceivedSoundCues = {\"0.5, Clunk, Blunt\"};");
        make(replace);
        hero->recordAudio();
        hero->onActivate();
        // Drops whatever activation recorded, so that the first takeCalls() of a test holds its
        // own calls alone.
        takeCalls();
    }
    aDamageResistances& resistances()
    {
        // The ratios belong to the archetype, which the hero hands out as const; the cast lets a
        // test change them after make().
        return const_cast<aAvatarArchetype&>(hero->getArchetype()).getDamageResistances();
    }
    // A "HIT" event is the sign of a knockback; a slide without one leaves this count unchanged.
    std::int32_t hits() { return eventCount(*hero, "HIT"); }
};

TEST_F(AvatarDamage, ResistedDamageTakesTheLargestReason)
{
    make();
    resistances().setResistanceRatio(aDamageMask::fromName(kToken("Slash")), 0.25f);
    resistances().setResistanceRatio(aDamageMask::fromName(kToken("Acid")), 1.5f);
    const aDamageMask slash = aDamageMask::fromName(kToken("Slash"));
    const aDamageMask acid = aDamageMask::fromName(kToken("Acid"));
    const aDamageMask blunt = aDamageMask::fromName(kToken("Blunt"));
    aDamageMask both = slash;
    both |= acid;
    // A ratio is the share held back: 10 * (1 - 0.25) = 7.5. For acid, 1 - 1.5 would give -5,
    // which is held at 0.
    EXPECT_FLOAT_EQ(hero->getResistedDamage(10.0f, slash, false), 7.5f);
    EXPECT_FLOAT_EQ(hero->getResistedDamage(10.0f, acid, false), 0.0f) << "a ratio above 1 never heals";
    EXPECT_FLOAT_EQ(hero->getResistedDamage(10.0f, both, false), 0.0f);
    EXPECT_FLOAT_EQ(hero->getResistedDamage(10.0f, blunt, false), 10.0f);
    EXPECT_FLOAT_EQ(hero->getResistedDamage(10.0f, blunt, true), 0.0f) << "invulnerable part";
    hero->getLife().startInvincibility(kToken("Shield"), 5.0f);
    EXPECT_FLOAT_EQ(hero->getResistedDamage(10.0f, blunt, false), 0.0f) << "any invincibility";
    // The shield ends before the death below, so the last 0 comes from being dead and not from a
    // leftover invincibility.
    hero->getLife().stopInvincibility(kToken("Shield"));
    hero->sufferDeath(0);
    EXPECT_FLOAT_EQ(hero->getResistedDamage(10.0f, blunt, false), 0.0f) << "dead";
}

TEST_F(AvatarDamage, AHitWithDamageIsRecordedAndSounded)
{
    makeWithCues();
    hit(30.0f);
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 70.0f);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"cue Ouch", "gameplay event_avatarDamaged 7 1"}));
    // 80 exceeds the 70 health left, so this hit kills. The death event is raised before the
    // damaged event of the same hit.
    hit(80.0f);
    EXPECT_TRUE(hero->isDead());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"cue Ouch", "gameplay event_avatarDeath 7 1",
                                                     "gameplay event_avatarDamaged 7 1"}));
    // The count covers both hits, so the earlier one of 30 raised no "HIT".
    EXPECT_EQ(hits(), 1) << "the killing hit knocks back";
}

TEST_F(AvatarDamage, DamageWithinEpsilonIsNoDamage)
{
    makeWithCues();
    // The bound itself still counts as no damage, and a tiny negative amount neither heals nor
    // hurts. Such a hit plays the no-damage cue and raises no damaged event.
    for (float damage : {kMath::K_EPSILON, -kMath::K_EPSILON, 0.0f})
    {
        hero->sufferDamage(7, aDamageMask::fromName(kToken("Blunt")), kVectorF3(1, 0, 0), damage, -1, false);
        EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 100.0f);
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"cue Clunk"})) << damage;
    }
    // Twice the epsilon is the first amount tried here that lies above the bound. The 7 passed as
    // the first argument reappears in the event.
    hero->sufferDamage(7, aDamageMask::fromName(kToken("Blunt")), kVectorF3(1, 0, 0), 2.0f * kMath::K_EPSILON,
                       -1, false);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"cue Ouch", "gameplay event_avatarDamaged 7 1"}));
}

TEST_F(AvatarDamage, ResistedHitsAreHitsWithoutDamage)
{
    makeWithCues();
    // The final true marks the struck part as invulnerable, which turns the 10 damage into 0 while
    // the hit still gets its reaction.
    hero->bc_defaultHit(7, mask("Blunt"), kVectorF3(1, 0, 0), 10.0f, -1, true);
    EXPECT_FLOAT_EQ(hero->getLife().getHealth(), 100.0f);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"cue Clunk"}));
    EXPECT_FLOAT_EQ(hero->getMovement().getSlideBackStrength(), 1.0f) << "no knockback animation: a slide";
}

TEST_F(AvatarDamage, PostDamageInvincibilityUnlessTheTypeIsListed)
{
    makeWithCues(
        {{"invincibleOnDamageTime", "float invincibleOnDamageTime = 2.0;"},
         {"doesNotCauseInvincibilityMask", "string[] doesNotCauseInvincibilityMask = {\"Poison\"};"}});
    // The listed type comes first: after the blunt hit the hero would be invincible anyway, and
    // the check could not tell the two apart.
    hit(10.0f, "Poison");
    EXPECT_FALSE(hero->getLife().isInvincible());
    hit(10.0f, "Blunt");
    const auto& timers = hero->getLife().getInvincibilityTimers();
    auto found = timers.find(aAvatar::POST_DAMAGE_INVINCIBILITY_STRING);
    ASSERT_NE(found, timers.end());
    // No tick has run since the hit, so the timer still holds the full configured time.
    EXPECT_FLOAT_EQ(found->data(), 2.0f);
}

TEST_F(AvatarDamage, AZeroHitDuringPostDamageInvincibilityNeitherKnocksNorSlides)
{
    makeWithCues({{"invincibleOnDamageTime", "float invincibleOnDamageTime = 2.0;"}});
    hit(10.0f);
    // Clears any slide left by the first hit, so the strength read below belongs to the second.
    hero->getMovement().reset(false);
    hit(10.0f); // resisted to 0 by the invincibility
    EXPECT_FLOAT_EQ(hero->getMovement().getSlideBackStrength(), 0.0f);
    EXPECT_EQ(hits(), 0);
    // Another invincibility does not stop the reaction.
    hero->getLife().stopInvincibility(aAvatar::POST_DAMAGE_INVINCIBILITY_STRING);
    hero->getLife().startInvincibility(kToken("Shield"), 5.0f);
    // The shield also brings this hit down to 0 damage, yet the slide starts at full strength: the
    // reaction depends on which invincibility is running, not on the damage.
    hit(10.0f);
    EXPECT_FLOAT_EQ(hero->getMovement().getSlideBackStrength(), 1.0f);
}

TEST_F(AvatarDamage, FreezingHitsFreezeForTheType)
{
    makeWithCues({{"freezingTime", "float freezingTime = 3.0;"}});
    // The type alone freezes; the hit carries no damage.
    hit(0.0f, "Freezing");
    EXPECT_EQ(hits(), 1) << "freezing knocks back without an animation";
    EXPECT_TRUE(variable<bool>(*hero, "frozen"));
    EXPECT_TRUE(hero->isFrozen());
    EXPECT_FALSE(hero->canBeTargeted());
    // Steps of 0.25 s add up exactly.
    for (int i = 0; i < 11; ++i)
        hero->tick(0.25f);
    // Eleven steps make 2.75 s of the 3 s, so 0.25 s of freezing is left. The twelfth step uses up
    // exactly that.
    EXPECT_TRUE(hero->isFrozen());
    EXPECT_TRUE(variable<bool>(*hero, "frozen"));
    hero->tick(0.25f);
    EXPECT_FALSE(variable<bool>(*hero, "frozen"));
    EXPECT_EQ(hero->getFrozenTime(), 0.0f) << "exactly 0";
}

TEST_F(AvatarDamage, AFrozenTimeReachingExactlyZeroClearsFrozen)
{
    makeWithCues({{"freezingTime", "float freezingTime = 0.5;"}});
    hit(0.0f, "Freezing");
    // A single step as long as the whole freezing time leaves a remainder of 0, not a negative
    // one, and that must already count as thawed.
    hero->tick(0.5f);
    EXPECT_FALSE(variable<bool>(*hero, "frozen"));
    EXPECT_FALSE(hero->isFrozen());
}

TEST_F(AvatarDamage, KillingHitsOfListedTypesHalveTheSlideDecay)
{
    struct Case
    {
        const char* type;
        float strength; // after 0.1 s at decay 2
    };
    for (const Case& c : {Case{"Fire", 0.9f}, Case{"Blunt", 0.8f}})
    {
        SCOPED_TRACE(c.type);
        // The previous round left its hero dead, so each type needs a new one.
        fresh();
        makeWithCues(
            {{"additionalSlideBackOnDeathMask", "string[] additionalSlideBackOnDeathMask = {\"Fire\"};"}});
        hit(200.0f, c.type);
        ASSERT_TRUE(hero->isDead());
        hero->slideBack(kVectorF3(1, 0, 0), 1.0f, 1.0f);
        // At decay 2 a strength of 1 loses 0.2 in 0.1 s and ends at 0.8. A killing type on the
        // list halves the decay to 1, which leaves 0.9.
        hero->getMovement().updateMovementImpulse(0.1f, 1.0f, kQuatF4(), kTransform(), 10);
        EXPECT_NEAR(hero->getMovement().getSlideBackStrength(), c.strength, 1e-6f);
    }
}

TEST_F(AvatarDamage, SlideBackNeedsAPositiveDurationFactor)
{
    make();
    hero->onActivate();
    // The first argument is the duration factor. With 0 the message is still accepted, but no
    // slide starts.
    EXPECT_TRUE(send("message_slideBack", objtest::args(0.0f, 1.0f, kVectorF3(1, 0, 0))));
    EXPECT_FLOAT_EQ(hero->getMovement().getSlideBackStrength(), 0.0f);
    EXPECT_TRUE(send("message_slideBack", objtest::args(2.0f, 1.0f, kVectorF3(1, 0, 0))));
    EXPECT_FLOAT_EQ(hero->getMovement().getSlideBackStrength(), 1.0f);
}

TEST_F(AvatarDamage, SufferDeathActsOnce)
{
    make();
    takeCalls();
    hero->sufferDeath(0);
    EXPECT_TRUE(hero->isDead());
    EXPECT_EQ(hits(), 1);
    // No hit lies behind this death, so the event has -1 where a hit would put its attacker's id.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"gameplay event_avatarDeath -1 1"}));
    // A second death raises neither another knockback nor another event.
    hero->sufferDeath(0);
    EXPECT_EQ(hits(), 1);
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(AvatarDamage, KnockbackFacingTurnsAndTurnsBack)
{
    make();
    hero->onActivate();
    hit(0.0f, "Freezing"); // no freezing time: a slide, but the knockback direction is not set
    hero->getMovement().reset(false);
    hero->sufferDeath(0);
    hit(0.0f, "Blunt", kVectorF3(1, 0, 0)); // a dead avatar takes the knockback
    // The knockback direction is the reverse of the hit's, so a push along +X makes the avatar
    // face -X, toward where the blow came from.
    EXPECT_EQ(hero->getKnockbackDirection().x, -1.0f);
    EXPECT_TRUE(send("se_setKnockbackDirection"));
    // The facing before the turn, -Y, is stored here so that the reset message below can bring it
    // back.
    EXPECT_NEAR(hero->getPreKnockbackDirection().y, -1.0f, 1e-6f);
    const kVectorF3 faced = hero->getMovement().getFaceRotation().rotate(kVectorF3(0, -1, 0));
    EXPECT_NEAR(faced.x, -1.0f, 1e-6f);
    EXPECT_TRUE(send("se_resetPreKnockbackDirection"));
    const kVectorF3 back = hero->getMovement().getFaceRotation().rotate(kVectorF3(0, -1, 0));
    EXPECT_NEAR(back.y, -1.0f, 1e-6f);
}
} // namespace
