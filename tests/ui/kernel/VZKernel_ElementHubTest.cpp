// The element hub: ids and liveness, creation from names, hashes and maps,
// the order of creation and destruction triggers, attribute triggers by
// kind and bucket, the element graph, and the guards against unknown types,
// dead ids, dangling links and cycles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VZTestHub.h"
#include "ui/kernel/VZKernel_ElementHub.h"

namespace
{

using namespace Vuzor;

class VZElementHub : public VZTest::CHubFixture
{
};

// A creation record that writes its name into a shared log.
struct SNamedTriggers
{
    std::string name;
    std::vector<std::string>* log;
    CElementCreationTriggers record;
    SNamedTriggers(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l)
    {
        record.m_pfnCreate = [](CElement& e, void* self)
        {
            auto* t = static_cast<SNamedTriggers*>(self);
            t->log->push_back("create " + t->name + " " + e.GetTypeInfo()->name);
        };
        record.m_pfnDestroy = [](CElement& e, void* self)
        {
            auto* t = static_cast<SNamedTriggers*>(self);
            // The element is still whole while its destruction triggers run.
            t->log->push_back("destroy " + t->name + " " + e.GetTypeInfo()->name);
        };
        record.m_pUserData = this;
    }
};

TEST_F(VZElementHub, ElementsGetIdsThatNameThemAndLiveUntilDestroyed)
{
    CElement* node = hub->CreateElement("node", 7);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(hub->GetElement(node->GetID()), node);
    EXPECT_EQ(node->GetElement(node->GetID()), node);
    // An address is no id: a holder that kept one reaches nothing.
    EXPECT_FALSE(hub->HasElement(static_cast<void*>(node)));
    EXPECT_EQ(node->GetPresentationID(), 7u);
    EXPECT_EQ(node->GetTypeInfo(), &s_NodeTypeInfo);
    EXPECT_TRUE(hub->HasElement(node->GetID()));
    // One tagged allocation holds the element and its map.
    EXPECT_GT(heap.LastSize("CElementNode"), static_cast<long>(sizeof(CAttributeMapNode)));

    CElement* byHash = hub->CreateElement(TYPE_LOGICEVENT, 7);
    ASSERT_NE(byHash, nullptr);
    EXPECT_EQ(byHash->GetTypeInfo(), &s_LogicEventTypeInfo);

    void* id = node->GetID();
    hub->DestroyElement(id);
    EXPECT_FALSE(hub->HasElement(id));
    hub->DestroyElement(id); // a second time: not live, ignored
    void* null = nullptr;
    hub->DestroyElement(null);
    void* never = &heap;
    hub->DestroyElement(never);
    EXPECT_EQ(heap.badFrees, 0);
    // byHash is destroyed with the hub.
}

TEST_F(VZElementHub, UnknownTypesCreateNothingAndRunNoTrigger)
{
    std::vector<std::string> log;
    SNamedTriggers all("all", &log);
    hub->RegisterTrigger(ID_EMPTY_KEY, &all.record);
    const std::size_t requests = heap.requests.size();
    EXPECT_EQ(hub->CreateElement("Node", 1), nullptr);
    EXPECT_EQ(hub->CreateElement(CHash::Hash("widget"), 1), nullptr);
    CAttributeMapNode values(hub->GetVariantHeap());
    EXPECT_EQ(hub->CreateElement("widget", values, 1), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(heap.requests.size(), requests);

    CElementFactory factory;
    EXPECT_EQ(factory.Create(0, *hub, ID_NONE, 1), nullptr);
    EXPECT_EQ(factory.Create(0x3, *hub, ID_NONE, 1), nullptr);
    EXPECT_EQ(heap.requests.size(), requests);
    hub->UnregisterTrigger(ID_EMPTY_KEY, &all.record);
}

TEST_F(VZElementHub, CreationTriggersRunEveryTypeFirstThenTheOwnTypeInRegistrationOrder)
{
    std::vector<std::string> log;
    SNamedTriggers anyA("anyA", &log), anyB("anyB", &log), node("node", &log), asset("asset", &log);
    hub->RegisterTrigger(TYPE_NODE, &node.record);
    hub->RegisterTrigger(ID_EMPTY_KEY, &anyA.record);
    hub->RegisterTrigger(TYPE_ASSET, &asset.record); // an ancestor type: does not fire for a node
    hub->RegisterTrigger(ID_EMPTY_KEY, &anyB.record);
    hub->RegisterTrigger(ID_EMPTY_KEY, &anyA.record); // twice: runs twice

    CElement* element = hub->CreateElement("node", 1);
    hub->DestroyElement(element->GetID());
    const std::vector<std::string> expected = {
        "create anyA node",  "create anyB node",  "create anyA node",  "create node node",
        "destroy anyA node", "destroy anyB node", "destroy anyA node", "destroy node node",
    };
    EXPECT_EQ(log, expected);

    // Unregistering removes the first equal entry only.
    log.clear();
    hub->UnregisterTrigger(ID_EMPTY_KEY, &anyA.record);
    hub->UnregisterTrigger(ID_EMPTY_KEY, &asset.record); // not registered there: nothing
    hub->CreateElement("node", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"create anyB node", "create anyA node", "create node node"}));
    hub->UnregisterTrigger(ID_EMPTY_KEY, &anyA.record);
    hub->UnregisterTrigger(ID_EMPTY_KEY, &anyB.record);
    hub->UnregisterTrigger(TYPE_NODE, &node.record);
    hub->UnregisterTrigger(TYPE_ASSET, &asset.record);
}

