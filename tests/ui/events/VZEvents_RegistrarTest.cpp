/*
 * Checks how listeners are stored by target and event name, and which of them a dispatched event
 * reaches. The tests register probes, dispatch events directly without a processor cycle, and
 * compare the names the probes leave in the shared log. They cover the order of groups and
 * priorities, removal of single entries, and the claim returned to the caller. The last tests
 * change the registrations or dispatch again from inside a handler, where the running dispatch
 * must keep its own view of the listeners.
 */
#include <gtest/gtest.h>

#include "VZEventsTestFixture.h"

using namespace Vuzor;
using VZTest::SListenerProbe;
using VZTest::SSeen;

namespace
{

class Registrar : public VZTest::CEventsFixture
{
protected:
    // Empties the log as it reads it, so each call returns only what was heard since the one
    // before. A test that skips a call finds the older names in its next result.
    std::vector<std::string> Order()
    {
        std::vector<std::string> out;
        for (const SSeen& s : seen)
        {
            out.push_back(s.who);
        }
        seen.clear();
        return out;
    }
};

TEST_F(Registrar, FourGroupsInOrderTheGroupBeforeThePriority)
{
    CElement* target = Make("node");
    CElement* parent = Make("node");
    graph->Attach(target->GetID(), parent->GetID());
    void* const e = target->GetID();
    // The priorities run against the expected order: the most specific listener has the highest
    // number and the catch-all has 0. Sorting by priority across groups would therefore reverse
    // the result. parentL and other must stay silent, since neither the target's parent nor
    // another event name matches.
    SListenerProbe byName("target/name", seen, 0x3FFFFFFF), anyName("target/*", seen, 5),
        anyTarget("*/name", seen, 1), any("*/*", seen, 0), parentL("parent/name", seen, 0),
        other("target/other", seen, 0);
    registrar->Register(ID_NONE, CEventRegistrar::GLOBAL_EVENT, &any.record, 0);
    registrar->Register(ID_NONE, TString("onSelect"), &anyTarget.record, 0);
    registrar->Register(e, CEventRegistrar::GLOBAL_EVENT, &anyName.record, 0);
    registrar->Register(e, TString("onSelect"), &byName.record, 0);
    registrar->Register(parent->GetID(), TString("onSelect"), &parentL.record, 0);
    registrar->Register(e, TString("onOther"), &other.record, 0);

    void* aimed = Event("onSelect", e);
    CElement* aimedElement = hub->GetElement(aimed);
    aimedElement->Set(ATTRIB_EVENT_ISBUBBLY_ID, true); // carried, never followed
    EXPECT_FALSE(dispatch->Dispatch(aimed));
    EXPECT_EQ(Order(), (std::vector<std::string>{"target/name", "target/*", "*/name", "*/*"}));

    // Without a target only the every-target groups run, each once.
    EXPECT_FALSE(dispatch->Dispatch(Event("onSelect")));
    EXPECT_EQ(Order(), (std::vector<std::string>{"*/name", "*/*"}));

    // The name "*" of an event is an ordinary name: only wildcard listeners.
    dispatch->Dispatch(Event("*", e));
    EXPECT_EQ(Order(), (std::vector<std::string>{"target/*", "*/*"}));
}

TEST_F(Registrar, PrioritiesAscendEqualOnesKeepRegistrationOrder)
{
    // The names are labels for the log: "1000" is decimal, while "8000" stands for 0x8000, or
    // 32768. The two entries at 1000 are told apart only by their order of registration.
    SListenerProbe a("3FFFFFFF", seen, 0x3FFFFFFF), b("1000", seen, 1000), c("8000", seen, 0x8000),
        d("1000 second", seen, 1000), f("-1", seen, -1);
    for (SListenerProbe* p : {&a, &b, &c, &d, &f})
    {
        registrar->Register(ID_NONE, TString("go"), &p->record, 0);
    }
    // A record-less entry (the logic context's kind) goes last.
    registrar->Register(ID_NONE, TString("go"), nullptr, 99);
    // The list holds six entries but only five are heard, because the entry without a record has
    // no probe to call.
    const auto& list = registrar->Find(ID_NONE, CEventRegistrar::NameKey(TString("go")));
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list.back().triggers, nullptr);
    dispatch->Dispatch(Event("go"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"-1", "1000", "1000 second", "8000", "3FFFFFFF"}));
}

