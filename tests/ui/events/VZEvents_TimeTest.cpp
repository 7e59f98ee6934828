/*
 * Checks the clock of a scene or component: how global time turns into local time, how pausing,
 * playing and jumping change it, and when a time window makes an element active. State lives in
 * attributes on the element, so the tests call a facade function and then look at the local time
 * of the next update or at the stored attribute. Play, GotoTime and entry into the window take
 * effect on the clock at that next update, so the order of calls and ticks matters.
 */
#include <gtest/gtest.h>

#include "VZEventsActivityWatch.h"
#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_Time.h"
#include "ui/kernel/VZTestHub.h"

using namespace Vuzor;

namespace
{

class TimeFacade : public VZTest::CHubFixture
{
protected:
    // One update of a single element. The parent time defaults to 0 and matters for elements
    // without a clock and for time windows.
    long Tick(CElement& e, long global, long parent = 0)
    {
        long local = 0;
        lastActive = CTimeFacade::Update(e, parent, global, local);
        return local;
    }
    std::int32_t Int(CElement& e, int attribute, std::int32_t absent = -12345)
    {
        return e.Int32(static_cast<std::uint32_t>(attribute), absent, GRAPH_NONE);
    }
    bool lastActive = false;
};

TEST_F(TimeFacade, PlayModesFoldTheGlobalTime)
{
    struct SCase
    {
        int playMode; // -1: absent
        int loopTime; // -1: absent
        long global;
        long local;
    };
    // With a loop time of 1000, mode 0 stops at the end and mode 1 wraps, so 2500 gives 500; an
    // absent mode does the same. Mode 2 runs forward and back over 2000: 3250 leaves 1250, and
    // 2000 - 1250 = 750. Mode 3 makes that trip once and stays at 0. The unknown mode 7 behaves
    // like 0, a missing loop time leaves the time unfolded, and a negative time gives 0.
    const SCase cases[] = {
        {0, 1000, 0, 0},       {0, 1000, 999, 999},  {0, 1000, 1000, 1000}, {0, 1000, 5000, 1000},
        {1, 1000, 2500, 500},  {1, 1000, 2000, 0},   {-1, 1000, 2500, 500}, {3, 1000, 1200, 800},
        {3, 1000, 2000, 0},    {3, 1000, 9000, 0},   {2, 1000, 1000, 1000}, {2, 1000, 1500, 500},
        {2, 1000, 2000, 0},    {2, 1000, 3250, 750}, {7, 1000, 1500, 1000}, {0, -1, 123456, 123456},
        {2, -1, 70000, 70000}, {1, 1000, -50, 0},
    };
    for (const SCase& c : cases)
    {
        // Every case gets a fresh scene, because an update stores clock state on the element that
        // could leak into the next case.
        CElement* scene = Make("scene");
        if (c.playMode >= 0)
        {
            scene->Set(ATTRIB_TIMECONTEXT_PLAYMODE_ID, std::int32_t{c.playMode});
        }
        if (c.loopTime >= 0)
        {
            scene->Set(ATTRIB_TIMECONTEXT_LOOPTIME_ID, std::int32_t{c.loopTime});
        }
        EXPECT_EQ(Tick(*scene, c.global), c.local) << c.playMode << " " << c.loopTime << " " << c.global;
        EXPECT_EQ(Int(*scene, ATTRIB_TIMECONTEXT_TIME_ID), c.local);
        hub->DestroyElement(scene->GetID());
    }
}

TEST_F(TimeFacade, OnlyScenesAndComponentsRunClocks)
{
    CElement* node = Make("node");
    CElement* component = Make("component");
    // A node has no clock: it hands on its parent's 70, ignores the global 5000 and stores no
    // time.
    EXPECT_EQ(Tick(*node, 5000, 70), 70);
    EXPECT_FALSE(node->GetAttributeMap().Has(ATTRIB_TIMECONTEXT_TIME_ID));
    EXPECT_FALSE(CTimeFacade::IsTimeIndependent(*Make("group")));
    EXPECT_TRUE(CTimeFacade::IsTimeIndependent(*component));
    // The clock follows the global time, not the parent's; "timeoffset" is
    // the first offset.
    component->Set(ATTRIB_ASSET_TIMEOFFSET_ID, std::int32_t{300});
    EXPECT_EQ(Tick(*component, 5000, 9999), 5300);
    EXPECT_EQ(Int(*component, ATTRIB_TIMECONTEXT_OFFSET_ID), 300);
    CTimeFacade::Pause(*node); // nothing on a node
    EXPECT_FALSE(CTimeFacade::IsPaused(*node));
}

TEST_F(TimeFacade, PausePlayAndGotoKeepTheClockWhereItStood)
{
    CElement* scene = Make("scene"); // no loop: local = global + offset
    EXPECT_EQ(Tick(*scene, 1000), 1000);
    CTimeFacade::Pause(*scene);
    EXPECT_TRUE(CTimeFacade::IsPaused(*scene));
    EXPECT_EQ(Tick(*scene, 4000), 1000);
    CTimeFacade::Pause(*scene); // paused already: nothing
    // The stored time is still the one from the first pause; the second call at 4000 did not
    // overwrite it.
    EXPECT_EQ(Int(*scene, ATTRIB_TIMECONTEXT_PAUSETIME_ID), 1000);

    CTimeFacade::GotoTime(*scene, 250); // stays paused at the new time
    EXPECT_EQ(Tick(*scene, 5000), 250);
    EXPECT_TRUE(CTimeFacade::IsPaused(*scene));

    CTimeFacade::Play(*scene);
    EXPECT_FALSE(CTimeFacade::IsPaused(*scene));
    // The first update after Play gives the paused time again, whatever the global time is. From
    // then on the clock trails global time by 6000 - 250 = 5750, so 6100 gives 350.
    EXPECT_EQ(Tick(*scene, 6000), 250); // resumes exactly where it stood
    EXPECT_EQ(Tick(*scene, 6100), 350);
    CTimeFacade::Play(*scene); // not paused: nothing
    // A reset time left here would make the clock jump at the next update.
    EXPECT_FALSE(scene->GetAttributeMap().Has(ATTRIB_TIMECONTEXT_RESETTIME_ID));

    CTimeFacade::GotoTime(*scene, 40); // running: jumps and runs on
    EXPECT_EQ(Tick(*scene, 7000), 40);
    EXPECT_EQ(Tick(*scene, 7010), 50);

    // A pending jump is where a pause lands.
    CTimeFacade::GotoTime(*scene, 900);
    // The jump to 900 has not been applied by an update yet. Pause has to take it over and clear
    // it, or the clock would stop at the old position and jump later.
    CTimeFacade::Pause(*scene);
    EXPECT_EQ(Tick(*scene, 8000), 900);
    EXPECT_FALSE(scene->GetAttributeMap().Has(ATTRIB_TIMECONTEXT_RESETTIME_ID));
}

TEST_F(TimeFacade, PingPongPausedBackwardContinuesFromTheSamePosition)
{
    CElement* scene = Make("scene");
    scene->Set(ATTRIB_TIMECONTEXT_PLAYMODE_ID, std::int32_t{2});
    scene->Set(ATTRIB_TIMECONTEXT_LOOPTIME_ID, std::int32_t{1000});
    EXPECT_EQ(Tick(*scene, 1300), 700); // backward half
    CTimeFacade::Pause(*scene);
    EXPECT_EQ(Tick(*scene, 5000), 700);
    CTimeFacade::Play(*scene);
    EXPECT_EQ(Tick(*scene, 5000), 700);
    // Only the position is kept, not the direction. 700 is taken as a point in the forward half,
    // so 100 more gives 800 and not 600.
    EXPECT_EQ(Tick(*scene, 5100), 800); // now forward
}

TEST_F(TimeFacade, InitialPlayStateStartsPausedAtZero)
{
    CElement* scene = Make("scene");
    scene->Set(ATTRIB_TIMECONTEXT_INITIALPLAYSTATE_ID, std::int32_t{1});
    EXPECT_EQ(Tick(*scene, 3000), 0);
    // The initial state is used up by the first update. If it stayed at 1, it could pause the
    // clock again after Play.
    EXPECT_EQ(Int(*scene, ATTRIB_TIMECONTEXT_INITIALPLAYSTATE_ID), 0);
    EXPECT_TRUE(CTimeFacade::IsPaused(*scene));
    EXPECT_EQ(Tick(*scene, 4000), 0);
    CTimeFacade::Play(*scene);
    EXPECT_EQ(Tick(*scene, 4000), 0);
    EXPECT_EQ(Tick(*scene, 4500), 500);
}

TEST_F(TimeFacade, WindowIsClosedAtBothEndsAndEntryRestartsTheClock)
{
    CElement* parent = Make("node");
    CElement* component = Make("component");
    CElement* child = Make("node");
    graph->Attach(component->GetID(), parent->GetID());
    graph->Attach(child->GetID(), component->GetID());
    component->Set(ATTRIB_ASSET_TIMEOFFSET_ID, std::int32_t{500});
    component->Set(ATTRIB_ASSET_DURATION_ID, std::int32_t{1000});

    struct SCase
    {
        long parent;
        bool in;
    };
    // Offset 500 and duration 1000 give a window from 500 to 1500, both included. The last case is
    // outside, so the element is already out when the clock is paused below.
    for (const SCase& c : {SCase{500, true}, SCase{1500, true}, SCase{1501, false}, SCase{499, false}})
    {
        EXPECT_EQ(CTimeFacade::IsActive(*component, c.parent), c.in) << c.parent;
    }
    // Outside now; pause the clock, then come back into the window.
    Tick(*component, 10000, 100);
    CTimeFacade::Pause(*component);
    // Plants cached activity on the component and its child, so that the checks below can tell
    // whether entering the window drops both.
    component->Set(ATTRIB_ELEMENT_GLOBALACTIVE_ID, true);
    child->Set(ATTRIB_ELEMENT_GLOBALACTIVE_ID, true);
    EXPECT_TRUE(CTimeFacade::IsActive(*component, 800));
    EXPECT_FALSE(CTimeFacade::IsPaused(*component));
    EXPECT_FALSE(component->GetAttributeMap().Has(ATTRIB_ASSET_TIMEACTIVE_ID));
    EXPECT_FALSE(component->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
    EXPECT_FALSE(child->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
    // Entry also ended the pause and asked for a restart, so global time 20000 becomes the clock's
    // zero. The parent time only decides whether the window is open.
    EXPECT_EQ(Tick(*component, 20000, 800), 0); // restarted at 0 on the next update
    EXPECT_EQ(Tick(*component, 20040, 840), 40);

    // "active" false: out, and "timeactive" is left as it was.
    component->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    EXPECT_FALSE(CTimeFacade::IsActive(*component, 800));
    EXPECT_FALSE(component->GetAttributeMap().Has(ATTRIB_ASSET_TIMEACTIVE_ID));

    CElement* root = Make("scene");
    CTimeFacade::SetActiveToDefault(*root);
    EXPECT_TRUE(root->Boolean(ATTRIB_ASSET_TIMEACTIVE_ID, false, GRAPH_NONE));
}

// A component below a parent holds no activity of its own until something
// reads it: leaving or entering its time window still tells the observers
// of its activity, which read the new value.
TEST_F(TimeFacade, CrossingTheWindowTellsTheObserversOfAComponentWithoutItsOwnCache)
{
    VZTest::CActivityWatch seen(*hub, TYPE_COMPONENT);
    ASSERT_TRUE(seen.registered);
    CElement* parent = Make("node");
    CElement* component = Make("component");
    graph->Attach(component->GetID(), parent->GetID());
    component->Set(ATTRIB_ASSET_TIMEOFFSET_ID, std::int32_t{500});
    component->Set(ATTRIB_ASSET_DURATION_ID, std::int32_t{1000});
    // Reading the parent's activity stores it on the parent, while the component still has none.
    // That is the case under test: a notice sent only when a stored value is dropped would not go
    // out here.
    EXPECT_TRUE(CNodeFacade::GetActive(*parent));
    ASSERT_FALSE(component->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));

    // The window closes at 500 + 1000 = 1500, so 2000 lies outside and 800 below is inside again.
    EXPECT_FALSE(CTimeFacade::IsActive(*component, 2000));
    ASSERT_FALSE(seen.values.empty()) << "leaving the window told nobody";
    EXPECT_FALSE(seen.values.back());
    EXPECT_TRUE(CTimeFacade::IsActive(*component, 800));
    EXPECT_TRUE(seen.values.back());
    // The fallback is false, so true here means that the value stored on the parent survived both
    // crossings.
    EXPECT_TRUE(parent->Boolean(ATTRIB_ELEMENT_GLOBALACTIVE_ID, false, GRAPH_NONE))
        << "the parent is left alone";
}

} // namespace
