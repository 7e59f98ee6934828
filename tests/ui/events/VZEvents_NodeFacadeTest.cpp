/*
 * Tests the values a node derives from its place in the tree: transforms, opacity, activity and
 * bounding boxes. The first three are cached as attributes on the elements, and a trigger on the
 * attributes they depend on drops or dirties those caches down the subtree. The usual pattern is
 * to read a value so that it is cached, change an input higher up, check the cache attribute, and
 * read again. Boxes come from a model's buffer, as text or as binary vertex data, and are placed
 * by the transforms.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "VZEventsActivityWatch.h"
#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_SceneGraphContext.h"
#include "ui/kernel/VZTestHub.h"

using namespace Vuzor;

namespace
{

constexpr std::uint32_t K(int attribute)
{
    return static_cast<std::uint32_t>(attribute);
}

// The hub with the node facade's invalidation registered, as the scene
// graph context does.
class NodeFacade : public VZTest::CHubFixture
{
protected:
    void SetUp() override
    {
        CHubFixture::SetUp();
        for (const auto& t : CSceneGraphContext::s_NodeAttributes)
        {
            // A failed registration is fatal, so gtest skips the test body instead of running it
            // with some caches not being invalidated.
            ASSERT_TRUE(hub->RegisterTrigger(t.type, t.attribute, &trigger));
        }
    }
    CElement* Child(const char* type, CElement* parent)
    {
        CElement* e = Make(type);
        graph->Attach(e->GetID(), parent->GetID());
        return e;
    }
    // Takes the point by value, as Transform changes it in place. With true the translation counts
    // too: the origin comes out as (1, 2, 3) for a node at that position.
    static CVector3 Mapped(const CMatrix& m, CVector3 p)
    {
        p.Transform(m, true);
        return p;
    }
    CElementAttributeTrigger trigger{&CNodeFacade::OnAttribute, nullptr};
};

TEST_F(NodeFacade, TransformsAreCachedAndDirtiedDownTheTree)
{
    CElement* root = Make("node");
    CElement* child = Child("group", root);
    CElement* grandchild = Child("model", child);
    root->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1, 2, 3, 0});
    child->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{10, 0, 0, 0});
    EXPECT_TRUE(Mapped(CNodeFacade::GetGlobalTransform(*root), CVector3(0, 0, 0)) == CVector3(1, 2, 3));
    // The point (1, 0, 0) gains 10 from the child and (1, 2, 3) from the root, which makes (12, 2,
    // 3).
    EXPECT_TRUE(Mapped(CNodeFacade::GetGlobalTransform(*grandchild), CVector3(1, 0, 0)) ==
                CVector3(12, 2, 3));
    // The default handed over is the opposite of what is expected, here and in the checks below,
    // so a missing attribute fails instead of passing.
    EXPECT_FALSE(grandchild->Boolean(ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, true, GRAPH_NONE));

    root->Set(ATTRIB_NODE_SCALE_ID, _VECTOR4{2, 2, 2, 0});
    for (CElement* e : {root, child, grandchild})
    {
        EXPECT_TRUE(e->Boolean(ATTRIB_NODE_LOCALTRANSFORMDIRTY_ID, false, GRAPH_NONE));
        EXPECT_TRUE(e->Boolean(ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, false, GRAPH_NONE));
    }
    // (1 + 10) scaled by 2 about the root's origin, then moved by (1, 2, 3).
    EXPECT_TRUE(Mapped(CNodeFacade::GetGlobalTransform(*grandchild), CVector3(1, 0, 0)) ==
                CVector3(23, 2, 3));

    // A change that is not a dependency leaves the cache as it was.
    const CMatrix before = CNodeFacade::GetLocalTransform(*root);
    // Neither of these marks the transform dirty, although the rotation is worked out with them. A
    // change to them shows only once something else dirties the cache.
    root->Set(ATTRIB_NODE_ROTATIONORDER_ID, std::uint32_t{3});
    root->Set(ATTRIB_NODE_ORIENTATION_ID, std::uint32_t{1});
    EXPECT_FALSE(root->Boolean(ATTRIB_NODE_LOCALTRANSFORMDIRTY_ID, true, GRAPH_NONE));
    EXPECT_TRUE(CNodeFacade::GetLocalTransform(*root) == before);

    // An element that is no node has the identity as its global transform.
    EXPECT_TRUE(CNodeFacade::GetGlobalTransform(*Make("event")).IsIdentity());
}

TEST_F(NodeFacade, InvalidationWalksDeepAndWideSubtreesWithoutRecursion)
{
    // A chain 50,000 deep with a fan of siblings at its top, all cached.
    CElement* root = Make("node");
    // The middle child is an event, so that one branch leads through an element that is no node.
    CElement* fan[3] = {Child("node", root), Child("event", root), Child("node", root)};
    // Built upward: each new parent has no ancestors for Attach to check.
    CElement* leaf = Make("node");
    CElement* top = leaf;
    for (int n = 0; n < 50000; ++n)
    {
        CElement* parent = Make("node");
        graph->Attach(top->GetID(), parent->GetID());
        top = parent;
    }
    graph->Attach(top->GetID(), fan[2]->GetID());
    CElement* underEvent = Child("node", fan[1]);
    root->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 50.0f);
    // Three probes: a direct child, a node below the event, and the far end of the chain. Their
    // caches are planted by hand, so what disappears afterwards was removed by the invalidation.
    for (CElement* e : {fan[0], underEvent, leaf})
    {
        e->Set(ATTRIB_TRANSPARENT_GLOBALOPACITY_ID, 1.0f);
        e->Set(ATTRIB_NODE_LOCALTRANSFORMDIRTY_ID, false);
        e->Set(ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, false);
    }
    root->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 40.0f); // every cache below goes
    root->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1, 0, 0, 0});
    // Opacity, unlike transforms, is invalidated through the event as well.
    for (CElement* e : {fan[0], underEvent, leaf})
    {
        EXPECT_FALSE(e->GetAttributeMap().Has(ATTRIB_TRANSPARENT_GLOBALOPACITY_ID));
    }
    EXPECT_TRUE(leaf->Boolean(ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, false, GRAPH_NONE));
    EXPECT_TRUE(fan[0]->Boolean(ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, false, GRAPH_NONE));
    // Transforms do not reach below an element that is no node.
    EXPECT_FALSE(underEvent->Boolean(ATTRIB_NODE_GLOBALTRANSFORMDIRTY_ID, true, GRAPH_NONE));

    // The deep leaf's derived values, computed down the whole chain.
    EXPECT_FLOAT_EQ(CNodeFacade::GetOpacity(*leaf), 0.4f);
    EXPECT_TRUE(Mapped(CNodeFacade::GetGlobalTransform(*leaf), CVector3(0, 0, 0)) == CVector3(1, 0, 0));
    EXPECT_TRUE(CNodeFacade::GetActive(*leaf));
    // Under a parent that is no node, the chain starts from the identity.
    underEvent->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 3, 0, 0});
    // The root's x of 1 is missing here because the event cuts the transform chain, while the
    // root's opacity below still comes through.
    EXPECT_TRUE(Mapped(CNodeFacade::GetGlobalTransform(*underEvent), CVector3(0, 0, 0)) == CVector3(0, 3, 0));
    EXPECT_FLOAT_EQ(CNodeFacade::GetOpacity(*underEvent), 0.4f);
}

TEST_F(NodeFacade, LocalTransformTurnsAboutThePivot)
{
    CElement* node = Make("node");
    // A quarter turn under the node order (runtime z angle: x towards y).
    node->Set(ATTRIB_NODE_ROTATION_ID, _VECTOR4{0, 0, 1.5707963f, 0});
    node->Set(ATTRIB_NODE_PIVOT_ID, _VECTOR4{1, 0, 0, 0});
    const CMatrix m = CNodeFacade::GetLocalTransform(*node);
    // The pivot ends up at the origin, not back at its own place: (2, 0, 0) less the pivot is (1,
    // 0, 0), which the quarter turn takes to (0, 1, 0).
    EXPECT_TRUE(Mapped(m, CVector3(1, 0, 0)) == CVector3(0, 0, 0));
    EXPECT_TRUE(Mapped(m, CVector3(2, 0, 0)) == CVector3(0, 1, 0));
}

// Right-handed content (orientation 1): a turn of t about z under
// rotation order 0 is, worked through the axis-angle matrix and the
// order-12 Euler extraction with its y and z swapped, the angles (0, -t, 0).
TEST_F(NodeFacade, RightHandedRotationsAreRewrittenForTheNodeOrder)
{
    CElement* right = Make("node");
    // Set before the rotation, because the orientation by itself does not dirty a cached
    // transform.
    right->Set(ATTRIB_NODE_ORIENTATION_ID, std::uint32_t{1});
    right->Set(ATTRIB_NODE_ROTATION_ID, _VECTOR4{0, 0, 0.7f, 0});
    CElement* left = Make("node");
    left->Set(ATTRIB_NODE_ROTATION_ID, _VECTOR4{0, -0.7f, 0, 0});
    EXPECT_TRUE(CNodeFacade::GetLocalTransform(*right) == CNodeFacade::GetLocalTransform(*left));

    CEulerAngles angles{CVector3(0, 0, 0.7f), 0};
    CNodeFacade::ConvertFromRightToLeftOrientation(*right, angles);
    // The order is rewritten along with the angles; reading the new angles under the old order
    // would give another rotation.
    EXPECT_EQ(angles.m_ulOrder, CNodeFacade::NODE_ROTATION_ORDER);
    EXPECT_TRUE(angles.m_Angles == CVector3(0, -0.7f, 0));

    // An order code outside 0..5 leaves no rotation at all.
    right->Set(ATTRIB_NODE_ROTATIONORDER_ID, std::uint32_t{9});
    // The angles passed in still hold the earlier result, so the zeros must have been written by
    // this call.
    CNodeFacade::ConvertFromRightToLeftOrientation(*right, angles);
    EXPECT_TRUE(angles.m_Angles == CVector3(0, 0, 0));
}

TEST_F(NodeFacade, OpacityMultipliesDownAndStopsAtZero)
{
    CElement* parent = Make("material");
    CElement* group = Child("group", parent);
    parent->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 50.0f);
    group->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 50.0f);
    CElement* plain = Child("event", group); // not transparent: inherits
    // 50 percent of 50 percent is 0.25; after the parent goes to 100 the group's own half remains.
    EXPECT_FLOAT_EQ(CNodeFacade::GetOpacity(*group), 0.25f);
    EXPECT_FLOAT_EQ(CNodeFacade::GetOpacity(*plain), 0.25f);

    parent->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 100.0f); // drops the subtree's caches
    EXPECT_FALSE(group->GetAttributeMap().Has(ATTRIB_TRANSPARENT_GLOBALOPACITY_ID));
    EXPECT_FLOAT_EQ(CNodeFacade::GetOpacity(*group), 0.5f);

    CElement* other = Make("material");
    CElement* zero = Child("node", other);
    // A product with zero is settled, so the walk up can end here. Had it gone on, the parent
    // would hold a cached opacity.
    zero->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 0.0f);
    EXPECT_FLOAT_EQ(CNodeFacade::GetOpacity(*zero), 0.0f);
    EXPECT_FALSE(other->GetAttributeMap().Has(ATTRIB_TRANSPARENT_GLOBALOPACITY_ID)); // not consulted
}

TEST_F(NodeFacade, ActivityFollowsTimeActiveAndTheParents)
{
    CElement* parent = Make("node");
    CElement* child = Child("node", parent);
    CElement* grandchild = Child("model", child);
    EXPECT_TRUE(CNodeFacade::GetActive(*grandchild));
    child->Set(ATTRIB_ASSET_TIMEACTIVE_ID, false);
    // The cached activity is taken away by hand, so the next read has to work it out from the
    // time-active flag.
    child->Remove(ATTRIB_ELEMENT_GLOBALACTIVE_ID, GRAPH_SCENE);
    EXPECT_FALSE(CNodeFacade::GetActive(*child));
    EXPECT_FALSE(CNodeFacade::GetActive(*grandchild));

    child->Set(ATTRIB_ASSET_TIMEACTIVE_ID, true);
    parent->Set(ATTRIB_ELEMENT_ACTIVE_ID, false); // the trigger clears the subtree's cache
    EXPECT_FALSE(grandchild->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
    // An element's own flag cannot outweigh an inactive parent.
    grandchild->Set(ATTRIB_ELEMENT_ACTIVE_ID, true);
    EXPECT_FALSE(CNodeFacade::GetActive(*grandchild));
    EXPECT_FALSE(CNodeFacade::GetActive(*hub->CreateElement("customevent", 1)));

    CElement* root = Make("scene");
    CNodeFacade::SetActiveToDefault(*root);
    EXPECT_TRUE(root->Boolean(ATTRIB_ELEMENT_ACTIVE_ID, false, GRAPH_NONE));
    // A colour that was not set reads as zero in all four channels, alpha included.
    const _COLOR4 none = CNodeFacade::GetColor(*root, K(ATTRIB_SCENE_BACKGROUNDCOLOR_ID));
    EXPECT_EQ((std::vector<int>{none.r, none.g, none.b, none.a}), (std::vector<int>{0, 0, 0, 0}));
}

// A child whose parent caches the activity holds none of its own: switching
// it off or on still tells the observers of its activity, which read the
// new value.
TEST_F(NodeFacade, SwitchingAnElementWithoutItsOwnCacheTellsTheObserversOfItsActivity)
{
    VZTest::CActivityWatch seen(*hub, TYPE_TEXT);
    ASSERT_TRUE(seen.registered);
    CElement* layer = Make("layer");
    CElement* camera = Child("camera", layer);
    CElement* text = Child("text", layer);
    // Reading the camera's activity leaves the cache on the layer, their common parent, so the
    // text has none when it is switched.
    EXPECT_TRUE(CNodeFacade::GetActive(*camera));
    ASSERT_FALSE(text->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));

    text->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    ASSERT_FALSE(seen.values.empty());
    // Only the latest report is checked, since one switch may be reported more than once.
    EXPECT_FALSE(seen.values.back());
    text->Set(ATTRIB_ELEMENT_ACTIVE_ID, true);
    EXPECT_TRUE(seen.values.back());
    EXPECT_TRUE(layer->Boolean(ATTRIB_ELEMENT_GLOBALACTIVE_ID, false, GRAPH_NONE))
        << "the parent is left alone";
}

TEST_F(NodeFacade, TextBoxesAlign)
{
    struct SCase
    {
        unsigned char h, v;
        CVector3 min, max;
    };
    // Width 10 and height 4. Code 1 centres an axis, giving -5 to 5 and -2 to 2. Horizontal 0 runs
    // right from the origin and 2 ends at it; vertical 0 hangs below the origin and 2 stands on
    // it. Unknown codes fall back to horizontal 0 and vertical 2, as the row with 3 and 9 shows.
    const SCase cases[] = {{1, 1, {-5, -2, 0}, {5, 2, 0}},
                           {0, 0, {0, -4, 0}, {10, 0, 0}},
                           {2, 2, {-10, 0, 0}, {0, 4, 0}},
                           {3, 9, {0, 0, 0}, {10, 4, 0}}};
    for (const SCase& c : cases)
    {
        CBBox box;
        CNodeFacade::AlignBBoxXY(c.h, c.v, 10, 4, box);
        EXPECT_TRUE(box.m_Min == c.min) << int(c.h) << int(c.v);
        EXPECT_TRUE(box.m_Max == c.max) << int(c.h) << int(c.v);
    }
}

TEST_F(NodeFacade, ModelBoxesFromTextAndFromVertexData)
{
    CElement* buffer = Make("modelbuffer");
    CElement* model = Make("model");
    model->Set(ATTRIB_MODEL_MODELBUFREF_ID, buffer->GetID());
    // The count comes first, then eight fields for each vertex. Only the first three are the
    // position; the letters show that the other five are not needed as numbers.
    buffer->Set(ATTRIB_MODELBUFFER_MODELDATA_ID, TString("2 0 0 0 a b c d e 1 2 3 a b c d e"));
    CBBox box;
    ASSERT_TRUE(CNodeFacade::CalcModelBBox(*model, *hub, box));
    EXPECT_TRUE(box.m_Min == CVector3(0, 0, 0));
    EXPECT_TRUE(box.m_Max == CVector3(1, 2, 3));

    // A count beyond the data reads only the records present.
    struct SVertexData
    {
        std::uint32_t count;
        // The count claims 1000 vertices, but 68 bytes less 4 for the count leave room for two
        // records of 32 bytes. The box must come from those two alone.
        float records[2][8];
    } data{1000, {{-1, 4, 2, 9, 9, 9, 9, 9}, {3, -2, 0, 9, 9, 9, 9, 9}}};
    std::vector<std::uint8_t> bytes(sizeof data);
    std::memcpy(bytes.data(), &data, sizeof data);
    CElement* binary = Make("modelbuffer");
    binary->Set(ATTRIB_BUFFER_BUFFERDATA_ID, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // The result is stored on the buffer element as its box attributes rather than handed back.
    ASSERT_TRUE(ModelUtilsCalculateBBox(*binary, bytes.data(), bytes.size()));
    EXPECT_TRUE(CVector3(binary->Vector4(ATTRIB_MODELBUFFER_BOXMIN_ID, {}, GRAPH_NONE)) ==
                CVector3(-1, -2, 0));
    EXPECT_TRUE(CVector3(binary->Vector4(ATTRIB_MODELBUFFER_BOXMAX_ID, {}, GRAPH_NONE)) == CVector3(3, 4, 2));
    EXPECT_FALSE(ModelUtilsCalculateBBox(*binary, bytes.data(), 3)); // no room for the count

    // The same for a text that promises more vertices than it holds.
    CElement* shortText = Make("modelbuffer");
    // Nine vertices are promised, but only one record is complete. The trailing 8 starts a second
    // one and must be ignored, or the maximum x would be 8 instead of 5.
    ASSERT_TRUE(ModelUtilsCalculateBBox(*shortText, TString("9 5 6 7 0 0 0 0 0 8")));
    EXPECT_TRUE(CVector3(shortText->Vector4(ATTRIB_MODELBUFFER_BOXMAX_ID, {}, GRAPH_NONE)) ==
                CVector3(5, 6, 7));
    EXPECT_FALSE(ModelUtilsCalculateBBox(*shortText, TString("")));
}

TEST_F(NodeFacade, AnInactiveModelStillGivesItsChildrensBox)
{
    CElement* buffer = Make("modelbuffer");
    buffer->Set(ATTRIB_MODELBUFFER_MODELDATA_ID, TString("1 1 1 1 0 0 0 0 0"));
    CElement* parent = Make("model");
    parent->Set(ATTRIB_MODEL_MODELBUFREF_ID, buffer->GetID());
    parent->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    parent->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{10, 0, 0, 0});
    CElement* child = Child("model", parent);
    // Both models share one buffer with the single vertex (1, 1, 1), and the child has no position
    // of its own, so the parent's 10 puts its point at (11, 1, 1).
    child->Set(ATTRIB_MODEL_MODELBUFREF_ID, buffer->GetID());
    CBBox box;
    EXPECT_TRUE(CNodeFacade::CalcBBox(*parent, true, *hub, box));
    EXPECT_TRUE(box.m_Min == CVector3(11, 1, 1));
    EXPECT_TRUE(box.m_Max == CVector3(11, 1, 1));
    CBBox none;
    // Without the children nothing is left: the inactive parent adds no box of its own, and the
    // result stays empty.
    EXPECT_FALSE(CNodeFacade::CalcBBox(*parent, false, *hub, none));
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace
