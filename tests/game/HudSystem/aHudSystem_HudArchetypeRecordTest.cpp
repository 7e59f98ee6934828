// A HUD archetype refuses a record that leaves an item unspecified, naming
// the archetype and the item.
#include <gtest/gtest.h>

#include <string>

#include "framework/DDFSystem/kDDFSystem_TestSupport.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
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
                 {"Full", "int layoutLocation = 4;\n"}});
    }
};

// The refusal names the first unspecified item in the order the definition
// lists its items.
TEST_F(HudArchetypeRecordTest, UnspecifiedItemsAreNamed)
{
    const struct
    {
        const char* ddf;
        const char* error; // empty: accepted
    } cases[] = {
        {"Open", "Archetype 'aHudOpen' has unspecified value for item 'driverFadeStart'"},
        {"Two", "Archetype 'aHudTwo' has unspecified value for item 'driverFadeStart'"},
        {"Later", "Archetype 'aHudLater' has unspecified value for item 'driverFadeStart'"},
        {"Full", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ddf);
        kString message;
        const kDDFRecord* ddf = system().loadDDFRecord(kToken(c.ddf), message, false);
        ASSERT_NE(ddf, nullptr) << message.c_str();
        {
            const std::string name = std::string("aHud") + c.ddf;
            kArchetypeRecord record(*ddf, kToken(c.ddf), kToken(name.c_str()));
            aHudLayoutArchetype archetype;
            kString err;
            EXPECT_EQ(archetype.initialise(record, err), *c.error == 0);
            EXPECT_STREQ(err.c_str(), c.error);
        }
        system().releaseDDFRecord(*ddf);
    }
}
} // namespace
