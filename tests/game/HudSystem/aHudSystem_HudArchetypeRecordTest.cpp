// A HUD archetype refuses a record that leaves an item unspecified, naming
// the archetype and the item.
#include <gtest/gtest.h>

#include <string>

#include "framework/DDFSystem/kDDFSystem_TestSupport.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_DerivedArchetypeRecord.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"

namespace
{
class HudArchetypeRecordTest : public ddftest::DDFFixture
{
protected:
    void SetUp() override
    {
        DDFFixture::SetUp();
        setDDFs({{"Open", "unspecified float driverFadeStart;\n"},
                 {"Two", "unspecified float driverFadeStart;\nunspecified int layoutLocation;\n"},
                 {"Later", "int layoutLocation = 4;\nunspecified float driverFadeStart;\n"},
                 {"Full", "int layoutLocation = 4;\n"},
                 // Names whose order is not their declarations'.
                 {"ZetaFirst", "unspecified float zeta;\nunspecified float alpha;\n"},
                 {"AlphaFirst", "unspecified float alpha;\nunspecified float zeta;\n"},
                 {"Heir", "inherits ZetaFirst;\nunspecified int beta;\n"},
                 {"Settled", "inherits ZetaFirst;\noverride float zeta = 1.0;\n"}});
    }
};

// The refusal names the first unspecified item in the order the definition
// lists its items (ancestors first), whatever order their names sort in;
// an item a derived archetype gives a value is no longer unspecified.
TEST_F(HudArchetypeRecordTest, UnspecifiedItemsAreNamed)
{
    const struct
    {
        const char* ddf;
        const char* error;              // empty: accepted
        const char* derived = nullptr;  // an item a level's derived archetype gives a value
    } cases[] = {
        {"Open", "Archetype 'aHudOpen' has unspecified value for item 'driverFadeStart'"},
        {"Two", "Archetype 'aHudTwo' has unspecified value for item 'driverFadeStart'"},
        {"Later", "Archetype 'aHudLater' has unspecified value for item 'driverFadeStart'"},
        {"Full", ""},
        {"ZetaFirst", "Archetype 'aHudZetaFirst' has unspecified value for item 'zeta'"},
        {"AlphaFirst", "Archetype 'aHudAlphaFirst' has unspecified value for item 'alpha'"},
        {"Heir", "Archetype 'aHudHeir' has unspecified value for item 'zeta'"},
        {"Settled", "Archetype 'aHudSettled' has unspecified value for item 'alpha'"},
        {"ZetaFirst", "Archetype 'aHudZetaFirst' has unspecified value for item 'alpha'", "zeta"},
        {"ZetaFirst", "Archetype 'aHudZetaFirst' has unspecified value for item 'zeta'", "alpha"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.ddf) + (c.derived ? std::string(" deriving ") + c.derived : ""));
        kString message;
        const kDDFRecord* ddf = system().loadDDFRecord(kToken(c.ddf), message, false);
        ASSERT_NE(ddf, nullptr) << message.c_str();
        {
            const std::string name = std::string("aHud") + c.ddf;
            kArchetypeRecord record(*ddf, kToken(c.ddf), kToken(name.c_str()));
            kDerivedArchetypeRecord derived;
            derived.setArchetypeName(kToken(name.c_str()));
            derived.setDDFName(kToken(c.ddf));
            if (c.derived)
                derived.getOverriddenItems().replace(kToken(c.derived), kDDFVariant(2.0f));
            derived.resynch(*ddf);
            aHudLayoutArchetype archetype;
            kString err;
            EXPECT_EQ(archetype.initialise(c.derived ? derived : record, err), *c.error == 0);
            EXPECT_STREQ(err.c_str(), c.error);
        }
        system().releaseDDFRecord(*ddf);
    }
}
} // namespace
