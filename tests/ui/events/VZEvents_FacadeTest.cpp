/*
 * Checks the static helpers that read and write event elements: what a fresh event reports, which
 * lookups stay on the event itself, how the event kinds are told apart, and how a logic event
 * gives out its results. The helpers work on attributes of elements made by the hub, so the tests
 * look both at the helper's answer and at whether the attribute is really present.
 */
#include <gtest/gtest.h>

#include "VZEventsTestFixture.h"

using namespace Vuzor;

namespace
{

class EventFacade : public VZTest::CEventsFixture
{
};

TEST_F(EventFacade, DefaultsOfAFreshEventAndTheAutoDeleteAbsenceRule)
{
    CElement* e = CEventFacade::Create(*hub, ID_NONE, nullptr, "ui", 1);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(CEventFacade::GetAutoDelete(*e));
    EXPECT_EQ(CEventFacade::GetEventName(*e), "");
    EXPECT_TRUE(e->GetAttributeMap().Has(ATTRIB_EVENT_NAME_ID)); // an empty name is stored
    EXPECT_FALSE(CEventFacade::IsGlobal(*e));
    EXPECT_EQ(CEventFacade::GetActiveElementID(*e), ID_NONE);

    // Auto-delete counts as on when its attribute is absent. Turning it off stores a value and
    // turning it on removes the attribute again, so code that asks the attribute map directly must
    // treat absence as true.
    CEventFacade::SetAutoDelete(*e, false);
    EXPECT_FALSE(CEventFacade::GetAutoDelete(*e));
    CEventFacade::SetAutoDelete(*e, true);
    EXPECT_TRUE(CEventFacade::GetAutoDelete(*e));
    EXPECT_FALSE(e->GetAttributeMap().Has(ATTRIB_EVENT_AUTODELETE_ID));

    // A null class keeps the one there is.
    CEventFacade::SetEventClass(*e, nullptr);
    EXPECT_EQ(e->String(ATTRIB_EVENT_CLASS_ID, TString("none"), GRAPH_NONE), "ui");
}

TEST_F(EventFacade, TargetIsReadFromTheEventAloneNeverFromItsParent)
{
    // The id 0x1234 names no element; it is just a value that would show up if a lookup climbed
    // from the child to its parent. The parent's name "p" serves the same purpose.
    CElement* parent = CEventFacade::Create(*hub, reinterpret_cast<void*>(0x1234), "p", nullptr, 1);
    CElement* e = hub->CreateElement(TYPE_EVENT, 1);
    ASSERT_TRUE(graph->Attach(e->GetID(), parent->GetID()));
    EXPECT_EQ(CEventFacade::GetTargetElementID(*e), ID_NONE);
    EXPECT_EQ(CEventFacade::GetEventName(*e), "");
    void** ids = nullptr;
    unsigned long count = 7;
    EXPECT_FALSE(CEventFacade::GetTargetElementList(*e, ids, &count));
}

TEST_F(EventFacade, KindTestsOverTheEventTypes)
{
    struct SCase
    {
        const char* type;
        bool isEvent, isEventRef, isLogic;
    };
    // The derived kinds answer true to IsEvent as well, so IsEvent alone does not tell a plain
    // event from an eventref or a logicevent.
    const SCase cases[] = {
        {"event", true, false, false},        {"eventref", true, true, false},
        {"animateevent", true, false, false}, {"logicevent", true, false, true},
        {"node", false, false, false},
    };
    for (const SCase& c : cases)
    {
        CElement* e = Make(c.type);
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_EQ(CEventFacade::IsEvent(*e), c.isEvent) << c.type;
        EXPECT_EQ(CEventFacade::IsEventRef(*e), c.isEventRef) << c.type;
        EXPECT_EQ(CLogicFacade::IsLogic(*e), c.isLogic) << c.type;
    }
}

TEST_F(EventFacade, ResultListOfALogicEvent)
{
    CElement* logic = Make("logicevent");
    void** ids = nullptr;
    // Without the attribute the count is 0, and callers must go by the count before they read ids.
    EXPECT_EQ(CLogicFacade::GetResultList(*logic, ids), 0u);
    void* results[2] = {Event("a"), Event("b")};
    logic->Set(ATTRIB_LOGICEVENT_RESULTSLIST_ID, results, 2);
    ASSERT_EQ(CLogicFacade::GetResultList(*logic, ids), 2u);
    EXPECT_EQ(ids[0], results[0]);
    EXPECT_EQ(ids[1], results[1]);
}

} // namespace
