// Elements: reads along the parent chain and their owners, the keys that
// setting and removing report to the hub, removal down the tree, dirtying
// up it, copying one value from another element, and the child list.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VZTestHub.h"
#include "VZWalkMoves.h"
#include "ui/kernel/VZKernel_Element.h"

namespace
{

using namespace Vuzor;

const std::uint32_t kName = CHash::Hash("name");
const std::uint32_t kOpacity = CHash::Hash("opacity");

class VZElement : public VZTest::CHubFixture
{
protected:
    void Attach(CElement* child, CElement* parent)
    {
        ASSERT_TRUE(graph->Attach(child->GetID(), parent->GetID()));
    }
    // Every attribute trigger for an element of any type on attribute key.
    void Watch(std::uint32_t key)
    {
        triggers.push_back(std::make_unique<CElementAttributeTrigger>(&VZTest::STriggerLog::Record, &log));
        ASSERT_TRUE(hub->RegisterTrigger(TYPE_ELEMENT, key, triggers.back().get()));
    }
    VZTest::STriggerLog log;
    std::vector<std::unique_ptr<CElementAttributeTrigger>> triggers;
};

TEST_F(VZElement, ScalarReadsClimbOnlyInTheSceneGraph)
{
    CElement* parent = Make("node");
    CElement* child = Make("node");
    Attach(child, parent);
    parent->Set(kOpacity, 0.5f);

    EXPECT_EQ(child->Float(kOpacity, 1.0f, GRAPH_NONE), 1.0f);
    EXPECT_EQ(child->Float(kOpacity, 1.0f, GRAPH_SCENE), 0.5f);
    float value = 0;
    void* owner = nullptr;
    ASSERT_TRUE(child->Get(kOpacity, value, GRAPH_SCENE, owner));
    EXPECT_EQ(owner, parent->GetID());
    ASSERT_TRUE(child->Has(kOpacity, GRAPH_SCENE, owner));
    EXPECT_EQ(owner, parent->GetID());
    owner = nullptr;
    EXPECT_FALSE(child->Has(kOpacity, GRAPH_NONE, owner));
    EXPECT_EQ(owner, nullptr);

    // A declared attribute reports its code unset; an undeclared one climbs.
    const std::uint32_t custom = CHash::Hash("custom");
    parent->Set(custom, std::int32_t{3});
    EXPECT_EQ(child->GetType(kOpacity, GRAPH_NONE), static_cast<std::uint32_t>(VT_FLOAT));
    EXPECT_EQ(child->GetType(custom, GRAPH_NONE), 0u);
    EXPECT_EQ(child->GetType(custom, GRAPH_SCENE), static_cast<std::uint32_t>(VT_INT32));
    // A string, by name, from the parent.
    parent->Set(kName, TString("root"));
    EXPECT_EQ(child->String(kName, TString("none"), GRAPH_SCENE), "root");
    EXPECT_EQ(child->String(kName, TString("none"), GRAPH_NONE), "none");
}

TEST_F(VZElement, ArrayDefaultGettersClimbOnlyInTheSceneGraph)
{
    CElement* parent = Make("animationtrack");
    CElement* child = Make("animationtrack");
    Attach(child, parent);
    const std::int32_t times[2] = {0, 10};
    const float values[2] = {1, 2};
    const std::uint8_t bytes[2] = {3, 4};
    const std::uint32_t bytesKey = CHash::Hash("bytes");
    parent->Set(std::uint32_t{ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID}, times, 2);
    parent->Set(std::uint32_t{ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID}, values, 2);
    parent->Set(bytesKey, bytes, 2);

    const std::int32_t dInt[1] = {0};
    const float dFloat[1] = {0};
    const std::uint8_t dByte[1] = {0};
    EXPECT_EQ(child->Int32Array(ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID, 0, dInt, GRAPH_NONE), dInt);
    EXPECT_EQ(child->FloatArray(ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID, 4, dFloat, GRAPH_NONE), dFloat);
    EXPECT_EQ(child->UInt8Array(bytesKey, 0, dByte, GRAPH_NONE), dByte);
    EXPECT_EQ(child->Int32Array(ATTRIB_ANIMATIONTRACK_ATKEYTIME_ID, 0, dInt, GRAPH_SCENE)[1], 10);
    EXPECT_EQ(child->FloatArray(ATTRIB_ANIMATIONTRACK_ATKEYVALUE_ID, 4, dFloat, GRAPH_SCENE)[1], 2.0f);
    EXPECT_EQ(child->UInt8Array(bytesKey, 0, dByte, GRAPH_SCENE)[1], 4);
}

TEST_F(VZElement, SettingReportsTheConvertedKeyEveryTime)
{
    Watch(ATTRIB_ASSET_NAME_ID);
    Watch(kName);
    CElement* asset = Make("node");
    CElement* buffer = Make("buffer");
    asset->Set(kName, TString("a"));
    asset->Set(kName, TString("a")); // unchanged, still reported
    buffer->Set(kName, TString("b"));
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0], std::make_pair(asset, std::uint32_t{ATTRIB_ASSET_NAME_ID}));
    EXPECT_EQ(log.calls[1], std::make_pair(asset, std::uint32_t{ATTRIB_ASSET_NAME_ID}));
    EXPECT_EQ(log.calls[2], std::make_pair(buffer, kName));
    EXPECT_TRUE(asset->GetAttributeMap().GetAttrState(ATTRIB_ASSET_NAME_ID));
    EXPECT_EQ(buffer->GetAttributeMap().GetCustomAttributes().Count(), 1u);
}

