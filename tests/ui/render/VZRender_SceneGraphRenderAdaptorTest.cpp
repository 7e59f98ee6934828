// The render adaptor: the tree a streamed presentation becomes, its layers
// and their cameras, lights on their parent's node, showing and hiding,
// deleting and flushing.
#include <algorithm>
#include <vector>

#include "VZRenderFixture.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_Geometry.h"
#include "scenegraph/main/NiMain_PointLight.h"
#include "ui/events/VZEvents_NodeFacade.h"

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
    EXPECT_EQ(adaptor->GetLayerActiveCamera(0), Object<NiCamera>(first, LINK_CAMERA));
    EXPECT_NE(Object<NiCamera>(second, LINK_CAMERA), nullptr);
    EXPECT_EQ(adaptor->GetLayerActiveCamera(1), nullptr) << "a layer without camera is not drawn";
    EXPECT_NE(Object<NiCamera>(outside, LINK_CAMERA), nullptr) << "built, but no layer's";

    // The tree: the scene's node under the root, the layers under it, the
    // camera's node (not the camera) under the group.
    NiNode* sceneNode = Object<NiNode>(scene);
    ASSERT_NE(sceneNode, nullptr);
    EXPECT_EQ(sceneNode->GetParent(), adaptor->GetSceneRoot());
    EXPECT_EQ(Object<NiNode>(front)->GetParent(), sceneNode);
    EXPECT_EQ(Object<NiNode>(first)->GetParent(), Object<NiNode>(group));
    EXPECT_EQ(Object<NiCamera>(first, LINK_CAMERA)->GetParent(), nullptr);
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
    EXPECT_EQ(Nif().GetLink(*rootB), nullptr);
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
    ASSERT_TRUE(AddTriangleModel());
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
    EXPECT_EQ(adaptor->GetLayerActiveCamera(1), Object<NiCamera>(backCamera, LINK_CAMERA));
    hub.DestroyElement(backCamera->GetID());
    EXPECT_EQ(adaptor->GetLayerActiveCamera(1), nullptr);
    EXPECT_EQ(adaptor->GetLayerActiveCamera(0), Object<NiCamera>(frontCamera, LINK_CAMERA));

    NiNode* backNode = Object<NiNode>(back);
    hub.DestroyElement(frontCamera->GetID());
    hub.DestroyElement(front->GetID());
    ASSERT_EQ(adaptor->GetLayerCount(), 1u);
    EXPECT_EQ(adaptor->GetLayerRoot(0), backNode);
    EXPECT_EQ(adaptor->GetLayer(0).m_pPresentation, current);
}

// A layer holding more than one camera is drawn with the first one built
// below it. When a script deletes that one, the layer is drawn with the
// next camera below it in the same order (not one of a layer inside it);
// deleting a camera it is not drawn with changes nothing; with no camera
// left it is not drawn, and the inner layer keeps its own camera.
TEST_F(VZRenderAdaptor, ALayerWhoseCameraIsDeletedTakesItsNextCamera)
{
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* outer = Add("layer", scene);
    CElement* first = Add("camera", Add("group", outer));
    CElement* spare = Add("camera", outer);
    CElement* inner = Add("layer", outer);
    CElement* innerCamera = Add("camera", inner);
    CElement* last = Add("camera", outer);
    Stream();
    ASSERT_EQ(adaptor->GetLayerCount(), 2u);
    ASSERT_EQ(adaptor->GetLayerRoot(0), Object<NiNode>(outer));
    const auto camera = [&](CElement* e) { return Object<NiCamera>(e, LINK_CAMERA); };
    NiCamera* innerDrawnWith = camera(innerCamera);
    ASSERT_EQ(adaptor->GetLayerActiveCamera(0), camera(first));
    ASSERT_EQ(adaptor->GetLayerActiveCamera(1), innerDrawnWith);

    CElementHub& hub = *kernel->GetElementHub();
    const struct
    {
        CElement* deleted;
        CElement* drawnWith; // the outer layer's camera after
    } steps[] = {{spare, first}, {first, last}, {last, nullptr}};
    for (const auto& step : steps)
    {
        hub.DestroyElement(step.deleted->GetID());
        EXPECT_EQ(adaptor->GetLayerActiveCamera(0), step.drawnWith ? camera(step.drawnWith) : nullptr);
        EXPECT_EQ(adaptor->GetLayerActiveCamera(1), innerDrawnWith);
    }
    EXPECT_EQ(adaptor->GetLayerCount(), 2u);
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
        NiObjectPtr object = Nif().GetLink(*source);
        ASSERT_NE(object, nullptr);
        const unsigned int references = object->GetRefCount();
        void* copy = current->CreateElement(source->GetTypeInfo()->typeHash, source->GetAttributeMap());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Nif().GetLink(*kernel->GetElement(copy)), nullptr);
        EXPECT_EQ(Nif().GetLink(*kernel->GetElement(copy), LINK_CAMERA), nullptr);
        kernel->GetElementHub()->DestroyElement(copy);
        EXPECT_EQ(object->GetRefCount(), references);
        EXPECT_EQ(Nif().GetLink(*source), object);
    }
    EXPECT_EQ(adaptor->GetLayerCount(), 1u);
    EXPECT_NE(adaptor->GetLayerActiveCamera(0), nullptr);
}

