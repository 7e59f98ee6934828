/*
 * Runs events through a processor cycle of three passes, pre triggers, dispatch to listeners and
 * post triggers, and checks who is called, in what order and which events survive. One probe in
 * each pass appends to the shared log seen, so a test compares a whole cycle with one expected
 * list. Events enter by FireEvent, through a list of globals or as the event given to Process.
 * Probe actions run in the middle of a pass, which lets tests fire, destroy or start a nested
 * cycle while events are still being handled.
 */
#include <gtest/gtest.h>

#include "VZEventsTestFixture.h"

using namespace Vuzor;
using VZTest::SPassProbe;
using VZTest::SSeen;

namespace
{

class Processor : public VZTest::CEventsFixture
{
protected:
    void SetUp() override
    {
        CEventsFixture::SetUp();
        // The dispatcher is pass 1's trigger; a catch-all listener records
        // what pass 1 delivers.
        registrar->Register(ID_NONE, CEventRegistrar::GLOBAL_EVENT, &listener.record, 0);
        processor->Register(CEventProcessor::PASS_PRE, &pre.record);
        processor->Register(CEventProcessor::PASS_POST, &post.record);
        // The false keeps this event alive after its cycle, so a test can pass the same update to
        // Process more than once.
        update = Event("onUpdate", ID_NONE, false);
    }
    SSeen Pre(void* id) { return {"pre", id}; }
    SSeen Dis(void* id) { return {"dispatch", id}; }
    SSeen Post(void* id) { return {"post", id}; }

    VZTest::SListenerProbe listener{"dispatch", seen};
    SPassProbe pre{"pre", seen};
    SPassProbe post{"post", seen};
    void* update = nullptr;
};

TEST_F(Processor, AnUpdateWithNothingFiredDeliversOnlyTheUpdateEvent)
{
    // With true as the third argument the update joins only from the dispatch pass on, so the
    // expected list holds no Pre(update).
    processor->Process(nullptr, update, true);
    EXPECT_EQ(seen, (std::vector<SSeen>{Dis(update), Post(update)}));
    EXPECT_TRUE(Live(update)); // not auto-delete
}

TEST_F(Processor, CycleOrderGlobalsThenPendingThenTheUpdateWhichSkipsPassZero)
{
    void* g = Event("g");
    // g is created like a but is never fired: it carries the global mark and enters through the
    // globals list, and it outlives the cycle where a does not.
    CEventFacade::SetGlobal(*hub->GetElement(g), true);
    void* a = Event("a");
    processor->FireEvent(a);
    TElementIDVector globals;
    globals.push_back(g);
    listener.claim = true; // nothing reaches pass 2
    processor->Process(&globals, update, true);
    EXPECT_EQ(seen, (std::vector<SSeen>{Pre(g), Pre(a), Dis(g), Dis(a), Dis(update)}));
    EXPECT_FALSE(Live(a));
    EXPECT_TRUE(Live(g)); // the kernel's to destroy
    EXPECT_TRUE(Live(update));
}

TEST_F(Processor, EventsFiredInPassZeroJoinTheCycleThoseFiredLaterWait)
{
    void* a = Event("a");
    void* b = Event("b");
    void* c = Event("c");
    void* d = Event("d");
    // The pre pass goes on as long as handling fires more: a brings in b, and b in its turn brings
    // in d. All three finish this pass before the first dispatch.
    pre.action = [&](void* id)
    {
        if (id == a)
        {
            processor->FireEvent(b);
        }
        if (id == b)
        {
            processor->FireEvent(d); // a second refire turn
        }
    };
    // By the dispatch pass the set of events in the cycle is fixed, so c stays queued and alive
    // until the next Process.
    listener.action = [&](void* id)
    {
        if (id == a)
        {
            processor->FireEvent(c);
        }
    };
    listener.claim = true;
    processor->FireEvent(a);
    processor->Process(nullptr, update, true);
    EXPECT_EQ(seen, (std::vector<SSeen>{Pre(a), Pre(b), Pre(d), Dis(a), Dis(b), Dis(d), Dis(update)}));
    EXPECT_FALSE(Live(a));
    EXPECT_FALSE(Live(b));
    EXPECT_FALSE(Live(d));
    ASSERT_TRUE(Live(c));
    EXPECT_EQ(processor->GetPendingCount(), 1u);

    seen.clear();
    processor->Process(nullptr, update, true);
    EXPECT_EQ(seen, (std::vector<SSeen>{Pre(c), Dis(c), Dis(update)}));
    EXPECT_FALSE(Live(c));
}

TEST_F(Processor, AnEventReferenceStandsForItsEventsInEveryPass)
{
    void* x = Event("x");
    void* y = Event("y");
    CElement* ref = Make("eventref");
    void* refs[2] = {x, y};
    ref->Set(ATTRIB_EVENTREF_REFERENCEEVENTARRAY_ID, refs, 2);
    void* r = ref->GetID();
    void* emptyRef = Make("eventref")->GetID();
    processor->FireEvent(r);
    // A reference that names no events causes no calls, yet it is spent and destroyed like r.
    processor->FireEvent(emptyRef);
    processor->Process(nullptr, update, true);
    EXPECT_EQ(seen, (std::vector<SSeen>{Pre(x), Pre(y), Dis(x), Dis(y), Dis(update), Post(x), Post(y),
                                        Post(update)}));
    EXPECT_FALSE(Live(r));
    EXPECT_FALSE(Live(emptyRef));
    // Destruction follows what was queued, not what it stood for: x and y were never fired
    // themselves, so they remain.
    EXPECT_TRUE(Live(x));
    EXPECT_TRUE(Live(y));
}

// A trigger handling the first event of a reference destroys the reference,
// and with it the array of its events: the rest are still handled.
TEST_F(Processor, AReferenceDestroyedWhileItsEventsAreHandledLeavesTheRestHandled)
{
    void* x = Event("x");
    void* y = Event("y");
    void* z = Event("z");
    CElement* ref = Make("eventref");
    void* refs[3] = {x, y, z};
    ref->Set(ATTRIB_EVENTREF_REFERENCEEVENTARRAY_ID, refs, 3);
    void* r = ref->GetID();
    // The reference dies inside the call for x, with y and z still to come, so the walk must not
    // go back to the reference or its array for the next id.
    pre.action = [&](void* id)
    {
        if (id == x)
        {
            hub->DestroyElement(r);
        }
    };
    processor->FireEvent(r);
    processor->Process(nullptr, update, true);
    // Keeps begin() + 3 inside the log. Only the pre calls are compared, so the test leaves open
    // what later passes do once the reference is gone.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(std::vector<SSeen>(seen.begin(), seen.begin() + 3),
              (std::vector<SSeen>{Pre(x), Pre(y), Pre(z)}));
    EXPECT_FALSE(Live(r));
    EXPECT_TRUE(Live(x));
    EXPECT_TRUE(Live(z));
}

TEST_F(Processor, ImmediateProcessingPutsTheEventFirstAndFlushesWhatWasPending)
{
    void* e = Event("e");
    void* p1 = Event("p1");
    void* p2 = Event("p2");
    processor->FireEvent(p1);
    processor->FireEvent(p2);
    listener.claim = true;
    // With false the given event heads the cycle and takes part in the pre pass. What was already
    // queued, p1 then p2, is drained by the same call instead of waiting for an update.
    processor->Process(nullptr, e, false);
    EXPECT_EQ(seen, (std::vector<SSeen>{Pre(e), Pre(p1), Pre(p2), Dis(e), Dis(p1), Dis(p2)}));
    EXPECT_FALSE(Live(e));
    EXPECT_FALSE(Live(p1));
    EXPECT_FALSE(Live(p2));
}

TEST_F(Processor, OnlyUnclaimedEventsReachPassTwo)
{
    void* kept = Event("kept");
    void* claimed = Event("claimed");
    // Decides the claim anew for each event, which relies on the probe reading claim after its
    // action has run. The update sets it back to false and so still gets its post call.
    listener.action = [&](void* id) { listener.claim = id == claimed; };
    processor->FireEvent(kept);
    processor->FireEvent(claimed);
    processor->Process(nullptr, update, true);
    EXPECT_EQ(seen, (std::vector<SSeen>{Pre(kept), Pre(claimed), Dis(kept), Dis(claimed), Dis(update),
                                        Post(kept), Post(update)}));
}

TEST_F(Processor, HandledListGrowsPastItsFirstThousandEntries)
{
    std::vector<void*> events;
    for (int i = 0; i < 1500; ++i)
    {
        events.push_back(Event("e"));
        processor->FireEvent(events.back());
    }
    processor->Process(nullptr, update, true);
    std::size_t posts = 0;
    for (const SSeen& s : seen)
    {
        posts += s.who == "post" ? 1 : 0;
    }
    // The 1500 fired events and the update are all unclaimed, so each gets one post call: 1500 + 1
    // = 1501. An entry lost or repeated while the list grows would change the sum.
    EXPECT_EQ(posts, 1501u);
    EXPECT_EQ(seen.back(), Post(update));
}

