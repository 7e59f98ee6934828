// The melee step on a model that has a damage node: the attack is stepped
// along the node, the attack cue plays once per swing, the damage-caused cue
// and "HIT_TARGET" on every striking frame.
#include "aAvatarSystem_AvatarSupport.h"

namespace
{
using namespace avatartest;

class AvatarAttack : public AvatarFixture
{
protected:
    void SetUp() override
    {
        AvatarFixture::SetUp();
        // The visuals test disc again, with a knight whose model has a
        // "DamageNode" two units in front of its root.
        assetdisc::unmount();
        animformat::Model knight;
        knight.bones = {{"root", animformat::IDENTITY, 255, 0},
                        {"DamageNode", {0, -2, 1, 1, 0, 0, 0, 1}, 0, 0}};
        knight.skinned = {{animformat::IDENTITY, {0, 1}}};
        const std::vector<char> mesh = dstest::Nif({});
        ASSERT_TRUE(assetdisc::mount(disctest::archive({
            disctest::file("KNIGHT.XML",
                           assettest_text(R"(<ActorTemplate><Radius Value="3"/><Model File="K.TMF"/>
<Mesh File="A.NIF"/><Animations><Animation Name="idle" File="IDLE.TAF"/></Animations></ActorTemplate>)")),
            disctest::file("SHADOW.XML", assettest_text(R"(<ActorTemplate><Model File="K.TMF"/><Animations>
<Animation Name="Default" File="IDLE.TAF"/></Animations></ActorTemplate>)")),
            disctest::file("K.TMF", animformat::model(knight)),
            disctest::file("A.NIF", avvistest::Bytes(mesh.begin(), mesh.end())),
            disctest::file("IDLE.TAF", avvistest::clip(1.0f, false)),
        })));
        make({{"actorFileName", "string actorFileName = \"KNIGHT.XML\";"},
              {"attackSoundCues", "string[] attackSoundCues = {\"0.5, Whoosh, Slash\"};"},
              {"damageCausedSoundCues", "string[] damageCausedSoundCues = {\"0.5, Thwack, Slash\"};"}});
        melee = &hero->recordMelee();
        melee->mask = aDamageMask::fromName(kToken("Slash"));
        hero->recordAudio();
        hero->onActivate();
        ASSERT_TRUE(activate(*hero->getVisuals().getActor()));
        takeCalls();
    }

    tRecordingMelee* melee = nullptr;
};

TEST_F(AvatarAttack, TheAttackCuePlaysOncePerSwing)
{
    EXPECT_TRUE(send("se_startMeleeAttacking", objtest::args(kToken("swing"))));
    takeCalls();
    hero->tick(1.0f / 60.0f);
    hero->tick(1.0f / 60.0f);
    EXPECT_EQ(melee->ticks, 2);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"cue Whoosh"}));
    EXPECT_EQ(eventCount(*hero, "HIT_TARGET"), 0);
    melee->hitNext = true;
    hero->tick(1.0f / 60.0f);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"cue Thwack"}));
    EXPECT_EQ(eventCount(*hero, "HIT_TARGET"), 1);
    melee->hitNext = false;
    // The next swing plays its cue again.
    EXPECT_TRUE(send("se_stopMeleeAttacking"));
    hero->tick(1.0f / 60.0f);
    EXPECT_TRUE(send("se_startMeleeAttacking", objtest::args(kToken("swing"))));
    takeCalls();
    hero->tick(1.0f / 60.0f);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"cue Whoosh"}));
}
} // namespace
