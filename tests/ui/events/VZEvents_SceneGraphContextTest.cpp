/*
 * Drives the scene graph context through whole kernel updates and checks what events do to
 * elements and clocks. A test builds a presentation, fires events with their parameters, calls
 * Update with a time in milliseconds, then reads attributes or takes the log of events seen.
 * Nothing fired takes effect before that update, so a test may still fill in an event, or destroy
 * its target, after firing it. Some events lead to further ones, such as a slide change or a
 * component activation, and these appear in the log of the same update.
 */
#include <gtest/gtest.h>

#include "VZEventsContextFixture.h"

using namespace Vuzor;

namespace
{

class SceneGraphContext : public VZTest::CContextFixture
{
protected:
    // A "set" or "setbatch" of name to value.
    template <class T>
    CElement* Set(CPresentation* p, const char* event, CElement* target, const char* name, T value)
    {
        // The event is fired first and gets its name and value afterwards, which works because it
        // is handled only at the next Update.
        CElement* e = Fire(p, event, target);
        e->Set(ATTRIB_EVENT_PARAM1_ID, TString(name));
        e->Set(ATTRIB_EVENT_PARAM2_ID, value);
        return e;
    }
    // Gives -1 for a clock that has no stored time, which keeps it apart from a clock standing at
    // 0.
    std::int32_t Time(CElement* clock) { return clock->Int32(ATTRIB_TIMECONTEXT_TIME_ID, -1, GRAPH_NONE); }
};

TEST_F(SceneGraphContext, SetAndSetBatchWriteTheParameterUnderTheNamedAttribute)
{
    CPresentation* p = Presentation();
    CElement* a = Add(p, "model", "a");
    CElement* b = Add(p, "model", "b");
    CElement* gone = Add(p, "model", "gone");

    Set(p, "set", a, "opacity", 0.25f);
    Set(p, "set", b, "score", std::int32_t{42});
    CElement* batch = Set(p, "setbatch", nullptr, "priority", std::int32_t{7});
    void* const list[] = {a->GetID(), gone->GetID(), b->GetID()};
    batch->Set(ATTRIB_EVENT_TARGETIDLIST_ID, list, 3u);
    Set(p, "set", nullptr, "opacity", 0.5f); // no target: nothing
    // Leaves a dead id between two live ones in the batch list. The write must skip it and still
    // reach b behind it.
    kernel->GetElementHub()->DestroyElement(gone->GetID());
    Update(0);

    EXPECT_EQ(a->Float(ATTRIB_TRANSPARENT_OPACITY_ID, -1.0f, GRAPH_NONE), 0.25f);
    // A name the type does not declare is kept under its hash.
    EXPECT_EQ(b->Int32(CHash::Hash("score"), -1, GRAPH_NONE), 42);
    EXPECT_EQ(b->GetType(CHash::Hash("score"), GRAPH_NONE), VT_INT32);
    EXPECT_EQ(a->Int32(ATTRIB_ASSET_PRIORITY_ID, -1, GRAPH_NONE), 7);
    EXPECT_EQ(b->Int32(ATTRIB_ASSET_PRIORITY_ID, -1, GRAPH_NONE), 7);
    // The batch wrote only the priority, and the opacity was set on a alone, so b still gives the
    // fallback.
    EXPECT_EQ(b->Float(ATTRIB_TRANSPARENT_OPACITY_ID, -1.0f, GRAPH_NONE), -1.0f);
}

TEST_F(SceneGraphContext, SetOfSlideChangesTheSlideAndRestartsTheComponentClockInTheSameCycle)
{
    CPresentation* p = Presentation();
    CElement* component = Add(p, "component", "c");
    Update(1000);
    EXPECT_EQ(Time(component), 1000);
    Take();

    Set(p, "set", component, "slide", std::int32_t{2});
    Update(3000);
    EXPECT_EQ(Take(), (std::vector<std::string>{"set@c", "onslidechange@c"}));
    EXPECT_EQ(component->Int32(ATTRIB_COMPONENT_SLIDE_ID, -1, GRAPH_NONE), 2);
    // The restart lands in the update that handled the event, so 3000 becomes the clock's new zero
    // and 3500 reads 500.
    EXPECT_EQ(Time(component), 0);
    Update(3500);
    EXPECT_EQ(Time(component), 500);

    // A batch of "slide" writes the slides and fires nothing more.
    CElement* batch = Set(p, "setbatch", nullptr, "slide", std::int32_t{3});
    void* const list[] = {component->GetID()};
    batch->Set(ATTRIB_EVENT_TARGETIDLIST_ID, list, 1u);
    Update(4000);
    EXPECT_EQ(Take(), (std::vector<std::string>{"setbatch@-"}));
    // The clock ran on from 500 at 3500 to 1000 at 4000. A restart by the batch would have given
    // 0.
    EXPECT_EQ(Time(component), 1000);
}

TEST_F(SceneGraphContext, ActivationAnnouncesEveryComponentBelowTheTargetParentsFirst)
{
    CPresentation* p = Presentation();
    CElement* group = Add(p, "group", "g");
    CElement* first = Add(p, "component", "c1", group);
    Add(p, "model", "m", first);
    Add(p, "component", "c1.inner", first);
    Add(p, "component", "c2", group);
    CElement* lone = Add(p, "component", "lone");

    // The group is not a component itself, so only c1, c1.inner and c2 below it are announced. The
    // model m is passed over, and lone lies outside the group. Setting "active" to false later
    // announces nothing.
    Set(p, "set", group, "active", true);
    Update(0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"set@g", "oncomponentactivate@c1",
                                                "oncomponentactivate@c1.inner", "oncomponentactivate@c2"}));

    Set(p, "set", group, "active", false);
    Update(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"set@g"}));

    // Targets are handled in list order, and a target that is a component is announced before
    // those below it.
    CElement* batch = Set(p, "setbatch", nullptr, "active", true);
    void* const list[] = {lone->GetID(), first->GetID()};
    batch->Set(ATTRIB_EVENT_TARGETIDLIST_ID, list, 2u);
    Update(20);
    EXPECT_EQ(Take(), (std::vector<std::string>{"setbatch@-", "oncomponentactivate@lone",
                                                "oncomponentactivate@c1", "oncomponentactivate@c1.inner"}));
}

