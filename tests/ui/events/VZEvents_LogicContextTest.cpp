/*
 * Tests how rules, which are logicevent elements, answer an event with further events. An event is
 * compared with the rules of its own presentation; a match creates an eventref that carries the
 * event's name and target, and through it the rule's results fire in the same Update. The fixture
 * builds rules with their values already in place and records each eventref as it is created.
 * Tests then fire events, call Update and compare what Take returns, where the triggering event
 * itself is listed too.
 */
#include <gtest/gtest.h>

#include <optional>

#include "VZEventsContextFixture.h"

using namespace Vuzor;

namespace
{

// What a rule is made from. A null target matches events with any target or none, but a parameter
// left out is no wildcard: such a rule does not fire for an event that has param1 "2".
struct SRule
{
    const char* name;
    CElement* target = nullptr;
    const char* param1 = nullptr;
    std::optional<std::int32_t> param2;
    CElement* gate = nullptr;
    std::vector<CElement*> results;
};

class LogicContext : public VZTest::CContextFixture
{
protected:
    void SetUp() override
    {
        CContextFixture::SetUp();
        referenceTrigger.m_pfnCreate = &NoteReference;
        referenceTrigger.m_pUserData = this;
        // Reports each eventref at its creation. The trigger is a member of the fixture and is
        // registered by address, so it must be unregistered while both it and the hub exist.
        kernel->GetElementHub()->RegisterTrigger(TYPE_EVENTREF, &referenceTrigger);
    }
    void ReleaseAll() override
    {
        // Has to come before the base class releases what it holds, since the hub is reached
        // through the kernel.
        kernel->GetElementHub()->UnregisterTrigger(TYPE_EVENTREF, &referenceTrigger);
        CContextFixture::ReleaseAll();
    }

    // A rule made as the loader makes one: its values are in place when
    // the hub's creation triggers run.
    CElement* Rule(CPresentation* p, const SRule& r, const std::string& label)
    {
        CAttributeMap* map =
            CAttributeMapFactory().Create(TYPEID_LOGICEVENT, kernel->GetElementHub()->GetVariantHeap());
        map->Set(ATTRIB_EVENT_NAME_ID, TString(r.name), true);
        // The target is written even when there is none, as ID_NONE.
        map->Set(ATTRIB_EVENT_TARGETID_ID, r.target != nullptr ? r.target->GetID() : ID_NONE, true);
        if (r.param1 != nullptr)
        {
            map->Set(ATTRIB_EVENT_PARAM1_ID, TString(r.param1), true);
        }
        // Being optional, the parameter can be stored as 0, which differs from not storing it at
        // all.
        if (r.param2)
        {
            map->Set(ATTRIB_EVENT_PARAM2_ID, *r.param2, true);
        }
        if (r.gate != nullptr)
        {
            map->Set(ATTRIB_EVENT_ACTIVEELEMENTID_ID, r.gate->GetID(), true);
        }
        // A rule can be listed as another rule's result and then fires as an event itself. Without
        // this it would delete itself after its first firing.
        map->Set(ATTRIB_EVENT_AUTODELETE_ID, false, true);
        std::vector<void*> ids;
        for (CElement* e : r.results)
        {
            ids.push_back(e->GetID());
        }
        if (!ids.empty())
        {
            map->Set(ATTRIB_LOGICEVENT_RESULTSLIST_ID, ids.data(), static_cast<std::uint32_t>(ids.size()),
                     true);
        }
        // The map still belongs to this method after the call, so the destructor is run by hand
        // and the storage goes back through CMemoryFilter rather than delete.
        void* id = p->CreateElement("logicevent", map);
        map->~CAttributeMap();
        CMemoryFilter::Free(map);
        labels[id] = label;
        return kernel->GetElement(id);
    }
    // The parameters can be added after Fire because the event is not handled until the next
    // Update.
    CElement* FireWith(CPresentation* p, const char* name, CElement* target, const char* param1,
                       std::optional<std::int32_t> param2)
    {
        CElement* e = Fire(p, name, target);
        if (param1 != nullptr)
        {
            e->Set(ATTRIB_EVENT_PARAM1_ID, TString(param1));
        }
        if (param2)
        {
            e->Set(ATTRIB_EVENT_PARAM2_ID, *param2);
        }
        return e;
    }

    // A copy of what an eventref held when it was created; the element itself is gone by the end
    // of the cycle.
    struct SReference
    {
        void* target;
        std::string name;
        std::uint32_t presentation;
    };
    static void NoteReference(CElement& e, void* self)
    {
        static_cast<LogicContext*>(self)->references.push_back({CEventFacade::GetTargetElementID(e),
                                                                CEventFacade::GetEventName(e).c_str(),
                                                                e.GetPresentationID()});
    }