TEST_F(VZElementHub, AttributeTriggersFollowKindAndTheirOwnAttribute)
{
    VZTest::STriggerLog log;
    CElementAttributeTrigger onActive(&VZTest::STriggerLog::Record, &log);
    CElementAttributeTrigger onFar(&VZTest::STriggerLog::Record, &log);
    ASSERT_TRUE(hub->RegisterTrigger(TYPE_ASSET, ATTRIB_ELEMENT_ACTIVE_ID, &onActive));
    // 3002 falls into the same bucket as 1.
    ASSERT_TRUE(hub->RegisterTrigger(TYPE_ASSET, 3002, &onFar));
    EXPECT_FALSE(hub->RegisterTrigger(CHash::Hash("widget"), 1, &onFar));

    CElement* node = hub->CreateElement("node", 1);
    CElement* event = hub->CreateElement("event", 1);
    node->Set(std::uint32_t{ATTRIB_ELEMENT_ACTIVE_ID}, true);
    event->Set(std::uint32_t{ATTRIB_ELEMENT_ACTIVE_ID}, true);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], std::make_pair(node, std::uint32_t{1}));

    hub->UnregisterTrigger(TYPE_ASSET, ATTRIB_ELEMENT_ACTIVE_ID, &onActive);
    hub->UnregisterTrigger(TYPE_NODE, 3002, &onFar); // another type id: not this entry
    node->Set(std::uint32_t{ATTRIB_ELEMENT_ACTIVE_ID}, false);
    EXPECT_EQ(log.calls.size(), 1u);
    const std::size_t live = heap.live.size();
    hub->UnregisterTrigger(TYPE_ASSET, 3002, &onFar); // the bucket empties and goes back
    EXPECT_EQ(heap.live.size(), live - 2);
}

TEST_F(VZElementHub, TriggersAddedDuringTheLoopWaitForTheNextChange)
{
    struct SAdder
    {
        CElementHub* hub;
        CElementAttributeTrigger* added;
        int calls = 0;
    };
    VZTest::STriggerLog log;
    CElementAttributeTrigger late(&VZTest::STriggerLog::Record, &log);
    SAdder adder{hub, &late};
    CElementAttributeTrigger first(
        [](CElement&, const std::uint32_t&, void* self)
        {
            auto* a = static_cast<SAdder*>(self);
            if (a->calls++ == 0)
            {
                a->hub->RegisterTrigger(TYPE_ELEMENT, 1, a->added);
            }
            return true;
        },
        &adder);
    hub->RegisterTrigger(TYPE_ELEMENT, 1, &first);
    CElement* node = hub->CreateElement("node", 1);
    node->Set(std::uint32_t{1}, true);
    EXPECT_EQ(adder.calls, 1);
    EXPECT_TRUE(log.calls.empty());
    node->Set(std::uint32_t{1}, true);
    EXPECT_EQ(adder.calls, 2);
    EXPECT_EQ(log.calls.size(), 1u);
    hub->UnregisterTrigger(TYPE_ELEMENT, 1, &first);
    hub->UnregisterTrigger(TYPE_ELEMENT, 1, &late);
}

// Three triggers on one list; the middle one unregisters one of them (itself,
// the one before or the one after) as it first runs. The others still run
// in that pass, the removed one from the next on.
TEST_F(VZElementHub, ATriggerUnregisteredDuringTheLoopSkipsNoOther)
{
    struct SCase
    {
        int removed;
        std::vector<int> firstPass;
        std::vector<int> secondPass;
    };
    const SCase cases[] = {
        {0, {0, 1, 2}, {1, 2}},
        {1, {0, 1, 2}, {0, 2}},
        {2, {0, 1}, {0, 1}},
    };
    struct SWatch
    {
        int index;
        std::vector<int>* log;
        std::function<void()> removeOnce;
        CElementAttributeTrigger attribute{nullptr, nullptr};
        CElementCreationTriggers creation;
        void Ran()
        {
            log->push_back(index);
            if (removeOnce)
            {
                auto remove = std::move(removeOnce);
                removeOnce = nullptr;
                remove();
            }
        }
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE("removed " + std::to_string(c.removed));
        std::vector<int> log;
        std::vector<std::unique_ptr<SWatch>> watches;
        for (int i = 0; i < 3; ++i)
        {
            watches.push_back(std::make_unique<SWatch>());
            SWatch& w = *watches.back();
            w.index = i;
            w.log = &log;
            w.attribute = CElementAttributeTrigger(
                [](CElement&, const std::uint32_t&, void* self)
                {
                    static_cast<SWatch*>(self)->Ran();
                    return true;
                },
                &w);
            w.creation.m_pfnDestroy = [](CElement&, void* self) { static_cast<SWatch*>(self)->Ran(); };
            w.creation.m_pUserData = &w;
        }

        // Attribute triggers: each removal also frees the removed watch's
        // trigger, as an owner that forgets it may.
        for (auto& w : watches)
        {
            ASSERT_TRUE(hub->RegisterTrigger(TYPE_ELEMENT, 1, &w->attribute));
        }
        watches[1]->removeOnce = [&, c]
        {
            hub->UnregisterTrigger(TYPE_ELEMENT, 1, &watches[c.removed]->attribute);
            watches[c.removed]->attribute = CElementAttributeTrigger(nullptr, nullptr);
        };
        CElement* node = Make("node");
        node->Set(std::uint32_t{1}, true);
        EXPECT_EQ(log, c.firstPass);
        log.clear();
        node->Set(std::uint32_t{1}, false);
        EXPECT_EQ(log, c.secondPass);
        for (int i = 0; i < 3; ++i)
        {
            hub->UnregisterTrigger(TYPE_ELEMENT, 1, &watches[i]->attribute);
        }

        // Creation records, by their destruction.
        log.clear();
        for (auto& w : watches)
        {
            hub->RegisterTrigger(ID_EMPTY_KEY, &w->creation);
        }
        watches[1]->removeOnce = [&, c]
        { hub->UnregisterTrigger(ID_EMPTY_KEY, &watches[c.removed]->creation); };
        hub->DestroyElement(node->GetID());
        EXPECT_EQ(log, c.firstPass);
        log.clear();
        hub->DestroyElement(Make("node")->GetID());
        EXPECT_EQ(log, c.secondPass);
        for (auto& w : watches)
        {
            hub->UnregisterTrigger(ID_EMPTY_KEY, &w->creation);
        }
        EXPECT_EQ(hub->GetDestroyedCount(), 0u);
    }
}

TEST_F(VZElementHub, CreatingFromAMapCopiesItsValuesWhenTheTypesAreRelated)
{
    CAttributeMapNode values(hub->GetVariantHeap());
    values.Set(CHash::Hash("opacity"), 0.25f, true);
    values.Set(CHash::Hash("tag"), TString("copied with the element"), true);
    CElement* node = hub->CreateElement("node", values, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Float(CHash::Hash("opacity"), 1.0f, GRAPH_NONE), 0.25f);
    EXPECT_EQ(node->String(CHash::Hash("tag"), TString(), GRAPH_NONE), "copied with the element");
    EXPECT_EQ(values.Float(CHash::Hash("opacity"), 1.0f), 0.25f); // the given map is unchanged

    CAttributeMapPerformance performance(hub->GetVariantHeap());
    performance.Set(std::uint32_t{ATTRIB_PERFORMANCE_FRAMECOUNT_ID}, std::int32_t{60}, true);
    CElement* unrelated = hub->CreateElement(TYPE_NODE, performance, 1);
    ASSERT_NE(unrelated, nullptr);
    for (std::uint32_t i = 0; i < s_NodeTypeInfo.attributeCount; ++i)
    {
        EXPECT_FALSE(unrelated->GetAttributeMap().Has(i));
    }
    // Strings and arrays set on elements go back when they are destroyed.
    CElement* model = hub->CreateElement("model", 1);
    void* materials[2] = {node, unrelated};
    model->Set(CHash::Hash("materials"), materials, 2);
    model->Set(CHash::Hash("name"), TString("a model name too long for the string object itself"));
    hub->DestroyElement(model->GetID());
}

