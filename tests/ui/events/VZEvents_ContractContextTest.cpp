/*
 * Tests how contracts are filed under their class name, how a class event reaches them, and how
 * the contexts follow the kernel's focus. A test adds contracts to a presentation and runs Frame,
 * after which they can be looked up by class; events fired later are carried to them as copies in
 * the next Frame. Lists are read through the focused presentation, so Listed pushes the focus
 * before its lookup and pops it afterwards. Take returns the events seen, written name@label, with
 * a dash where there is no target.
 */
#include <gtest/gtest.h>

#include "VZEventsContextFixture.h"

using namespace Vuzor;

namespace
{

class ContractContext : public VZTest::CContextFixture
{
protected:
    // A null className leaves the attribute unset, while an empty one is stored as an empty
    // string; the tests use both.
    CElement* Contract(CPresentation* p, const char* className, const std::string& label,
                       const char* type = "contract")
    {
        CElement* e = Add(p, type, label);
        if (className != nullptr)
        {
            e->Set(VZ_CONTRACT_CLASS_ID, TString(className));
        }
        return e;
    }
    // One frame: the active elements are listed, then visited.
    void Frame(long time)
    {
        Update(time);
        kernel->Apply(nullptr);
    }
    std::vector<std::string> Listed(CPresentation* p, const char* className)
    {
        kernel->PushFocus(p);
        std::vector<std::string> out;
        // The list ends at a null entry. A class nobody has, or a missing focus, gives a list
        // holding just that entry, so the pointer itself needs no null check.
        for (void* const* id = contracts->GetContracts(className); *id != nullptr; ++id)
        {
            out.push_back(labels[*id]);
        }
        kernel->PopFocus();
        return out;
    }
    bool Seen(CElement* e) { return e->Boolean(VZ_ATTRIB_CONTRACT_INITIALIZED, false, GRAPH_NONE); }
    // A class name other than name whose hash has the same low seven bits.
    static std::string BucketMate(const std::string& name)
    {
        // The mask leaves 128 possible values, so with evenly spread hashes a match takes about
        // 128 tries; the search has no upper bound. Candidates begin with "Class", so for "Hud"
        // the result is bound to be a different name.
        for (int n = 0;; ++n)
        {
            const std::string other = "Class" + std::to_string(n);
            if ((CHash::Hash(other.c_str()) & 0x7F) == (CHash::Hash(name.c_str()) & 0x7F))
            {
                return other;
            }
        }
    }
    void FireClassEvent(CPresentation* p, const char* name, const char* className, CElement* target = nullptr)
    {
        void* id =
            kernel->CreateEvent(target != nullptr ? target->GetID() : ID_NONE, name, className, p->GetID());
        // Set before the event is fired, so that a copy can be checked for carrying the same
        // parameter.
        kernel->GetElement(id)->Set(ATTRIB_EVENT_PARAM1_ID, TString("payload"));
        kernel->FireEvent(id);
    }
};

TEST_F(ContractContext, ContractsAreFoundByTheirClassName)
{
    CPresentation* p = Presentation();
    // Agrees with Hud in the low seven hash bits, so keeping the two apart takes a comparison of
    // the whole name.
    const std::string mate = BucketMate("Hud");
    Contract(p, "Hud", "hud1");
    Contract(p, mate.c_str(), "mate");
    Contract(p, "Hud", "hud2");
    // Right class but another type: it ends up neither listed nor marked as initialized.
    CElement* behavior = Contract(p, "Hud", "behavior", "behavior");
    CElement* late = Contract(p, nullptr, "late");
    std::vector<CElement*> full;
    // A class lists six contracts at most. The seventh, full6, is still marked as initialized but
    // stays out of the list.
    for (int n = 0; n < 7; ++n)
    {
        full.push_back(Contract(p, "Full", "full" + std::to_string(n)));
    }
    EXPECT_TRUE(Listed(p, "Hud").empty()); // nothing until the first visit

    Frame(0);
    // The first frame has already visited this element without a class, so a class given now no
    // longer files it: it counts as seen, yet is missing from the Hud list.
    late->Set(VZ_CONTRACT_CLASS_ID, TString("Hud"));
    Frame(10);
    EXPECT_EQ(Listed(p, "Hud"), (std::vector<std::string>{"hud1", "hud2"}));
    EXPECT_EQ(Listed(p, mate.c_str()), (std::vector<std::string>{"mate"}));
    EXPECT_TRUE(Listed(p, "Nobody").empty());
    EXPECT_EQ(Listed(p, "Full"),
              (std::vector<std::string>{"full0", "full1", "full2", "full3", "full4", "full5"}));
    EXPECT_TRUE(Seen(full[6]));
    EXPECT_TRUE(Seen(late));
    EXPECT_FALSE(Seen(behavior));
}

TEST_F(ContractContext, AnUntargetedClassEventIsCopiedToEachContractOfItsClass)
{
    CPresentation* p = Presentation();
    CElement* hud1 = Contract(p, "Hud", "hud1");
    Contract(p, "Hud", "hud2");
    CElement* mate = Contract(p, BucketMate("Hud").c_str(), "mate");
    // An empty class name counts as no class: the event fired below with an empty class must not
    // reach this contract.
    Contract(p, "", "unnamed");
    Frame(0);

    struct SCopy
    {
        bool global;
        bool autoDelete;
        std::string className;
        std::string param1;
    };
    // The handler captures nothing, so it can reach this vector only because it is static. Being
    // static it also keeps its contents between runs of the test in one process, hence the clear.
    static std::vector<SCopy> copies;
    copies.clear();
    CHandleEventTriggers inspect;
    inspect.handler = [](void* const& id, void* k, long) -> bool
    {
        // The values are read out during the call, because the copy deletes itself and is gone
        // when the expectations run.
        const CElement& e = *static_cast<CKernel*>(k)->GetElement(id);
        copies.push_back({CEventFacade::IsGlobal(e), CEventFacade::GetAutoDelete(e),
                          e.String(ATTRIB_EVENT_CLASS_ID, TString(), GRAPH_NONE).c_str(),
                          e.String(ATTRIB_EVENT_PARAM1_ID, TString(), GRAPH_NONE).c_str()});
        return false;
    };
    inspect.user = kernel;
    p->GetEventRegistrar()->Register(hud1->GetID(), TString("show"), &inspect, 0);
    // Counted before firing, so the number is reached again only if the original and both copies
    // have been destroyed.
    const std::size_t live = kernel->GetElementHub()->GetElementStore().GetLiveIDs().size();

    FireClassEvent(p, "show", "Hud");
    Frame(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"show@-", "show@hud1", "show@hud2"}));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_FALSE(copies[0].global);
    EXPECT_TRUE(copies[0].autoDelete);
    EXPECT_EQ(copies[0].className, "Hud");
    EXPECT_EQ(copies[0].param1, "payload");
    EXPECT_EQ(kernel->GetElementHub()->GetElementStore().GetLiveIDs().size(), live);

    FireClassEvent(p, "show", "Hud", mate); // targeted: never copied
    FireClassEvent(p, "hide", "");          // no class: copied nowhere
    FireClassEvent(p, "hide", nullptr);
    Frame(20);
    // The untargeted events come out ahead of the targeted one, although that was fired first.
    EXPECT_EQ(Take(), (std::vector<std::string>{"hide@-", "hide@-", "show@mate"}));
    // The trigger lives on this test's stack, so the registrar has to let go of it before the test
    // returns.
    p->GetEventRegistrar()->Unregister(hud1->GetID(), TString("show"), &inspect, 0);
}

