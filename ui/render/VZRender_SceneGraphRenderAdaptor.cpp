#include "ui/render/VZRender_SceneGraphRenderAdaptor.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_Light.h"

using namespace Vuzor;

namespace
{

constexpr unsigned long ADAPTOR_NOTIFY_PRIORITY = 0xFFFFFFFFu;
// The notifications the adaptor follows, in the order it registers them.
constexpr CKernel::ENotifyType NOTIFICATIONS[] = {CKernel::NOTIFY_ACTIVATED, CKernel::NOTIFY_STREAM_BEGIN,
                                                  CKernel::NOTIFY_STREAM_END, CKernel::NOTIFY_DELETED,
                                                  CKernel::NOTIFY_APPLY};

bool IsOfType(const CElement& element, std::uint64_t type)
{
    return element.GetTypeInfo()->typeID == type;
}

CElement* RootElement(CPresentation* presentation)
{
    void* const& id = presentation->GetRoot();
    CElementHub* hub = presentation->GetElementHub();
    if (id == ID_NONE || id == nullptr || !hub->HasElement(id))
    {
        return nullptr;
    }
    return hub->GetElement(id);
}

// The camera a layer is drawn with once its camera's element, gone, is
// going: the first other camera built below the layer, in the order the
// tree was built (cameras below a layer inside it belong to that one), or
// none when the layer holds no other.
NiCamera* RemainingCamera(const CNIFManager& links, CElement& gone, NiNode* layerRoot)
{
    CElement* layer = gone.GetParent();
    while (layer != nullptr && links.GetLink(*layer) != layerRoot)
    {
        layer = layer->GetParent();
    }
    NiCamera* found = nullptr;
    if (layer == nullptr)
    {
        return found;
    }
    WalkSubtree(*layer,
                [&](CElement& e)
                {
                    if (found != nullptr || (&e != layer && IsOfType(e, TYPEID_LAYER)))
                    {
                        return false;
                    }
                    if (&e != &gone && !e.IsDestroyed() && IsOfType(e, TYPEID_CAMERA))
                    {
                        found = NiDynamicCast<NiCamera>(links.GetLink(e, LINK_CAMERA));
                    }
                    return found == nullptr;
                });
    return found;
}

using TElementStack = std::vector<CElement*, CAllocator<CElement*>>;

// Pushes the children of element so that they pop in their stored order.
void PushChildren(TElementStack& stack, CElement& element)
{
    const std::size_t first = stack.size();
    for (CElementChildrenIterator it(&element); !it.IsDone(); ++it)
    {
        stack.push_back(it.Get());
    }
    for (std::size_t a = first, b = stack.size(); a + 1 < b; ++a, --b)
    {
        std::swap(stack[a], stack[b - 1]);
    }
}

} // namespace

CSceneGraphRenderAdaptor::CSceneGraphRenderAdaptor() : m_spSceneRoot(new NiNode(0))
{
    m_TextTrigger.m_pfnCreate = &Static_HandleOnCreate;
    m_TextTrigger.m_pUserData = this;
    m_DestroyTrigger.m_pfnDestroy = &Static_HandleOnDestroy;
    m_DestroyTrigger.m_pUserData = this;
}

CSceneGraphRenderAdaptor::~CSceneGraphRenderAdaptor()
{
    SetKernel(nullptr);
}

void CSceneGraphRenderAdaptor::SetKernel(CKernel* kernel)
{
    if (m_pKernel != nullptr)
    {
        for (CKernel::ENotifyType type : NOTIFICATIONS)
        {
            m_pKernel->Unregister(type, &Static_PresentationEvent, this, ADAPTOR_NOTIFY_PRIORITY);
        }
        RegisterTextTrigger(false);
        m_pKernel->GetElementHub()->UnregisterTrigger(ID_EMPTY_KEY, &m_DestroyTrigger);
    }
    m_pKernel = kernel;
    m_NIFManager.SetKernel(kernel);
    if (m_pKernel != nullptr)
    {
        for (CKernel::ENotifyType type : NOTIFICATIONS)
        {
            m_pKernel->Register(type, &Static_PresentationEvent, this, ADAPTOR_NOTIFY_PRIORITY);
        }
        RegisterTextTrigger(true);
        m_pKernel->GetElementHub()->RegisterTrigger(ID_EMPTY_KEY, &m_DestroyTrigger);
    }
}