// A live copy's writes reach no object of its source: a copy of a shown
// model (or group, light or camera) switched off and moved leaves the
// source's object drawn where it was, and the layer drawn with its camera.
TEST_F(VZRenderAdaptor, ACopysWritesLeaveItsSourceDrawn)
{
    ASSERT_TRUE(AddTriangleModel());
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* layer = Add("layer", scene);
    CElement* camera = Add("camera", layer);
    CElement* group = Add("group", layer);
    CElement* light = Add("light", group);
    SModel m = AddModel(group, "0");
    Stream();
    NiCamera* drawnWith = adaptor->GetLayerActiveCamera(0);
    ASSERT_NE(drawnWith, nullptr);
    for (CElement* source : {m.model, group, light, camera})
    {
        SCOPED_TRACE(source->GetTypeInfo()->name);
        NiAVObject* object = Object<NiAVObject>(source);
        ASSERT_NE(object, nullptr);
        ASSERT_FALSE(object->GetAppCulled());
        const NiPoint3 at = object->GetTranslate();
        void* copyID = current->CreateElement(source->GetTypeInfo()->typeHash, source->GetAttributeMap());
        ASSERT_NE(copyID, nullptr);
        current->Attach(copyID, group->GetID());
        CElement* copy = kernel->GetElement(copyID);
        copy->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
        copy->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{9, 8, 7, 0});
        EXPECT_FALSE(object->GetAppCulled()) << "the source is still drawn";
        EXPECT_EQ(object->GetTranslate(), at);
        EXPECT_TRUE(CNodeFacade::GetActive(*source));
        kernel->GetElementHub()->DestroyElement(copyID);
        EXPECT_EQ(Object<NiAVObject>(source), object);
        EXPECT_EQ(adaptor->GetLayerActiveCamera(0), drawnWith);
    }
    EXPECT_EQ(Object<NiAVObject>(m.model)->GetParent(), Object<NiNode>(group));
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

// The same switch on an element that has no object in the scene (a group
// a script made at run time): the dropped activity is not worked out again
// on its behalf, so its change handlers hear the drop once and its
// "globalactive" stays empty until something asks for it. The group with
// an object beside it is culled.
TEST_F(VZRenderAdaptor, AnElementWithoutAnObjectKeepsItsActivityDropped)
{
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* shown = Add("group", scene);
    Stream();
    void* bareID = current->CreateElement("group", static_cast<CAttributeMap*>(nullptr));
    current->Attach(bareID, shown->GetID());
    CElement* bare = kernel->GetElement(bareID);
    ASSERT_EQ(Object<NiNode>(bare), nullptr);
    ASSERT_TRUE(CNodeFacade::GetActive(*bare));

    struct SHeard
    {
        void* bare;
        int heard = 0;
    } watch{bareID};
    CElementAttributeTrigger count(
        [](CElement& e, const std::uint32_t&, void* user)
        {
            auto* w = static_cast<SHeard*>(user);
            w->heard += e.GetID() == w->bare ? 1 : 0;
            return true;
        },
        &watch);
    CElementHub& hub = *kernel->GetElementHub();
    ASSERT_TRUE(hub.RegisterTrigger(CHash::Hash("group"), ATTRIB_ELEMENT_GLOBALACTIVE_ID, &count));
    shown->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    EXPECT_TRUE(Object<NiNode>(shown)->GetAppCulled());
    EXPECT_EQ(watch.heard, 1) << "the drop alone";
    EXPECT_FALSE(bare->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
    EXPECT_FALSE(CNodeFacade::GetActive(*bare)) << "worked out when asked";
    hub.UnregisterTrigger(CHash::Hash("group"), ATTRIB_ELEMENT_GLOBALACTIVE_ID, &count);
}

} // namespace
} // namespace VZTest