    CElementCreationTriggers referenceTrigger;
    std::vector<SReference> references;
};

TEST_F(LogicContext, ARuleFiresOnlyOnItsNameTargetAndParameters)
{
    struct SCase
    {
        const char* rule;
        bool ruleHasTarget;
        const char* ruleParam1;
        std::optional<std::int32_t> ruleParam2;
        const char* event;
        // An index into the targets array built in the loop below.
        int eventTarget; // 0 the rule's target, 1 another element, 2 none
        const char* eventParam1;
        std::optional<std::int32_t> eventParam2;
        bool fires;
    };
    // The first five rows vary the event against a rule with a target and no parameters. The next
    // three need both "2" and 5 to agree. In the row with 0 and an empty string, the rule holds
    // param2 0 and no param1 while the event holds param1 "" and no param2, and it fires: a
    // missing parameter equals 0 or the empty string. The rows without a rule target accept any
    // target, but names compare by case, and "*" is an ordinary name.
    const SCase cases[] = {
        {"onSelect", true, nullptr, {}, "onSelect", 0, nullptr, {}, true},
        {"onSelect", true, nullptr, {}, "onSelect", 0, "2", {}, false},
        {"onSelect", true, nullptr, {}, "onSelect", 1, nullptr, {}, false},
        {"onSelect", true, nullptr, {}, "onSelect", 2, nullptr, {}, false},
        {"onSelect", true, nullptr, {}, "onFocus", 0, nullptr, {}, false},
        {"onSelect", true, "2", 5, "onSelect", 0, "2", 5, true},
        {"onSelect", true, "2", 5, "onSelect", 0, "2", 6, false},
        {"onSelect", true, "2", 5, "onSelect", 0, "3", 5, false},
        {"onSelect", true, nullptr, 0, "onSelect", 0, "", {}, true},
        {"onSelect", false, nullptr, {}, "onSelect", 0, nullptr, {}, true},
        {"onSelect", false, nullptr, {}, "onSelect", 1, nullptr, {}, true},
        {"onSelect", false, nullptr, {}, "onSelect", 2, nullptr, {}, true},
        {"onSelect", false, nullptr, {}, "onselect", 2, nullptr, {}, false},
        {"*", false, nullptr, {}, "onSelect", 1, nullptr, {}, false},
        {"*", false, nullptr, {}, "*", 1, nullptr, {}, true},
    };
    for (const SCase& c : cases)
    {
        CPresentation* p = Presentation();
        CElement* target = Add(p, "model", "t");
        CElement* other = Add(p, "model", "o");
        // The result is aimed at the other element, so "result@o" cannot be mistaken for the
        // triggering event.
        CElement* result = Event(p, "result", other, "r");
        Rule(p, {c.rule, c.ruleHasTarget ? target : nullptr, c.ruleParam1, c.ruleParam2, nullptr, {result}},
             "rule");
        CElement* const targets[] = {target, other, nullptr};
        FireWith(p, c.event, targets[c.eventTarget], c.eventParam1, c.eventParam2);
        Update(0);
        const std::vector<std::string> seen = Take();
        const bool fired = std::find(seen.begin(), seen.end(), "result@o") != seen.end();
        EXPECT_EQ(fired, c.fires) << c.rule << " " << c.ruleHasTarget << " / " << c.event << " "
                                  << c.eventTarget << " " << (c.eventParam1 ? c.eventParam1 : "-");
        // Each case gets its own presentation, so no rule of an earlier row can answer a later
        // event.
        kernel->DeletePresentation(p);
    }
}

TEST_F(LogicContext, AGateKeepsItsRuleFromFiringWhileItIsInactive)
{
    CPresentation* p = Presentation();
    CElement* target = Add(p, "model", "t");
    CElement* gate = Add(p, "group", "gate");
    CElement* result = Event(p, "opened", target, "r");
    Rule(p, {"knock", target, nullptr, {}, gate, {result}}, "rule");

    // The gate holds back only the rule; the knock itself is still delivered.
    gate->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    Fire(p, "knock", target);
    Update(0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"knock@t"}));

    gate->Set(ATTRIB_ELEMENT_ACTIVE_ID, true);
    Fire(p, "knock", target);
    Update(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"knock@t", "opened@t"}));

    // A gate that is gone keeps the rule shut.
    kernel->GetElementHub()->DestroyElement(gate->GetID());
    Fire(p, "knock", target);
    Update(20);
    EXPECT_EQ(Take(), (std::vector<std::string>{"knock@t"}));
}

