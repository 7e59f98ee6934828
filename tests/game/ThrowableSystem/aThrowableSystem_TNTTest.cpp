// TNT made by its archetype in the prop tests' world: it never lights by
// itself, lights on landing with the fuse it was made with, counts down
// with one number effect per whole second crossed, flashes faster as the
// fuse burns, and blows up once, whatever sets it off.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "aThrowableSystem_ThrowableSupport.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"

using namespace throwtest;
using ::testing::ElementsAre;

namespace
{
using tItems = std::map<std::string, std::string>;

std::int32_t blunt()
{
    return static_cast<std::int32_t>(aDamageMask::fromName(kToken("Blunt")).toMask());
}

class TNT : public ThrowableFixture
{
protected:
    aTNT* makeTNT(const tItems& replace = {}, kVectorF3 at = kVectorF3(1.0f, 2.0f, 0.0f))
    {
        return make<aTNT>(replace, at, "aTNT");
    }
    bool hit(aTNT& t)
    {
        return t.processMessage(kToken("message_hit"), objtest::args(std::int32_t(99), blunt(),
                                                                     kVectorF3(1, 0, 0), 10.0f, kToken("")));
    }
    kGameObject* firstOf(const char* ddf)
    {
        for (std::int32_t id = 1; id < 4096; ++id)
            if (kGameObject* object = manager.getGameObject(id))
                if (object->getArchetype() && object->getArchetype()->getDDFName() == kToken(ddf))
                    return object;
        return nullptr;
    }
};

TEST_F(TNT, APlacedTNTNeverLightsButAHitBlowsItUpAtOnce)
{
    aTNT* t = makeTNT();
    ASSERT_NE(t, nullptr) << initialiseError;
    for (int i = 0; i < 20; ++i)
        frame(0.25f);
    EXPECT_FALSE(t->isLit());
    EXPECT_EQ(t->getFuseLeft(), 3.0f);
    EXPECT_EQ(countOf("Blast"), 0);
    takeEvents();

    // Not hit-sensitive as a prop, the TNT still takes the hit.
    ASSERT_TRUE(hit(*t));
    EXPECT_TRUE(t->isDying());
    EXPECT_THAT(takeEvents(), ElementsAre("onDestroy T"));
    kGameObject* blast = firstOf("Blast");
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->getTransform(), kTransform(kVectorF3(1.0f, 2.0f, 0.0f), 1.0f, kQuatF4()));
}

