// Damage effects in a world with collision: contact windows opened and
// closed by tags, one hit per collision instance per loop, the shell
// between the inner and outer radii, the height band in the effect's own
// frame, the attacker, the scale bone, the sphere that stays where it was
// made, knock-back, immune classes and the real collision path.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "aEffectSystem_EffectSupport.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"

using namespace fxtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// The contact normal every case reports; the hit goes the other way.
const kContactData CONTACT{kVectorF3(0.6f, 0.8f, 0.0f), 0.1f};

class DamageEffects : public EffectFixture
{
protected:
    aDamageEffect* make(const tItems& replace, const kTransform& at = kTransform())
    {
        if (!startEffects(replace, "aDamageEffect"))
            return nullptr;
        auto* fx = spawn<aDamageEffect>(at);
        flush();
        return fx;
    }
    void touch(aDamageEffect& fx, tTarget& t)
    {
        fx.onCollide(*fx.getCollisionInstance(), *t.sphere, &t, CONTACT);
    }
    void tag(aDamageEffect& fx, const char* name) { fx.onAnimationTag(ANIM, kToken(name), 0.0f); }
    std::vector<std::string> messages()
    {
        std::vector<std::string> all;
        all.swap(g_messages);
        return all;
    }
    static std::string hit(const char* name, std::int32_t attacker)
    {
        const std::int32_t blunt = static_cast<std::int32_t>(aDamageMask::fromName(kToken("Blunt")).toMask());
        return std::string(name) + " message_hit " + std::to_string(attacker) + " " + std::to_string(blunt) +
               " (-0.6 -0.8 -0) 5 ";
    }
};

TEST_F(DamageEffects, HitsOnlyInsideAContactWindowAndOncePerInstancePerLoop)
{
    aDamageEffect* fx = make({{"loopTimes", "int loopTimes = 0;"}});
    ASSERT_NE(fx, nullptr) << initialiseError;
    tTarget& t = target("T1", kVectorF3(1.0f, 0.0f, 0.0f));
    EXPECT_GE(fx->getThunk("kABCCollisionListener"), 0);
    EXPECT_GE(fx->getThunk("aiSpawnedChild"), 0);

    touch(*fx, t);
    EXPECT_THAT(messages(), IsEmpty());
    tag(*fx, "CONTACTON");
    touch(*fx, t);
    EXPECT_THAT(messages(), ElementsAre(hit("T1", fx->getID())));
    touch(*fx, t);
    // Closing and reopening within the loop does not hit it again.
    tag(*fx, "CONTACTOFF");
    tag(*fx, "CONTACTON");
    touch(*fx, t);
    EXPECT_THAT(messages(), IsEmpty());
    // A loop closes the window and forgets what was hit.
    fx->onAnimationLoop(ANIM);
    EXPECT_FALSE(fx->isContactOn());
    touch(*fx, t);
    EXPECT_THAT(messages(), IsEmpty());
    tag(*fx, "CONTACTON");
    touch(*fx, t);
    EXPECT_THAT(messages(), ElementsAre(hit("T1", fx->getID())));
}

TEST_F(DamageEffects, TheZoneIsAShellBetweenTheInnerAndOuterRadii)
{
    struct tCase
    {
        float x;
        bool hit;
    };
    // Inner 1.5, outer 3; the target's radius 0.5.
    const tCase cases[] = {{0.9f, false}, {1.2f, true}, {2.0f, true}, {3.4f, true}, {3.6f, false}};
    for (const tCase& c : cases)
    {
        fresh();
        aDamageEffect* fx = make({{"innerRadius", "float innerRadius = 1.5;"}});
        ASSERT_NE(fx, nullptr) << initialiseError;
        tTarget& t = target("T1", kVectorF3(c.x, 0.0f, 0.0f));
        tag(*fx, "CONTACTON");
        touch(*fx, t);
        EXPECT_EQ(messages().size(), c.hit ? 1u : 0u) << c.x;
    }
}

TEST_F(DamageEffects, TheHeightBandIsMeasuredInTheEffectsOwnFrame)
{
    struct tCase
    {
        kQuatF4 rotation;
        kVectorF3 at;
        const char* height;
        bool hit;
    };
    // Radius 5, the target's radius 1; a quarter turn about X puts the
    // effect's z axis along world y.
    const kQuatF4 none;
    const kQuatF4 aboutX(0.70710678f, 0.0f, 0.0f, 0.70710678f);
    const tCase cases[] = {
        {none, kVectorF3(0.0f, 0.0f, 3.5f), "2.0", false},
        {none, kVectorF3(0.0f, 0.0f, 2.9f), "2.0", true},
        {none, kVectorF3(0.0f, 0.0f, -3.5f), "2.0", false},
        {none, kVectorF3(0.0f, 0.0f, 3.5f), "0.0", true},
        {aboutX, kVectorF3(0.0f, 0.0f, 3.5f), "2.0", true},
        {aboutX, kVectorF3(0.0f, 3.5f, 0.0f), "2.0", false},
        // The effect's centre inside the target sphere: always.
        {none, kVectorF3(0.0f, 0.0f, 0.9f), "0.1", true},
    };
    for (const tCase& c : cases)
    {
        fresh();
        aDamageEffect* fx = make({{"defaultRadius", "float defaultRadius = 5.0;"},
                                  {"height", std::string("float height = ") + c.height + ";"}},
                                 kTransform(kVectorF3(), 1.0f, c.rotation));
        ASSERT_NE(fx, nullptr) << initialiseError;
        tTarget& t = target("T1", c.at, 1.0f);
        tag(*fx, "CONTACTON");
        touch(*fx, t);
        EXPECT_EQ(messages().size(), c.hit ? 1u : 0u)
            << c.at.x << " " << c.at.y << " " << c.at.z << " " << c.height;
    }
}