TEST_F(LogicContext, TheReferenceCarriesTheEventsTargetAndNameAndTheRulesPresentation)
{
    CPresentation* p = Presentation();
    CElement* target = Add(p, "model", "t");
    Rule(p, {"tick", nullptr, nullptr, {}, nullptr, {}}, "rule");
    // Counted with the rule in place but before the event, so the event and its reference must
    // both be gone for the number to match.
    const std::size_t elements = p->GetElementIDs().size();

    Fire(p, "tick", target);
    Update(0);
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].target, target->GetID());
    EXPECT_EQ(references[0].name, "tick");
    EXPECT_EQ(references[0].presentation, p->GetID());
    // A rule without results still fires a reference; it yields no event
    // and is gone at the end of the cycle.
    EXPECT_EQ(Take(), (std::vector<std::string>{"tick@t"}));
    EXPECT_EQ(p->GetElementIDs().size(), elements);
}

TEST_F(LogicContext, ResultsThatTriggerRulesFireInTheSameCycle)
{
    CPresentation* p = Presentation();
    CElement* t = Add(p, "model", "t");
    CElement* u = Add(p, "model", "u");
    CElement* v = Add(p, "model", "v");
    // As in a presentation file: every event record is a rule, and the
    // results are such records.
    CElement* done = Rule(p, {"done", v, nullptr, {}, nullptr, {}}, "done");
    CElement* step = Rule(p, {"step", u, nullptr, {}, nullptr, {done}}, "step");
    Rule(p, {"go", t, nullptr, {}, nullptr, {step}}, "go");

    Fire(p, "go", t);
    Update(0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"go@t", "step@u", "done@v"}));
    // The results stay for the next time.
    EXPECT_TRUE(kernel->HasElement(step->GetID()));
    EXPECT_TRUE(kernel->HasElement(done->GetID()));
    Fire(p, "go", t);
    Update(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"go@t", "step@u", "done@v"}));
}

TEST_F(LogicContext, RulesBelongToTheirPresentationAndLeaveWithTheirElements)
{
    CPresentation* first = Presentation("p1");
    CPresentation* second = Presentation("p2");
    CElement* result = Event(first, "answer", nullptr, "r");
    CElement* rule = Rule(first, {"ping", nullptr, nullptr, {}, nullptr, {result}}, "rule");

    // The rule belongs to the first presentation, so the same name fired in the second gets no
    // answer.
    Fire(second, "ping", nullptr);
    Update(0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ping@-"}));

    Fire(first, "ping", nullptr);
    Update(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ping@-", "answer@-"}));

    // Destroyed while no presentation has the focus: still unfiled.
    ASSERT_EQ(kernel->GetFocus(), nullptr);
    kernel->GetElementHub()->DestroyElement(rule->GetID());
    Fire(first, "ping", nullptr);
    Update(20);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ping@-"}));

    kernel->DeletePresentation(first);
    Fire(second, "ping", nullptr);
    Update(30);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ping@-"}));
}

TEST_F(LogicContext, ARuleRetargetedAfterItWasFiledFiresForNeitherElement)
{
    CPresentation* p = Presentation();
    CElement* t = Add(p, "model", "t");
    CElement* u = Add(p, "model", "u");
    CElement* result = Event(p, "answer", nullptr, "r");
    CElement* rule = Rule(p, {"ping", t, nullptr, {}, nullptr, {result}}, "rule");
    // The rule was filed under t when it was created, and changing its target does not file it
    // anew. A ping at t finds the entry but its target is now u; a ping at u finds no entry.
    CEventFacade::SetTargetElementID(*rule, u->GetID());

    Fire(p, "ping", t);
    Fire(p, "ping", u);
    Update(0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ping@t", "ping@u"}));

    // Its entry under the old target outlives it and is skipped.
    kernel->GetElementHub()->DestroyElement(rule->GetID());
    Fire(p, "ping", t);
    Update(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ping@t"}));
}

TEST_F(LogicContext, AReferenceListedInsideItselfIsNotFollowedAgain)
{
    CPresentation* p = Presentation();
    Rule(p, {"tick", nullptr, nullptr, {}, nullptr, {}}, "rule");
    CElement* tick = Event(p, "tick", nullptr, "tick");
    CElement* reference = Loose(p, "eventref", "ref");
    // The reference lists itself twice ahead of the tick, so the tick is reached only if those two
    // entries are passed over and the walk goes on.
    void* const listed[] = {reference->GetID(), reference->GetID(), tick->GetID()};
    reference->Set(ATTRIB_EVENTREF_REFERENCEEVENTARRAY_ID, listed, 3u);
    // Making the eventref by hand can itself be noted by the creation trigger, so the record is
    // emptied before counting.
    references.clear();

    logic->Trigger(reference->GetID()); // no focus: nothing to match against
    EXPECT_TRUE(references.empty());
    kernel->PushFocus(p);
    logic->Trigger(reference->GetID());
    kernel->PopFocus();
    // One reference, from the single tick matching the rule. Following the inner entries would
    // reach the tick again, or not end.
    EXPECT_EQ(references.size(), 1u);
}

} // namespace
