/*
 * Builds element trees on a hub, runs the scene graph's update and compares the list of active
 * elements with what should be in it. Most tests follow one path: attach elements, name the root
 * to the scene messenger, call Update and read the list up to its terminator. The later ones
 * register triggers on attributes that the update itself stores, so that a handler can move or
 * destroy elements while the walk is under way. Such handlers get their state through a plain
 * pointer, and the triggers are taken off again before that state goes out of scope. One test
 * hands lists directly to the traverser and checks which records it calls.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/kernel/VZKernel_ElementTraverser.h"
#include "ui/kernel/VZKernel_SceneGraph.h"
#include "VZTestHub.h"
#include "VZWalkMoves.h"

using namespace Vuzor;

namespace
{

// The scene holds on to the hub, so it is created after the hub is set up and deleted before the
// hub is released. Setting the pointer to null makes a second delete harmless.
class SceneGraph : public VZTest::CHubFixture
{
protected:
    void SetUp() override
    {
        CHubFixture::SetUp();
        scene = new CSceneGraph(*hub);
    }
    void ReleaseAll() override
    {
        delete scene;
        scene = nullptr;
        CHubFixture::ReleaseAll();
    }
    // A new child goes behind its siblings, so the order of the calls is the order in which the
    // tests expect the list.
    CElement* Child(const char* type, CElement* parent)
    {
        CElement* e = Make(type);
        scene->Attach(e->GetID(), parent->GetID());
        return e;
    }
    // The active list up to its terminator, which must be there.
    std::vector<void*> Active()
    {
        const TElementIDVector& list = scene->GetSceneMessenger().GetActiveElements();
        const unsigned long count = scene->GetSceneMessenger().GetActiveCount();
        // Strictly less, because the slot at index count must exist to hold the terminator.
        EXPECT_LT(count, list.size());
        EXPECT_EQ(list[count], ID_NONE);
        // Returns a copy, so a result stays valid when a later update rewrites the list.
        return std::vector<void*>(list.begin(), list.begin() + static_cast<long>(count));
    }
    static std::vector<void*> Ids(std::initializer_list<CElement*> elements)
    {
        std::vector<void*> ids;
        for (CElement* element : elements)
        {
            ids.push_back(element->GetID());
        }
        return ids;
    }
    CSceneGraph* scene = nullptr;
};

TEST_F(SceneGraph, ListsActiveElementsInPreOrderAndInactiveOnesHideTheirSubtrees)
{
    CElement* root = Make("scene");
    CElement* a = Child("group", root);
    CElement* a1 = Child("model", a);
    CElement* a2 = Child("text", a);
    CElement* b = Child("group", root);
    CElement* b1 = Child("model", b);
    CElement* c = Child("node", root);
    scene->GetSceneMessenger().SetRoot(root->GetID());
    scene->Update();
    EXPECT_EQ(Active(), Ids({root, a, a1, a2, b, b1, c}));

    // b1 is switched on in its own right and must still be missing from the list, because its
    // parent is off.
    b->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    b1->Set(ATTRIB_ELEMENT_ACTIVE_ID, true);
    // A window in the parent's time: the scene's clock, which runs on the
    // global time.
    c->Set(ATTRIB_ASSET_TIMEOFFSET_ID, std::int32_t{5000});
    scene->Update();
    EXPECT_EQ(Active(), Ids({root, a, a1, a2}));
    // 6000 lies past c's start at 5000. Before this call the scene's time had not reached it, so c
    // was left out.
    scene->GetSceneMessenger().SetGlobalTime(6000);
    scene->Update();
    EXPECT_EQ(Active(), Ids({root, a, a1, a2, c}));

    root->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    scene->Update();
    EXPECT_TRUE(Active().empty());
    root->Set(ATTRIB_ELEMENT_ACTIVE_ID, true);
    // The root is active again here, so the empty list is due to the missing time alone.
    scene->GetSceneMessenger().SetGlobalTime(CSceneMessenger::NO_TIME);
    scene->Update();
    EXPECT_TRUE(Active().empty());
}

TEST_F(SceneGraph, ActivityIsCachedOnlyWhereNoAncestorHoldsIt)
{
    CElement* root = Make("scene");
    CElement* child = Child("node", root);
    scene->GetSceneMessenger().SetRoot(root->GetID());
    scene->Update();
    // The child is finished first; nothing above it holds a value yet.
    EXPECT_TRUE(child->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
    // Elements are finished from the bottom up. The child stored its value while the root had
    // none, and then the root stored its own.
    EXPECT_TRUE(root->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));

    CElement* late = Child("node", root);
    scene->Update();
    // The root still holds its value from the first update, so the late child finds an ancestor
    // that has one and stores nothing itself.
    EXPECT_FALSE(late->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
}

TEST_F(SceneGraph, ListsBeyondAThousandElementsGrowAndStayTerminated)
{
    CElement* root = Make("group");
    // Creation order is also pre-order here: the chain hangs from the root's first child and is
    // listed to its end before the siblings that were added later. With the root that makes 2501
    // entries.
    std::vector<void*> expected{root->GetID()};
    CElement* parent = root;
    for (int n = 0; n < 2500; ++n)
    {
        // Half a deep chain, half siblings: depth and breadth both beyond
        // one block of slots.
        CElement* e = Child("node", n < 1250 ? parent : root);
        if (n < 1250)
        {
            parent = e;
        }
        expected.push_back(e->GetID());
    }
    scene->GetSceneMessenger().SetRoot(root->GetID());
    scene->Update();
    EXPECT_EQ(Active(), expected);
    scene->Update(); // the same again on the grown list
    EXPECT_EQ(Active(), expected);
}

// The traverser calls a plain function with a user pointer. Record turns that pointer back into
// the log and keeps each call in order.
struct STraverseLog
{
    std::vector<std::pair<ETraverseType, CElement*>> calls;
    static void Record(ETraverseType type, CElement& element, void* log)
    {
        static_cast<STraverseLog*>(log)->calls.emplace_back(type, &element);
    }
};

TEST_F(SceneGraph, TraverserCallsRecordsForExactTypesInListOrder)
{
    CElementTraverser traverser;
    STraverseLog log;
    CElementTraverseTriggers record;
    // The record pairs the function with its data. It is registered by address, and the same
    // address is what removes it later.
    record.m_pfnTraverse = &STraverseLog::Record;
    record.m_pUserData = &log;
    CElementTraverser::TObserverTypes types;
    types.push_back(TYPE_BEHAVIOR);
    types.push_back(TYPE_CONTRACT);
    ASSERT_TRUE(traverser.RegisterTraverse(TRAVERSE_1, types, &record));

    CElement* s = Make("scene");
    CElement* behavior = Make("behavior");
    CElement* contract = Make("contract");
    CElement* node = Make("node");
    TElementIDVector ids;
    for (CElement* e : {s, behavior, contract, node})
    {
        ids.push_back(e->GetID());
    }
    ids.push_back(ID_NONE);
    ids.push_back(behavior->GetID()); // after the terminator: never visited
    traverser.Traverse(ids, *hub);
    // The scene and the node are passed by, since no record was registered for their types. The
    // behavior comes up once, although its id is also behind the terminator.
    EXPECT_EQ(log.calls, (decltype(log.calls){{TRAVERSE_1, behavior}, {TRAVERSE_1, contract}}));

    log.calls.clear();
    TElementIDVector startsWithEnd;
    startsWithEnd.push_back(ID_NONE);
    startsWithEnd.push_back(behavior->GetID());
    // A terminator in the first slot means an empty list, even with a live element behind it.
    traverser.Traverse(startsWithEnd, *hub);
    EXPECT_TRUE(log.calls.empty());

    traverser.UnregisterTraverse(TRAVERSE_1, types, &record);
    for (std::uint32_t hash : types)
    {
        // Removing the last record empties the bucket but leaves it in place, so the lookup still
        // finds it.
        ASSERT_NE(traverser.GetBucket(TRAVERSE_1, hash), nullptr);
        EXPECT_TRUE(traverser.GetBucket(TRAVERSE_1, hash)->empty());
    }
    traverser.Traverse(ids, *hub);
    EXPECT_TRUE(log.calls.empty());
}

} // namespace

namespace
{

// A tree as deep as a file may make it: the walk and the activity cache
// must not recurse once per level.
TEST_F(SceneGraph, AVeryDeepChainIsWalkedWithoutRecursion)
{
    constexpr int kDepth = 50000;
    std::vector<void*> chain; // leaf first
    CElement* top = Make("node");
    chain.push_back(top->GetID());
    for (int n = 1; n < kDepth; ++n)
    {
        // Built upward: each new parent has no ancestors to check.
        CElement* parent = Make("node");
        // The subtree built so far is hung below the new parent, so the last element made is the
        // root.
        ASSERT_TRUE(scene->Attach(top->GetID(), parent->GetID()));
        top = parent;
        chain.push_back(top->GetID());
    }
    scene->GetSceneMessenger().SetRoot(top->GetID());
    scene->Update();
    const std::vector<void*> active = Active();
    ASSERT_EQ(active.size(), chain.size());
    // The chain was noted leaf first and the list starts at the root, so the ends are compared
    // crosswise.
    EXPECT_EQ(active.front(), chain.back());
    EXPECT_EQ(active.back(), chain.front());
    // The leaf is the first to be finished. False is the fallback, so true shows that a value
    // really was stored on it.
    EXPECT_TRUE(hub->GetElement(chain.front())->Boolean(ATTRIB_ELEMENT_GLOBALACTIVE_ID, false, GRAPH_NONE));
}

// A change handler the update runs (here, of the activity it caches on A1
// after A1's children) moves an element: A, whose children the update is
// in, to the end of the root's children or of its own parent's; or B, which
// the root's frame would visit next, below A2. The update still lists every active element
// once; I, switched off and met before the move, still hides I1 when the
// update goes through the tree again; and the root, finished once, caches
// its activity as an update without a move does.
TEST_F(SceneGraph, AHandlerThatMovesAnElementDuringTheUpdateLeavesEachListedOnce)
{
    // Handed to the handler as its user data. The run count limits the handler to a single move,
    // even if the activity of the same element is stored again afterwards.
    struct SMove
    {
        CSceneGraph* scene;
        CElement* at; // whose cached activity moves
        CElement* moved;
        CElement* parent;
        int runs = 0;
    };
    // The expected names are in sorted order, capitals before small letters, and not in list
    // order: the root is listed first but named last. What is compared is which elements were
    // listed, each once.
    const struct
    {
        const char* what;
        const char* at;
        const char* moved;
        const char* parent;
        const char* listed;
    } cases[] = {
        {"the ancestor the update is in, to the end of the root's children", "A1", "A", "T", "A A1 A2 B M T root"},
        {"the root's next child, below an element still to come", "A1", "B", "A2", "A A1 A2 B M T root"},
        {"the root's next child, below an element passed", "A1", "B", "A1", "A A1 A2 B M T root"},
        {"the ancestor the update is in, to the end of its own parent's children", "A1", "A", "root",
         "A A1 A2 B M T root"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::map<std::string, CElement*> named;
        named["root"] = Make("scene");
        for (const auto& [name, parent] : std::vector<std::pair<const char*, const char*>>{{"I", "root"},
                                                                                           {"I1", "I"},
                                                                                           {"A", "root"},
                                                                                           {"A1", "A"},
                                                                                           {"A2", "A"},
                                                                                           {"B", "root"},
                                                                                           {"M", "root"},
                                                                                           {"T", "root"}})
        {
            // Parents stand before their children in the table, because at() throws for a name
            // that has not been made yet.
            named[name] = Child("group", named.at(parent));
        }
        named.at("I")->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
        named.at("I1")->Set(ATTRIB_ELEMENT_ACTIVE_ID, true);
        SMove move{scene, named.at(c.at), named.at(c.moved), named.at(c.parent)};
        // The lambda captures nothing, so it can serve as a plain function pointer. All it needs
        // arrives through the last argument, here the address of move.
        CElementAttributeTrigger trigger(
            [](CElement& e, const std::uint32_t&, void* data)
            {
                auto& m = *static_cast<SMove*>(data);
                if (m.runs == 0 && &e == m.at)
                {
                    ++m.runs;
                    m.scene->Attach(m.moved->GetID(), m.parent->GetID());
                }
                return true;
            },
            &move);
        // Registered for the base type, yet it must run for groups and the scene too.
        ASSERT_TRUE(hub->RegisterTrigger(TYPE_ELEMENT, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &trigger));
        scene->GetSceneMessenger().SetRoot(named.at("root")->GetID());
        // The update stores A1's activity once A1's children are done. That store runs the
        // handler, so Attach rearranges the tree while the walk is still inside it.
        scene->Update();
        hub->UnregisterTrigger(TYPE_ELEMENT, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &trigger);
        std::map<void*, std::string> names;
        for (const auto& [name, e] : named)
        {
            names[e->GetID()] = name;
        }
        std::vector<std::string> met;
        for (void* id : Active())
        {
            met.push_back(names.at(id));
        }
        EXPECT_EQ(VZTest::MetOnce(met), c.listed);
        // Without this a case could pass although its handler never ran and nothing moved.
        EXPECT_GT(move.runs, 0);
        EXPECT_TRUE(named.at("root")->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
        EXPECT_FALSE(named.at("I")->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
        for (auto& [name, e] : named)
        {
            // The cases share one hub, so each clears its elements away before the next builds its
            // own tree.
            hub->DestroyElement(e->GetID());
        }
    }
}

// The handler of the last activity the update caches, the root's, once its
// stack is empty, moves an element from outside below it: listed too.
TEST_F(SceneGraph, AnElementMovedInByTheLastHandlerIsListed)
{
    struct SMove
    {
        CSceneGraph* scene;
        CElement* root;
        CElement* moved;
        int runs = 0;
    };
    CElement* root = Make("scene");
    // Has no parent and is therefore not reachable from the root when the update starts.
    CElement* outside = Make("group");
    SMove move{scene, root, outside};
    CElementAttributeTrigger trigger(
        [](CElement& e, const std::uint32_t&, void* data)
        {
            auto& m = *static_cast<SMove*>(data);
            // The root's activity is stored last, after those of its children, so by now nothing
            // is left to visit. The update has to look again to find the element that has just
            // arrived.
            if (m.runs == 0 && &e == m.root)
            {
                ++m.runs;
                m.scene->Attach(m.moved->GetID(), m.root->GetID());
            }
            return true;
        },
        &move);
    ASSERT_TRUE(hub->RegisterTrigger(TYPE_ELEMENT, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &trigger));
    scene->GetSceneMessenger().SetRoot(root->GetID());
    scene->Update();
    hub->UnregisterTrigger(TYPE_ELEMENT, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &trigger);
    EXPECT_EQ(move.runs, 1);
    EXPECT_EQ(Active(), Ids({root, outside}));
}

// A handler of the activity cached after an element's children that
// destroys an element around it: the update goes on past it, lists nothing
// below it that it had not listed, and never caches on what is gone.
TEST_F(SceneGraph, AnUpdateGoesOnPastWhatAHandlerDestroys)
{
    // The victim is kept as an id and not as a pointer, since it is looked up again after it has
    // been destroyed.
    struct SDestroy
    {
        CElementHub* hub;
        CElement* at;
        void* destroyed;
        int runs = 0;
    };
    // What was listed before the destruction stays listed, even the victim itself. Destroying A
    // drops only A2, which was still to come below it; destroying the root drops A2, B, B1 and M;
    // destroying B takes B1 with it.
    const struct
    {
        const char* what;
        const char* destroyed; // at the caching of A1's activity
        const char* listed;
    } cases[] = {
        {"the next sibling", "A2", "A A1 B B1 M a1 root"},
        {"the parent, on the update's stack", "A", "A A1 B B1 M a1 root"},
        {"the element whose activity is cached", "A1", "A A1 A2 B B1 M a1 root"},
        {"the root the update started from", "root", "A A1 a1 root"},
        {"an element still to come, with a child", "B", "A A1 A2 M a1 root"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::map<std::string, CElement*> named;
        named["root"] = Make("scene");
        for (const auto& [name, parent] : std::vector<std::pair<const char*, const char*>>{{"A", "root"},
                                                                                           {"A1", "A"},
                                                                                           {"a1", "A1"},
                                                                                           {"A2", "A"},
                                                                                           {"B", "root"},
                                                                                           {"B1", "B"},
                                                                                           {"M", "root"}})
        {
            named[name] = Child("group", named.at(parent));
        }
        std::map<void*, std::string> names;
        for (const auto& [name, e] : named)
        {
            // The ids are collected before the update, while every element can still be asked for
            // its own.
            names[e->GetID()] = name;
        }
        SDestroy destroy{hub, named.at("A1"), named.at(c.destroyed)->GetID()};
        CElementAttributeTrigger trigger(
            [](CElement& e, const std::uint32_t&, void* data)
            {
                auto& d = *static_cast<SDestroy*>(data);
                // The update must not store an activity on an element that is already gone, so the
                // handler should never be given one.
                EXPECT_FALSE(e.IsDestroyed());
                if (d.runs == 0 && &e == d.at)
                {
                    ++d.runs;
                    d.hub->DestroyElement(d.destroyed);
                }
                return true;
            },
            &destroy);
        ASSERT_TRUE(hub->RegisterTrigger(TYPE_ELEMENT, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &trigger));
        scene->GetSceneMessenger().SetRoot(named.at("root")->GetID());
        scene->Update();
        hub->UnregisterTrigger(TYPE_ELEMENT, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &trigger);
        EXPECT_EQ(destroy.runs, 1);
        std::vector<std::string> listed;
        for (void* id : Active())
        {
            listed.push_back(names.at(id));
        }
        EXPECT_EQ(VZTest::MetOnce(listed), c.listed);
        EXPECT_EQ(hub->GetElement(destroy.destroyed), nullptr);
        // Goes through the saved ids, because some of the pointers in named no longer lead to a
        // live element.
        for (const auto& [id, name] : names)
        {
            hub->DestroyElement(id); // one not live is passed by
        }
    }
}

// The forms of VZWalkMoves.h made at the update of every component c (its
// clock stored, which runs the handler): the update lists each element in
// the tree when it ends once (and none it had not reached when it left),
// in steps in proportion to what it lists.
TEST_F(SceneGraph, AnUpdateListsEachElementOnceWhenEveryElementMoves)
{
    using VZTest::EWalkMove;
    const std::string all = "G P Q c0 c1 c2 c3 c4 q0 root";
    // The lists are for five components. With NextOut, c0 throws out c1 and c2 throws out c3
    // before either is reached, which leaves c0, c2 and c4. The outsider cases add the x elements
    // that were brought in.
    const struct
    {
        EWalkMove move;
        const char* what;
        std::string listed;
    } cases[] = {
        {EWalkMove::AncestorAwayAndBack, "the parent away and back", all},
        {EWalkMove::GrandparentAwayAndBack, "the grandparent away and back", all},
        {EWalkMove::AncestorToEnd, "the grandparent to the end of its parent's children", all},
        {EWalkMove::WithBeforeToEnd, "it and the sibling before it to the end of their parent's", all},
        {EWalkMove::WithBeforeAwayAndBack, "it and the sibling before it away and back to their places", all},
        {EWalkMove::NextToFront, "the sibling after it to the front, before those listed", all},
        {EWalkMove::OutsiderToFront, "an element from outside to the front", all + " x0 x1 x2 x3 x4"},
        {EWalkMove::NextOut, "the sibling after it out of the tree", "G P Q c0 c2 c4 q0 root"},
        {EWalkMove::DestroyBefore, "the sibling before it destroyed, the parent away and back", all},
        {EWalkMove::OutsiderBelowFinished, "an element from outside below the sibling before it",
         all + " x1 x2 x3 x4"},
        {EWalkMove::AncestorOutUntilQ0, "the parent out of the tree, back when the update is past it", all},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The small tree is checked by name. The large one is there for the cost, as a walk that
        // starts over at each move shows only when there are many of them.
        for (const int n : {5, 1000})
        {
            VZTest::CWalkMoves tree(
                *hub, *scene, c.move, n,
                [&](const char* role)
                {
                    const std::string r = role;
                    // Only the leaves are components, and the trigger below is registered for that
                    // type, so the groups and the root do not set off moves.
                    return Make(r == "root" ? "scene" : r == "leaf" ? "component" : "group");
                });
            CElementAttributeTrigger trigger(
                [](CElement& e, const std::uint32_t&, void* data)
                {
                    // Runs each time the update stores a component's clock, and lets the tree make
                    // the move that belongs to this element.
                    static_cast<VZTest::CWalkMoves*>(data)->Visited(e);
                    return true;
                },
                &tree);
            ASSERT_TRUE(hub->RegisterTrigger(TYPE_COMPONENT, ATTRIB_TIMECONTEXT_TIME_ID, &trigger));
            scene->GetSceneMessenger().SetRoot(tree.At("root").GetID());
            // The step counter keeps running across updates, so the cost is the difference between
            // two readings. The second is taken directly after the update, before anything else
            // can add to it.
            const std::uint64_t steps = ElementWalkSteps();
            scene->Update();
            const std::uint64_t cost = ElementWalkSteps() - steps;
            hub->UnregisterTrigger(TYPE_COMPONENT, ATTRIB_TIMECONTEXT_TIME_ID, &trigger);
            std::vector<std::string> listed;
            for (void* id : Active())
            {
                listed.push_back(tree.Name(id));
            }
            const std::string once = VZTest::MetOnce(listed);
            if (n == 5)
            {
                EXPECT_EQ(once, c.listed);
            }
            // Allows eight steps per listed element, about 8000 for a thousand components. A walk
            // that went back to the front at every move would need on the order of 1000 * 1000
            // steps and fail clearly.
            EXPECT_LE(cost, 8 * listed.size()) << listed.size() << " listed";
        }
    }
}

} // namespace