TEST_F(Registrar, UnregisterRemovesTheFirstMatchOnlyAndKeepsTheKey)
{
    SListenerProbe a("a", seen);
    const TString name("onUp");
    registrar->Register(ID_NONE, name, &a.record, 7);
    registrar->Register(ID_NONE, name, &a.record, 7);
    void* ev = Event("onUp", Make("node")->GetID());
    dispatch->Dispatch(ev);
    EXPECT_EQ(Order().size(), 2u); // no duplicate test

    // An entry matches only if its data agrees too, so 8 removes nothing. Each call with 7 then
    // takes out one of the two equal entries, and the count goes from 2 to 1 to 0.
    registrar->Unregister(ID_NONE, name, &a.record, 8); // other data: nothing
    dispatch->Dispatch(ev);
    EXPECT_EQ(Order().size(), 2u);
    registrar->Unregister(ID_NONE, name, &a.record, 7);
    dispatch->Dispatch(ev);
    EXPECT_EQ(Order().size(), 1u);
    registrar->Unregister(ID_NONE, name, &a.record, 7);
    const long key = CEventRegistrar::NameKey(name);
    EXPECT_TRUE(registrar->Find(ID_NONE, key).empty());
    registrar->Unregister(reinterpret_cast<void*>(0x99), name, &a.record, 7); // unknown key: nothing
    EXPECT_TRUE(registrar->Find(reinterpret_cast<void*>(0x99), key).empty());
}

TEST_F(Registrar, DispatchCallsEveryListenerAndReportsAnyClaim)
{
    SListenerProbe first("first", seen), second("second", seen);
    first.claim = true;
    second.claim = true;
    registrar->Register(ID_NONE, TString("x"), &first.record, 0);
    registrar->Register(ID_NONE, TString("x"), &second.record, 0);
    // A claim does not stop the dispatch: second still runs after first has claimed the event, and
    // the result says only that some listener claimed it.
    EXPECT_TRUE(dispatch->Dispatch(Event("x")));
    EXPECT_EQ(Order(), (std::vector<std::string>{"first", "second"}));

    // An element that is not an event reaches nobody.
    EXPECT_FALSE(dispatch->Dispatch(Make("node")->GetID()));
    EXPECT_TRUE(seen.empty());
}

TEST_F(Registrar, ChangesMadeByAHandlerApplyFromTheNextEvent)
{
    SListenerProbe first("first", seen), later("later", seen), added("added", seen);
    // Both changes touch the list being dispatched. later is still called although it has just
    // been removed, and added has to wait, so the running dispatch works from the listeners as
    // they were at its start.
    first.action = [&](void*)
    {
        registrar->Unregister(ID_NONE, TString("x"), &later.record, 0);
        registrar->Register(ID_NONE, TString("x"), &added.record, 0);
    };
    registrar->Register(ID_NONE, TString("x"), &first.record, 0);
    registrar->Register(ID_NONE, TString("x"), &later.record, 0);
    dispatch->Dispatch(Event("x"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"first", "later"}));
    // Without this the next dispatch would run the action again and register added a second time.
    first.action = nullptr;
    dispatch->Dispatch(Event("x"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"first", "added"}));
}

TEST_F(Registrar, ANestedDispatchLeavesTheOuterListenersIntact)
{
    SListenerProbe outer1("outer1", seen), outer2("outer2", seen), inner("inner", seen);
    void* innerEvent = Event("inner");
    // The inner dispatch runs between outer1 and outer2. If it reused the outer call's listener
    // list, outer2 would be lost or replaced.
    outer1.action = [&](void*) { dispatch->Dispatch(innerEvent); };
    registrar->Register(ID_NONE, TString("outer"), &outer1.record, 0);
    registrar->Register(ID_NONE, TString("outer"), &outer2.record, 0);
    registrar->Register(ID_NONE, TString("inner"), &inner.record, 0);
    dispatch->Dispatch(Event("outer"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"outer1", "inner", "outer2"}));
}

} // namespace
