// The orbital camera's named parameters through the game-camera map, and
// what a stored player shows the display.
#include <gtest/gtest.h>

#include <cstring>

#include "game/CameraSystem/aCameraSystem_OrbitalCameraDefaults.h"
#include "game/InterfaceSystem/aInterfaceSystem_GameCameraParams.h"
#include "game/InterfaceSystem/aInterfaceSystem_OrbitalCameraParams.h"
#include "game/InterfaceSystem/aInterfaceSystem_PlayerMemento.h"

namespace
{
using P = aOrbitalCameraParams;

// One expected float parameter. The name is the enumerator's own spelling and serves as the key in
// the camera map, so renaming one side alone breaks the lookup.
struct tFloatRow
{
    P::keCameraFloatParam index;
    const char* name;
    float value;
    // A second number kept beside each value. It has its own getter and takes no part in the
    // exchange with the map.
    float second;
};
// The orbital camera's own values, as its table lists them.
const tFloatRow FLOATS[] = {
    {P::eMaxEyeDistance, "eMaxEyeDistance", 100.0f, 200.0f},
    {P::eIdealRadius, "eIdealRadius", 65.25f, 100.0f},
    {P::eWeakMinRadius, "eWeakMinRadius", 50.0f, 60.0f},
    {P::eMinimumRadius, "eMinimumRadius", 25.0f, 50.0f},
    {P::eIdealAngle, "eIdealAngle", 70.0f, 90.0f},
    {P::eWeakMinAngle, "eWeakMinAngle", 25.0f, 60.0f},
    {P::eMinAngle, "eMinAngle", 25.0f, 45.0f},
    {P::ePhiScale, "ePhiScale", 30.0f, 100.0f},
    {P::ePhiForce, "ePhiForce", 5.0f, 10.0f},
    {P::eLookAtOffset, "eLookAtOffset", 16.4f, 30.0f},
    {P::eLookAtOffsetScale, "eLookAtOffsetScale", 16.0f, 100.0f},
    {P::eEyeVelocity, "eEyeVelocity", 7.6f, 20.0f},
    {P::eEyeMaxVelocity, "eEyeMaxVelocity", 200.0f, 250.0f},
    {P::eEyeAcceleration, "eEyeAcceleration", 20.0f, 30.0f},
    {P::eLookAtVelocity, "eLookAtVelocity", 4.7f, 10.0f},
    {P::eLookAtMaxVelocity, "eLookAtMaxVelocity", 90.0f, 180.0f},
    {P::eLookAtAcceleration, "eLookAtAcceleration", 5.0f, 30.0f},
    {P::eFovVertical, "eFovVertical", 45.0f, 67.5f},
    {P::eOrbitSpeed, "eOrbitSpeed", 2.6f, 3.0f},
    {P::eOrbitAcceleration, "eOrbitAcceleration", 2.0f, 10.0f},
    {P::eAllowOrbitDistance, "eAllowOrbitDistance", 75.0f, 100.0f},
    {P::eZoomSpeed, "eZoomSpeed", 140.0f, 180.0f},
    {P::eZoomPhiSpeed, "eZoomPhiSpeed", 160.0f, 260.0f},
    {P::eDoorwayBuffer, "eDoorwayBuffer", 5.0f, 20.0f},
    {P::eArseSeekingForce, "eArseSeekingForce", 0.96f, 5.0f},
    {P::eVelocityLookAheadDistance, "eVelocityLookAheadDistance", 7.6f, 10.0f},
    {P::eMaxVelocityOfObject, "eMaxVelocityOfObject", 5.0f, 20.0f},
    {P::eLookAheadAcceleration, "eLookAheadAcceleration", 12.0f, 60.0f},
};

// Every test starts from the orbital camera's defaults and an empty map, so values written by one
// test cannot reach the next.
struct OrbitalCameraParams : ::testing::Test
{
    void SetUp() override { aResetOrbitalCameraParams(params); }
    P params;
    aGameCameraParams map;
};

TEST_F(OrbitalCameraParams, TheCameraGivesEveryNameItsValues)
{
    for (const tFloatRow& row : FLOATS)
    {
        EXPECT_STREQ(params.getFloatParamName(row.index).str(), row.name);
        EXPECT_EQ(params.getFloatParam(row.index), row.value) << row.name;
        EXPECT_EQ(params.getFloatSecondValue(row.index), row.second) << row.name;
    }
    EXPECT_STREQ(params.getBoolParamName(P::eAlignCameraWithPlayerDirection).str(), "eAlignCameraWithPlayerDirection");
    EXPECT_STREQ(params.getBoolParamName(P::eScaleLookAheadByVelocity).str(), "eScaleLookAheadByVelocity");
    EXPECT_FALSE(params.getBoolParam(P::eAlignCameraWithPlayerDirection));
    EXPECT_FALSE(params.getBoolParam(P::eScaleLookAheadByVelocity));
}

TEST_F(OrbitalCameraParams, WrittenValuesAreReadBackByName)
{
    params.WriteGameCameraParams(map);
    // 28 floats from the table plus the two bools make 30 entries; a new parameter has to change
    // this number and the table together.
    ASSERT_EQ(map.getCount(), 30u);
    for (const tFloatRow& row : FLOATS)
    {
        const auto found = map.find(kToken(row.name));
        ASSERT_NE(found, map.end()) << row.name;
        // The cast gives null for a variant of another type, so the type is settled before
        // get<float>() reads it.
        ASSERT_NE(found->data().CastFromBase<float>(), nullptr) << row.name;
        EXPECT_EQ(found->data().get<float>(), row.value) << row.name << ": the value, not the second value";
    }
    ASSERT_NE(map.find(kToken("eScaleLookAheadByVelocity"))->data().CastFromBase<bool>(), nullptr);

    // A hero's same-kind changes come back; the second value stays.
    map[kToken("eIdealRadius")] = kMessageVariant(105.0f);
    map[kToken("eScaleLookAheadByVelocity")] = kMessageVariant(true);
    params.ReadGameCameraParams(map);
    // 105 lies above the second value of 100 and still comes back whole, so reading does not clamp
    // a value to its second value.
    EXPECT_EQ(params.getFloatParam(P::eIdealRadius), 105.0f);
    EXPECT_EQ(params.getFloatSecondValue(P::eIdealRadius), 100.0f);
    EXPECT_TRUE(params.getBoolParam(P::eScaleLookAheadByVelocity));
    for (const tFloatRow& row : FLOATS)
    {
        // The remaining floats went out and came back unchanged; only the one edited in the map
        // may differ.
        if (row.index != P::eIdealRadius)
        {
            EXPECT_EQ(params.getFloatParam(row.index), row.value) << row.name;
        }
    }

    // Writing again replaces the variants in place.
    params.WriteGameCameraParams(map);
    // Still 30, so a second write finds the existing names instead of adding duplicates. It also
    // carries the 105 read a moment ago, not the default of 65.25.
    EXPECT_EQ(map.getCount(), 30u);
    EXPECT_EQ(map.find(kToken("eIdealRadius"))->data().get<float>(), 105.0f);
}

TEST_F(OrbitalCameraParams, MissingOrOtherKindEntriesKeepTheCurrentValue)
{
    // Starting from a full map makes each entry spoiled below the single reason its parameter
    // might change: one is removed, two hold the wrong type and one holds no variant.
    params.WriteGameCameraParams(map);
    map.remove(kToken("eMaxEyeDistance"));
    // A bool in a float's place. Converting it would give 1, so finding 65.25 afterwards proves
    // the entry was passed over.
    map[kToken("eIdealRadius")] = kMessageVariant(true);
    // The reverse case: 1.0f converted to bool would be true, while the parameter must stay false.
    map[kToken("eAlignCameraWithPlayerDirection")] = kMessageVariant(1.0f);
    // Indexing a missing name inserts it without a variant.
    (void)map[kToken("eMinimumRadius")];
    // The indexing above found the entry written earlier, with its 25. It has to be removed first,
    // so that the next indexing really inserts an empty one.
    map.remove(kToken("eMinimumRadius"));
    (void)map[kToken("eMinimumRadius")];
    EXPECT_TRUE(map.find(kToken("eMinimumRadius"))->data().isEmpty());
    // Reading goes by type as well as by name: an entry that is missing, empty or of another kind
    // leaves the parameter as it was, with no error.
    params.ReadGameCameraParams(map);
    EXPECT_EQ(params.getFloatParam(P::eMaxEyeDistance), 100.0f);
    EXPECT_EQ(params.getFloatParam(P::eIdealRadius), 65.25f);
    EXPECT_EQ(params.getFloatParam(P::eMinimumRadius), 25.0f);
    EXPECT_FALSE(params.getBoolParam(P::eAlignCameraWithPlayerDirection));
}

TEST(PlayerMemento, AnswersTheDisplayAsAStoredPlayer)
{
    aPlayerMemento memento;
    EXPECT_TRUE(memento.getName().isEmpty());
    EXPECT_FALSE(memento.hasGameActiveState());
    // Health is reported from the start, whereas power levels and the range weapon depend on their
    // stored flags, which begin as false.
    EXPECT_TRUE(memento.hasHealth());
    EXPECT_FALSE(memento.hasPowerLevels());
    EXPECT_FALSE(memento.hasRangeWeapon());

    memento.m_name = kToken("Hero1");
    memento.m_currentHealth = 40.0f;
    memento.m_maxHealth = 120.0f;
    // Setting the numbers alone would not be enough: hasPowerLevels() answers from this flag, as
    // hasRangeWeapon() does from its own.
    memento.m_powerLevelsStored = true;
    memento.m_powerLevel = 2;
    memento.m_powerPoints = 15;
    memento.m_powerPointRatio = 0.5f;
    memento.m_rangeWeaponStored = true;
    memento.m_rangeWeaponAmmo = 9;
    memento.m_rangeWeaponHudName = kToken("Blaster");
    memento.m_location = kVectorF3(1.0f, 2.0f, 3.0f);
    // The checks go through a copy and the display's interface, so they cover both the copying of
    // all these fields and the virtual calls a display makes.
    const aPlayerMemento copy = memento;
    const aiPlayerHud& hud = copy;

    EXPECT_STREQ(hud.getName().str(), "Hero1");
    float health = 0.0f, maximum = 0.0f;
    hud.getHealthData(health, maximum);
    EXPECT_EQ(health, 40.0f);
    EXPECT_EQ(maximum, 120.0f);
    // next starts at 99 so that the 0 expected below must have been written by the call and cannot
    // be left over.
    std::int32_t level = 0, points = 0, next = 99;
    float ratio = 0.0f;
    EXPECT_TRUE(hud.hasPowerLevels());
    hud.getPowerUpData(level, points, next, ratio);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(points, 15);
    EXPECT_EQ(next, 0) << "a stored player never reports a next count";
    EXPECT_EQ(ratio, 0.5f);
    std::int32_t ammo = 0;
    kToken weapon;
    EXPECT_TRUE(hud.hasRangeWeapon());
    hud.getRangeWeaponData(ammo, weapon);
    EXPECT_EQ(ammo, 9);
    EXPECT_STREQ(weapon.str(), "Blaster");
    EXPECT_EQ(hud.getPlayerLocation().y, 2.0f);

    // A thunk is the byte offset from the object to the named interface: 0 because the display
    // interface sits at its start, -1 for one it does not have. A stored player shows the display
    // its data but is not an aiPlayer.
    EXPECT_EQ(copy.getThunk("aiPlayerHud"), 0);
    EXPECT_EQ(copy.getThunk("aiPlayer"), -1);
    EXPECT_STREQ(copy.typeinfo()->getName(), "aPlayerMemento");
    // No base means the memento is the root of its own type chain, unrelated to the game object
    // types.
    EXPECT_EQ(copy.typeinfo()->getBase(), nullptr);
}
} // namespace
