// Two avatars fight with their own melee components and bodies: each
// strikes the other's body sphere every round (victims cleared between
// rounds) until one dies. Red deals 30 a strike, Blue 20, both start with
// 100 and Red strikes first: Blue falls to Red's fourth strike, after Red
// took three of Blue's (100 - 60 = 40), and a dead avatar strikes no more.
#include "aAvatarSystem_AvatarSupport.h"

namespace
{
using namespace avatartest;

// Line of sight is blocked by the first three classes the framework
// registers at start-up: the same order here, before anything else.
const bool s_registered = []
{
    for (const char* name : {"Wall", "MovingSolid", "Floor"})
        kObjectMask::registerObjectType(kToken(name));
    return true;
}();

class AvatarFight : public AvatarFixture
{
protected:
    // The avatar's body sphere placed in the world.
    bool activateBody(aAvatar& a)
    {
        const aBodyPart* part = nullptr;
        if (!a.getBodyComponent() || !a.getBodyComponent()->getBodyPart(0, part) ||
            !part->getCollisionInstance())
            return false;
        return activate(*part->getCollisionInstance());
    }
};

// A strike node at the avatar, turned about z so that its (0, -1, 0) axis
// points along the swing.
kTransform strikeNode(const kVectorF3& at, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return kTransform(at, 1.0f, kQuatF4(0.0f, 0.0f, std::sin(half), std::cos(half)));
}

TEST_F(AvatarFight, TwoAvatarsStrikeUntilOneDies)
{
    ASSERT_EQ(kObjectMask::getMaskFromToken(kToken("Wall")) | kObjectMask::getMaskFromToken(kToken("Floor")) |
                  kObjectMask::getMaskFromToken(kToken("MovingSolid")),
              7u);
    // A body whose one part passes its hits on as damage.
    ASSERT_TRUE(
        loadBodyFiles(*aBodySystem::get(),
                      {{"BODY.BDF", "<BodyData><BodyParts><BodyPart type=\"Primary\">"
                                    "<Name value=\"BODY\"/><AttachmentBone value=\"NONE\"/>"
                                    "<Radius value=\"1.0\"/><HitMessages><Message value=\"bc_defaultHit\"/>"
                                    "</HitMessages></BodyPart></BodyParts></BodyData>"}}));
    // The class melee queries find.
    setDDFs({{"Avatar", avatarDDF({}, "aTestAvatar", "\"Avatar\"")}});
    addRecord("Avatar", "Red", 1, kVectorF3(0.0f, 0.0f, 0.0f));
    addRecord("Avatar", "Blue", 2, kVectorF3(0.0f, -3.0f, 0.0f));
    ASSERT_EQ(start(), K_RESULT_SUCCEEDED) << initialiseError;
    aTestAvatar* red = avatar("Red");
    aTestAvatar* blue = avatar("Blue");
    ASSERT_TRUE(red && blue);
    red->onActivate(); // its messages are answered from now on
    blue->onActivate();
    ASSERT_TRUE(activateBody(*red));
    ASSERT_TRUE(activateBody(*blue));
    struct tFighter
    {
        aTestAvatar* self;
        const char* attack;
        float facing;
    };
    const tFighter ordered[] = {{red, "strike", 0.0f}, {blue, "jab", 180.0f}};
    int rounds = 0;
    int strikes[2] = {0, 0};
    while (!red->isDead() && !blue->isDead() && rounds < 20)
    {
        ++rounds;
        for (int i = 0; i < 2; ++i)
        {
            const tFighter& f = ordered[i];
            if (f.self->isDead())
                continue;
            aMeleeAttackComponent& melee = *f.self->getMeleeAttack();
            melee.clearVictims();
            melee.startAttacking(kToken(f.attack));
            ASSERT_TRUE(melee.isAttacking());
            bool struck = false;
            aDamageMask damageMask;
            melee.tick(1.0f / 60.0f, 1.0f, strikeNode(f.self->getPosition(), f.facing), f.self->getPosition(),
                       f.self->getForward(), f.self->getID(), struck, damageMask);
            strikes[i] += struck ? 1 : 0;
            melee.stopAttacking();
        }
    }
    EXPECT_TRUE(blue->isDead());
    EXPECT_FALSE(red->isDead());
    EXPECT_EQ(rounds, 4);
    EXPECT_EQ(strikes[0], 4);
    EXPECT_EQ(strikes[1], 3);
    EXPECT_FLOAT_EQ(red->getLife().getHealth(), 40.0f);
}
} // namespace