TEST_F(VZElement, RemoveGoesDownOnlyThroughElementsThatHeldTheValue)
{
    // root(has) - a(has) - a1(has); root - b(no) - b1(has)
    CElement* root = Make("node");
    CElement* a = Make("node");
    CElement* a1 = Make("node");
    CElement* b = Make("node");
    CElement* b1 = Make("node");
    Attach(a, root);
    Attach(a1, a);
    Attach(b, root);
    Attach(b1, b);
    for (CElement* e : {root, a, a1, b1})
    {
        e->Set(std::uint32_t{ATTRIB_ELEMENT_GLOBALACTIVE_ID}, true);
    }
    Watch(ATTRIB_ELEMENT_GLOBALACTIVE_ID);

    b->Remove(ATTRIB_ELEMENT_GLOBALACTIVE_ID, GRAPH_SCENE);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(b1->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));

    root->Remove(ATTRIB_ELEMENT_GLOBALACTIVE_ID, GRAPH_SCENE);
    std::vector<CElement*> fired;
    for (auto& call : log.calls)
    {
        fired.push_back(call.first);
    }
    EXPECT_EQ(fired, (std::vector<CElement*>{root, a, a1}));
    EXPECT_TRUE(b1->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
    EXPECT_FALSE(a1->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));

    // Without a graph only the element itself.
    log.calls.clear();
    b1->Set(std::uint32_t{ATTRIB_ELEMENT_GLOBALACTIVE_ID}, true);
    b->Set(std::uint32_t{ATTRIB_ELEMENT_GLOBALACTIVE_ID}, true);
    log.calls.clear();
    b->Remove(ATTRIB_ELEMENT_GLOBALACTIVE_ID, GRAPH_NONE);
    EXPECT_EQ(log.calls.size(), 1u);
    EXPECT_TRUE(b1->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
}

TEST_F(VZElement, DirtyFiresUpTheAncestors)
{
    CElement* root = Make("scene");
    CElement* mid = Make("group");
    CElement* leaf = Make("text");
    Attach(mid, root);
    Attach(leaf, mid);
    Watch(kOpacity);
    Watch(ATTRIB_TRANSPARENT_OPACITY_ID);
    leaf->Dirty(kOpacity, GRAPH_SCENE);
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0].first, leaf);
    EXPECT_EQ(log.calls[1].first, mid);
    EXPECT_EQ(log.calls[2].first, root);
    EXPECT_EQ(log.calls[2].second, std::uint32_t{ATTRIB_TRANSPARENT_OPACITY_ID});
    log.calls.clear();
    leaf->Dirty(kOpacity, GRAPH_NONE);
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST_F(VZElement, SetAttributeFromCopiesTheEventParameter)
{
    CElement* event = Make("event");
    CElement* node = Make("node");
    Watch(ATTRIB_TRANSPARENT_OPACITY_ID);
    node->SetAttributeFrom(kOpacity, ATTRIB_EVENT_PARAM2_ID, *event);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(node->GetAttributeMap().Has(ATTRIB_TRANSPARENT_OPACITY_ID));

    event->Set(std::uint32_t{ATTRIB_EVENT_PARAM2_ID}, 0.75f);
    node->SetAttributeFrom(kOpacity, ATTRIB_EVENT_PARAM2_ID, *event);
    EXPECT_EQ(node->Float(kOpacity, 0.0f, GRAPH_NONE), 0.75f);
    EXPECT_EQ(log.calls.size(), 1u);
    // A custom target keeps the value type the parameter carries.
    const std::uint32_t label = CHash::Hash("label");
    event->Set(std::uint32_t{ATTRIB_EVENT_PARAM2_ID}, TString("go"));
    node->SetAttributeFrom(label, CHash::Hash("param2"), *event);
    EXPECT_EQ(node->GetType(label, GRAPH_NONE), static_cast<std::uint32_t>(VT_STRING));
    EXPECT_EQ(node->String(label, TString(), GRAPH_NONE), "go");
}

