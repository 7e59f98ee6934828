// A HUD archetype refuses a record that leaves an item unspecified, naming
// the archetype and the item.
#include <gtest/gtest.h>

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
        setDDFs({{"Open", "unspecified float driverFadeStart;\n"}, {"Full", "int layoutLocation = 4;\n"}});
    }
    const kDDFRecord* load(const char* name)
    {
        kString message;
        const kDDFRecord* record = system().loadDDFRecord(kToken(name), message, false);
        EXPECT_NE(record, nullptr) << message.c_str();
        return record;
    }
};

TEST_F(HudArchetypeRecordTest, UnspecifiedItemsAreNamed)
{
    const kDDFRecord* open = load("Open");
    const kDDFRecord* full = load("Full");
    ASSERT_TRUE(open && full);
    {
        kArchetypeRecord record(*open, kToken("Open"), kToken("aHudOpen"));
        aHudLayoutArchetype archetype;
        kString err;
        EXPECT_FALSE(archetype.initialise(record, err));
        EXPECT_STREQ(err.c_str(), "Archetype 'aHudOpen' has unspecified value for item 'driverFadeStart'");
    }
    {
        kArchetypeRecord record(*full, kToken("Full"), kToken("aHudFull"));
        aHudLayoutArchetype archetype;
        kString err;
        EXPECT_TRUE(archetype.initialise(record, err));
        EXPECT_TRUE(err.isEmpty());
    }
    system().releaseDDFRecord(*open);
    system().releaseDDFRecord(*full);
}
} // namespace
