// The visual data of an avatar type: everything read from a whole record,
// the message of every step that can fail, attachments and damage effects
// written in their small languages, and a trace description that fails
// without failing the type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aAvatarSystem_TraceItems.h"
#include "aAvatarSystem_VisualsSupport.h"
#include "game/AvatarSystem/aAvatarSystem_TraceComponentFoundation.h"
#include "game/AvatarSystem/aAvatarSystem_VisualsComponentFoundation.h"

namespace
{
using tEffect = aVisualsComponentFoundation::tDamageEffect;

// Starts every test with a complete, loadable record and one foundation that has not been loaded
// yet. A test changes single items in the record and then calls load, or initialises another
// foundation itself when it needs a second load, a different scale or a different world.
class VisualData : public avvistest::VisualsFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since load and the tests use the world it provides.
        VisualsFixture::SetUp();
        avvistest::fillVisualItems(record);
    }
    bool load()
    {
        // The message is emptied first, so whatever it holds afterwards was written by this load.
        error = "";
        // Scale 2 differs from the 1 used elsewhere in these tests, so the getScale check shows
        // that the argument was taken over.
        return foundation.initialise(record, 2.0f, *world, error);
    }

    kItemArchetypeRecord record;
    aVisualsComponentFoundation foundation;
    kString error;
};

TEST_F(VisualData, AWholeRecordLoads)
{
    ASSERT_TRUE(load()) << error.c_str();
    ASSERT_NE(foundation.getActorElement(), nullptr);
    // The type is checked as well as the pointer, because the avatar is drawn as an actor and its
    // blob shadow as a prop.
    EXPECT_TRUE(tessan_is_type<kActorElement>(foundation.getActorElement()));
    ASSERT_NE(foundation.getShadowElement(), nullptr);
    EXPECT_TRUE(tessan_is_type<kPropElement>(foundation.getShadowElement()));
    EXPECT_EQ(foundation.getScale(), 2.0f);
    EXPECT_EQ(foundation.getDeactivatedAnimation(), kToken("idle"));
    ASSERT_EQ(foundation.getDefaultTextures().getCount(), 2) << "each texture once";
    EXPECT_EQ(foundation.getDefaultTextures()[1], kToken("cape"));
    EXPECT_EQ(foundation.getDefaultColour().g, 1.0f);
    EXPECT_EQ(foundation.getDamageFadeColour().g, 0.0f);
    EXPECT_EQ(foundation.getDamageFadeColour().a, 1.0f);

    // The record maps "Sword" more than once, and the last bone wins. A name without a mapping
    // gives the constant compared below instead of failing.
    EXPECT_EQ(foundation.getAttachmentBone(kToken("Sword")), kToken("arm")) << "a later entry replaces";
    EXPECT_EQ(foundation.getAttachmentBone(kToken("Hat")), kToken("root"));
    EXPECT_EQ(foundation.getAttachmentBone(kToken("Cape")),
              aVisualsComponentFoundation::ATTACHMENT_NAME_NOT_MAPPED_TO_A_BONE);

    const aDamageMask fire = aDamageMask::fromName(kToken("Fire"));
    const aDamageMask ice = aDamageMask::fromName(kToken("Ice"));
    // Fire has an entry of its own among the hit effects, while Ice has none and falls back to the
    // default effect. The knockback animations below follow the same pattern.
    EXPECT_EQ(foundation.getHitEffect(fire), kToken("Spark"));
    EXPECT_EQ(foundation.getHitEffect(ice), kToken("Puff"));
    EXPECT_EQ(foundation.getNoDamageHitEffect(), kToken("NONE"));
    EXPECT_EQ(foundation.getKnockbackAnimationName(fire), kToken("flinch"));
    EXPECT_EQ(foundation.getKnockbackAnimationName(ice), kToken("SLIDE"))
        << "the slide-back token is the default";
    EXPECT_EQ(foundation.getDefaultDeathAnimation(), kToken("die"));

    const ktArray<tEffect>& effects = foundation.getDamageEffects();
    ASSERT_EQ(effects.getCount(), 2);
    // The first entry has two parts and so no sound; the second has three, with the sound in the
    // middle and the ratio last.
    EXPECT_EQ(effects[0].effect, kToken("Smoke"));
    EXPECT_EQ(effects[0].lifeRatio, 0.5f);
    EXPECT_TRUE(effects[0].loopingSound.isEmpty());
    EXPECT_EQ(effects[1].loopingSound, kToken("Crackle"));
    EXPECT_EQ(effects[1].lifeRatio, 1.0f);
    ASSERT_EQ(foundation.getDamageEffectLocations().getCount(), 2);
    // Locations are looked up by an index that starts at 0, so 1 is the second bone.
    EXPECT_EQ(foundation.getDamageEffectLocations().find(1)->data(), kToken("hand"));

    // Attachments and damage effects, each once; never a looping sound.
    std::vector<std::string> spawnable;
    // The order is fixed too: attachments first, then damage effects. "Sword" shows up once
    // although the record maps it twice, and "Crackle" is missing because it is only a sound.
    for (const kToken& name : foundation.getSpawnableNames())
        spawnable.emplace_back(name.str());
    EXPECT_EQ(spawnable, (std::vector<std::string>{"Sword", "Hat", "Smoke", "Fire"}));
    EXPECT_EQ(foundation.getTraces(), nullptr) << "no trace items: no traces";
}