TEST_F(VZElement, ChildListOperations)
{
    CElement* p = Make("node");
    CElement* first = Make("node");
    CElement* second = Make("node");
    CElement* third = Make("node");
    CElement* c = Make("node");
    CElement* stranger = Make("node");
    // The list operations alone, without the graph.
    EXPECT_TRUE(p->InsertChildBefore(first, stranger)); // no children: first becomes the only one
    p->AddChild(second);
    p->AddChild(third);
    EXPECT_EQ(Children(p), (std::vector<CElement*>{first, second, third}));

    EXPECT_TRUE(p->InsertChildBefore(c, second));
    EXPECT_EQ(Children(p), (std::vector<CElement*>{first, c, second, third}));
    p->RemoveChild(c);
    EXPECT_TRUE(p->InsertChildBefore(c, first));
    EXPECT_EQ(Children(p), (std::vector<CElement*>{c, first, second, third}));
    p->RemoveChild(c);
    EXPECT_FALSE(p->InsertChildBefore(c, stranger));
    EXPECT_EQ(Children(p), (std::vector<CElement*>{first, second, third}));

    p->RemoveChild(second); // the middle one
    EXPECT_EQ(Children(p), (std::vector<CElement*>{first, third}));
    p->RemoveChild(third); // the last one
    EXPECT_EQ(Children(p), (std::vector<CElement*>{first}));
    p->RemoveChild(stranger); // not a child: nothing
    p->RemoveChild(first);    // the only one
    EXPECT_TRUE(Children(p).empty());
}

// The subtree walk keeps its way back up itself: at every depth (the first
// levels in place, deeper ones elsewhere) it visits each element once, in
// pre-order, goes on with the siblings of each level on the way up, and
// does not go below an element its visit declines.
TEST_F(VZElement, ASubtreeWalkVisitsEveryLevelOnItsWayBackUp)
{
    for (const int depth : {1, 15, 16, 17, 40})
    {
        SCOPED_TRACE(depth);
        // A chain of depth elements below root, each with a leaf after it.
        CElement* root = Make("node");
        std::vector<CElement*> expected{root};
        std::vector<CElement*> leaves;
        CElement* parent = root;
        for (int n = 0; n < depth; ++n)
        {
            CElement* link = Make("node");
            CElement* leaf = Make("node");
            Attach(link, parent);
            Attach(leaf, parent);
            expected.push_back(link);
            leaves.push_back(leaf);
            parent = link;
        }
        expected.insert(expected.end(), leaves.rbegin(), leaves.rend());
        std::vector<CElement*> visited;
        WalkSubtree(*root,
                    [&](CElement& e)
                    {
                        visited.push_back(&e);
                        return true;
                    });
        EXPECT_EQ(visited, expected);

        // Declining the first link leaves the whole chain below it out.
        visited.clear();
        WalkSubtree(*root,
                    [&](CElement& e)
                    {
                        visited.push_back(&e);
                        return &e == root;
                    });
        EXPECT_EQ(visited, (std::vector<CElement*>{root, expected[1], leaves[0]}));
    }
}

// A visit that moves an element, the one the walk is in or an ancestor of
// it, one already visited or one still to come: the walk then reaches
// every element that is in the subtree once it is over, each once, and
// none that the move took out of it. The tree: root{A{A1,A2},B{B1},M,T},
// and X{X1} and Y outside it.
TEST_F(VZElement, ASubtreeWalkReachesEachElementOnceWhateverAVisitMoves)
{
    struct SStep
    {
        const char* at;     // the visit that moves
        const char* moved;  // what it moves
        const char* parent; // where to
    };
    const struct
    {
        const char* what;
        std::vector<SStep> steps;
        const char* visited;
    } cases[] = {
        {"the ancestor the walk is in, to the end of the root's children", {{"A1", "A", "T"}}, "A A1 A2 B B1 M T root"},
        {"the ancestor the walk is in, below an element still to come", {{"A2", "A", "M"}}, "A A1 A2 B B1 M T root"},
        {"a visited element, below one still to come", {{"A2", "A1", "B"}}, "A A1 A2 B B1 M T root"},
        {"an element still to come, below a visited one", {{"A2", "M", "A1"}}, "A A1 A2 B B1 M T root"},
        {"an element still to come, out of the subtree", {{"A1", "B", "X"}}, "A A1 A2 M T root"},
        {"the element being visited, out of the subtree", {{"A1", "A1", "X"}}, "A A1 A2 B B1 M T root"},
        {"an element from outside, to a place still to come", {{"A1", "X1", "M"}}, "A A1 A2 B B1 M T X1 root"},
        {"an element from outside, to a place already passed", {{"A2", "X1", "A1"}}, "A A1 A2 B B1 M T X1 root"},
        // Still below the same parent, but now after the siblings still
        // to come.
        {"the element being visited, to the end of its own parent's children", {{"A", "A", "root"}}, "A A1 A2 B B1 M T root"},
        {"the ancestor the walk is in, to the end of its own parent's children", {{"A1", "A", "root"}}, "A A1 A2 B B1 M T root"},
        // An element added below one walked to its end, which then leaves
        // with it, to come back below one not visited, where the walk has
        // passed.
        {"an element added below a finished one, which comes back below a new one",
         {{"M", "X1", "A1"}, {"T", "A", "X"}, {"T", "X", "B"}},
         "A A1 A2 B B1 M T X X1 root"},
        // The same, the added element's turn coming while it is outside.
        {"an element added below a finished one, which is outside at its turn and comes back",
         {{"M", "X1", "A1"}, {"T", "A", "X"}, {"T", "Y", "B"}, {"Y", "A", "root"}},
         "A A1 A2 B B1 M T X1 Y root"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::map<std::string, CElement*> named;
        std::map<const CElement*, std::string> names;
        const auto add = [&](const char* name, const char* parent)
        {
            CElement* e = Make("node");
            named[name] = e;
            names[e] = name;
            if (parent != nullptr)
            {
                Attach(e, named.at(parent));
            }
        };
        add("root", nullptr);
        add("A", "root");
        add("A1", "A");
        add("A2", "A");
        add("B", "root");
        add("B1", "B");
        add("M", "root");
        add("T", "root");
        add("X", nullptr);
        add("X1", "X");
        add("Y", nullptr);
        std::vector<std::string> met;
        std::size_t done = 0; // the steps made, in order
        WalkSubtree(*named.at("root"),
                    [&](CElement& e)
                    {
                        met.push_back(names.at(&e));
                        while (done < c.steps.size() && names.at(&e) == c.steps[done].at)
                        {
                            Attach(named.at(c.steps[done].moved), named.at(c.steps[done].parent));
                            ++done;
                        }
                        return true;
                    });
        EXPECT_EQ(done, c.steps.size());
        EXPECT_EQ(VZTest::MetOnce(met), c.visited);
    }
}

// A visit that destroys an element around it: a destroyed element is not
// entered, and its children, roots now, are no longer part of the walk;
// everything else in the subtree is visited once. Run with the sanitizer,
// the walk reads nothing of an element once it is freed.
TEST_F(VZElement, ASubtreeWalkGoesOnPastWhatAVisitDestroys)
{
    const struct
    {
        const char* what;
        const char* at;        // the visit that destroys
        const char* destroyed; // what it destroys
        const char* visited;
    } cases[] = {
        {"the next sibling", "A1", "A2", "A A1 B B1 M a1 root"},
        {"the parent, on the walk's stack", "A1", "A", "A A1 B B1 M root"},
        {"the grandparent, on the walk's stack", "a1", "A", "A A1 B B1 M a1 root"},
        {"the element being visited", "A1", "A1", "A A1 A2 B B1 M root"},
        {"a child of the element being visited", "A1", "a1", "A A1 A2 B B1 M root"},
        {"the root the walk started from", "A1", "root", "A A1 root"},
        {"an element still to come, with a child", "A1", "B", "A A1 A2 M a1 root"},
        {"an element walked to its end", "B", "A", "A A1 A2 B B1 M a1 root"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::map<std::string, CElement*> named;
        std::map<void*, std::string> names;
        const auto add = [&](const char* name, const char* parent)
        {
            CElement* e = Make("node");
            named[name] = e;
            names[e->GetID()] = name;
            if (parent != nullptr)
            {
                Attach(e, named.at(parent));
            }
        };
        add("root", nullptr);
        add("A", "root");
        add("A1", "A");
        add("a1", "A1");
        add("A2", "A");
        add("B", "root");
        add("B1", "B");
        add("M", "root");
        void* const destroyed = named.at(c.destroyed)->GetID();
        std::vector<std::string> met;
        WalkSubtree(*named.at("root"),
                    [&](CElement& e)
                    {
                        EXPECT_FALSE(e.IsDestroyed());
                        met.push_back(names.at(e.GetID()));
                        if (met.back() == c.at)
                        {
                            hub->DestroyElement(destroyed);
                        }
                        return true;
                    });
        EXPECT_EQ(VZTest::MetOnce(met), c.visited);
        EXPECT_EQ(hub->GetElement(destroyed), nullptr);
        for (const auto& [id, name] : names)
        {
            hub->DestroyElement(id); // one not live is passed by
        }
    }
}

// A visit that, at every child it visits, moves an ancestor of it away and
// back, or it with the sibling before it, or brings in, sends out or
// destroys one around it: the walk visits each element in the subtree when
// it ends once (and none it had not reached when it left), in the tree of
// VZWalkMoves.h, taking steps in proportion to what it visits.
TEST_F(VZElement, ASubtreeWalkReachesEachElementOnceWhenEveryVisitMoves)
{
    using VZTest::EWalkMove;
    const std::string all = "G P Q c0 c1 c2 c3 c4 q0 root";
    const struct
    {
        EWalkMove move;
        const char* what;
        std::string visited;
    } cases[] = {
        {EWalkMove::AncestorAwayAndBack, "the parent away and back", all},
        {EWalkMove::GrandparentAwayAndBack, "the grandparent away and back", all},
        {EWalkMove::AncestorToEnd, "the grandparent to the end of its parent's children", all},
        {EWalkMove::WithBeforeToEnd, "it and the sibling before it to the end of their parent's", all},
        {EWalkMove::WithBeforeAwayAndBack, "it and the sibling before it away and back to their places", all},
        {EWalkMove::NextToFront, "the sibling after it to the front, before those visited", all},
        {EWalkMove::OutsiderToFront, "an element from outside to the front", all + " x0 x1 x2 x3 x4"},
        {EWalkMove::NextOut, "the sibling after it out of the subtree", "G P Q c0 c2 c4 q0 root"},
        {EWalkMove::DestroyBefore, "the sibling before it destroyed, the parent away and back", all},
        {EWalkMove::OutsiderBelowFinished, "an element from outside below the sibling before it",
         all + " x1 x2 x3 x4"},
        {EWalkMove::AncestorOutUntilQ0, "the parent out of the subtree, back when the walk is past it", all},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Five children for the names; a thousand for the cost, which
        // grew with the square of the children done when the walk went
        // back over them after each move.
        for (const int n : {5, 1000})
        {
            VZTest::CWalkMoves tree(*hub, *graph, c.move, n, [&](const char*) { return Make("node"); });
            std::vector<std::string> met;
            const std::uint64_t steps = ElementWalkSteps();
            WalkSubtree(tree.At("root"),
                        [&](CElement& e)
                        {
                            met.push_back(tree.Name(e.GetID()));
                            tree.Visited(e);
                            return true;
                        });
            const std::uint64_t cost = ElementWalkSteps() - steps;
            const std::string once = VZTest::MetOnce(met);
            if (n == 5)
            {
                EXPECT_EQ(once, c.visited);
            }
            EXPECT_LE(cost, 8 * met.size()) << met.size() << " visited";
        }
    }
}

} // namespace
