// Resistance tables: "Name, ratio" texts read from the archetype item, ratios
// clamped to 0..1, a repeated name keeping its last ratio, and the largest
// ratio among a hit's types.
#include <gtest/gtest.h>

#include "game/DamageSystem/aDamageSystem_DamageResistances.h"
#include "tests/game/DamageSystem/aDamageSystem_TestSupport.h"
#include "tests/support/kTestSupport_ItemRecord.h"

namespace
{
using damagetest::maskOf;

float ratioOf(const aDamageResistances& table, const char* name)
{
    const auto* found = table.getRatios().find(kToken(name));
    return found != table.getRatios().end() ? found->data() : -1.0f;
}

TEST(DamageResistances, ItemTextsAreReadClampedAndTheLastOfANameWins)
{
    kItemArchetypeRecord record;
    setItem(record, "damageResistances",
            tokenList({"ResFire, 0.25", "ResIce,-0.5", "ResShock , 2", "ResFire, 0.75f trailing"}));
    aDamageResistances table;
    table.setResistance(kToken("ResOld"), 0.5f); // cleared by the read
    kString error;
    ASSERT_TRUE(table.createFromDDFRecord(record, error)) << error.c_str();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(table.getRatios().getCount(), 3);
    EXPECT_FLOAT_EQ(ratioOf(table, "ResFire"), 0.75f);
    EXPECT_FLOAT_EQ(ratioOf(table, "ResIce"), 0.0f);
    // The name keeps the blank before its comma.
    EXPECT_FLOAT_EQ(ratioOf(table, "ResShock "), 1.0f);
    EXPECT_FLOAT_EQ(ratioOf(table, "ResShock"), -1.0f);
    EXPECT_FLOAT_EQ(ratioOf(table, "ResOld"), -1.0f);
}

TEST(DamageResistances, TextsThatDoNotParseAndAMissingItemFail)
{
    struct
    {
        std::initializer_list<const char*> texts;
        std::int32_t kept;
    } cases[] = {
        {{"ResFire 0.5"}, 0},               // no comma
        {{"ResFire,"}, 0},                  // no number
        {{"ResFire, 0.5", "ResIce, x"}, 1}, // the texts before stay
    };
    for (const auto& c : cases)
    {
        kItemArchetypeRecord record;
        setItem(record, "damageResistances", tokenList(c.texts));
        aDamageResistances table;
        kString error;
        EXPECT_FALSE(table.createFromDDFRecord(record, error));
        EXPECT_STREQ(error.c_str(), "Damage type resistances failed to parse from DDF");
        EXPECT_EQ(table.getRatios().getCount(), c.kept);
    }
    kItemArchetypeRecord empty;
    aDamageResistances table;
    kString error;
    EXPECT_FALSE(table.createFromDDFRecord(empty, error));
    EXPECT_STREQ(error.c_str(), "Could not get item: damageResistances");
}

// An empty name would sit under a key of its own (or, unordered, overwrite
// another's ratio): it is refused, naming the entry.
TEST(DamageResistances, AnEntryWithoutANameIsRefusedNamingTheEntry)
{
    kItemArchetypeRecord record;
    setItem(record, "damageResistances", tokenList({"ResBlunt, 0.25", ", 0.5", "ResFire, 0.1"}));
    aDamageResistances table;
    kString error;
    EXPECT_FALSE(table.createFromDDFRecord(record, error));
    EXPECT_STREQ(
        error.c_str(),
        "Damage type resistances failed to parse from DDF: entry 2, \", 0.5\", names no damage type");
    EXPECT_FLOAT_EQ(ratioOf(table, "ResBlunt"), 0.25f);
    EXPECT_EQ(table.getRatios().getCount(), 1);
}

TEST(DamageResistances, AMaskTakesTheLargestRatioOfItsListedTypes)
{
    aDamageResistances table;
    table.setResistance(kToken("RatioA"), 0.25f);
    table.setResistance(kToken("RatioB"), 0.75f);
    struct
    {
        aDamageMask mask;
        float ratio;
    } cases[] = {
        {maskOf({"RatioA", "RatioB"}), 0.75f},
        {maskOf({"RatioA"}), 0.25f},
        {maskOf({"RatioA", "RatioUnlisted"}), 0.25f},
        {maskOf({"RatioUnlisted"}), 0.0f},
        {aDamageMask(), 0.0f},
        // Bits no registered name has are ignored.
        {aDamageMask(0x80000000u), 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mask.toString().c_str());
        EXPECT_FLOAT_EQ(table.getResistanceRatio(c.mask), c.ratio);
    }
}
} // namespace
