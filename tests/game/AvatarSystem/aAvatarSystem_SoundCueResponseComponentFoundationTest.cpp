// The sound-cue response table of an avatar type: four reaction tables read
// in order from the type's items, defaults where the type names them, the
// empty cue elsewhere, and the first missing or unparsable item ending it.
#include <gtest/gtest.h>

#include <string>

#include "game/AvatarSystem/aAvatarSystem_SoundCueResponseComponentFoundation.h"
#include "tests/support/kTestSupport_ItemRecord.h"

namespace
{
using aFoundation = aSoundCueResponseComponentFoundation;

// Loads the cue tables from a record that SetUp fills with six good items, then asks them for cues
// by damage mask. The failure tests call SetUp again in each round and spoil or remove one item,
// so the message can be tied to that item. Because loading goes in order and stops at the first
// error, tables before the bad item are filled and those after it stay empty.
class SoundCueResponseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setItem(record, "defaultDamageCausedSoundCue", kToken("HitDefault"));
        // An empty list is allowed, but the item must be there: MissingItemsAreNamed removes it
        // and the load fails.
        setItem(record, "damageCausedSoundCues", ktArray<kToken>());
        setItem(record, "defaultDamageReceivedSoundCue", kToken("OuchDefault"));
        // A list entry reads priority, cue, damage type, so Burn gives OuchBurn here and a type
        // not listed falls back to OuchDefault.
        setItem(record, "damageReceivedSoundCues", tokenList({"0.5, OuchBurn, Burn"}));
        setItem(record, "noDamageReceivedSoundCues", tokenList({"0.5, Clang, Blunt"}));
        setItem(record, "attackSoundCues", tokenList({"0.5, Whoosh, Slash"}));
    }

    kItemArchetypeRecord record;
    kString error;
};

aDamageMask type(const char* name)
{
    return aDamageMask::fromName(kToken(name));
}

TEST_F(SoundCueResponseTest, PicksCuesByDamageTypeWithDefaultsOrNothing)
{
    aFoundation cues;
    ASSERT_TRUE(cues.initialise(record, error)) << error.c_str();
    // No list entries: every mask gives the default.
    EXPECT_STREQ(cues.getDamageCausedSoundCues().getString(type("Slash")).str(), "HitDefault");
    EXPECT_STREQ(cues.getDamageCausedSoundCues().getString(aDamageMask()).str(), "HitDefault");
    EXPECT_STREQ(cues.getDamageReceivedSoundCues().getString(type("Burn")).str(), "OuchBurn");
    EXPECT_STREQ(cues.getDamageReceivedSoundCues().getString(type("Slash")).str(), "OuchDefault");
    // No default: a swing of another type plays the empty cue.
    EXPECT_STREQ(cues.getAttackSoundCues().getString(type("Slash")).str(), "Whoosh");
    // Blunt has an entry in the no-damage list only. Each table answers from its own entries, so
    // the attack table finds nothing for it.
    EXPECT_EQ(cues.getAttackSoundCues().getString(type("Blunt")), aFoundation::NO_SOUND_CUE);
    EXPECT_EQ(cues.getNoDamageReceivedSoundCues().getString(type("Slash")), aFoundation::NO_SOUND_CUE);
    EXPECT_STREQ(cues.getNoDamageReceivedSoundCues().getString(type("Blunt")).str(), "Clang");
}

TEST_F(SoundCueResponseTest, StopsAtTheFirstBadList)
{
    // The three ways a list fails: a priority of 1.5, two entries sharing 0.5 even though their
    // damage types differ, and an entry with two fields instead of three.
    struct
    {
        const char* item;
        std::initializer_list<const char*> texts;
        const char* message;
    } cases[] = {
        {"damageReceivedSoundCues",
         {"1.5, OuchBurn, Burn"},
         "Failure to parse because a priority is outside the 0 to 1 scale"},
        {"damageReceivedSoundCues",
         {"0.5, OuchBurn, Burn", "0.5, OuchIce, Ice"},
         "Failure to parse due to a repeated priority"},
        {"noDamageReceivedSoundCues", {"0.5, Clang"}, aPrioritizedDamageMaskToStringMapper::FORM_ERROR},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        // Puts back the list the last case spoiled. Otherwise the third case would still stop at
        // the repeated priority in damageReceivedSoundCues and never reach its own item.
        SetUp();
        setItem(record, c.item, tokenList(c.texts));
        aFoundation cues;
        error = "";
        EXPECT_FALSE(cues.initialise(record, error));
        EXPECT_STREQ(error.c_str(), c.message);
        // The tables after the bad one stay empty.
        EXPECT_TRUE(cues.getAttackSoundCues().getEntries().isEmpty());
        // The damage-caused list is empty in this record, so what the table holds is its default,
        // which counts as an entry.
        EXPECT_FALSE(cues.getDamageCausedSoundCues().getEntries().isEmpty());
    }
}

TEST_F(SoundCueResponseTest, MissingItemsAreNamed)
{
    const char* items[] = {"defaultDamageCausedSoundCue",   "damageCausedSoundCues",
                           "defaultDamageReceivedSoundCue", "damageReceivedSoundCues",
                           "noDamageReceivedSoundCues",     "attackSoundCues"};
    for (const char* item : items)
    {
        // Restores the item removed in the last round; without it the missing items would pile up
        // and an earlier one could be named instead.
        SetUp();
        record.items.remove(kToken(item));
        aFoundation cues;
        error = "";
        EXPECT_FALSE(cues.initialise(record, error));
        EXPECT_EQ(std::string(error.c_str()), std::string("Could not get item: ") + item);
    }
}
} // namespace
