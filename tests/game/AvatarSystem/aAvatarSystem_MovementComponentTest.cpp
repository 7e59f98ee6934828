// The movement component: the type's items, turning (rates, refusals,
// flattening, ground tilt), and the frame's impulse: slide-back decay, root
// motion, force, the velocity drive, timed translation and the damping by
// contacts with other avatars.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/AvatarSystem/aAvatarSystem_MovementComponent.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"
#include "tests/support/kTestSupport_Maths.h"
#include "tests/support/kTestSupport_ItemRecord.h"

namespace
{
constexpr float TOL = 1e-5f;

class NullOwner : public kiStateEngineOwner
{
public:
    virtual ~NullOwner() = default;
    void playAnimation(const kToken&, kAnimationParams, float, bool) override {}
    bool processMessage(const kToken&, const kMessageVariantArray&) override { return false; }
};

class MovementComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setItem(record, "turnRate", 180);
        setItem(record, "slideBackSpeed", 4.0f);
        setItem(record, "slideBackDecay", 2.0f);
        setItem(record, "aerialAccelerationInUnitsPerSecondSquared", 20.0f);
        setItem(record, "moveInControllerDirection", true);
        setItem(record, "movesIn3D", false);
    }
    void make()
    {
        error = "";
        ASSERT_TRUE(movement.initialise(engine, record, error)) << error.c_str();
    }
    // One frame with no root motion.
    kVectorF3 frame(float seconds, float scale = 1.0f, std::int32_t weight = 5)
    {
        return movement.updateMovementImpulse(seconds, scale, kQuatF4(), kTransform(), weight);
    }

    kStateEngineCommonData data{kTokenPath("MOVER.XML")};
    NullOwner owner;
    kStateEngine engine{data, owner};
    kGameObjectRecord record;
    aMovementComponent movement;
    kString error;
};

TEST_F(MovementComponentTest, ReadsTheTypesItemsAndFacesAsPlaced)
{
    record.setTransform(kTransform(kVectorF3(), 1.0f, yaw(kMath::K_HALF_PI)));
    make();
    EXPECT_FLOAT_EQ(movement.getTurnRate(), kMath::K_PI);
    EXPECT_TRUE(movement.movesInControllerDirection());
    EXPECT_FALSE(movement.movesIn3D());
    expectQuat(movement.getFaceRotation(), yaw(kMath::K_HALF_PI));
    EXPECT_TRUE(movement.isSnappingToFaceRotation());

    const char* items[] = {"turnRate",
                           "slideBackSpeed",
                           "slideBackDecay",
                           "aerialAccelerationInUnitsPerSecondSquared",
                           "moveInControllerDirection",
                           "movesIn3D"};
    for (const char* item : items)
    {
        SetUp();
        record.getInstanceValues().remove(kToken(item));
        aMovementComponent fresh;
        kString err;
        EXPECT_FALSE(fresh.initialise(engine, record, err));
        EXPECT_EQ(std::string(err.c_str()), std::string("Could not get item: ") + item);
    }
}

TEST_F(MovementComponentTest, TurnsAtTheTurnRateOrAtOnce)
{
    make();
    // A quarter turn at pi rad/s over 0.25 s gets half way.
    ASSERT_TRUE(movement.turnToFace(kVectorF3(1, 0, 0), false));
    expectQuat(movement.updateFaceRotation(0.25f, kQuatF4()), yaw(kMath::K_QUARTER_PI));
    // A turn rate scaled to 0 turns at once.
    movement.setTurnRateScalingFactor(0.0f);
    expectQuat(movement.updateFaceRotation(0.25f, kQuatF4()), yaw(kMath::K_HALF_PI));
    // So does a snapping turn.
    movement.setTurnRateScalingFactor(1.0f);
    ASSERT_TRUE(movement.turnToFace(kVectorF3(-1, 0, 0), true));
    expectQuat(movement.updateFaceRotation(0.01f, kQuatF4()), yaw(-kMath::K_HALF_PI));
}

TEST_F(MovementComponentTest, RefusedTurnChangesNothing)
{
    make();
    ASSERT_TRUE(movement.turnToFace(kVectorF3(1, 0, 0), false));
    const kQuatF4 before = movement.getFaceRotation();
    movement.allowTurning(false);
    EXPECT_FALSE(movement.turnToFace(kVectorF3(-1, 0, 0), false));
    EXPECT_FALSE(movement.turnToFace(yaw(1.0f), false));
    EXPECT_EQ(movement.getFaceRotation(), before);
    EXPECT_FALSE(movement.isSnappingToFaceRotation());
    EXPECT_TRUE(movement.turnToFace(kVectorF3(-1, 0, 0), true));
    expectQuat(movement.getFaceRotation(), yaw(-kMath::K_HALF_PI));
    EXPECT_TRUE(movement.isSnappingToFaceRotation());
}