TEST_F(TNT, TheFuseCountsDownOneNumberPerSecondCrossedAndBlowsUpAtItsEnd)
{
    aTNT* t = makeTNT();
    ASSERT_NE(t, nullptr) << initialiseError;
    // Picked up and carried for a while: the fuse is not touched.
    t->onAction(*handler);
    t->pickUpObject(*handler);
    frame(0.25f);
    t->throwObject(kVectorF3(0.0f, 0.0f, 0.0f));
    t->onProjectileLand(t->getPosition(), kVectorF3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(t->isLit());
    EXPECT_EQ(t->getFuseLeft(), 3.0f);
    takeEvents();

    // Quarter-second frames: the fuse left before each frame is 3, 2.75, ...
    std::vector<std::string> made;
    int blownAt = 0;
    for (int i = 1; i <= 14 && blownAt == 0; ++i)
    {
        const int twos = countOf("Two");
        const int ones = countOf("One");
        frame(0.25f);
        if (countOf("Two") > twos)
            made.push_back("Two at " + std::to_string(i));
        if (countOf("One") > ones)
            made.push_back("One at " + std::to_string(i));
        if (t->isDying())
            blownAt = i;
    }
    // 2 s are crossed in frame 4 (2.25 -> 2), 1 s in frame 8; "Three" would
    // need more than 3 s left. The fuse is 0 after frame 12: the next blows.
    EXPECT_THAT(made, ElementsAre("Two at 4", "One at 8"));
    EXPECT_EQ(countOf("Three"), 0);
    EXPECT_EQ(blownAt, 13);
    EXPECT_EQ(countOf("Blast"), 1);
    EXPECT_THAT(takeEvents(), ElementsAre("onDestroy T"));
}

TEST_F(TNT, AFuseOfZeroBlowsUpOnTheFirstTickAfterLanding)
{
    aTNT* t = makeTNT({{"fuseTime", "float fuseTime = 0.0;"}});
    ASSERT_NE(t, nullptr) << initialiseError;
    frame();
    EXPECT_FALSE(t->isDying());
    t->onProjectileLand(t->getPosition(), kVectorF3(0.0f, 0.0f, 1.0f));
    frame();
    EXPECT_TRUE(t->isDying());
    EXPECT_EQ(countOf("Blast"), 1);
}

TEST_F(TNT, TheFlashSpeedsUpAtHalfThreeTenthsAndATenthOfTheFuse)
{
    aTNT* t = makeTNT({{"fuseTime", "float fuseTime = 10.0;"}});
    ASSERT_NE(t, nullptr) << initialiseError;
    for (int i = 0; i < 30 && t->getModel()->getModelCount() == 0; ++i)
        frame();
    ASSERT_GT(t->getModel()->getModelCount(), 0u);
    t->onProjectileLand(t->getPosition(), kVectorF3(0.0f, 0.0f, 1.0f));

    struct tBand
    {
        float fuseLeft;
        float period;
        float length;
    };
    // The band is chosen from the fuse left at the start of the frame.
    const tBand bands[] = {{10.0f, 1.0f, 0.2f},     {5.25f, 1.0f, 0.2f},     {5.0f, 0.5f, 0.2f},
                           {3.25f, 0.5f, 0.2f},     {3.0f, 0.25f, 0.1f},     {1.25f, 0.25f, 0.1f},
                           {1.0f, 0.125f, 0.0625f}, {0.25f, 0.125f, 0.0625f}};
    std::string flashes;
    for (const tBand& band : bands)
    {
        while (t->getFuseLeft() > band.fuseLeft)
        {
            frame(0.25f);
            flashes += t->isFlashOn() ? "+" : "-";
        }
        frame(0.25f);
        flashes += t->isFlashOn() ? "+" : "-";
        EXPECT_EQ(t->getFlashPeriod(), band.period) << band.fuseLeft;
        EXPECT_EQ(t->getFlashLength(), band.length) << band.fuseLeft;
    }
    // Each frame adds 0.25 s to the phase. One-second periods: on when the
    // phase reaches the period, off the next frame (past the 0.2 s flash);
    // half-second ones alternate; quarter-second ones stay lit, since the
    // phase is back at 0, inside the 0.1 s flash, every frame; eighth-second
    // ones alternate again, the phase stepping past the flash.
    EXPECT_EQ(flashes, std::string("---+---+---+---+---+") + "-+-+-+-+" + "++++++++" + "-+-+");
}

TEST_F(TNT, ItBlowsUpOnlyOnceWhenAHitAndAnImpactComeInOneFrame)
{
    aTNT* t = makeTNT();
    ASSERT_NE(t, nullptr) << initialiseError;
    addFloor();
    // Level geometry does not set it off.
    t->throwObject(kVectorF3(1.0f, 0.0f, 0.0f));
    kCollisionBox* box =
        bodyCollision->loadCollisionBox(kVectorF3(1.0f, 1.0f, 1.0f), flattest::mask("Floor"), 0);
    auto* wall = static_cast<kCollisionInstance*>(box->createInstance(kTransform()));
    wall->setListener(&floorListener);
    t->onProjectileImpact(*wall, kVectorF3(), kVectorF3(-1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(t->isDying());

    auto* player = static_cast<proptest::tPropPlayer*>(
        manager.createGameObjectWithName(kToken("Player"), kTransform(), kToken("P1")));
    ASSERT_NE(player, nullptr);
    player->placeSphere(*bodyCollision, kVectorF3(5.0f, 0.0f, 0.0f));
    takeEvents();
    ASSERT_TRUE(hit(*t));
    t->onProjectileImpact(*player->sphere, kVectorF3(), kVectorF3(-1.0f, 0.0f, 0.0f));
    frame();
    EXPECT_EQ(countOf("Blast"), 1);
    EXPECT_THAT(takeEvents(), ElementsAre("onDestroy T"));
    wall->setListener(nullptr);
    wall->submitDestroyTransaction();
    flush();
}

TEST_F(TNT, AnImpactWithAGameObjectBlowsItUp)
{
    aTNT* t = makeTNT();
    ASSERT_NE(t, nullptr) << initialiseError;
    auto* player = static_cast<proptest::tPropPlayer*>(
        manager.createGameObjectWithName(kToken("Player"), kTransform(), kToken("P1")));
    ASSERT_NE(player, nullptr);
    player->placeSphere(*bodyCollision, kVectorF3(5.0f, 0.0f, 0.0f));
    t->throwObject(kVectorF3(1.0f, 0.0f, 0.0f));
    t->onProjectileImpact(*player->sphere, kVectorF3(), kVectorF3(-1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(t->isDying());
    EXPECT_EQ(countOf("Blast"), 1);
}

TEST_F(TNT, ALitTNTPickedUpKeepsBurningInTheHands)
{
    aTNT* t = makeTNT();
    ASSERT_NE(t, nullptr) << initialiseError;
    t->onProjectileLand(t->getPosition(), kVectorF3(0.0f, 0.0f, 1.0f));
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(t->getFuseLeft(), 2.5f);
    t->onAction(*handler);
    t->pickUpObject(*handler);
    frame(0.25f);
    EXPECT_TRUE(t->isLit());
    EXPECT_EQ(t->getFuseLeft(), 2.25f);
}

// A lit TNT (the armoury's, with its two-second fuse) that blows up in the
// hands empties them and says so; they can take the next one.
TEST_F(TNT, ALitTNTThatBlowsUpInTheHandsEmptiesThem)
{
    aTNT* t = makeTNT({{"fuseTime", "float fuseTime = 2.0;"}});
    ASSERT_NE(t, nullptr) << initialiseError;
    tHandsHero& hero = this->hero();
    auto* next = static_cast<aTNT*>(manager.createGameObjectWithName(
        kToken("Throwable"), kTransform(kVectorF3(4.0f, 0.0f, 0.0f), 1.0f, kQuatF4()), kToken("N")));
    ASSERT_NE(next, nullptr);
    t->onProjectileLand(t->getPosition(), kVectorF3(0.0f, 0.0f, 1.0f));
    frame(0.25f);
    ASSERT_TRUE(t->isLit());
    t->onAction(hero);
    hero.hands.onObjectAttach();
    ASSERT_EQ(hero.hands.getState(), aThrowableComponent::STATE_HOLDING_SMALL);
    for (int i = 0; i < 16 && manager.getGameObject(kToken("T")); ++i)
        frame(0.25f);
    EXPECT_EQ(manager.getGameObject(kToken("T")), nullptr);
    EXPECT_EQ(countOf("Blast"), 1);
    EXPECT_EQ(hero.hands.getState(), aThrowableComponent::STATE_EMPTY);
    EXPECT_EQ(hero.hands.getHeldObject(), nullptr);
    EXPECT_EQ(handsEvents(aThrowableComponent::EVENT_DROP_THROWABLE_OBJECT), 1);
    EXPECT_FALSE(next->isDying());
    ASSERT_TRUE(hero.hands.canPickUpThrowableObject(*next));
    next->onAction(hero);
    EXPECT_EQ(hero.hands.getHeldObject(), static_cast<aiThrowableObject*>(next));
}
} // namespace