void CSceneGraphRenderAdaptor::RegisterTextTrigger(bool add)
{
    // Registered at most once: the hub would call a record registered
    // twice twice.
    if (m_pKernel == nullptr || add == m_bTextTriggerRegistered)
    {
        return;
    }
    if (add)
    {
        m_pKernel->GetElementHub()->RegisterTrigger(TYPE_TEXT, &m_TextTrigger);
    }
    else
    {
        m_pKernel->GetElementHub()->UnregisterTrigger(TYPE_TEXT, &m_TextTrigger);
    }
    m_bTextTriggerRegistered = add;
}

bool CSceneGraphRenderAdaptor::AddNifStream(void* data, int size)
{
    return m_NIFManager.AddNif(data, size);
}

void CSceneGraphRenderAdaptor::FlushResources()
{
    m_NIFManager.FlushResources();
    RemoveSceneGraphObjectsFromScene(nullptr);
}

void CSceneGraphRenderAdaptor::Static_PresentationEvent(CKernel::ENotifyType type,
                                                        CPresentation* presentation, void* user)
{
    static_cast<CSceneGraphRenderAdaptor*>(user)->OnPresentationEvent(type, presentation);
}

void CSceneGraphRenderAdaptor::Static_HandleOnCreate(CElement& element, void* user)
{
    static_cast<CSceneGraphRenderAdaptor*>(user)->HandleOnCreate(element);
}

void CSceneGraphRenderAdaptor::Static_HandleOnDestroy(CElement& element, void* user)
{
    static_cast<CSceneGraphRenderAdaptor*>(user)->HandleOnDestroy(element);
}

void CSceneGraphRenderAdaptor::OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation)
{
    switch (type)
    {
    case CKernel::NOTIFY_STREAM_BEGIN:
        // Texts streamed in are built with the whole tree.
        RegisterTextTrigger(false);
        break;
    case CKernel::NOTIFY_STREAM_END:
        MaybeAddPresentation(presentation);
        RegisterTextTrigger(true);
        break;
    case CKernel::NOTIFY_DELETED:
        DeletePresentation(presentation);
        break;
    case CKernel::NOTIFY_ACTIVATED:
        UpdatePresentationState(presentation);
        break;
    case CKernel::NOTIFY_APPLY:
        for (CElement* text : m_PendingTexts)
        {
            if (CElement* parent = text->GetParent())
            {
                AttachToParentNifNode(*text, *parent);
            }
        }
        // Texts still without a parent are dropped too.
        while (m_PendingTexts.Count() != 0)
        {
            m_PendingTexts.RemoveAt(m_PendingTexts.Count() - 1);
        }
        break;
    default:
        break;
    }
}

