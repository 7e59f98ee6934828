// The damage-mask reaction table: the highest-priority entry whose types all
// lie in the hit answers, the default (priority -1, no types) answers any
// other hit, and texts that do not parse are refused with one of three
// messages.
#include <gtest/gtest.h>

#include <string>

#include "game/DamageSystem/aDamageSystem_PrioritizedDamageMaskToStringMapper.h"
#include "tests/game/DamageSystem/aDamageSystem_TestSupport.h"
#include "tests/support/kTestSupport_ItemRecord.h"

namespace
{
using aMapper = aPrioritizedDamageMaskToStringMapper;

using damagetest::maskOf;

TEST(DamageMaskMapper, HighestPriorityEntryWhoseTypesAllLieInTheHitAnswers)
{
    aMapper withDefault;
    aMapper withoutDefault;
    kString error;
    const ktArray<kToken> entries = tokenList({"0.2, A, Fire", "0.8, B, Fire, Ice"});
    ASSERT_TRUE(withDefault.initialise(entries, kToken("D"), error)) << error.c_str();
    ASSERT_TRUE(withoutDefault.initialise(entries, aMapper::NO_STRING, error)) << error.c_str();
    EXPECT_TRUE(error.isEmpty());

    struct
    {
        aDamageMask hit;
        const char* withDefault;
        const char* withoutDefault;
    } cases[] = {
        {maskOf({"Fire"}), "A", "A"},
        {maskOf({"Fire", "Ice"}), "B", "B"},
        {maskOf({"Fire", "Ice", "Shock"}), "B", "B"},
        {maskOf({"Ice"}), "D", "NO STRING MATCHES MASK"},
        {aDamageMask(), "D", "NO STRING MATCHES MASK"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hit.toString().c_str());
        EXPECT_STREQ(withDefault.getString(c.hit).str(), c.withDefault);
        EXPECT_STREQ(withoutDefault.getString(c.hit).str(), c.withoutDefault);
    }
    // The default sits at priority -1 with no types.
    ASSERT_EQ(withDefault.getEntries().getCount(), 3);
    EXPECT_EQ(withDefault.getEntries()[0].key(), aMapper::PRIORITY_DEFAULT);
    EXPECT_EQ(withDefault.getEntries()[0].data().first.toMask(), 0u);
    EXPECT_EQ(withoutDefault.getEntries().getCount(), 2);
}

TEST(DamageMaskMapper, TextsThatDoNotParseAreRefusedWithTheirMessage)
{
    const std::string form = aMapper::FORM_ERROR;
    const std::string range = aMapper::PRIORITY_RANGE_ERROR;
    const std::string repeated = aMapper::REPEATED_PRIORITY_ERROR;
    EXPECT_EQ(form,
              "Failed to parse - each item must take the form \"[PRIORITY, ITEM, DAMAGE MASK 1, ... DAMAGE "
              "MASK N ]\"");
    struct
    {
        std::initializer_list<const char*> texts;
        std::string message;
        std::int32_t entriesKept;
    } cases[] = {
        {{"1.5, A, Fire"}, range, 0},
        {{"-0.5, A, Fire"}, range, 0},
        {{"0.5, A, Fire", "0.5, B, Ice"}, repeated, 1},
        {{"0.5, A"}, form, 0},        // a priority and an item only
        {{"0.5, A, Fire,"}, form, 0}, // a comma not followed by a name
        {{"0.5, , Fire"}, form, 0},   // no item
        {{"A, 0.5, Fire"}, form, 0},  // no priority
        {{"0.5 A, Fire"}, form, 0},   // no comma after the priority
        {{""}, form, 0},
        {{"0.1, A, Fire", "0.2, B, Ice", "0.3 B"}, form, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(*c.texts.begin());
        aMapper mapper;
        kString error("left from before");
        EXPECT_FALSE(mapper.initialise(tokenList(c.texts), kToken("Default"), error));
        EXPECT_EQ(std::string(error.c_str()), c.message);
        // The entries before the failing text stay; the default is not added.
        EXPECT_EQ(mapper.getEntries().getCount(), c.entriesKept);
    }
}

TEST(DamageMaskMapper, ReadsTheBoundsAndKeepsWhatFollowsANameInIt)
{
    aMapper mapper;
    kString error;
    // Priorities 0 and 1 are inside the scale; white space before a token is
    // skipped, white space after a name belongs to it; text after the last
    // type name is ignored.
    ASSERT_TRUE(mapper.initialise(tokenList({"0, Low, Fire", "1.0f, High , Fire, Ice", "0.5,Mid,Shock)junk"}),
                                  aMapper::NO_STRING, error))
        << error.c_str();
    EXPECT_STREQ(mapper.getString(maskOf({"Fire"})).str(), "Low");
    EXPECT_STREQ(mapper.getString(maskOf({"Fire", "Ice"})).str(), "High ");
    EXPECT_STREQ(mapper.getString(maskOf({"Shock"})).str(), "Mid");
    EXPECT_STREQ(mapper.getString(maskOf({"Ice"})).str(), "NO STRING MATCHES MASK");
}
} // namespace
