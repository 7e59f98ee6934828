#pragma once
// The scene-graph objects of presentation elements. The manager keeps the
// top-level objects of the NIF streams delivered for the presentation being
// built, makes the object of each model, camera, light and text element,
// gives a model its material, texture, alpha, depth-buffer and vertex-colour
// properties, and keeps those objects in step with the elements through
// attribute triggers on the kernel's element hub.
//
// The manager keeps each element's object (and a camera element's camera)
// in a table of its own keyed by the element's id, each entry holding one
// reference. The creation operations store what they make there themselves
// and return it. The links are not attributes: a script or a file can write
// any attribute of an element, and a link kept among them ("nifnode",
// "nifcamera" once were) would let it choose the address the manager calls
// through or releases. Those two names are now ordinary custom attributes
// that nothing reads. Element ids are never reused, so an entry left for an
// element that is gone names nothing new.
//
// Models of one model buffer share geometry: the first takes the buffer's
// NIF node itself, later ones get new shapes over the same shape data.
// Images of one image buffer: the first takes the texturing property made
// from the buffer's pixels, later ones a clone of it.
//
// The presentation's vectors (x, y, z) are the scene graph's (z, y, x), and
// its Euler rotations turn the other way (SceneGraphNodeFacade).
//
// Limitations:
// [ ] caching a node element's scene-graph transform in its "localtransform" (which the
//     node facade keeps in the presentation's axes): it is worked out afresh each time
// [ ] the renderer's own alpha answer for a texture it holds no data for yet: the source
//     pixels are read
#include <cstdint>
#include <map>
#include <vector>

#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "ui/fonts/VZFonts_FontCatalog.h"
#include "ui/fonts/VZFonts_SceneGraphFontLoader.h"
#include "ui/kernel/VZKernel_ElementHub.h"
#include "ui/kernel/VZKernel_Math.h"

class NiCamera;
class NiLight;
class NiMaterialProperty;
class NiPixelData;

namespace Vuzor
{

class CKernel;

// The two links an element may have to scene-graph objects: its object (a
// node, light, text shape, material or texturing property) and a camera
// element's camera.
enum ENifLink
{
    LINK_NODE,
    LINK_CAMERA,
};

// The presentation's vectors and transforms in the scene graph's axes.
class SceneGraphNodeFacade
{
public:
    // The element's four-float attribute (vector keeps its value when the
    // attribute is absent) with x and z exchanged.
    static void GetVector(const CElement& element, std::uint32_t attribute, CVector3& vector);
    // Position, negated rotation (order 12), scale and pivot composed; the
    // identity for an element that is not of node kind.
    static CMatrix GetLocalTransform(const CElement& element);
    // A colour attribute as the scene graph's colour: each byte over 255.
    static NiColor GetColor(CElement& element, std::uint32_t attribute);
};

class CNIFManager
{
public:
    CNIFManager();
    virtual ~CNIFManager();
    CNIFManager(const CNIFManager&) = delete;
    CNIFManager& operator=(const CNIFManager&) = delete;

    // Moves the attribute triggers to the kernel's hub (none with null).
    void SetKernel(CKernel* kernel);
    CKernel* GetKernel() const { return m_pKernel; }
    // The hub material and image references are resolved through while a
    // presentation is built or freed; null otherwise.
    void SetElementHub(CElementHub* hub) { m_pElementHub = hub; }
    CElementHub* GetElementHub() const { return m_pElementHub; }

    // Loads a NIF stream from memory (read in place) and keeps its
    // top-level objects; false, keeping nothing, when it does not load or
    // holds no object (GetLastError says why).
    bool AddNif(void* data, int size);
    // Lets go of the kept NIF objects.
    void FlushResources();
    unsigned int GetNifObjectCount() const { return static_cast<unsigned int>(m_NifObjects.size()); }

    // Null when the model cannot be built (GetLastError says why).
    NiNode* CreateModel(CElement& model);
    NiNode* CreateCamera(CElement& camera);
    NiLight* CreateLight(CElement& light);
    // The text shape of a "text" element, placed like a node; null without
    // a kernel.
    NiAVObject* CreateText(CElement& text);

    bool AttachMaterial(CElement& material, NiAVObject* geometry, CElement& model);
    bool AttachTexture(CElement& image, CElement& material, CElement& model, NiAVObject* geometry);

    void UpdateActive(CElement& element);
    void UpdateOrientation(CElement& element, NiAVObject* object);
    void UpdateMaterialOpacity(CElement& model, NiMaterialProperty* property);
    void UpdateMaterial(CElement& material, NiMaterialProperty* property);
    void UpdateTexture(CElement& image, NiTexturingProperty* property);
    void UpdateCamera(CElement& camera);
    void UpdateLight(CElement& light);
    void UpdateLightAttributes(CElement& element, NiLight* light, long source);