TEST_F(Processor, AnEventQueuedTwiceIsSeenTwiceAndDestroyedOnce)
{
    void* a = Event("a");
    processor->FireEvent(a);
    // The queue does not filter duplicates, so a is called twice in each pass it reaches, but its
    // second entry must not release it again.
    processor->FireEvent(a);
    listener.claim = true;
    processor->Process(nullptr, update, true);
    EXPECT_EQ(seen, (std::vector<SSeen>{Pre(a), Pre(a), Dis(a), Dis(a), Dis(update)}));
    EXPECT_FALSE(Live(a));
    EXPECT_EQ(heap.badFrees, 0);
}

TEST_F(Processor, ANestedCycleRunsOnListsOfItsOwn)
{
    void* outer1 = Event("outer1");
    void* outer2 = Event("outer2");
    void* nested = Event("nested");
    void* late = Event("late");
    bool once = true;
    // Starts a full cycle while outer2 and update still wait for their dispatch. The nested cycle
    // also takes late and completes its post pass before the outer one resumes; working on the
    // same lists, it would disturb the outer entries.
    listener.action = [&](void* id)
    {
        if (id == outer1 && once)
        {
            once = false;
            processor->FireEvent(late); // pending when the nested cycle starts
            processor->Process(nullptr, nested, false);
        }
    };
    processor->FireEvent(outer1);
    processor->FireEvent(outer2);
    processor->Process(nullptr, update, true);
    EXPECT_EQ(seen,
              (std::vector<SSeen>{Pre(outer1), Pre(outer2), Dis(outer1),
                                  // the nested cycle: the given event, then what was pending
                                  Pre(nested), Pre(late), Dis(nested), Dis(late), Post(nested), Post(late),
                                  // the outer cycle goes on where it was
                                  Dis(outer2), Dis(update), Post(outer1), Post(outer2), Post(update)}));
    for (void* id : {outer1, outer2, nested, late})
    {
        EXPECT_FALSE(Live(id));
    }
    EXPECT_EQ(processor->GetPendingCount(), 0u);
}

TEST_F(Processor, TriggersRunByPriorityAndUnregisterRemovesOne)
{
    // Lower numbers run first. The order of registration is late, early, same, so it cannot
    // explain the result by itself. pre has no explicit priority and runs between early and same,
    // so its default lies above 1 and is at most 0x3FFFFFFF.
    SPassProbe early("early", seen, 1), late("late", seen, 0x40000000), same("same", seen, 0x3FFFFFFF);
    processor->Register(CEventProcessor::PASS_PRE, &late.record);
    processor->Register(CEventProcessor::PASS_PRE, &early.record);
    processor->Register(CEventProcessor::PASS_PRE, &same.record);
    void* a = Event("a");
    processor->Process(nullptr, a, false);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ((std::vector<SSeen>(seen.begin(), seen.begin() + 4)),
              (std::vector<SSeen>{{"early", a}, {"pre", a}, {"same", a}, {"late", a}}));
    processor->Unregister(CEventProcessor::PASS_PRE, &early.record);
    processor->Unregister(CEventProcessor::PASS_PRE, &late.record);
    processor->Unregister(CEventProcessor::PASS_PRE, &same.record);
    EXPECT_EQ(processor->GetTriggers(CEventProcessor::PASS_PRE).size(), 1u);
}

} // namespace

namespace
{

TEST_F(Processor, WithoutPassOneTriggersPassTwoSeesNothing)
{
    CEventProcessor bare(*hub);
    SPassProbe lonelyPost("post", seen);
    bare.Register(CEventProcessor::PASS_POST, &lonelyPost.record);
    void* a = Event("a");
    bare.FireEvent(a);
    // The post pass gets its events from the dispatch pass. With no trigger there, nothing is
    // handed on, and lonelyPost is not called even for update.
    bare.Process(nullptr, update, true);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(Live(a)); // still spent and destroyed

    // Iterate's output holds only the end marker.
    TElementIDVector ids{Event("b")}, out;
    bare.Iterate(CEventProcessor::PASS_DISPATCH, ids, &out);
    // The vector is not empty although no event was passed on, so a reader must look for the
    // ID_NONE marker instead of testing the size.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], ID_NONE);
}

} // namespace
