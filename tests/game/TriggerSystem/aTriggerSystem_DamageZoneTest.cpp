// Damage zones: what entering sends, repeated hits by period, the knockback
// class in the mask, and switching by the attachee's animation tags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/DamageSystem/aDamageSystem_DamageMask.h"
#include "game/TriggerSystem/aTriggerSystem_DamageZone.h"
#include "tests/game/TriggerSystem/aTriggerSystem_ZoneFixture.h"

namespace
{
using tLog = std::vector<std::string>;

std::int32_t mask(std::initializer_list<const char*> names)
{
    aDamageMask m;
    for (const char* name : names)
        m |= aDamageMask::fromName(kToken(name));
    return static_cast<std::int32_t>(m.toMask());
}

class DamageZoneTest : public zonetest::ZoneFixture
{
protected:
    kGameObjectRecord& damageZone(const char* name, std::int32_t id, bool instantKill, bool continuous,
                                  float period)
    {
        kGameObjectRecord& r = zone("DamageZone", name, id);
        setValue(r, "damageAmount", 7.0f);
        setValue(r, "instantKill", instantKill);
        setValue(r, "continuouslyDamaging", continuous);
        setValue(r, "damagePeriodicity", period);
        setValue(r, "activateTag", kToken());
        setValue(r, "deactivateTag", kToken());
        ktArray<kToken> types;
        types.add(kToken("Fire"));
        setValue(r, "damageMask", types);
        setValue(r, "knockback", 0.1f);
        return r;
    }
    // Touches the zone with the named objects for n ticks; the log of each
    // tick that logged anything, as "tick: line".
    std::vector<std::string> stay(aDamageZone& z, std::initializer_list<const char*> names, int n,
                                  int first = 1)
    {
        std::vector<std::string> out;
        for (int t = first; t < first + n; ++t)
        {
            for (const char* name : names)
                touch(z, *toucher(name));
            tickNear();
            for (const std::string& line : events())
                out.push_back(std::to_string(t) + ": " + line);
        }
        return out;
    }
    std::string hit(const char* who, const char* zoneName = "D")
    {
        return std::string("damage ") + who + " 7.000000 from " + zoneName + " mask " +
               std::to_string(mask({"Fire", "Grunt"})) + " z 1.000000 part ''";
    }
};

TEST_F(DamageZoneTest, TheKnockbackStrengthSelectsOneClass)
{
    const struct
    {
        float knockback;
        const char* type;
    } cases[] = {{-1.0f, "Grunt"}, {0.0f, "Grunt"},  {0.25f, "Grunt"},     {0.3f, "Hit1"},
                 {0.5f, "Hit1"},   {0.75f, "Ogre"},  {0.9f, "AreaAttack"}, {1.0f, "AreaAttack"},
                 {1.01f, "Popup"}, {50.0f, "Popup"}, {NAN, "Popup"}};
    for (const auto& c : cases)
        EXPECT_STREQ(aDamageZone::knockbackClass(c.knockback).str(), c.type) << c.knockback;
}

TEST_F(DamageZoneTest, InstantKillIsSentOnceAndSkipsTheContinuousItem)
{
    kGameObjectRecord& r = damageZone("D", 10, true, true, 0.0f);
    // Not read for a killing zone.
    r.getInstanceValues().remove(kToken("continuouslyDamaging"));
    ktArray<kToken> types;
    types.add(kToken("Fire"));
    types.add(kToken("Electric"));
    setValue(r, "damageMask", types);
    setValue(r, "knockback", 0.6f);
    addRecord("Hero", "A", 1);
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    auto& d = *placed<aDamageZone>("D");
    EXPECT_FALSE(d.isContinuouslyDamaging());
    EXPECT_EQ(d.getDamageMask(), mask({"Fire", "Electric", "Ogre"}));
    tickNear();
    events();
    EXPECT_EQ(stay(d, {"A"}, 10),
              tLog({"1: kill A from D mask " + std::to_string(mask({"Fire", "Electric", "Ogre"}))}));
}

TEST_F(DamageZoneTest, WithoutContinuousDamageEachEntryHitsOnce)
{
    damageZone("D", 10, false, false, 0.0f);
    addRecord("Hero", "A", 1);
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    auto& d = *placed<aDamageZone>("D");
    tickNear();
    events();
    EXPECT_EQ(stay(d, {"A"}, 100), tLog({"1: " + hit("A")}));
    tickNear();
    EXPECT_EQ(stay(d, {"A"}, 5), tLog({"1: " + hit("A")}));
}

TEST_F(DamageZoneTest, RepeatedHitsComeEveryPeriodForEveryOccupant)
{
    damageZone("D", 10, false, true, 1.0f);
    damageZone("E", 11, false, true, 0.0f);
    addRecord("Hero", "A", 1);
    addRecord("Hero", "B", 2);
    addRecord("Hero", "C", 3);
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    auto& d = *placed<aDamageZone>("D");
    auto& e = *placed<aDamageZone>("E");
    // The zone's first tick counts towards the period; A enters at it.
    // The period is reached at the 60th tick, so the hit lands at the 61st.
    std::vector<std::string> got = stay(d, {"A"}, 60);
    EXPECT_EQ(got, tLog({"1: " + hit("A")}));
    // B enters when the hit is due: its entry and the hit in one tick.
    got = stay(d, {"A", "B"}, 120, 61);
    EXPECT_EQ(got, tLog({"61: " + hit("A"), "61: " + hit("B"), "61: " + hit("B"), "121: " + hit("A"),
                         "121: " + hit("B")}));
    // A period of 0: every tick, the entering one included.
    got = stay(e, {"C"}, 3);
    EXPECT_EQ(got, tLog({"1: " + hit("C", "E"), "1: " + hit("C", "E"), "2: " + hit("C", "E"),
                         "3: " + hit("C", "E")}));
}

TEST_F(DamageZoneTest, TheAttacheesAnimationTagsSwitchTheZone)
{
    // H is a prop whose animation tags carry their name; V is like an
    // avatar, whose tag event carries only itself.
    addRecord("Hero", "H", 1);
    addRecord("Hero", "V", 2);
    addRecord("Hero", "A", 3);
    for (const char* attachee : {"H", "V"})
    {
        kGameObjectRecord& r =
            damageZone(attachee[0] == 'H' ? "DH" : "DV", attachee[0] == 'H' ? 10 : 11, false, false, 0.0f);
        setValue(r, "activateTag", kToken("On"));
        setValue(r, "deactivateTag", kToken("Off"));
        setValue(r, "attacheeName", kToken(attachee));
        setValue(r, "attacheeBoneName", kToken("DEFAULT"));
    }
    ASSERT_EQ(initialise(), K_RESULT_SUCCEEDED);
    auto& dh = *placed<aDamageZone>("DH");
    auto& dv = *placed<aDamageZone>("DV");
    const auto tag = [&](const char* who, const char* name)
    {
        kGameObject& object = *toucher(who);
        if (*name)
            object.broadcastEvent(kToken("onAnimationTag"), kToken(name));
        else
            object.broadcastEvent(kToken("onAnimationTag"));
    };
    // Starts switched off; before the zone has been active its messages
    // are not there, so a tag changes nothing yet.
    EXPECT_FALSE(dh.isEnabled());
    EXPECT_FALSE(dh.shouldBroadcast());
    tag("H", "On");
    EXPECT_FALSE(dh.isEnabled());
    tickNear();
    events();

    tag("H", "On");
    EXPECT_TRUE(dh.isEnabled());
    EXPECT_EQ(stay(dh, {"A"}, 2), tLog({"1: " + hit("A", "DH")}));
    tag("H", "Other");
    EXPECT_TRUE(dh.isEnabled());
    tag("H", "Off");
    EXPECT_FALSE(dh.isEnabled());
    EXPECT_EQ(stay(dh, {"A"}, 2), tLog());
    // An event without a tag matches neither tag: the zone stays as it is.
    tag("H", "");
    EXPECT_FALSE(dh.isEnabled());

    tag("V", "");
    EXPECT_FALSE(dv.isEnabled());
    tag("V", "On");
    EXPECT_TRUE(dv.isEnabled());
    tag("V", "");
    EXPECT_TRUE(dv.isEnabled());
}
} // namespace