    // Releases what an element's object left in the caches.
    void FreeData(CElement& element, NiObject* object);

    // The object an element is linked to (null when none).
    NiObject* GetLink(const CElement& element, ENifLink link = LINK_NODE) const;
    // Links object (null: nothing) to the element, adding one reference; an
    // object linked before loses the reference the link held.
    void SetLink(const CElement& element, ENifLink link, NiObject* object);
    // Drops the link's reference; nothing when there is none.
    void DropLink(const CElement& element, ENifLink link);
    // The number of elements with a link.
    unsigned int GetLinkedCount() const { return static_cast<unsigned int>(m_Links.size()); }

    // The horizontal-to-vertical ratio of camera frustums (1 until set).
    void SetXYAspect(float aspect) { m_fXYAspect = aspect; }
    float GetXYAspect() const { return m_fXYAspect; }

    // Reads a font description and references it in the catalogue; the
    // first reference of a font makes its texture from pixels. The font's
    // catalogue index, or -1 (GetLastError says why).
    int ReferenceFont(const void* data, int size, NiPixelData* pixels);
    // The last reference of a font also lets its texture go; nothing for
    // a negative index.
    void UnreferenceFont(int index);
    CFontCatalog& GetFontCatalog() { return m_FontCatalog; }
    CSceneGraphFontLoader& GetFontLoader() { return m_FontLoader; }

    void RegisterTriggers();
    void UnregisterTriggers();

    static bool Static_HandleOnAttribute(CElement& element, const std::uint32_t& attribute, void* user);
    static bool Static_HandleOnMaterialAttribute(CElement& element, const std::uint32_t& attribute,
                                                 void* user);
    static bool Static_HandleOnTextureAttribute(CElement& element, const std::uint32_t& attribute,
                                                void* user);
    static bool Static_HandleOnLightAttribute(CElement& element, const std::uint32_t& attribute, void* user);
    static bool Static_HandleOnCameraAttribute(CElement& element, const std::uint32_t& attribute, void* user);
    static bool Static_HandleOnTextAttribute(CElement& element, const std::uint32_t& attribute, void* user);
    bool HandleOnAttribute(CElement& element, const std::uint32_t& attribute);
    bool HandleOnMaterialAttribute(CElement& element, const std::uint32_t& attribute);
    bool HandleOnTextureAttribute(CElement& element, const std::uint32_t& attribute);

    // Why the last AddNif, CreateModel, AttachTexture or ReferenceFont
    // failed.
    const char* GetLastError() const { return m_acLastError; }

private:
    using TNifObjects = std::vector<NiObjectPtr, CAllocator<NiObjectPtr>>;
    using TModelCache =
        std::map<void*, NiNodePtr, std::less<void*>, CAllocator<std::pair<void* const, NiNodePtr>>>;
    struct SLinks
    {
        NiObjectPtr node;
        NiObjectPtr camera;
    };
    using TLinks = std::map<void*, SLinks, std::less<void*>, CAllocator<std::pair<void* const, SLinks>>>;
    using TTextureCache = std::map<void*, NiTexturingPropertyPtr, std::less<void*>,
                                   CAllocator<std::pair<void* const, NiTexturingPropertyPtr>>>;

    // The NIF object a buffer element names by its index text; null (with
    // the reason kept) when the text or the index is unusable.
    NiObject* BufferObject(CElement& buffer);
    // The element of an id through the hub in use; null when it is not live.
    CElement* HubElement(void* id) const;
    // The first material of a model and the first image of a material.
    // The first element a list attribute links to, when it is of the kind asked.
    CElement* FirstLinked(const CElement& owner, std::uint32_t key, std::uint64_t kind) const;
    CElement* FirstMaterial(const CElement& model) const;
    CElement* FirstImage(const CElement& material) const;
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void EachTrigger(bool add);

    CKernel* m_pKernel = nullptr;
    CElementHub* m_pElementHub = nullptr;
    TNifObjects m_NifObjects;
    TModelCache m_ModelCache;
    TLinks m_Links;
    TTextureCache m_TextureCache;
    float m_fXYAspect = 1.0f;
    CSceneGraphFontLoader m_FontLoader;
    CFontCatalog m_FontCatalog;
    CElementAttributeTrigger m_MaterialTrigger;
    CElementAttributeTrigger m_GeneralTrigger;
    CElementAttributeTrigger m_TextureTrigger;
    CElementAttributeTrigger m_LightTrigger;
    CElementAttributeTrigger m_CameraTrigger;
    CElementAttributeTrigger m_TextTrigger;
    char m_acLastError[160] = {};
};

} // namespace Vuzor
