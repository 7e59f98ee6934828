// Two avatars of the test class, each with its computer controller, play 600
// frames of a small level: the level activates and ticks them with its world,
// one walks under a constant force, the other is hit every second and shoots
// every second, then is respawned half-way.
#include "aAvatarSystem_AvatarSupport.h"

namespace
{
using namespace avatartest;

class AvatarLevel : public AvatarFixture
{
};

TEST_F(AvatarLevel, TwoAvatarsPlaySixHundredFrames)
{
    setDDFs({{"Avatar", avatarDDF()}});
    addRecord("Avatar", "Walker", 1, kVectorF3(0, 0, 0));
    addRecord("Avatar", "Target", 2, kVectorF3(4, 0, 0));
    ASSERT_EQ(start(), K_RESULT_SUCCEEDED) << initialiseError;
    aTestAvatar* walker = avatar("Walker");
    aTestAvatar* target = avatar("Target");
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(target, nullptr);

    const float dt = 1.0f / 60.0f;
    int respawns = 0;
    for (int frame = 0; frame < 600; ++frame)
    {
        if (frame == 1)
        {
            // Activated by the first frame: its messages are registered.
            ASSERT_TRUE(walker->isActive());
            walker->processMessage(kToken("controller_setAffectByForce"), objtest::args(true));
            walker->processMessage(kToken("controller_setForce"), objtest::args(kVectorF3(6.0f, 0, 0)));
        }
        if (frame % 60 == 30)
        {
            target->processMessage(
                kToken("message_hit"),
                objtest::args(walker->getID(), mask("Blunt"), kVectorF3(-1, 0, 0), 15.0f, kToken()));
            target->processMessage(kToken("se_shoot"), kMessageVariantArray());
        }
        if (frame == 300)
        {
            EXPECT_FLOAT_EQ(target->getLife().getHealth(), 25.0f) << "five hits of 15";
            target->processMessage(kToken("message_respawn"),
                                   objtest::args(kVectorF3(4, 0, 0), kVectorF3(0, 1, 0)));
            ++respawns;
        }
        // The players stand by both avatars.
        ktArray<kVectorF3> focus;
        focus.add(walker->getPosition());
        focus.add(target->getPosition());
        const int shotsBefore = target->rangedAttacks;
        manager.update(dt, focus, world);
        if (frame % 60 == 30)
        {
            EXPECT_EQ(target->rangedAttacks, shotsBefore + 1) << frame;
        }
        step(dt);
    }
    EXPECT_EQ(respawns, 1);
    EXPECT_FALSE(walker->isDead());
    EXPECT_FALSE(target->isDead());
    EXPECT_FLOAT_EQ(target->getLife().getHealth(), 25.0f) << "five more hits after the respawn";
    EXPECT_EQ(target->rangedAttacks, 10);
    // 599 frames of force 6 along x: 0.1 a frame.
    EXPECT_NEAR(walker->getPosition().x, 59.9f, 1e-2f);
    EXPECT_EQ(walker->getPosition().y, 0.0f);
    // Both played their deactivated animation on their actor the whole time.
    EXPECT_EQ(walker->getVisuals().getCurrentAnimation(), kToken("idle"));
}
} // namespace
