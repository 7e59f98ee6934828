// The pad controller base: hand-over of pads at the tick, the order of the
// hooks, rumble only for a living player, and the tug-of-war values.
#include <gtest/gtest.h>

#include "aPlayerSystem_PlayerTestSupport.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "game/PlayerSystem/aPlayerSystem_PlayerControllerBase.h"
#include "game/TOWSystem/aTOWSystem_TOWController.h"
#include "support/aTestSupport_StandInPlayer.h"
#include "support/kTestSupport_NullLevel.h"

namespace
{
using playertest::tPad;

// Turns the controller's hooks into lines of text, so that a test can compare which hooks ran, in
// what order and with which pad. The casts hold because these tests assign nothing but tPad
// objects.
class tLoggingController : public aPlayerControllerBase
{
public:
    explicit tLoggingController(std::vector<std::string>& log_) : log(log_) {}
    void handleHumanControlLost(aControllerCommandStructure&) override { log.push_back("lost"); }
    void processAnalogStates(float, aControllerCommandStructure&) override
    {
        log.push_back(std::string("analog ") + static_cast<tPad*>(getAssignedController())->name);
    }
    void processButtonStates(float, aControllerCommandStructure&) override
    {
        log.push_back(std::string("buttons ") + static_cast<tPad*>(getAssignedController())->name);
    }
    // The level is set directly through the inherited pointer, so that the rumble test can supply
    // its own list of players.
    void useLevel(kiGameLevel& level) { m_level = &level; }
    std::vector<std::string>& log;
};

struct PlayerControllerBase : ::testing::Test
{
    void SetUp() override
    {
        kString error;
        ASSERT_TRUE(controller.initialise(record, error));
    }
    // Runs one frame and hands back just the lines it produced. Swapping empties the shared log,
    // so each call starts clean.
    std::vector<std::string> tick()
    {
        controller.tick(1.0f / 60.0f, kTransform(), record);
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    // Declared before the pads and the controller, which take its address or a reference when they
    // are built.
    std::vector<std::string> log;
    tPad a{"a", &log};
    tPad b{"b", &log};
    aControllerCommandStructure record;
    tLoggingController controller{log};
};

using Lines = std::vector<std::string>;

TEST_F(PlayerControllerBase, PadsAreHandedOverAtTheNextTick)
{
    EXPECT_EQ(tick(), Lines{}) << "no pad: no input and no loss (both pointers already equal)";
    EXPECT_FALSE(controller.isUnderHumanControl());

    controller.assignController(&a);
    EXPECT_TRUE(controller.isUnderHumanControl());
    // Two pointers are in play: assignController sets the wanted pad, which already counts as
    // human control, and the tick moves it into use.
    EXPECT_EQ(controller.getAssignedController(), nullptr) << "the pad in use follows at the tick";
    EXPECT_EQ(tick(), (Lines{"analog a", "buttons a"}));
    EXPECT_EQ(controller.getAssignedController(), &a);

    // A new pad while another is in use: the old one is reset and the new
    // one read in the same tick, without a loss.
    controller.assignController(&b);
    EXPECT_EQ(tick(), (Lines{"a reset", "analog b", "buttons b"}));

    // The same pad again changes nothing.
    controller.assignController(&b);
    EXPECT_EQ(tick(), (Lines{"analog b", "buttons b"}));

    // Giving the pad up: it is returned, then reset at the tick; no input
    // that tick, and the loss is told once.
    EXPECT_EQ(controller.relinquishController(), &b);
    EXPECT_FALSE(controller.isUnderHumanControl());
    EXPECT_EQ(tick(), (Lines{"b reset", "lost"}));
    EXPECT_EQ(tick(), Lines{});
}

TEST_F(PlayerControllerBase, RelinquishingBeforeTheFirstTickReturnsTheAssignedPad)
{
    controller.assignController(&a);
    // The pad was wanted but not yet in use, and the caller still gets it back.
    EXPECT_EQ(controller.relinquishController(), &a);
    EXPECT_EQ(tick(), Lines{}) << "nothing was in use, so nothing changes hands";
}

TEST_F(PlayerControllerBase, ResetsForgetThePadsOnlyWhenFull)
{
    controller.assignController(&a);
    tick();
    // With true the pad survives the reset and is read again in the next tick.
    controller.processResetMessage(true, record);
    EXPECT_EQ(tick(), (Lines{"analog a", "buttons a"}));
    // With false both pointers are dropped at once. The next tick finds them equal, so it sees no
    // change and calls no hook.
    controller.processResetMessage(false, record);
    EXPECT_FALSE(controller.isUnderHumanControl());
    EXPECT_EQ(controller.getAssignedController(), nullptr);
    EXPECT_EQ(tick(), Lines{}) << "no input, no reset of the forgotten pad and no loss";
}

// A player object for the rumble test: alive or dead.
using tPlayerObject = atStandInPlayer<objtest::kTestThing>;

TEST_F(PlayerControllerBase, OnlyALivingPlayersPadRumbles)
{
    playertest::tPlayersLevel<kNullGameLevel> level;
    tPlayerObject player;
    level.objects.push_back(&player);
    controller.useLevel(level);

    controller.shakeMyController(0.5f, 2.0f);
    EXPECT_EQ(log, Lines{}) << "no pad in use";
    controller.assignController(&a);
    // The tick puts the pad into use, which rumbling needs; assigning it would not be enough.
    tick();
    controller.setPlayerNumber(0);
    controller.shakeMyController(0.5f, 2.0f);
    EXPECT_EQ(log, Lines{"a rumble 0.500000 2.000000"});
    log.clear();

    // Three refusals in turn: a dead player, then a living one whose controller has no player
    // number, then the call for both pads. The player is revived before the second, so that only
    // the number can be the cause.
    player.dead = true;
    controller.shakeMyController(0.5f, 2.0f);
    controller.setPlayerNumber(-1);
    player.dead = false;
    controller.shakeMyController(0.5f, 2.0f);
    controller.shakeBothControllers(0.5f, 2.0f);
    EXPECT_EQ(log, Lines{}) << "dead player, no logical player, and the both-pads form does nothing";
}

TEST_F(PlayerControllerBase, TugOfWarValuesComeFromThePadInUse)
{
    // Each input is polled on the pad by name, and the results stand in the order of the addInput
    // calls: index 0 is Pull and 1 is Other.
    aTOWController_Button buttons;
    aTOWController_Analog analog;
    ASSERT_TRUE(buttons.addInput(kToken("Pull")));
    ASSERT_TRUE(buttons.addInput(kToken("Other")));
    ASSERT_TRUE(analog.addInput(kToken("Shake")));

    // No pad in use: false and 0, even over earlier values.
    buttons.getValues()[0].active = true;
    // Old values are planted on purpose: without a pad the update must overwrite them, or a
    // contest would go on seeing a button held.
    analog.getValues()[0].value = 3.0f;
    controller.updateTOWController(analog, buttons);
    EXPECT_FALSE(buttons.getValues()[0].active);
    EXPECT_EQ(analog.getValues()[0].value, 0.0f);

    // The three sets overlap differently for the two names, so mixing up triggered, active and
    // released would show in one of the checks below.
    a.triggered = {"Pull"};
    a.active = {"Pull", "Other"};
    a.released = {"Other"};
    a.values = {{"Shake", 0.75f}};
    controller.assignController(&a);
    tick();
    controller.updateTOWController(analog, buttons);
    const auto& v = buttons.getValues();
    EXPECT_TRUE(v[0].triggered && v[0].active && !v[0].released);
    EXPECT_TRUE(!v[1].triggered && v[1].active && v[1].released);
    EXPECT_EQ(analog.getValues()[0].value, 0.75f);
}
} // namespace