TEST_F(VisualData, EveryStepNamesWhatFailed)
{
    struct
    {
        const char* item;
        const char* message;
    } missing[] = {
        {"actorFileName", "Could not get item: actorFileName"},
        {"deactivatedAnimationName", "Could not get item: deactivatedAnimationName"},
        {"defaultTextureNames", "Could not get item: defaultTextureNames"},
        {"shadowActorFileName", "Could not get item: shadowActorFileName"},
        {"isProjectedShadowCaster", "Could not get item: isProjectedShadowCaster"},
        {"defaultColour", "Could not get item: defaultColour"},
        {"damageFadeColour", "Could not get item: damageFadeColour"},
        {"hitEffects", "Could not get item: hitEffects"},
        {"defaultHitEffect", "Could not get item: defaultHitEffect"},
        {"noDamageHitEffect", "Could not get item: noDamageHitEffect"},
        {"slidebackToken", "Could not get item: slidebackToken"},
        {"knockbackAnimations", "Could not get item: knockbackAnimations"},
        {"defaultDeathAnimationName", "Could not get item: defaultDeathAnimationName"},
        {"damageEffectsLocations", "Could not get item: damageEffectsLocations"},
        {"damageEffects", "Could not get item: damageEffects"},
    };
    // Each pass removes one item from an otherwise complete record, so the message has to come
    // from exactly that step. "attachments" is not in the table because a record without it loads.
    for (const auto& c : missing)
    {
        kItemArchetypeRecord partial;
        avvistest::fillVisualItems(partial);
        // The item has to be present for find to give something to remove, which is why the record
        // is filled again on each pass.
        partial.items.remove(partial.items.find(kToken(c.item)));
        // A new foundation on each pass keeps anything read by an earlier, partly finished load
        // out of this one.
        aVisualsComponentFoundation fresh;
        kString message;
        EXPECT_FALSE(fresh.initialise(partial, 1.0f, *world, message)) << c.item;
        EXPECT_STREQ(message.c_str(), c.message);
    }

    // Here the items exist but hold a malformed entry. The attachments case puts a good entry
    // before the bad one, which shows that one bad entry fails the whole load.
    struct
    {
        const char* item;
        std::vector<const char*> value;
        const char* message;
    } bad[] = {
        {"attachments", {"Sword, hand", "Sword hand"}, aVisualsComponentFoundation::ATTACHMENT_ERROR},
        {"hitEffects", {"2, Spark, Fire"}, aPrioritizedDamageMaskToStringMapper::PRIORITY_RANGE_ERROR},
        {"knockbackAnimations", {"flinch"}, aPrioritizedDamageMaskToStringMapper::FORM_ERROR},
        {"damageEffects", {"Smoke"}, aVisualsComponentFoundation::DAMAGE_EFFECT_FORM_ERROR},
        {"damageEffects", {"Smoke, 1.5"}, aVisualsComponentFoundation::DAMAGE_EFFECT_RATIO_ERROR},
    };
    for (const auto& c : bad)
    {
        kItemArchetypeRecord wrong;
        avvistest::fillVisualItems(wrong);
        ktArray<kToken> list;
        for (const char* text : c.value)
            list.add(kToken(text));
        // Replaces the good list set by fillVisualItems, so the rest of the record still loads and
        // the named item alone decides the result.
        setItem(wrong, c.item, list);
        aVisualsComponentFoundation fresh;
        kString message;
        EXPECT_FALSE(fresh.initialise(wrong, 1.0f, *world, message)) << c.item;
        EXPECT_STREQ(message.c_str(), c.message);
    }
}