long CSceneGraphRenderAdaptor::FindPresentation(const CPresentation* presentation) const
{
    for (unsigned long i = 0; i < m_Presentations.Count(); ++i)
    {
        if (m_Presentations[i] == presentation)
        {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void CSceneGraphRenderAdaptor::MaybeAddPresentation(CPresentation* presentation)
{
    if (FindPresentation(presentation) >= 0)
    {
        return;
    }
    AddSceneGraphObjectsToScene(presentation);
    // The NIF objects were for this presentation; its models and images
    // hold what they took.
    m_NIFManager.FlushResources();
    m_Presentations.Append(presentation);
    m_spSceneRoot->UpdateProperties();
    m_spSceneRoot->UpdateEffects();
}

bool CSceneGraphRenderAdaptor::AddSceneGraphObjectsToScene(CPresentation* presentation)
{
    CElement* root = RootElement(presentation);
    if (root == nullptr)
    {
        return false;
    }
    m_NIFManager.SetElementHub(presentation->GetElementHub());
    BuildTree(presentation, *root);
    if (NiNode* node = LinkTreeHierarchy(*root))
    {
        m_spSceneRoot->AttachChild(node, false);
    }
    UpdatePresentationState(presentation);
    m_NIFManager.SetElementHub(nullptr);
    m_spSceneRoot->Update(0.0f, true);
    return true;
}

void CSceneGraphRenderAdaptor::BuildTree(CPresentation* presentation, CElement& root)
{
    // Elements still to build are held by id: placing a camera works out its
    // activity, whose "globalactive" triggers may delete any element, one
    // still waiting or the camera itself.
    struct SItem
    {
        void* element;
        NiNodePtr layer; // counted: the handler may free its element too
    };
    CElementHub& hub = *presentation->GetElementHub();
    std::vector<SItem, CAllocator<SItem>> stack{{root.GetID(), nullptr}};
    TElementStack children;
    while (!stack.empty())
    {
        const SItem item = std::move(stack.back());
        stack.pop_back();
        CElement* const found = hub.GetElement(item.element);
        if (found == nullptr)
        {
            continue;
        }
        CElement& element = *found;
        NiNodePtr layer = item.layer;

        const std::uint64_t type = element.GetTypeInfo()->typeID;
        if (type == TYPEID_LAYER)
        {
            auto* node = new NiNode(0);
            m_NIFManager.SetLink(element, LINK_NODE, node);
            m_Layers.push_back(Layer{node, nullptr, presentation});
            m_NIFManager.UpdateOrientation(element, node);
            layer = node;
        }
        else if (type == TYPEID_CAMERA)
        {
            m_NIFManager.CreateCamera(element);
            auto* camera = hub.HasElement(item.element)
                               ? NiDynamicCast<NiCamera>(m_NIFManager.GetLink(element, LINK_CAMERA))
                               : nullptr;
            // The first camera built below a layer is the one it is drawn
            // with.
            for (Layer& entry : m_Layers)
            {
                if (layer == nullptr || camera == nullptr)
                {
                    break;
                }
                if (entry.m_pPresentation == presentation && entry.m_spRoot == layer &&
                    entry.m_spActiveCamera == nullptr)
                {
                    entry.m_spActiveCamera = camera;
                    break;
                }
            }
        }
        else if (type == TYPEID_LIGHT)
        {
            m_NIFManager.CreateLight(element);
        }
        else if (type == TYPEID_MODEL)
        {
            m_NIFManager.CreateModel(element);
        }
        else if (type == TYPEID_TEXT)
        {
            m_NIFManager.CreateText(element);
        }
        else if (type != TYPEID_MATERIAL && type != TYPEID_IMAGE)
        {
            auto* node = new NiNode(0);
            m_NIFManager.SetLink(element, LINK_NODE, node);
            m_NIFManager.UpdateOrientation(element, node);
        }

        if (!hub.HasElement(item.element))
        {
            continue;
        }
        children.clear();
        PushChildren(children, element);
        for (CElement* child : children)
        {
            stack.push_back(SItem{child->GetID(), layer});
        }
    }
}

NiNode* CSceneGraphRenderAdaptor::LinkTreeHierarchy(CElement& root)
{
    auto* rootNode = NiDynamicCast<NiNode>(m_NIFManager.GetLink(root));
    if (rootNode == nullptr)
    {
        return nullptr;
    }
    TElementStack stack{&root};
    while (!stack.empty())
    {
        CElement& element = *stack.back();
        stack.pop_back();
        auto* node = NiDynamicCast<NiNode>(m_NIFManager.GetLink(element));
        if (node == nullptr)
        {
            continue;
        }
        for (CElementChildrenIterator it(&element); !it.IsDone(); ++it)
        {
            CElement& child = *it.Get();
            NiObject* object = m_NIFManager.GetLink(child);
            if (object == nullptr || IsOfType(child, TYPEID_MATERIAL))
            {
                continue;
            }
            if (auto* light = NiDynamicCast<NiLight>(object); light != nullptr && IsOfType(child, TYPEID_LIGHT))
            {
                light->AttachAffectedNode(node);
                continue;
            }
            if (auto* av = NiDynamicCast<NiAVObject>(object))
            {
                node->AttachChild(av, false);
                stack.push_back(&child);
            }
        }
    }
    return rootNode;
}

void CSceneGraphRenderAdaptor::UpdatePresentationState(CPresentation* presentation)
{
    CElement* root = RootElement(presentation);
    auto* object = root != nullptr ? NiDynamicCast<NiAVObject>(m_NIFManager.GetLink(*root)) : nullptr;
    if (object == nullptr)
    {
        return;
    }
    object->SetAppCulled(!presentation->IsActive());
    m_spSceneRoot->Update(0.0f, true);
}

void CSceneGraphRenderAdaptor::HandleOnCreate(CElement& element)
{
    // A copy has a new id, so none of its source's links.
    if (!IsOfType(element, TYPEID_TEXT) || m_NIFManager.CreateText(element) == nullptr)
    {
        return;
    }
    if (CElement* parent = element.GetParent())
    {
        AttachToParentNifNode(element, *parent);
    }
    else
    {
        m_PendingTexts.Append(&element);
    }
}

void CSceneGraphRenderAdaptor::HandleOnDestroy(CElement& element)
{
    for (unsigned long i = m_PendingTexts.Count(); i-- > 0;)
    {
        if (m_PendingTexts[i] == &element)
        {
            m_PendingTexts.RemoveAt(i);
        }
    }
    NiObject* const object = m_NIFManager.GetLink(element);
    std::vector<NiNodePtr, CAllocator<NiNodePtr>> lit;
    ForgetDrawnWith(element, object, lit);
    auto* const av = NiDynamicCast<NiAVObject>(object);
    if (av != nullptr && NiDynamicCast<NiDynamicEffect>(object) == nullptr)
    {
        if (NiNode* parent = av->GetParent())
        {
            parent->DetachChild(av);
        }
    }
    // The element goes and with it the only record of what was built for
    // it, whatever its kind: a material's or an image's property too, and
    // for a model the properties made for its material and image (which
    // stay as elements, roots now, but with no model to draw them on) and
    // its cache entries, as when its presentation goes. The hub of a build
    // under way (a handler may delete while it runs) is kept.
    if (object != nullptr)
    {
        CElementHub* const building = m_NIFManager.GetElementHub();
        m_NIFManager.SetElementHub(&element.GetElementHub());
        m_NIFManager.FreeData(element, object);
        m_NIFManager.SetElementHub(building);
    }
    m_NIFManager.DropLink(element, LINK_NODE);
    for (const NiNodePtr& node : lit)
    {
        node->UpdateEffects();
    }
}

void CSceneGraphRenderAdaptor::ForgetDrawnWith(CElement& element, NiObject* object,
                                               std::vector<NiNodePtr, CAllocator<NiNodePtr>>& lit)
{
    // A layer goes with its element, not only with its presentation: the
    // host would draw (and cull) a root that is gone. A camera's link goes
    // with its element too, and a layer drawn with that camera takes the
    // next one below it; with none left it is not drawn, as a layer that
    // never had a camera.
    for (std::size_t i = m_Layers.size(); object != nullptr && i-- > 0;)
    {
        if (m_Layers[i].m_spRoot == object)
        {
            m_Layers.erase(m_Layers.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (auto* camera = NiDynamicCast<NiCamera>(m_NIFManager.GetLink(element, LINK_CAMERA)))
    {
        for (Layer& layer : m_Layers)
        {
            if (layer.m_spActiveCamera == camera)
            {
                layer.m_spActiveCamera = RemainingCamera(m_NIFManager, element, layer.m_spRoot);
            }
        }
        m_NIFManager.DropLink(element, LINK_CAMERA);
    }
    // A light is in no tree: the geometry below the nodes it lights holds
    // it in the effects gathered there, which are gathered again once it is
    // gone.
    if (auto* light = NiDynamicCast<NiDynamicEffect>(object))
    {
        for (NiTListIterator it = light->GetAffectedNodeList().GetHeadPos(); it != nullptr;)
        {
            lit.push_back(light->GetAffectedNodeList().GetNext(it));
        }
    }
}

void CSceneGraphRenderAdaptor::AttachToParentNifNode(CElement& child, CElement& parent)
{
    auto* node = NiDynamicCast<NiNode>(m_NIFManager.GetLink(parent));
    auto* object = NiDynamicCast<NiAVObject>(m_NIFManager.GetLink(child));
    if (node != nullptr && object != nullptr)
    {
        node->AttachChild(object, false);
        // The tick updates the tree's properties but not its lights, which
        // the trees built as they load take in once: a text attached later
        // must take in its new parents' lights now, or it is drawn unlit.
        object->UpdateEffects();
    }
}

void CSceneGraphRenderAdaptor::DeletePresentation(CPresentation* presentation)
{
    const long at = FindPresentation(presentation);
    if (at < 0)
    {
        return;
    }
    RemoveSceneGraphObjectsFromScene(presentation);
    m_Presentations.RemoveAt(static_cast<unsigned long>(at));
}

bool CSceneGraphRenderAdaptor::RemoveSceneGraphObjectsFromScene(CPresentation* presentation)
{
    if (presentation != nullptr)
    {
        RemovePresentationObjects(presentation);
        return true;
    }
    for (CPresentation* listed : m_Presentations)
    {
        if (RootElement(listed) == nullptr)
        {
            return false;
        }
        RemovePresentationObjects(listed);
    }
    return true;
}

void CSceneGraphRenderAdaptor::RemovePresentationObjects(CPresentation* presentation)
{
    CElement* root = RootElement(presentation);
    if (root != nullptr)
    {
        m_NIFManager.SetElementHub(presentation->GetElementHub());
        FreeTree(*root);
        m_NIFManager.SetElementHub(nullptr);
        if (auto* object = NiDynamicCast<NiAVObject>(m_NIFManager.GetLink(*root)))
        {
            if (NiNode* parent = object->GetParent())
            {
                parent->DetachChild(object);
            }
            object->DetachAllProperties();
        }
        m_NIFManager.DropLink(*root, LINK_NODE);
    }
    for (std::size_t i = m_Layers.size(); i-- > 0;)
    {
        if (m_Layers[i].m_pPresentation == presentation)
        {
            m_Layers.erase(m_Layers.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void CSceneGraphRenderAdaptor::FreeTree(CElement& root)
{
    // What is freed is repaired as a delete repairs it, so that no layer
    // left (of this presentation or another) draws with a root, a camera or
    // a light that is gone.
    std::vector<NiNodePtr, CAllocator<NiNodePtr>> lit;
    WalkSubtree(root,
                [this, &root, &lit](CElement& element)
                {
                    if (&element == &root)
                    {
                        return true;
                    }
                    NiObject* const object = m_NIFManager.GetLink(element);
                    ForgetDrawnWith(element, object, lit);
                    if (object != nullptr)
                    {
                        if (auto* av = NiDynamicCast<NiAVObject>(object))
                        {
                            if (NiNode* parent = av->GetParent())
                            {
                                parent->DetachChild(av);
                            }
                            av->DetachAllProperties();
                        }
                        m_NIFManager.FreeData(element, object);
                        m_NIFManager.DropLink(element, LINK_NODE);
                    }
                    m_NIFManager.DropLink(element, LINK_CAMERA);
                    return true;
                });
    for (const NiNodePtr& node : lit)
    {
        node->UpdateEffects();
    }
}