TEST_F(VZElementHub, GraphMovesElementsAndRefusesCycles)
{
    CElement* p = hub->CreateElement("node", 1);
    CElement* q = hub->CreateElement("node", 1);
    CElement* a = hub->CreateElement("node", 1);
    CElement* b = hub->CreateElement("node", 1);
    CElement* c = hub->CreateElement("node", 1);
    ASSERT_TRUE(graph->Attach(a->GetID(), p->GetID()));
    ASSERT_TRUE(graph->Attach(b->GetID(), p->GetID()));
    ASSERT_TRUE(graph->Attach(c->GetID(), b->GetID(), p->GetID()));
    EXPECT_EQ(Children(p), (std::vector<CElement*>{a, c, b}));

    // Attach(c, c, p) changes nothing.
    EXPECT_FALSE(graph->Attach(c->GetID(), c->GetID(), p->GetID()));
    EXPECT_EQ(Children(p), (std::vector<CElement*>{a, c, b}));
    // Moving: out of the old list, at the end of the new one.
    ASSERT_TRUE(graph->Attach(c->GetID(), q->GetID()));
    EXPECT_EQ(Children(p), (std::vector<CElement*>{a, b}));
    EXPECT_EQ(Children(q), (std::vector<CElement*>{c}));
    EXPECT_EQ(c->GetParent(), q);
    // A `before` that is not a child of the new parent: at the end.
    ASSERT_TRUE(graph->Attach(a->GetID(), b->GetID(), q->GetID()));
    EXPECT_EQ(Children(q), (std::vector<CElement*>{c, a}));
    EXPECT_EQ(a->GetParent(), q);

    // Under itself or a descendant: refused, nothing changes.
    EXPECT_FALSE(graph->Attach(q->GetID(), q->GetID()));
    EXPECT_FALSE(graph->Attach(q->GetID(), a->GetID()));
    EXPECT_EQ(q->GetParent(), nullptr);
    EXPECT_EQ(Children(q), (std::vector<CElement*>{c, a}));

    // Detach leaves the element alive with its own children.
    ASSERT_TRUE(graph->Attach(q->GetID(), p->GetID()));
    ASSERT_TRUE(graph->Detach(q->GetID()));
    EXPECT_EQ(q->GetParent(), nullptr);
    EXPECT_TRUE(hub->HasElement(q->GetID()));
    EXPECT_EQ(Children(q), (std::vector<CElement*>{c, a}));
    EXPECT_EQ(Children(p), (std::vector<CElement*>{b}));
    // The list's end follows removals of the last child and first children
    // placed before anything: later appends land after the right child.
    CElement* d = hub->CreateElement("node", 1);
    CElement* e = hub->CreateElement("node", 1);
    CElement* f = hub->CreateElement("node", 1);
    ASSERT_TRUE(graph->Attach(d->GetID(), p->GetID()));
    EXPECT_EQ(Children(p), (std::vector<CElement*>{b, d}));
    ASSERT_TRUE(graph->Attach(a->GetID(), p->GetID())); // a was q's last child
    ASSERT_TRUE(graph->Attach(e->GetID(), q->GetID()));
    EXPECT_EQ(Children(q), (std::vector<CElement*>{c, e}));
    ASSERT_TRUE(graph->Detach(c->GetID()));
    ASSERT_TRUE(graph->Detach(e->GetID()));
    ASSERT_TRUE(graph->Attach(f->GetID(), c->GetID(), q->GetID())); // into an empty list
    ASSERT_TRUE(graph->Attach(e->GetID(), q->GetID()));
    EXPECT_EQ(Children(q), (std::vector<CElement*>{f, e}));
    EXPECT_EQ(Children(p), (std::vector<CElement*>{b, d, a}));

    // Ids that are not live are refused.
    void* dead = b->GetID();
    hub->DestroyElement(dead);
    EXPECT_FALSE(graph->Attach(dead, p->GetID()));
    EXPECT_FALSE(graph->Attach(a->GetID(), dead));
}