TEST_F(VisualData, ElementsThatCannotBeMadeAreNamedByTheirPath)
{
    // A world without an animation component makes no actor.
    kWorld bare;
    // Initialised without the setup the fixture gives its own world, so the actor step fails here
    // although the record is complete.
    bare.initialise();
    // Written with a forward slash; the expected message shows the path with a backslash.
    setItem(record, "actorFileName", kToken("ACTORS/HERO.XML"));
    EXPECT_FALSE(foundation.initialise(record, 1.0f, bare, error));
    EXPECT_STREQ(error.c_str(),
                 "Actor element creation failed while trying to create from file ACTORS\\HERO.XML.");

    // Filling the record again puts the usual actor file back. With the fixture's world the actor
    // then loads, and the shadow is the step that fails.
    avvistest::fillVisualItems(record);
    setItem(record, "shadowActorFileName", kToken(""));
    aVisualsComponentFoundation noShadow;
    EXPECT_FALSE(noShadow.initialise(record, 1.0f, *world, error));
    EXPECT_STREQ(error.c_str(), "Shadow element creation failed while trying to create from file .");
}

TEST_F(VisualData, AttachmentsAreNameCommaBone)
{
    // An entry needs exactly one comma with text on both sides. Blanks before a part are skipped
    // but blanks after it are kept, so "  Big Sword ,  hand  " gives "Big Sword " and "hand  ". A
    // character such as the "!" in "hand!" makes the whole entry fail.
    struct
    {
        const char* text;
        bool ok;
        const char *name, *bone;
    } cases[] = {
        {"Sword, hand", true, "Sword", "hand"},
        {"Sword,hand", true, "Sword", "hand"},
        {"  Big Sword ,  hand  ", true, "Big Sword ", "hand  "},
        {"Sword hand", false, "", ""},
        {"Sword,", false, "", ""},
        {", hand", false, "", ""},
        {"Sword, hand, arm", false, "", ""},
        {"Sword, hand!", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases)
    {
        kToken name, bone;
        EXPECT_EQ(aVisualsComponentFoundation::parseAttachment(kString(c.text), name, bone), c.ok) << c.text;
        // The tokens are compared only for accepted entries; nothing is promised about their
        // contents after a refusal.
        if (c.ok)
        {
            EXPECT_STREQ(name.str(), c.name) << c.text;
            EXPECT_STREQ(bone.str(), c.bone) << c.text;
        }
    }
    // Absent or empty: no mappings at all.
    record.items.remove(record.items.find(kToken("attachments")));
    ASSERT_TRUE(load()) << error.c_str();
    EXPECT_EQ(foundation.getAttachmentBones().getCount(), 0);
    // A second foundation covers the list that is present but has no entries. It behaves like the
    // absent one, and looking up "Sword" finds nothing.
    aVisualsComponentFoundation empty;
    setItem(record, "attachments", ktArray<kToken>());
    ASSERT_TRUE(empty.initialise(record, 1.0f, *world, error)) << error.c_str();
    EXPECT_EQ(empty.getAttachmentBone(kToken("Sword")), kToken());
}

TEST_F(VisualData, DamageEffectsAreEffectOptionalSoundAndRatio)
{
    // The last part must be a number from 0 to 1, both ends included, and may carry an "f" as in
    // "0.25f". Two parts are effect and ratio, three put a sound between them, and any other count
    // is a form error. A number outside the range gets the ratio message instead.
    struct
    {
        const char* text;
        const char* message; // null: accepted
        const char *effect, *sound;
        float ratio;
    } cases[] = {
        {"Smoke, 0.5", nullptr, "Smoke", "", 0.5f},
        {"Smoke, 0", nullptr, "Smoke", "", 0.0f},
        {"Smoke, 1", nullptr, "Smoke", "", 1.0f},
        {"Smoke, 0.25f", nullptr, "Smoke", "", 0.25f},
        {"Smoke, Crackle, 0.75", nullptr, "Smoke", "Crackle", 0.75f},
        {"Smoke, 1.5", aVisualsComponentFoundation::DAMAGE_EFFECT_RATIO_ERROR, "", "", 0},
        {"Smoke, -0.5", aVisualsComponentFoundation::DAMAGE_EFFECT_RATIO_ERROR, "", "", 0},
        {"Smoke", aVisualsComponentFoundation::DAMAGE_EFFECT_FORM_ERROR, "", "", 0},
        {"Smoke, Crackle", aVisualsComponentFoundation::DAMAGE_EFFECT_FORM_ERROR, "", "", 0},
        {"Smoke, Crackle, 0.5, 1", aVisualsComponentFoundation::DAMAGE_EFFECT_FORM_ERROR, "", "", 0},
        {"[Smoke, 0.5]", aVisualsComponentFoundation::DAMAGE_EFFECT_FORM_ERROR, "", "", 0},
        {", 0.5", aVisualsComponentFoundation::DAMAGE_EFFECT_FORM_ERROR, "", "", 0},
        {"", aVisualsComponentFoundation::DAMAGE_EFFECT_FORM_ERROR, "", "", 0},
    };
    for (const auto& c : cases)
    {
        tEffect effect;
        kString message;
        // The message pointer doubles as the expected result: null means the entry must be
        // accepted.
        EXPECT_EQ(aVisualsComponentFoundation::parseDamageEffect(kString(c.text), effect, message),
                  !c.message)
            << c.text;
        if (c.message)
        {
            EXPECT_STREQ(message.c_str(), c.message) << c.text;
            // A refused entry is judged by its message alone, so the effect's fields are not
            // looked at.
            continue;
        }
        EXPECT_STREQ(effect.effect.str(), c.effect) << c.text;
        EXPECT_STREQ(effect.loopingSound.str(), c.sound) << c.text;
        EXPECT_FLOAT_EQ(effect.lifeRatio, c.ratio) << c.text;
    }
}

TEST_F(VisualData, NoKnockbackEntriesMeansAlwaysTheSlideBack)
{
    // The list is empty but present; a record without the item would not load at all. Even Fire,
    // which otherwise has "flinch", now gets the slide-back token.
    setItem(record, "knockbackAnimations", ktArray<kToken>());
    ASSERT_TRUE(load()) << error.c_str();
    for (const char* type : {"Fire", "Ice", "Falling"})
        EXPECT_EQ(foundation.getKnockbackAnimationName(aDamageMask::fromName(kToken(type))), kToken("SLIDE"));
}

TEST_F(VisualData, ABadTraceDescriptionLeavesTheTypeWithoutTraces)
{
    avvistest::setTraceItems(record, {"hand", "hand", "arm"});
    // The good description is loaded first, so the null checked further down comes from the broken
    // item and not from traces being unavailable in this world.
    ASSERT_TRUE(load()) << error.c_str();
    ASSERT_NE(foundation.getTraces(), nullptr);
    EXPECT_EQ(foundation.getTraces()->getTraceCount(), 3);

    setItem(record, "traceSizeIndexs", avvistest::longs({4})); // a run of four with no indices
    aVisualsComponentFoundation broken;
    error = "";
    // The load still succeeds and the message stays empty, so a caller learns of the failure only
    // through getTraces returning null.
    ASSERT_TRUE(broken.initialise(record, 1.0f, *world, error)) << error.c_str();
    EXPECT_EQ(broken.getTraces(), nullptr);
    EXPECT_TRUE(error.isEmpty());
}
} // namespace
