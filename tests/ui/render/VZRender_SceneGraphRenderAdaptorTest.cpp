// The render adaptor: the tree a streamed presentation becomes, its layers
// and their cameras, lights on their parent's node, showing and hiding,
// deleting and flushing.
#include <algorithm>
#include <vector>

#include "VZRenderFixture.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_Geometry.h"
#include "scenegraph/main/NiMain_PointLight.h"

namespace VZTest
{
namespace
{

using VZRenderAdaptor = VZRender;

TEST_F(VZRenderAdaptor, LayersTakeTheFirstCameraBuiltBelowThem)
{
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* outside = Add("camera", scene);
    CElement* front = Add("layer", scene);
    CElement* group = Add("group", front);
    CElement* first = Add("camera", group);
    CElement* second = Add("camera", front);
    CElement* back = Add("layer", scene);
    Stream();

    ASSERT_EQ(adaptor->GetLayerCount(), 2u);
    EXPECT_EQ(adaptor->GetLayerRoot(0), Object<NiNode>(front));
    EXPECT_EQ(adaptor->GetLayerRoot(1), Object<NiNode>(back));
    // Depth first: the camera in the group is built before its uncle.
    EXPECT_EQ(adaptor->GetLayerActiveCamera(0), Object<NiCamera>(first, ATTRIB_NIFCAMERA_ID));
    EXPECT_NE(Object<NiCamera>(second, ATTRIB_NIFCAMERA_ID), nullptr);
    EXPECT_EQ(adaptor->GetLayerActiveCamera(1), nullptr) << "a layer without camera is not drawn";
    EXPECT_NE(Object<NiCamera>(outside, ATTRIB_NIFCAMERA_ID), nullptr) << "built, but no layer's";

    // The tree: the scene's node under the root, the layers under it, the
    // camera's node (not the camera) under the group.
    NiNode* sceneNode = Object<NiNode>(scene);
    ASSERT_NE(sceneNode, nullptr);
    EXPECT_EQ(sceneNode->GetParent(), adaptor->GetSceneRoot());
    EXPECT_EQ(Object<NiNode>(front)->GetParent(), sceneNode);
    EXPECT_EQ(Object<NiNode>(first)->GetParent(), Object<NiNode>(group));
    EXPECT_EQ(Object<NiCamera>(first, ATTRIB_NIFCAMERA_ID)->GetParent(), nullptr);
    EXPECT_EQ(adaptor->GetPresentationCount(), 1u);
}

TEST_F(VZRenderAdaptor, EachPresentationTakesItsOwnLayersAway)
{
    CPresentation* a = Begin("a");
    CElement* rootA = Add("scene", nullptr);
    Add("layer", rootA);
    Stream();
    CPresentation* b = Begin("b");
    CElement* rootB = Add("scene", nullptr);
    CElement* layerB = Add("layer", rootB);
    Add("camera", layerB);
    Stream();
    ASSERT_EQ(adaptor->GetLayerCount(), 2u);
    EXPECT_EQ(adaptor->GetLayer(0).m_pPresentation, a);
    EXPECT_EQ(adaptor->GetLayer(1).m_pPresentation, b);

    NiNodePtr kept = Object<NiNode>(layerB);
    kernel->DeletePresentation(a);
    ASSERT_EQ(adaptor->GetLayerCount(), 1u);
    EXPECT_EQ(adaptor->GetLayerRoot(0), kept);
    EXPECT_NE(adaptor->GetLayerActiveCamera(0), nullptr);
    EXPECT_EQ(adaptor->GetSceneRoot()->GetChildCount(), 1u);
    EXPECT_EQ(adaptor->GetPresentationCount(), 1u);

    // Flushing takes every object out but keeps the presentation listed;
    // deleting it afterwards finds nothing more to free.
    adaptor->FlushResources();
    EXPECT_EQ(adaptor->GetLayerCount(), 0u);
    EXPECT_EQ(NifLink::Get(*rootB, ATTRIB_NIFNODE_ID), nullptr);
    EXPECT_EQ(kept->GetRefCount(), 1u) << "only this test still holds the layer's node";
    kernel->DeletePresentation(b);
    EXPECT_EQ(adaptor->GetPresentationCount(), 0u);
    EXPECT_EQ(adaptor->GetSceneRoot()->GetChildCount(), 0u);
}

TEST_F(VZRenderAdaptor, AnInactivePresentationIsCulledAndKeepsItsLayers)
{
    CPresentation* p = Begin();
    CElement* scene = Add("scene", nullptr);
    Add("layer", scene);
    Stream(false);
    NiNode* node = Object<NiNode>(scene);
    EXPECT_TRUE(node->GetAppCulled());
    kernel->ActivatePresentation(p, true);
    EXPECT_FALSE(node->GetAppCulled());
    kernel->ActivatePresentation(p, false);
    EXPECT_TRUE(node->GetAppCulled());
    EXPECT_EQ(adaptor->GetLayerCount(), 1u);
}

TEST_F(VZRenderAdaptor, ALightLightsItsParentsNodeAndIsNotDrawn)
{
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* group = Add("group", scene);
    CElement* light = Add("light", group);
    light->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1, 2, 3, 0});
    Stream();

    auto* lamp = Object<NiDirectionalLight>(light);
    NiNode* lit = Object<NiNode>(group);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetParent(), nullptr);
    EXPECT_EQ(lit->GetChildCount(), 0u);
    ASSERT_FALSE(lamp->GetAffectedNodeList().IsEmpty());
    EXPECT_EQ(lamp->GetAffectedNodeList().GetHead(), lit);
    EXPECT_FALSE(lit->GetEffectList().IsEmpty());

    // A new kind replaces the light; the new one lights the same node and
    // is placed again ((x, y, z) becomes (z, y, x)).
    light->Set(ATTRIB_LIGHT_SOURCE_ID, std::uint8_t{1});
    auto* point = Object<NiPointLight>(light);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetEffectType(), NiDynamicEffect::POINT_LIGHT);
    ASSERT_FALSE(point->GetAffectedNodeList().IsEmpty());
    EXPECT_EQ(point->GetAffectedNodeList().GetHead(), lit);
    EXPECT_EQ(point->GetTranslate(), NiPoint3(3, 2, 1));
    EXPECT_EQ(lit->GetEffectList().GetHead(), point) << "the old light left the node when it went";
}

TEST_F(VZRenderAdaptor, NodesTakeTheirElementsTransformInSceneAxes)
{
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* scaled = Add("group", scene);
    // (x, y, z) is the scene graph's (z, y, x): a pivot of 1 on x, scaled
    // by 2 on x, moves the node by -2 on z.
    scaled->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1, 2, 3, 0});
    scaled->Set(ATTRIB_NODE_SCALE_ID, _VECTOR4{2, 1, 1, 0});
    scaled->Set(ATTRIB_NODE_PIVOT_ID, _VECTOR4{1, 0, 0, 0});
    CElement* turned = Add("group", scene);
    turned->Set(ATTRIB_NODE_ROTATION_ID, _VECTOR4{0, 1.5707963f, 0, 0});
    Stream();

    NiNode* a = Object<NiNode>(scaled);
    EXPECT_EQ(a->GetTranslate(), NiPoint3(3, 2, -1));
    // The largest scale is the uniform one; the others stay in the axes.
    EXPECT_EQ(a->GetScale(), 2.0f);
    EXPECT_EQ(a->GetRotate().GetCol(0), NiPoint3(0.5f, 0, 0));
    EXPECT_EQ(a->GetRotate().GetCol(2), NiPoint3(0, 0, 1));

    // A quarter turn about y turns the scene graph's x axis onto z.
    const NiPoint3 x = Object<NiNode>(turned)->GetRotate().GetCol(0);
    EXPECT_NEAR(x.x, 0.0f, 1e-6f);
    EXPECT_NEAR(x.y, 0.0f, 1e-6f);
    EXPECT_NEAR(x.z, 1.0f, 1e-6f);

    // A later change places the node again.
    scaled->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, 5, 0});
    EXPECT_EQ(a->GetTranslate(), NiPoint3(5, 0, -2));
}

// Elements a script deletes while their presentation is shown: a light
// leaves the effects gathered for the geometry it lit (the light beside it
// stays), as does one replaced by a light of another kind; a camera leaves
// the layer it drew, whose camera is let go of; a layer leaves the layers
// the host draws, and the other layer stays.
TEST_F(VZRenderAdaptor, ElementsDeletedWhileShownLeaveWhatTheHostDraws)
{
    NiNodePtr nif = new NiNode(0);
    nif->AttachChild(Triangle());
    ASSERT_TRUE(AddNif({nif}));
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* front = Add("layer", scene);
    CElement* frontCamera = Add("camera", front);
    CElement* back = Add("layer", scene);
    CElement* backCamera = Add("camera", back);
    CElement* group = Add("group", back);
    CElement* kept = Add("light", group);
    CElement* gone = Add("light", group);
    SModel m = AddModel(group, "0");
    Stream();

    NiNode* model = Object<NiNode>(m.model);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetArrayCount(), 1u);
    auto* shape = NiDynamicCast<NiGeometry>(model->GetAt(0));
    ASSERT_NE(shape, nullptr);
    const auto lights = [&]
    {
        std::vector<NiDynamicEffect*> found;
        if (NiDynamicEffectState* state = shape->GetEffectState())
        {
            for (const NiDynamicEffectState::ListItem* pos = state->GetLightHeadPos(); pos != nullptr;)
            {
                found.push_back(NiDynamicEffectState::GetNext(pos));
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const auto sorted = [](std::vector<NiDynamicEffect*> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(lights(), sorted({Object<NiDynamicEffect>(kept), Object<NiDynamicEffect>(gone)}));
    CElementHub& hub = *kernel->GetElementHub();
    hub.DestroyElement(gone->GetID());
    EXPECT_EQ(lights(), sorted({Object<NiDynamicEffect>(kept)}));
    kept->Set(ATTRIB_LIGHT_SOURCE_ID, std::uint8_t{1});
    ASSERT_NE(Object<NiPointLight>(kept), nullptr);
    EXPECT_EQ(lights(), sorted({Object<NiDynamicEffect>(kept)}));

    ASSERT_EQ(adaptor->GetLayerCount(), 2u);
    EXPECT_EQ(adaptor->GetLayerActiveCamera(1), Object<NiCamera>(backCamera, ATTRIB_NIFCAMERA_ID));
    hub.DestroyElement(backCamera->GetID());
    EXPECT_EQ(adaptor->GetLayerActiveCamera(1), nullptr);
    EXPECT_EQ(adaptor->GetLayerActiveCamera(0), Object<NiCamera>(frontCamera, ATTRIB_NIFCAMERA_ID));

    NiNode* backNode = Object<NiNode>(back);
    hub.DestroyElement(frontCamera->GetID());
    hub.DestroyElement(front->GetID());
    ASSERT_EQ(adaptor->GetLayerCount(), 1u);
    EXPECT_EQ(adaptor->GetLayerRoot(0), backNode);
    EXPECT_EQ(adaptor->GetLayer(0).m_pPresentation, current);
}

// A copy of a shown element (a script's clone) arrives with its source's
// attributes, the scene-graph links among them, on which it holds no
// reference: whatever its type, it forgets them, and going again it lets
// go of nothing its source holds.
TEST_F(VZRenderAdaptor, ACopyForgetsItsSourcesLinks)
{
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* layer = Add("layer", scene);
    CElement* camera = Add("camera", layer);
    CElement* group = Add("group", layer);
    CElement* light = Add("light", group);
    Stream();
    for (CElement* source : {layer, camera, group, light})
    {
        SCOPED_TRACE(source->GetTypeInfo()->name);
        NiObjectPtr object = NifLink::Get(*source, ATTRIB_NIFNODE_ID);
        ASSERT_NE(object, nullptr);
        const unsigned int references = object->GetRefCount();
        void* copy = current->CreateElement(source->GetTypeInfo()->typeHash, source->GetAttributeMap());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(NifLink::Get(*kernel->GetElement(copy), ATTRIB_NIFNODE_ID), nullptr);
        EXPECT_EQ(NifLink::Get(*kernel->GetElement(copy), ATTRIB_NIFCAMERA_ID), nullptr);
        kernel->GetElementHub()->DestroyElement(copy);
        EXPECT_EQ(object->GetRefCount(), references);
        EXPECT_EQ(NifLink::Get(*source, ATTRIB_NIFNODE_ID), object);
    }
    EXPECT_EQ(adaptor->GetLayerCount(), 1u);
    EXPECT_NE(adaptor->GetLayerActiveCamera(0), nullptr);
}

// Switching a group off makes the NIF manager cull its node by the group's
// new activity, whose change handler deletes the group (and with it the
// node): the culling is not done on the node that went. Its sibling is
// culled as before.
TEST_F(VZRenderAdaptor, TheActivitysHandlerDeletesTheElementWhoseNodeIsCulled)
{
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* doomed = Add("group", scene);
    CElement* kept = Add("group", scene);
    doomed->Set(CHash::Hash("name"), TString("doomed"));
    Stream();
    CElementAttributeTrigger destroy(
        [](CElement& e, const std::uint32_t&, void*)
        {
            if (e.String(CHash::Hash("name"), TString(), GRAPH_NONE) == "doomed")
            {
                e.GetElementHub().DestroyElement(e.GetID());
            }
            return true;
        },
        nullptr);
    ASSERT_TRUE(kernel->GetElementHub()->RegisterTrigger(CHash::Hash("group"), ATTRIB_ELEMENT_GLOBALACTIVE_ID,
                                                         &destroy));
    NiNodePtr node = Object<NiNode>(kept);
    doomed->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    kept->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    EXPECT_TRUE(node->GetAppCulled());
    EXPECT_EQ(Object<NiNode>(scene)->GetChildCount(), 1u);
    kernel->GetElementHub()->UnregisterTrigger(CHash::Hash("group"), ATTRIB_ELEMENT_GLOBALACTIVE_ID,
                                               &destroy);
}

} // namespace
} // namespace VZTest