TEST_F(VZElementHub, DestroyingAnAttachedElementUnlinksIt)
{
    CElement* root = hub->CreateElement("scene", 1);
    CElement* mid = hub->CreateElement("group", 1);
    CElement* left = hub->CreateElement("text", 1);
    CElement* right = hub->CreateElement("model", 1);
    CElement* sibling = hub->CreateElement("node", 1);
    graph->Attach(mid->GetID(), root->GetID());
    graph->Attach(sibling->GetID(), root->GetID());
    graph->Attach(left->GetID(), mid->GetID());
    graph->Attach(right->GetID(), mid->GetID());

    hub->DestroyElement(mid->GetID());
    EXPECT_EQ(Children(root), (std::vector<CElement*>{sibling}));
    EXPECT_EQ(left->GetParent(), nullptr);
    EXPECT_EQ(right->GetParent(), nullptr);
    EXPECT_EQ(left->GetNextSibling(), nullptr);
    // The orphans can be attached again and read the tree safely.
    root->Set(CHash::Hash("opacity"), 0.5f);
    ASSERT_TRUE(graph->Attach(left->GetID(), root->GetID()));
    EXPECT_EQ(left->Float(CHash::Hash("opacity"), 1.0f, GRAPH_SCENE), 0.5f);
    EXPECT_EQ(right->Float(CHash::Hash("opacity"), 1.0f, GRAPH_SCENE), 1.0f);
}

// Destroyed under a walk, an element is gone for every lookup at once but
// stays readable until the outermost walk ends; its destruction and its
// triggers run once, and a trigger loop stops at it.
// The heap gives a freed element's block to the next element of its size,
// as any free list does: the id kept from the first names nothing, whatever
// asks with it, and the new element is left alone.
TEST_F(VZElementHub, AnIdOfAFreedElementNeverNamesTheNextElementAtItsAddress)
{
    heap.reuseFreed = true;
    CElement* root = Make("scene");
    CElement* first = Make("group");
    const void* const address = first;
    void* const old = first->GetID();
    ASSERT_TRUE(graph->Attach(old, root->GetID()));
    {
        CElementHub::CWalk walk(*hub);
        hub->DestroyElement(old);
    }
    EXPECT_EQ(hub->GetDestroyedCount(), 0u);
    CElement* second = Make("group");
    ASSERT_EQ(static_cast<const void*>(second), address) << "the heap did not give the block again";
    void* const current = second->GetID();
    ASSERT_TRUE(graph->Attach(current, root->GetID()));
    second->Set(CHash::Hash("speed"), 2.5f);

    EXPECT_NE(current, old);
    EXPECT_FALSE(hub->HasElement(old));
    EXPECT_EQ(hub->GetElement(old), nullptr);
    EXPECT_EQ(root->GetElement(old), nullptr);
    EXPECT_FALSE(graph->Attach(old, ID_NONE));
    hub->DestroyElement(old);
    EXPECT_TRUE(hub->HasElement(current));
    EXPECT_FALSE(second->IsDestroyed());
    EXPECT_EQ(second->GetParent(), root);
    EXPECT_EQ(second->Float(CHash::Hash("speed"), 0.0f, GRAPH_NONE), 2.5f);
}

TEST_F(VZElementHub, DestroyedElementsAreFreedWhenTheOutermostWalkEnds)
{
    std::vector<std::string> log;
    SNamedTriggers every("every", &log);
    hub->RegisterTrigger(ID_EMPTY_KEY, &every.record);
    CElement* root = Make("scene");
    CElement* first = Make("group");
    CElement* next = Make("text");
    graph->Attach(first->GetID(), root->GetID());
    graph->Attach(next->GetID(), root->GetID());
    void* const id = first->GetID();
    // Two attribute triggers on one attribute: the first destroys the
    // element, the second must not hear of it.
    struct SKill
    {
        CElementHub* hub;
        int calls = 0;
    } kill{hub}, after{hub};
    CElementAttributeTrigger killer(
        [](CElement& e, const std::uint32_t&, void* k)
        {
            auto* self = static_cast<SKill*>(k);
            ++self->calls;
            self->hub->DestroyElement(e.GetID());
            self->hub->DestroyElement(e.GetID()); // its destruction is under way
            return true;
        },
        &kill);
    CElementAttributeTrigger counter(
        [](CElement&, const std::uint32_t&, void* k)
        {
            ++static_cast<SKill*>(k)->calls;
            return true;
        },
        &after);
    const std::uint32_t speed = CHash::Hash("speed");
    ASSERT_TRUE(hub->RegisterTrigger(TYPE_GROUP, speed, &killer));
    ASSERT_TRUE(hub->RegisterTrigger(TYPE_NODE, speed, &counter));
    // Whether the test heap still has the block the element lives in.
    const auto allocated = [&](const void* element)
    {
        const auto* at = static_cast<const unsigned char*>(element);
        return std::any_of(heap.live.begin(), heap.live.end(),
                           [&](const auto& block)
                           {
                               const auto* start = static_cast<const unsigned char*>(block.first);
                               return at >= start && at < start + block.second;
                           });
    };
    ASSERT_TRUE(allocated(first));
    {
        CElementHub::CWalk outer(*hub);
        {
            CElementHub::CWalk inner(*hub);
            first->Set(speed, 1.0f);
            EXPECT_EQ(kill.calls, 1);
            EXPECT_EQ(after.calls, 0);
            EXPECT_FALSE(hub->HasElement(id));
            EXPECT_EQ(hub->GetElement(id), nullptr);
            EXPECT_TRUE(first->IsDestroyed());
            hub->DestroyElement(id);
        }
        // Still readable, out of the tree, and it leads on to the sibling
        // it had.
        EXPECT_EQ(hub->GetDestroyedCount(), 1u);
        EXPECT_EQ(first->GetTypeInfo(), &s_GroupTypeInfo);
        EXPECT_EQ(first->GetNextSibling(), next);
        EXPECT_EQ(Children(root), (std::vector<CElement*>{next}));
        // A change to it runs no trigger.
        first->Set(speed, 2.0f);
        EXPECT_EQ(kill.calls + after.calls, 1);
        EXPECT_TRUE(allocated(first));
    }
    EXPECT_EQ(hub->GetDestroyedCount(), 0u);
    EXPECT_FALSE(allocated(first));
    EXPECT_EQ(log, (std::vector<std::string>{"create every scene", "create every group", "create every text",
                                             "destroy every group"}));
    // Without a walk, destruction frees at once.
    hub->DestroyElement(next->GetID());
    EXPECT_EQ(hub->GetDestroyedCount(), 0u);
    hub->UnregisterTrigger(TYPE_GROUP, speed, &killer);
    hub->UnregisterTrigger(TYPE_NODE, speed, &counter);
    hub->UnregisterTrigger(ID_EMPTY_KEY, &every.record);
}

// A creation trigger that destroys the new element: the hub answers no
// element rather than one that is gone.
TEST_F(VZElementHub, AnElementItsCreationTriggerDestroysIsNotReturned)
{
    CElementCreationTriggers undo;
    undo.m_pfnCreate = [](CElement& e, void* owner)
    { static_cast<CElementHub*>(owner)->DestroyElement(e.GetID()); };
    undo.m_pUserData = hub;
    hub->RegisterTrigger(TYPE_TEXT, &undo);
    EXPECT_EQ(Make("text"), nullptr);
    EXPECT_NE(Make("model"), nullptr);
    hub->UnregisterTrigger(TYPE_TEXT, &undo);
}

#ifndef NDEBUG
// A holder that still names an element when it is freed stops the program
// in builds with checks, under a walk or not.
TEST_F(VZElementHub, AHolderStillNamingAFreedElementStopsTheProgram)
{
    void* const kept = Make("group")->GetID();
    CElementHub::SHolder holder{[](void* const& id, void* held) { return id == *static_cast<void**>(held); },
                                const_cast<void**>(&kept), "the test's holder"};
    hub->RegisterHolder(&holder);
    EXPECT_DEATH(hub->DestroyElement(kept), "the test's holder still holds the destroyed element");
    EXPECT_DEATH(
        {
            CElementHub::CWalk walk(*hub);
            hub->DestroyElement(kept);
        },
        "the test's holder still holds");
    // A holder that lets go is not troubled.
    void* const other = Make("group")->GetID();
    hub->DestroyElement(other);
    EXPECT_FALSE(hub->HasElement(other));
    hub->UnregisterHolder(&holder);
}
#endif

} // namespace