TEST_F(MovementComponentTest, FlatMoversDropTheVerticalPart)
{
    make();
    ASSERT_TRUE(movement.turnToFace(kVectorF3(1, 0, 0), false));
    ASSERT_TRUE(movement.turnToFace(kVectorF3(0, 0, 5), false));
    EXPECT_EQ(movement.getFaceRotation(), kQuatF4());
    // A pitched rotation faces along its flattened forward.
    const kQuatF4 pitched = yaw(kMath::K_HALF_PI) * kQuatF4(std::sin(0.3f), 0, 0, std::cos(0.3f));
    ASSERT_TRUE(movement.turnToFace(pitched, false));
    expectQuat(movement.getFaceRotation(), yaw(kMath::K_HALF_PI));

    aMovementComponent flier;
    setItem(record, "movesIn3D", true);
    ASSERT_TRUE(flier.initialise(engine, record, error));
    ASSERT_TRUE(flier.turnToFace(pitched, false));
    EXPECT_EQ(flier.getFaceRotation(), pitched);
    ASSERT_TRUE(flier.turnToFace(kVectorF3(0, 0, 1), false));
    expectVector(flier.getFaceRotation().rotate(kVectorF3(0, -1, 0)), 0, 0, 1);
}

TEST_F(MovementComponentTest, GroundTrackingTiltsTheFacingToTheGround)
{
    make();
    movement.setTrackGroundOrientation(true);
    movement.setGroundNormal(kVectorF3(0.6f, 0, 0.8f));
    ASSERT_TRUE(movement.turnToFace(kVectorF3(0, 1, 0), false));
    const kQuatF4& face = movement.getFaceRotation();
    EXPECT_NEAR(face.squaredLength(), 1.0f, TOL);
    expectVector(face.rotate(kVectorF3(0, 0, 1)), 0.6f, 0, 0.8f);
    // The surface turning under the avatar turns the facing with it.
    movement.setTrackGroundOrientation(false);
    ASSERT_TRUE(movement.turnToFace(kVectorF3(0, -1, 0), false));
    movement.rotateDestinationDirection(yaw(kMath::K_HALF_PI));
    expectQuat(movement.getFaceRotation(), yaw(kMath::K_HALF_PI));
}

TEST_F(MovementComponentTest, SlideBackDecaysToNothing)
{
    make();
    // Strength 1, decay 2: a 0.25-s frame leaves 0.5 and moves
    // 0.5 * 0.25 * speed 4 along the slide direction.
    movement.startSlideBack(aMathsUtil::alignQuaternion({0, -1, 0}, {1, 0, 0}), 1.0f, 1.0f);
    expectVector(frame(0.25f), 0.5f, 0, 0);
    EXPECT_FLOAT_EQ(movement.getSlideBackStrength(), 0.5f);
    // A whole second would take it below 0: it stops at 0 and moves nothing.
    movement.startSlideBack(kQuatF4(), 1.0f, 1.0f);
    expectVector(frame(1.0f), 0, 0, 0);
    EXPECT_EQ(movement.getSlideBackStrength(), 0.0f);
    // The decay multiplier slows the fade.
    movement.startSlideBack(kQuatF4(), 1.0f, 2.0f);
    movement.setSlideBackDecayMultiplier(0.5f);
    expectVector(frame(0.5f), 0, -0.5f * 0.5f * 4.0f * 2.0f, 0);
}

TEST_F(MovementComponentTest, RootMotionForceAndScale)
{
    make();
    kTransform root;
    root.setTranslate(kVectorF3(0, -2, 0));
    movement.setAnimationDrivenMovementScalingFactor(0.5f);
    movement.setForce(kVectorF3(0, 0, -10));
    movement.setAffectedByForce(true);
    const kVectorF3 impulse = movement.updateMovementImpulse(0.1f, 3.0f, yaw(kMath::K_HALF_PI), root, 5);
    // Root motion (0, -1, 0) turned a quarter is (1, 0, 0); force -1 in z.
    expectVector(movement.getLastMovementImpulse(), 1, 0, -1);
    expectVector(impulse, 3, 0, -3);
    movement.useAnimationDrive(false);
    movement.setAffectedByForce(false);
    expectVector(movement.updateMovementImpulse(0.1f, 1.0f, kQuatF4(), root, 5), 0, 0, 0);
}