TEST_F(SceneGraphContext, PlayPauseAndGotoTimeDriveTheTargetClock)
{
    CPresentation* p = Presentation();
    CElement* playing = Add(p, "component", "a");
    CElement* paused = Add(p, "component", "b");
    Update(1000);

    Fire(p, "pause", paused);
    Update(2000);
    EXPECT_EQ(Time(playing), 2000);
    EXPECT_EQ(Time(paused), 1000);

    for (CElement* clock : {playing, paused})
    {
        // The event's time is in seconds and the clock counts milliseconds, so 1.5 becomes 1500.
        // The paused clock jumps as well but stays paused, which is why it still reads 1500 at
        // 4000 while the other has reached 2500.
        Fire(p, "gototime", clock)->Set(ATTRIB_EVENT_TIME_ID, 1.5f);
    }
    Fire(p, "gototime", nullptr)->Set(ATTRIB_EVENT_TIME_ID, 9.0f); // no target: nothing
    Update(3000);
    EXPECT_EQ(Time(playing), 1500);
    EXPECT_EQ(Time(paused), 1500);
    Update(4000);
    EXPECT_EQ(Time(playing), 2500);
    EXPECT_EQ(Time(paused), 1500);

    Fire(p, "play", paused);
    Fire(p, "play", nullptr);
    Update(5000);
    // The update that handles "play" only releases the clock, so the time spent paused is not
    // added. It moves from the next update on, by the 1000 between 5000 and 6000.
    EXPECT_EQ(Time(paused), 1500);
    Update(6000);
    EXPECT_EQ(Time(paused), 2500);
}

TEST_F(SceneGraphContext, EachPresentationRunsOnItsOwnSceneGraphAndTime)
{
    CPresentation* first = Presentation("p1");
    CPresentation* second = Presentation("p2");
    CElement* a = Add(first, "component", "a");
    CElement* b = Add(second, "component", "b");
    Fire(second, "gototime", b)->Set(ATTRIB_EVENT_TIME_ID, 0.25f);

    const long times[] = {1000, 2000, -1};
    kernel->Update(times, nullptr);
    EXPECT_EQ(Time(kernel->GetElement(first->GetRoot())), 1000);
    EXPECT_EQ(Time(kernel->GetElement(second->GetRoot())), 2000);
    EXPECT_EQ(Time(a), 1000);
    // The jump to 0.25 seconds replaces the 2000 that b would otherwise take from its
    // presentation's time.
    EXPECT_EQ(Time(b), 250);
    EXPECT_EQ(first->GetSceneGraph()->GetSceneMessenger().GetActiveCount(), 2u);
    EXPECT_EQ(sceneGraph->GetFocusedPresentation(), nullptr);
}

TEST_F(SceneGraphContext, EventsWhoseTargetIsGoneAreIgnored)
{
    CPresentation* p = Presentation();
    CElement* component = Add(p, "component", "c");
    const char* names[] = {"set", "play", "pause", "gototime", "onslidechange"};
    for (const char* name : names)
    {
        CElement* e = Set(p, name, component, "slide", std::int32_t{1});
        // Each name is fired twice to cover both ways of having no target: here the id is cleared,
        // and in the event below it stays set while its element is destroyed before the update.
        CEventFacade::SetTargetElementID(*e, ID_NONE);
        Set(p, name, component, "active", true);
    }
    kernel->GetElementHub()->DestroyElement(component->GetID());
    Update(100);
    // Five names fired twice give ten entries. The events are still logged, and an eleventh entry
    // would mean that one of them had been acted on.
    EXPECT_EQ(Take().size(), 2 * std::size(names));
}

} // namespace
