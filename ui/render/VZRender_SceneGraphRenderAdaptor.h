#pragma once
// Mirrors the kernel's presentations into the scene graph. Every streamed
// presentation's element tree is rebuilt as scene-graph objects under one
// scene root; each "layer" element becomes a layer of its own that the host
// draws with the first camera built below it. The adaptor follows the
// kernel's notifications (stream begin and end, deletion, activation, the
// apply of each presentation) and the run-time creation of "text"
// elements; the NIF manager makes the objects and keeps them current.
//
// A light does not join the drawn tree: it lights the subtree of the node
// of the element that holds it.
//
// The element trees come from files, so building, linking and freeing walk
// them without recursion.
//
// Limitations:
// [ ] elements a script makes after its presentation was built, texts aside: they get no
//     scene-graph object and are not drawn, nor is anything below them; and a new text
//     finds its font only when it is made, so one made without a font (every text a
//     script makes but a copy) draws nothing, whatever font it is given later
//     (test: VZRenderText.OfTheElementsMadeAtRunTimeOnlyTextsMadeWithAFontDraw)
#include <cstdint>
#include <vector>

#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_Node.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/render/VZRender_NIFManager.h"

class CSceneGraphRenderAdaptor
{
public:
    // A layer holds its root and the camera it is drawn with counted: the
    // host draws them after handlers of any presentation have run, and a
    // handler may free the elements they were built for.
    struct Layer
    {
        NiNodePtr m_spRoot;
        NiCameraPtr m_spActiveCamera;
        Vuzor::CPresentation* m_pPresentation;
    };

    CSceneGraphRenderAdaptor();
    virtual ~CSceneGraphRenderAdaptor();
    CSceneGraphRenderAdaptor(const CSceneGraphRenderAdaptor&) = delete;
    CSceneGraphRenderAdaptor& operator=(const CSceneGraphRenderAdaptor&) = delete;

    void SetKernel(Vuzor::CKernel* kernel);
    NiNode* GetSceneRoot() const { return m_spSceneRoot; }
    Vuzor::CNIFManager& GetNIFManager() { return m_NIFManager; }

    // True when the stream loaded and held an object: the caller may then
    // let go of its blob (after the presentation is built).
    bool AddNifStream(void* data, int size);

    // A font description and its glyph image: the font's catalogue index
    // (handed back to UnreferenceFont unchanged), -1 on failure.
    int ReferenceFont(const void* data, int size, NiPixelData* pixels)
    {
        return m_NIFManager.ReferenceFont(data, size, pixels);
    }
    void UnreferenceFont(int index) { m_NIFManager.UnreferenceFont(index); }

    unsigned long GetLayerCount() const { return static_cast<unsigned long>(m_Layers.size()); }
    // i must be below the layer count.
    NiNode* GetLayerRoot(unsigned long i) const { return m_Layers[i].m_spRoot; }
    NiCamera* GetLayerActiveCamera(unsigned long i) const { return m_Layers[i].m_spActiveCamera; }
    const Layer& GetLayer(unsigned long i) const { return m_Layers[i]; }
    unsigned long GetPresentationCount() const { return m_Presentations.Count(); }
    unsigned long GetPendingTextCount() const { return m_PendingTexts.Count(); }

    // The NIF objects are let go of and every presentation's objects taken
    // out of the scene (the presentations stay listed).
    void FlushResources();

    static void Static_PresentationEvent(Vuzor::CKernel::ENotifyType type, Vuzor::CPresentation* presentation,
                                         void* user);
    static void Static_HandleOnCreate(Vuzor::CElement& element, void* user);
    static void Static_HandleOnDestroy(Vuzor::CElement& element, void* user);

private:
    void OnPresentationEvent(Vuzor::CKernel::ENotifyType type, Vuzor::CPresentation* presentation);
    void HandleOnCreate(Vuzor::CElement& element);
    void HandleOnDestroy(Vuzor::CElement& element);
    void MaybeAddPresentation(Vuzor::CPresentation* presentation);
    bool AddSceneGraphObjectsToScene(Vuzor::CPresentation* presentation);
    void BuildTree(Vuzor::CPresentation* presentation, Vuzor::CElement& root);
    NiNode* LinkTreeHierarchy(Vuzor::CElement& root);
    void UpdatePresentationState(Vuzor::CPresentation* presentation);
    void AttachToParentNifNode(Vuzor::CElement& child, Vuzor::CElement& parent);
    void DeletePresentation(Vuzor::CPresentation* presentation);
    bool RemoveSceneGraphObjectsFromScene(Vuzor::CPresentation* presentation);
    void RemovePresentationObjects(Vuzor::CPresentation* presentation);
    void FreeTree(Vuzor::CElement& root);
    // What a layer list holds of an element that goes: the layer it roots
    // is no longer drawn, a layer drawn with its camera takes the next one
    // below it; a light's lit nodes are added to lit, to gather their
    // effects again once it is gone.
    void ForgetDrawnWith(Vuzor::CElement& element, NiObject* object,
                         std::vector<NiNodePtr, Vuzor::CAllocator<NiNodePtr>>& lit);
    void RegisterTextTrigger(bool add);
    long FindPresentation(const Vuzor::CPresentation* presentation) const;

    Vuzor::CKernel* m_pKernel = nullptr;
    Vuzor::CNIFManager m_NIFManager;
    NiNodePtr m_spSceneRoot;
    // Not the runtime's lightweight array: that one moves its items by
    // copying their bytes, which a counted reference must not be. Removal
    // keeps the order here too.
    std::vector<Layer, Vuzor::CAllocator<Layer>> m_Layers;
    Vuzor::CLightweightVector<Vuzor::CPresentation*> m_Presentations;
    Vuzor::CLightweightVector<Vuzor::CElement*> m_PendingTexts;
    // Creation of texts is followed only outside streaming; destruction of
    // every element always, so that no pending entry outlives its text and
    // nothing built for an element outlives it. (A copy has an id of its
    // own, and so none of its source's links.)
    Vuzor::CElementCreationTriggers m_TextTrigger;
    Vuzor::CElementCreationTriggers m_DestroyTrigger;
    bool m_bTextTriggerRegistered = false;
};