TEST_F(ContractContext, ADestroyedContractLeavesItsClass)
{
    CPresentation* p = Presentation();
    CElement* hud1 = Contract(p, "Hud", "hud1");
    Contract(p, "Hud", "hud2");
    Frame(0);
    // No frame follows before the lookup: destruction alone must take the contract out of its
    // list.
    kernel->GetElementHub()->DestroyElement(hud1->GetID());
    EXPECT_EQ(Listed(p, "Hud"), (std::vector<std::string>{"hud2"}));

    FireClassEvent(p, "show", "Hud");
    Frame(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"show@-", "show@hud2"}));

    Contract(p, "Hud", "hud3");
    Frame(20);
    EXPECT_EQ(Listed(p, "Hud"), (std::vector<std::string>{"hud2", "hud3"}));
    EXPECT_EQ(*contracts->GetContracts("Hud"), nullptr); // no focus: no list
}

TEST_F(ContractContext, EveryContextAttachesItsDataAndFollowsTheFocus)
{
    CPresentation* first = Presentation("p1");
    CPresentation* second = Presentation("p2");
    for (CPresentation* p : {first, second})
    {
        for (std::uint32_t key :
             {VZ_SCENEGRAPH_CONTEXT_ID, VZ_LOGIC_CONTEXT_ID, VZ_ANIMATION_TRACK_CONTEXT_ID,
              VZ_CONTRACT_CONTEXT_ID, VZ_COMPONENT_CONTEXT_ID})
        {
            ASSERT_NE(p->GetData(key), nullptr) << key;
            EXPECT_EQ(p->GetData(key)->GetType(), key);
        }
    }
    // Asks the contexts at each call, so one lambda serves after every push and pop.
    const auto focused = [&]
    {
        return std::vector<CPresentation*>{
            sceneGraph->GetFocusedPresentation(), logic->GetFocusedPresentation(),
            animation->GetFocusedPresentation(), contracts->GetFocusedPresentation(),
            components->GetFocusedPresentation()};
    };
    kernel->PushFocus(first);
    kernel->PushFocus(second);
    EXPECT_EQ(focused(), std::vector<CPresentation*>(5, second));
    kernel->PopFocus();
    EXPECT_EQ(focused(), std::vector<CPresentation*>(5, first));
    kernel->PopFocus();
    EXPECT_EQ(focused(), std::vector<CPresentation*>(5, nullptr));

    // A deleted presentation's listeners are gone: the other goes on.
    kernel->DeletePresentation(first);
    Fire(second, "set", kernel->GetElement(second->GetRoot()));
    Update(0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"set@p2.root"}));
}

TEST_F(ContractContext, ContextsThatGoBeforeTheirPresentationsLeaveNothingBehind)
{
    CPresentation* p = Presentation();
    CElement* model = Add(p, "model", "m");
    Contract(p, "Hud", "hud");
    Frame(0);

    // With the contexts gone, the presentation, its elements and the kernel must still get through
    // a whole frame and the final deletion.
    delete components;
    delete contracts;
    delete animation;
    delete logic;
    delete sceneGraph;
    components = nullptr;
    contracts = nullptr;
    animation = nullptr;
    logic = nullptr;
    sceneGraph = nullptr;

    // A set event for opacity that no context is left to carry out: it is still delivered, but the
    // model gains no opacity attribute.
    CElement* set = Fire(p, "set", model);
    set->Set(ATTRIB_EVENT_PARAM1_ID, TString("opacity"));
    set->Set(ATTRIB_EVENT_PARAM2_ID, 0.5f);
    FireClassEvent(p, "show", "Hud");
    Frame(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"show@-", "set@m"}));
    EXPECT_FALSE(model->Has(ATTRIB_TRANSPARENT_OPACITY_ID, GRAPH_NONE, CElement::DUMMY_ELEMENTID));
    kernel->DeletePresentation(p);
}

} // namespace
