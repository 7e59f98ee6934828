// Player names as slots, the change flags of the HUD's player data, slots
// made on demand, the location anchors and the HUD camera of a viewport.
#include <gtest/gtest.h>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "game/PlayStates/aPlayStates_HudComponent.h"
#include "game/PlayStates/aPlayStates_HudComponentLayout.h"
#include "game/PlayStates/aPlayStates_HudComponentPlayers.h"
#include "game/PlayStates/aPlayStates_SoftFlag.h"

namespace
{
// Feeds the HUD's small data holders fixed inputs and checks their answers; no test leaves state
// for another. The player data tests share this helper, which varies only health, maximum, power
// level and power. Position, rotation and the empty point list stay the same, so two successive
// assigns can differ only in those four values.
aHudComponentPlayerData data(float health, float maximum, std::int32_t level, float power)
{
    return aHudComponentPlayerData(health, maximum, level, power, kVectorF3(1.0f, 2.0f, 3.0f),
                                   kQuatF4(0.0f, 0.0f, 0.0f, 1.0f), ktArray<kVectorF3>());
}
} // namespace

// An unseen name takes the next index, while a known one answers the index it already has, so the
// second "green" gives 1 again and the count stays 3.
TEST(HudSoftFlag, NamesKeepTheirFirstIndex)
{
    aSoftFlag names;
    EXPECT_EQ(names.nameIndex(kToken("red")), 0);
    EXPECT_EQ(names.nameIndex(kToken("green")), 1);
    EXPECT_EQ(names.nameIndex(kToken("blue")), 2);
    EXPECT_EQ(names.nameIndex(kToken("green")), 1);
    EXPECT_EQ(names.getCount(), 3);
}

// Each assign compares the new data with the stored data and replaces the flags instead of
// gathering them. In the rows, 0x1 is health risen, 0x2 health fallen, 0x4 a new maximum, 0x8 a
// new power level and 0x10 a new power.
TEST(HudPlayerData, ChangeFlagsNameWhatTheLastAssignChanged)
{
    aHudComponentPlayerData stored;
    EXPECT_EQ(stored.getChangeFlags(), 0u);
    EXPECT_EQ(stored.getRotation().w, 1.0f);
    stored.assign(data(100.0f, 100.0f, 0, 0.0f));
    EXPECT_EQ(stored.getChangeFlags(), 0x1u | 0x4u);
    // The rows run in order on one object, so each row's flags depend on the row before. The last
    // goes from 90 to 10 health (0x2) and from level 2 to 1 (0x8); power stays 0.5, so 0x10 is
    // clear.
    const struct
    {
        float health, maximum;
        std::int32_t level;
        float power;
        std::uint32_t flags;
    } steps[] = {
        {80.0f, 100.0f, 0, 0.0f, 0x2u},         // health dropped
        {80.0f, 100.0f, 0, 0.0f, 0x0u},         // nothing changed
        {90.0f, 120.0f, 0, 0.0f, 0x1u | 0x4u},  // healed, more maximum
        {90.0f, 120.0f, 2, 0.5f, 0x8u | 0x10u}, // power level and power
        {10.0f, 120.0f, 1, 0.5f, 0x2u | 0x8u},  // hit and lost a level
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.health);
        stored.assign(data(s.health, s.maximum, s.level, s.power));
        EXPECT_EQ(stored.getChangeFlags(), s.flags);
        EXPECT_EQ(stored.getHealth(), s.health);
        EXPECT_EQ(stored.getPowerLevel(), s.level);
    }
    EXPECT_EQ(stored.getPosition(), kVectorF3(1.0f, 2.0f, 3.0f));
}

TEST(HudPlayers, SlotsAreMadeUpToTheOneUpdated)
{
    aHudComponentPlayers players;
    // Updating index 3 of an empty list makes slots 0 to 3; the three below it keep default data
    // with no flags set.
    players.playerDataUpdate(3, data(50.0f, 60.0f, 1, 0.25f));
    ASSERT_EQ(players.getCount(), 4);
    for (std::int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(players.playerDataGet(i).getHealth(), 0.0f);
        EXPECT_EQ(players.playerDataGet(i).getChangeFlags(), 0u);
    }
    EXPECT_EQ(players.playerDataGet(3).getHealth(), 50.0f);
    EXPECT_EQ(players.playerDataGet(3).getMaximumHealth(), 60.0f);
    // A negative index is ignored: no slot is made.
    players.playerDataUpdate(-1, data(1.0f, 1.0f, 0, 0.0f));
    EXPECT_EQ(players.getCount(), 4);
}

TEST(HudLayoutAnchors, NineLocationsOnAPlane)
{
    // Locations 0 to 8 run row by row from the top left. On a plane 1 wide and 0.75 high the edges
    // lie at half of each, 0.5 and 0.375; 9 and 12, outside the grid, fall back to the centre.
    const struct
    {
        std::int32_t location;
        float x, z;
    } cases[] = {{0, -0.5f, 0.375f}, {1, 0.0f, 0.375f}, {2, 0.5f, 0.375f},   {3, -0.5f, 0.0f},
                 {4, 0.0f, 0.0f},    {5, 0.5f, 0.0f},   {6, -0.5f, -0.375f}, {7, 0.0f, -0.375f},
                 {8, 0.5f, -0.375f}, {9, 0.0f, 0.0f},   {12, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location);
        const kVectorF3 a = aHudComponentLayout::getLayoutDatum(
            static_cast<aHudLayoutType::tLocation::tEnum>(c.location), 1.0f, 0.75f);
        EXPECT_FLOAT_EQ(a.x, c.x);
        EXPECT_FLOAT_EQ(a.y, 0.0f);
        EXPECT_FLOAT_EQ(a.z, c.z);
    }
}

TEST(HudCamera, ViewportTwoLooksAlongYAtItsScreen)
{
    aHudComponent hud;
    kCameraParams p;
    // From y = -2 looking along +y, near 1 and far 3 enclose y from -1 to 1, with the HUD plane y
    // = 0 in the middle. The field of view is the plane's height for width 1: 1 / 1.3333334 =
    // 0.75.
    hud.getDefaultCameraParam(p, 2, 1.3333334f);
    EXPECT_FLOAT_EQ(p.m_position.x, 50.0f);
    EXPECT_FLOAT_EQ(p.m_position.y, -2.0f);
    EXPECT_FLOAT_EQ(p.m_position.z, 0.0f);
    EXPECT_NEAR(p.m_direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.m_direction.y, 1.0f, 1e-6f);
    EXPECT_NEAR(p.m_direction.z, 0.0f, 1e-6f);
    EXPECT_NEAR(p.m_up.z, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.m_near, 1.0f);
    EXPECT_FLOAT_EQ(p.m_far, 3.0f);
    EXPECT_FLOAT_EQ(p.m_fieldOfView, 0.75f);
    EXPECT_FLOAT_EQ(p.m_aspect, 1.3333334f);
    EXPECT_TRUE(p.isOrthographic());
}