TEST_F(MovementComponentTest, VelocityDriveAcceleratesThenLandsExactly)
{
    make();
    movement.setUseVelocityDrive(true);
    movement.setVelocityDriveTarget(kVectorF3(10, 0, 0));
    expectVector(frame(0.1f), 0.2f, 0, 0);
    expectVector(movement.getDriveVelocity(), 2, 0, 0);
    frame(1.0f);
    EXPECT_EQ(movement.getDriveVelocity().x, 10.0f);
    EXPECT_EQ(movement.getDriveVelocity().y, 0.0f);
    // Setting the drive sets both velocity and target.
    movement.setVelocityDrive(kVectorF3(0, 3, 0));
    expectVector(frame(0.5f), 0, 1.5f, 0);
}

TEST_F(MovementComponentTest, TranslationSpreadsOverItsTime)
{
    make();
    movement.translateOverTime(kVectorF3(), kVectorF3(3, 0, 0), 1.0f);
    const float expected[] = {1.2f, 1.2f, 0.6f, 0.0f};
    for (float x : expected)
        expectVector(frame(0.4f), x, 0, 0);
    // A reset does not stop a translation.
    movement.translateOverTime(kVectorF3(), kVectorF3(0, 2, 0), 1.0f);
    movement.reset(false);
    expectVector(frame(0.5f), 0, 1, 0);
}

TEST_F(MovementComponentTest, ContactsWithOtherAvatarsDampTheHorizontalMovement)
{
    make();
    struct
    {
        std::int32_t ownWeight, otherWeight;
        kVectorF3 direction;
        float x;
    } cases[] = {
        {5, 5, {-1, 0, 0}, 2.0f},    // equal weights: 0.8 of the length
        {9, 5, {-1, 0, 0}, 4.0f},    // heavier: 0.6
        {1, 5, {-1, 0, 0}, 0.0f},    // lighter: all of it, stopping at 0
        {1, 5, {-1.5f, 0, 0}, 0.0f}, // never past 0
        {1, 5, {-3, 0, 0}, 10.0f},   // a push that would more than reverse it is ignored
        {5, 5, {1, 0, 0}, 10.0f},    // moving away is not slowed
        {5, 5, {0, 1, -1}, 10.0f},   // no push along x; z never touched
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ownWeight << " " << c.otherWeight << " " << c.direction.x);
        movement.setForce(kVectorF3(10, 0, 0));
        movement.setAffectedByForce(true);
        movement.collidedWithAvatar(c.direction, c.otherWeight, 3);
        // A second contact with the same avatar in the frame is ignored.
        movement.collidedWithAvatar(kVectorF3(-1, 0, 0), 100, 3);
        expectVector(frame(1.0f, 1.0f, c.ownWeight), c.x, 0, 0);
        EXPECT_TRUE(movement.getAvatarCollisions().isEmpty());
    }
    // The contacts were for one frame only.
    expectVector(frame(1.0f), 10, 0, 0);
    // Two avatars, taken by ascending id whatever the order of contact: id 2
    // slows x to 5, and then id 7's push would reverse it, so it is ignored
    // (the other way round, id 7 would have stopped x at 0).
    movement.collidedWithAvatar(kVectorF3(-1.5f, 0, 0), 5, 7);
    movement.collidedWithAvatar(kVectorF3(-0.5f, 0, 0), 5, 2);
    expectVector(frame(1.0f, 1.0f, 1), 5, 0, 0);
}

TEST_F(MovementComponentTest, ResetRestoresTheSwitchesAndMaybeTheFacing)
{
    make();
    ASSERT_TRUE(movement.turnToFace(kVectorF3(1, 0, 0), true));
    movement.allowTurning(false);
    movement.setAffectedByForce(true);
    movement.setForce(kVectorF3(1, 2, 3));
    movement.setUseVelocityDrive(true);
    movement.useAnimationDrive(false);
    movement.startSlideBack(kQuatF4(), 1.0f, 1.0f);
    movement.reset(true);
    expectQuat(movement.getFaceRotation(), yaw(kMath::K_HALF_PI));
    EXPECT_TRUE(movement.isTurningAllowed());
    EXPECT_FALSE(movement.isAffectedByForce());
    expectVector(movement.getForce(), 0, 0, 0);
    EXPECT_FALSE(movement.isUsingVelocityDrive());
    EXPECT_TRUE(movement.isUsingAnimationDrive());
    EXPECT_EQ(movement.getSlideBackStrength(), 0.0f);
    movement.processResetMessage(false);
    EXPECT_EQ(movement.getFaceRotation(), kQuatF4());
}
} // namespace