TEST_F(DamageEffects, TheCreatorIsTheAttackerAndKnockBackFollowsTheHit)
{
    aDamageEffect* fx =
        make({{"proceduralKnockBackDurationFactor", "float proceduralKnockBackDurationFactor = 0.5;"},
              {"proceduralKnockBackSpeedScale", "float proceduralKnockBackSpeedScale = 2.0;"}});
    ASSERT_NE(fx, nullptr) << initialiseError;
    tTarget& t = target("T1", kVectorF3(1.0f, 0.0f, 0.0f));
    // The creator is not spared: only the masks decide.
    fx->setCreator(t.getID());
    tag(*fx, "CONTACTON");
    touch(*fx, t);
    EXPECT_THAT(messages(), ElementsAre(hit("T1", t.getID()), "T1 message_slideBack 0.5 2 (-0.6 -0.8 -0)"));
}

TEST_F(DamageEffects, ImmuneClassesAndShapesOfNoObjectAreIgnored)
{
    aDamageEffect* fx = make({{"immuneMask", "string[] immuneMask = {\"Player\"};"}});
    ASSERT_NE(fx, nullptr) << initialiseError;
    tTarget& t = target("T1", kVectorF3(1.0f, 0.0f, 0.0f));
    tag(*fx, "CONTACTON");
    touch(*fx, t);
    fx->onCollide(*fx->getCollisionInstance(), *t.sphere, &floorListener, CONTACT);
    EXPECT_THAT(messages(), IsEmpty());
}

TEST_F(DamageEffects, TheScaleBoneGrowsTheZoneAndWithoutItTheZoneStaysAtScaleOne)
{
    // The sphere reaches 3 x 3 = 9; the target stands at 5 (its edge at 4.5).
    for (const char* node : {"", "Ring"})
    {
        fresh();
        aDamageEffect* fx =
            make({{"maxScale", "float maxScale = 3.0;"},
                  {"scaleNodeName", std::string("string scaleNodeName = \"") + node + "\";"}});
        ASSERT_NE(fx, nullptr) << initialiseError;
        for (int i = 0; i < 30 && !fx->getModel()->kInstance::isActive(); ++i)
            frame();
        tTarget& t = target("T1", kVectorF3(5.0f, 0.0f, 0.0f));
        fx->onAnimationStart(ANIM);
        frame();
        messages();
        EXPECT_FLOAT_EQ(fx->getCurrentScale(), *node ? 3.0f : 1.0f) << node;
        tag(*fx, "CONTACTON");
        touch(*fx, t);
        EXPECT_EQ(messages().size(), *node ? 1u : 0u) << node;
        // A loop sets the scale back to 1 until the next tick samples it.
        fx->onAnimationLoop(ANIM);
        EXPECT_FLOAT_EQ(fx->getCurrentScale(), 1.0f);
    }
}

TEST_F(DamageEffects, AMovedEffectKeepsItsSphereButMeasuresHeightFromWhereItIs)
{
    aDamageEffect* fx = make({{"defaultRadius", "float defaultRadius = 5.0;"},
                              {"height", "float height = 2.0;"},
                              {"loopTimes", "int loopTimes = 0;"}});
    ASSERT_NE(fx, nullptr) << initialiseError;
    tTarget& t = target("T1", kVectorF3(3.0f, 0.0f, 0.0f), 1.0f);
    fx->setPosition(kVectorF3(0.0f, 0.0f, 3.5f));
    frame();
    EXPECT_EQ(fx->getCollisionInstance()->getTransform().getTranslate(), kVectorF3(0.0f, 0.0f, 0.0f));
    messages();
    tag(*fx, "CONTACTON");
    touch(*fx, t);
    EXPECT_THAT(messages(), IsEmpty());
    fx->setPosition(kVectorF3(0.0f, 0.0f, 0.0f));
    frame();
    touch(*fx, t);
    EXPECT_EQ(messages().size(), 1u);
}

TEST_F(DamageEffects, TheCollisionSystemReportsTargetsInsideTheSphere)
{
    aDamageEffect* fx = make({{"loopTimes", "int loopTimes = 0;"}});
    ASSERT_NE(fx, nullptr) << initialiseError;
    target("T1", kVectorF3(2.0f, 0.0f, 0.0f));
    target("T2", kVectorF3(8.0f, 0.0f, 0.0f));
    frame();
    EXPECT_THAT(messages(), IsEmpty());
    tag(*fx, "CONTACTON");
    frame();
    frame();
    const std::vector<std::string> got = messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind("T1 message_hit " + std::to_string(fx->getID()) + " ", 0), 0u) << got[0];
}
} // namespace
