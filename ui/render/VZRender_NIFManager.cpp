/*
 * Turns UI presentation elements into scene-graph objects and keeps the two in step. Loaded NIF
 * streams fill an object table, buffer elements name entries of it by index, and models and their
 * textures are built from those entries, with a cache per buffer. Each built object is linked to
 * its element's id. Attribute triggers registered with the kernel's element hub then find the
 * object through that link and rewrite its transform, material, texture or text. So streams must
 * be added before models are created, and links and cache entries are dropped again when elements
 * are freed.
 */
#include "ui/render/VZRender_NIFManager.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_SpecularProperty.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCTextureData.h"
#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/fonts/VZFonts_FontLoader.h"
#include "ui/fonts/VZFonts_SceneGraphText.h"
#include "ui/kernel/VZKernel_Kernel.h"

namespace Vuzor
{

namespace
{

// The attribute enumerators are plain ints while element lookups and the hub take unsigned 32-bit
// keys; the conversion is kept in one place.
constexpr std::uint32_t NodeKey(int attribute)
{
    return static_cast<std::uint32_t>(attribute);
}

// Accepts the type itself and those derived from it, where IsType below wants the exact type.
// Choosing between them matters: a model passes IsOfKind for a node but fails IsType for one.
bool IsOfKind(const CElement& element, std::uint64_t kind)
{
    return element.GetTypeInfo()->IsKindOf(kind);
}

bool IsType(const CElement& element, std::uint64_t type)
{
    return element.GetTypeInfo()->typeID == type;
}

// The attribute's colour with channels scaled for the scene graph; its alpha is not carried over.
NiColor ColorOf(CElement& element, int attribute)
{
    return SceneGraphNodeFacade::GetColor(element, NodeKey(attribute));
}

// The key for a source path stored under its hashed name. BufferObject falls back to it for image
// buffers whose regular path attribute is empty.
const std::uint32_t ATTRIB_VZSOURCEFILEPATH_HASH = CHash::Hash("VZSourceFilePath");

// The formats a renderer keeps with alpha: the compressed ones that carry
// it, palettes with alpha and any format whose alpha channel has bits.
bool FormatHasAlpha(const NiPixelFormat& format)
{
    // The compressed and palette formats are decided by name, before the default case asks for the
    // bits of the alpha channel. A plain palette answers false whatever its channel bits say.
    switch (format.GetFormat())
    {
    case NiPixelFormat::FORMAT_DXT3:
    case NiPixelFormat::FORMAT_DXT5:
    case NiPixelFormat::FORMAT_PALALPHA:
        return true;
    case NiPixelFormat::FORMAT_PAL:
        return false;
    default:
        return format.GetComponentBits(NiPixelFormat::COMP_ALPHA) != 0;
    }
}

// Decides from the base map alone. AttachTexture uses the answer to choose blending and depth
// writing, so a texture whose format cannot be found out counts as opaque.
bool TextureHasAlpha(const NiTexturingProperty& property)
{
    const NiTexturingProperty::Map* base = property.GetMap(NiTexturingProperty::BASE_INDEX);
    NiTexture* texture = base != nullptr ? base->GetTexture() : nullptr;
    if (texture == nullptr)
    {
        return false;
    }
    // Renderer data comes first, since a texture that has it may no longer have source pixels to
    // ask. The source pixel data serves when there is none.
    if (const auto* data = NiDynamicCast<NiNGCTextureData>(texture->GetRendererData()))
    {
        return FormatHasAlpha(data->GetPixelFormat());
    }
    const auto* source = NiDynamicCast<NiSourceTexture>(texture);
    const NiPixelData* pixels = source != nullptr ? source->GetSourcePixelData() : nullptr;
    return pixels != nullptr && FormatHasAlpha(pixels->GetPixelFormat());
}

// Whether the object carries the property itself.
bool Carries(const NiAVObject* object, const NiObject* property)
{
    if (object == nullptr || property == nullptr)
    {
        return false;
    }
    // Compares by address, so a property with equal settings that belongs to another shape does
    // not count. GetNext moves pos on as it returns the entry, which is why the loop has no step
    // of its own.
    const NiTPointerList<NiPropertyPtr>& properties = object->GetPropertyList();
    for (NiTListIterator pos = properties.GetHeadPos(); pos != nullptr;)
    {
        if (properties.GetNext(pos) == property)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// ------------------------------------------------------------------ links

NiObject* CNIFManager::GetLink(const CElement& element, ENifLink link) const
{
    // Uses find rather than the index operator, so that asking about an element with no link does
    // not leave an empty entry in the table.
    const auto found = m_Links.find(element.GetID());
    if (found == m_Links.end())
    {
        return nullptr;
    }
    return link == LINK_CAMERA ? found->second.camera : found->second.node;
}

// Linking null is the same as dropping the link, which keeps the table free of entries that hold
// neither a node nor a camera.
void CNIFManager::SetLink(const CElement& element, ENifLink link, NiObject* object)
{
    if (object == nullptr)
    {
        DropLink(element, link);
        return;
    }
    // Makes the entry when the element has none yet; its other link, if there is one, is
    // untouched.
    SLinks& links = m_Links[element.GetID()];
    // The object linked before goes only once the new one is held: it may
    // be the same one.
    const NiObjectPtr previous = link == LINK_CAMERA ? links.camera : links.node;
    (link == LINK_CAMERA ? links.camera : links.node) = object;
}

void CNIFManager::DropLink(const CElement& element, ENifLink link)
{
    // An element without an entry is left be, so dropping a link twice does no harm.
    const auto found = m_Links.find(element.GetID());
    if (found == m_Links.end())
    {
        return;
    }
    // The reference goes after the table is back in order: the object's
    // release may free others, whose own releases must find it so.
    NiObjectPtr released;
    // Swapping with an empty pointer clears the slot without releasing anything yet; the reference
    // goes when the function returns.
    std::swap(released, link == LINK_CAMERA ? found->second.camera : found->second.node);
    // The entry stays while the other link is in use: a camera element that loses its node keeps
    // its camera.
    if (found->second.node == nullptr && found->second.camera == nullptr)
    {
        m_Links.erase(found);
    }
}

// --------------------------------------------------------------- transforms

void SceneGraphNodeFacade::GetVector(const CElement& element, std::uint32_t attribute, CVector3& vector)
{
    // The vector passed in supplies the default, and the result comes back with x and z exchanged:
    // stored values x 1, y 2, z 3 are read as x 3, y 2, z 1. Callers must not exchange them again.
    const _VECTOR4 own{vector.x, vector.y, vector.z, 0.0f};
    const _VECTOR4 v = element.Vector4(attribute, own, GRAPH_NONE);
    vector.x = v.z;
    vector.y = v.y;
    vector.z = v.x;
}

// Builds the element's transform relative to its parent from position, rotation, scale and pivot.
// An element that is not a node gets a default-constructed matrix.
CMatrix SceneGraphNodeFacade::GetLocalTransform(const CElement& element)
{
    CMatrix local;
    if (!IsOfKind(element, TYPEID_NODE))
    {
        return local;
    }
    // Defaults for attributes the element does not set: no offset, no rotation, unit scale. Each
    // has equal components, so the exchange of x and z in GetVector leaves them as they are.
    CVector3 position(0, 0, 0), rotation(0, 0, 0), scale(1, 1, 1), pivot(0, 0, 0);
    GetVector(element, NodeKey(ATTRIB_NODE_POSITION_ID), position);
    GetVector(element, NodeKey(ATTRIB_NODE_ROTATION_ID), rotation);
    GetVector(element, NodeKey(ATTRIB_NODE_SCALE_ID), scale);
    GetVector(element, NodeKey(ATTRIB_NODE_PIVOT_ID), pivot);
    // The angles change sign here, after GetVector has exchanged x and z; both steps belong to the
    // conversion into the scene graph's axes and have to be changed together.
    const CEulerAngles angles{CVector3(-rotation.x, -rotation.y, -rotation.z),
                              CNodeFacade::NODE_ROTATION_ORDER};
    local.Set(position, angles, scale, pivot);
    return local;
}

NiColor SceneGraphNodeFacade::GetColor(CElement& element, std::uint32_t attribute)
{
    // Very nearly 1/255: a channel of 255 becomes about 1.0 and one of 51 about 0.2.
    constexpr float byteScale = 0.003921569f;
    const _COLOR4 c = CNodeFacade::GetColor(element, attribute);
    return NiColor(c.r * byteScale, c.g * byteScale, c.b * byteScale);
}

// ------------------------------------------------------------------ manager

CNIFManager::CNIFManager()
    : m_MaterialTrigger(&Static_HandleOnMaterialAttribute, this),
      m_GeneralTrigger(&Static_HandleOnAttribute, this),
      m_TextureTrigger(&Static_HandleOnTextureAttribute, this),
      m_LightTrigger(&Static_HandleOnLightAttribute, this),
      m_CameraTrigger(&Static_HandleOnCameraAttribute, this),
      m_TextTrigger(&Static_HandleOnTextAttribute, this)
{
}

// The triggers are members and the hub holds their addresses, so they are unregistered before
// anything else goes. After that no attribute change can reach the tables while they are emptied.
CNIFManager::~CNIFManager()
{
    SetKernel(nullptr);
    m_TextureCache.clear();
    m_ModelCache.clear();
    m_Links.clear();
    m_NifObjects.clear();
}

// Keeps one message, the latest; each call overwrites the one before. A text longer than the
// buffer is cut and still terminated.
void CNIFManager::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_acLastError, sizeof m_acLastError, format, args);
    va_end(args);
}

// Moves the triggers from one kernel to another; null only detaches. The old kernel's triggers go
// while m_pKernel still points to it, because EachTrigger reaches the hub through that pointer.
void CNIFManager::SetKernel(CKernel* kernel)
{
    if (m_pKernel != nullptr)
    {
        UnregisterTriggers();
    }
    m_pKernel = kernel;
    if (m_pKernel != nullptr)
    {
        RegisterTriggers();
    }
}

// Adds or removes all triggers from one table, so that what is registered and what is unregistered
// cannot drift apart. Needs a kernel: m_pKernel is used without a check.
void CNIFManager::EachTrigger(bool add)
{
    // One registration: the element type, the attribute watched on it and the trigger told of a
    // change.
    struct SEntry
    {
        std::uint32_t type;
        int attribute;
        CElementAttributeTrigger* trigger;
    };
    // An attribute missing here is read when the object is built but does not update it
    // afterwards. A new row also needs its attribute in the switch of the matching handler, except
    // for lights, cameras and texts, whose handlers do not look at the attribute.
    const SEntry entries[] = {
        {TYPE_ELEMENT, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &m_GeneralTrigger},
        {TYPE_MODEL, ATTRIB_TRANSPARENT_OPACITY_ID, &m_GeneralTrigger},
        {TYPE_NODE, ATTRIB_NODE_POSITION_ID, &m_GeneralTrigger},
        {TYPE_NODE, ATTRIB_NODE_ROTATION_ID, &m_GeneralTrigger},
        {TYPE_NODE, ATTRIB_NODE_SCALE_ID, &m_GeneralTrigger},
        {TYPE_NODE, ATTRIB_NODE_PIVOT_ID, &m_GeneralTrigger},
        {TYPE_MATERIAL, ATTRIB_MATERIAL_AMBIENT_ID, &m_MaterialTrigger},
        {TYPE_MATERIAL, ATTRIB_MATERIAL_DIFFUSE_ID, &m_MaterialTrigger},
        {TYPE_MATERIAL, ATTRIB_MATERIAL_SPECULAR_ID, &m_MaterialTrigger},
        {TYPE_MATERIAL, ATTRIB_MATERIAL_SPECULARENABLE_ID, &m_MaterialTrigger},
        {TYPE_MATERIAL, ATTRIB_MATERIAL_SPECULARPOWER_ID, &m_MaterialTrigger},
        {TYPE_MATERIAL, ATTRIB_MATERIAL_EMISSIVEPOWER_ID, &m_MaterialTrigger},
        {TYPE_IMAGEBASE, ATTRIB_IMAGEBASE_SCALEU_ID, &m_TextureTrigger},
        {TYPE_IMAGEBASE, ATTRIB_IMAGEBASE_SCALEV_ID, &m_TextureTrigger},
        {TYPE_IMAGEBASE, ATTRIB_IMAGEBASE_PIVOTU_ID, &m_TextureTrigger},
        {TYPE_IMAGEBASE, ATTRIB_IMAGEBASE_PIVOTV_ID, &m_TextureTrigger},
        {TYPE_IMAGEBASE, ATTRIB_IMAGEBASE_ROTATIONUV_ID, &m_TextureTrigger},
        {TYPE_IMAGEBASE, ATTRIB_IMAGEBASE_POSITIONU_ID, &m_TextureTrigger},
        {TYPE_IMAGEBASE, ATTRIB_IMAGEBASE_POSITIONV_ID, &m_TextureTrigger},
        {TYPE_LIGHT, ATTRIB_LIGHT_OUTERCONEANGLE_ID, &m_LightTrigger},
        {TYPE_LIGHT, ATTRIB_LIGHT_DIFFUSE_ID, &m_LightTrigger},
        {TYPE_LIGHT, ATTRIB_LIGHT_EXPFADE_ID, &m_LightTrigger},
        {TYPE_LIGHT, ATTRIB_LIGHT_LINEARFADE_ID, &m_LightTrigger},
        {TYPE_LIGHT, ATTRIB_LIGHT_AMBIENT_ID, &m_LightTrigger},
        {TYPE_LIGHT, ATTRIB_LIGHT_SOURCE_ID, &m_LightTrigger},
        {TYPE_LIGHT, ATTRIB_LIGHT_BRIGHTNESS_ID, &m_LightTrigger},
        {TYPE_LIGHT, ATTRIB_LIGHT_SPECULAR_ID, &m_LightTrigger},
        {TYPE_CAMERA, ATTRIB_CAMERA_CLIPFAR_ID, &m_CameraTrigger},
        {TYPE_CAMERA, ATTRIB_CAMERA_CLIPNEAR_ID, &m_CameraTrigger},
        {TYPE_CAMERA, ATTRIB_CAMERA_FOV_ID, &m_CameraTrigger},
        {TYPE_CAMERA, ATTRIB_CAMERA_LOOKATLOCK_ID, &m_CameraTrigger},
        {TYPE_CAMERA, ATTRIB_CAMERA_LOOKATPOINT_ID, &m_CameraTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_BACKCOLOR_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_TEXTCOLOR_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_USEBACKCOLOR_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_BOXHEIGHT_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_BOXWIDTH_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_FONT_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_HORZALIGN_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_HORZSCROLL_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_LEADING_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_TRACKING_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_RENDERSTYLE_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_SIZE_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_TEXTSTRING_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_TEXTTYPE_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_VERTALIGN_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_VERTSCROLL_ID, &m_TextTrigger},
        {TYPE_TEXT, ATTRIB_TEXT_WORDWRAP_ID, &m_TextTrigger},
    };
    CElementHub* hub = m_pKernel->GetElementHub();
    for (const SEntry& e : entries)
    {
        const std::uint32_t attribute = NodeKey(e.attribute);
        if (add)
        {
            hub->RegisterTrigger(e.type, attribute, e.trigger);
        }
        else
        {
            hub->UnregisterTrigger(e.type, attribute, e.trigger);
        }
    }
}

void CNIFManager::RegisterTriggers()
{
    EachTrigger(true);
}

void CNIFManager::UnregisterTriggers()
{
    EachTrigger(false);
}

// ---------------------------------------------------------------- NIF objects

bool CNIFManager::AddNif(void* data, int size)
{
    // Appends the stream's top-level objects to the table. Their positions are what buffers refer
    // to and count on across streams: after a stream of three objects, the first object of the
    // next has index 3. The order of AddNif calls therefore matters.
    NiStream stream;
    // The tests run left to right, so the stream never sees a null pointer or a size of zero or
    // less.
    if (data == nullptr || size <= 0 || !stream.Load(static_cast<char*>(data), size))
    {
        Fail("NIF stream of %d bytes does not load: %s", size, stream.GetLastErrorMessage());
        return false;
    }
    const unsigned int count = stream.GetTopLevelObjectCount();
    // A stream that loads but holds nothing is a failure too, since no buffer could refer to it.
    if (count == 0)
    {
        Fail("NIF stream of %d bytes holds no object", size);
        return false;
    }
    for (unsigned int i = 0; i < count; ++i)
    {
        m_NifObjects.emplace_back(stream.GetTopLevelObjectAt(i));
    }
    return true;
}

// Empties the index table, so the next stream added starts at index 0 again. Links and caches hold
// references of their own, and objects already built from the table stay.
void CNIFManager::FlushResources()
{
    m_NifObjects.clear();
}

CElement* CNIFManager::HubElement(void* id) const
{
    // Ids come from element attributes and may be unset or refer to elements that are gone, so the
    // hub is asked whether it knows the id before it is asked for the element. Callers get null in
    // all of these cases.
    if (m_pElementHub == nullptr || id == nullptr || id == ID_NONE || !m_pElementHub->HasElement(id))
    {
        return nullptr;
    }
    return m_pElementHub->GetElement(id);
}

NiObject* CNIFManager::BufferObject(CElement& buffer)
{
    // The source path of a buffer is not a file name here but a decimal index into the objects
    // AddNif collected.
    const TString none;
    const TString* path = &buffer.String(NodeKey(ATTRIB_BUFFER_VZSOURCEFILEPATH_ID), none, GRAPH_NONE);
    if (path->empty() && IsType(buffer, TYPEID_IMAGEBUFFER))
    {
        path = &buffer.String(ATTRIB_VZSOURCEFILEPATH_HASH, none, GRAPH_NONE);
    }
    int index = -1;
    // Reading stops at the first character that is not a digit, so "12abc" gives 12; a text that
    // does not begin with a number fails. The message shows at most 40 characters of it.
    if (path->empty() || std::sscanf(path->c_str(), "%d", &index) != 1)
    {
        Fail("buffer \"%.40s\": no object index", path->c_str());
        return nullptr;
    }
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    // With three objects, indices 0 to 2 pass and 3 fails.
    if (index < 0 || static_cast<std::size_t>(index) >= m_NifObjects.size())
    {
        Fail("buffer object %d: only %zu NIF objects were added", index, m_NifObjects.size());
        return nullptr;
    }
    return m_NifObjects[static_cast<std::size_t>(index)];
}

// Follows the first id of a list attribute. The later ids are not tried when the first is unknown
// to the hub or of the wrong kind; the result is then null. Sets no error message, leaving it to
// the caller whether that is a failure.
CElement* CNIFManager::FirstLinked(const CElement& owner, std::uint32_t key, std::uint64_t kind) const
{
    void** ids = nullptr;
    std::uint32_t count = 0;
    if (!owner.Get(NodeKey(key), ids, &count, GRAPH_NONE, CElement::DUMMY_ELEMENTID) || count == 0)
    {
        return nullptr;
    }
    CElement* linked = HubElement(ids[0]);
    return linked != nullptr && IsOfKind(*linked, kind) ? linked : nullptr;
}

CElement* CNIFManager::FirstMaterial(const CElement& model) const
{
    return FirstLinked(model, ATTRIB_MODEL_MATERIALS_ID, TYPEID_MATERIAL);
}

CElement* CNIFManager::FirstImage(const CElement& material) const
{
    return FirstLinked(material, ATTRIB_MATERIAL_TEXTURES_ID, TYPEID_IMAGEBASE);
}

// ------------------------------------------------------------------- models

NiNode* CNIFManager::CreateModel(CElement& model)
{
    // The buffer's id is also the key of the model cache, so a model without one can be neither
    // looked up nor built.
    void* bufferID = nullptr;
    if (!model.Get(NodeKey(ATTRIB_MODEL_MODELBUFREF_ID), bufferID, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        Fail("model without a model buffer");
        return nullptr;
    }
    // Holds the node until the link and the cache do, so a failure on the way releases a node made
    // here.
    NiNodePtr node;
    auto cached = m_ModelCache.find(bufferID);
    // Remembered for the end of the function, where a first model of the buffer enters the cache.
    const bool first = cached == m_ModelCache.end();
    if (first)
    {
        CElement* buffer = HubElement(bufferID);
        if (buffer == nullptr)
        {
            Fail("model buffer %p is not an element", bufferID);
            return nullptr;
        }
        NiObject* object = BufferObject(*buffer);
        if (object == nullptr)
        {
            return nullptr;
        }
        // The shapes of later models of this buffer are made from the
        // children, and the first child gets the material: a root without
        // children, or with anything but triangle shapes, cannot serve.
        NiNode* root = NiDynamicCast<NiNode>(object);
        // A null cast here means the object is of another class; BufferObject has already ruled
        // out a null object.
        if (root == nullptr)
        {
            Fail("model buffer object is a %s, not a node", object->GetRTTI()->GetName());
            return nullptr;
        }
        const unsigned int children = root->GetArrayCount();
        if (children == 0)
        {
            Fail("model node has no children");
            return nullptr;
        }
        // Every child is checked before anything is attached, so a rejected root is left
        // unchanged.
        for (unsigned int i = 0; i < children; ++i)
        {
            if (!NiIsKindOf<NiTriShape>(root->GetAt(i)))
            {
                Fail("model node child %u is not a triangle shape", i);
                return nullptr;
            }
        }
        // The first model uses the loaded node itself, not a copy; its properties are attached
        // straight to the loaded shapes.
        node = root;
    }
    else
    {
        // Later models get their own node and shapes over the shape data of the first. The
        // vertices are shared while transform, material and texture belong to each model.
        node = new NiNode(0);
        NiNode* shared = cached->second;
        for (unsigned int i = 0; i < shared->GetArrayCount(); ++i)
        {
            if (auto* shape = NiDynamicCast<NiTriShape>(shared->GetAt(i)))
            {
                node->AttachChild(new NiTriShape(shape->GetShapeData()), false);
            }
        }
    }
    // The node is passed in because the model has no link yet for UpdateOrientation to find it by.
    UpdateOrientation(model, node);

    void** materials = nullptr;
    std::uint32_t materialCount = 0;
    // The list attribute itself is required, but a first entry that is not a material only leaves
    // the model without material, texture and the vertex colour setting below.
    if (!model.Get(NodeKey(ATTRIB_MODEL_MATERIALS_ID), materials, &materialCount, GRAPH_NONE,
                   CElement::DUMMY_ELEMENTID))
    {
        Fail("model without materials");
        return nullptr;
    }
    // Child 0 is the shape that carries the properties; UpdateMaterialOpacity and FreeData look
    // for them in the same place.
    NiAVObject* geometry = node->GetAt(0);
    if (CElement* material = FirstMaterial(model); material != nullptr && geometry != nullptr)
    {
        // The results are not tested: a material already linked to another model, or a texture
        // that cannot be made, does not stop the model from being built.
        AttachMaterial(*material, geometry, model);
        if (CElement* image = FirstImage(*material))
        {
            AttachTexture(*image, *material, model, geometry);
        }
        // A vertex colour property the shape already has is kept. The one made here ignores vertex
        // colours, so the lit colour comes from the material's emissive, ambient and diffuse
        // values.
        if (geometry->GetProperty(NiProperty::VERTEX_COLOR) == nullptr)
        {
            auto* colors = new NiVertexColorProperty();
            colors->SetSourceMode(NiVertexColorProperty::SOURCE_IGNORE);
            colors->SetLightingMode(NiVertexColorProperty::LIGHTING_E_A_D);
            geometry->AttachProperty(colors);
        }
    }
    // Only a model that was built is cached: the model's FreeData is what
    // drops the entry, and a failed model gets none, so an entry left
    // behind would serve the next buffer at the same address.
    if (first)
    {
        m_ModelCache.emplace(bufferID, node);
    }
    // From here the link keeps the node alive, which is what lets the function return a plain
    // pointer.
    SetLink(model, LINK_NODE, node);
    return node;
}

NiAVObject* CNIFManager::CreateText(CElement& text)
{
    // The shape takes the kernel by reference, so without one no text can be made.
    if (m_pKernel == nullptr)
    {
        return nullptr;
    }
    auto* shape = new CSceneGraphText(m_FontLoader, m_FontCatalog, text, *m_pKernel);
    // The link takes the first reference to the shape. It has to come before UpdateOrientation,
    // whose own smart pointer would otherwise be the only holder and free the shape on letting go.
    SetLink(text, LINK_NODE, shape);
    UpdateOrientation(text, shape);
    return shape;
}

// -------------------------------------------------------------------- fonts

int CNIFManager::ReferenceFont(const void* data, int size, NiPixelData* pixels)
{
    // Returns the font's catalogue index, or -1 when the data cannot be read. The data is parsed
    // with a loader local to the call; m_FontLoader is used for the textures.
    RuntimeFont font;
    CFontLoader loader;
    if (!loader.LoadFont(font, data, size))
    {
        Fail("%s", loader.GetErrorString());
        loader.UnloadFont(font);
        return -1;
    }
    const int index = m_FontCatalog.ReferenceFont(font);
    // A count of 1 means this call brought the font in. Further references to the same font find
    // its texture loaded and do not load it again.
    if (index >= 0 && m_FontCatalog.GetReferenceCount(index) == 1)
    {
        const RuntimeFont* kept = m_FontCatalog.GetFont(index);
        m_FontLoader.loadFontTexture(kept->name.c_str(), kept->size, pixels);
    }
    return index;
}

// The counterpart of ReferenceFont, to be called once for each reference taken. Negative indices
// are ignored, so the -1 of a failed ReferenceFont may be passed.
void CNIFManager::UnreferenceFont(int index)
{
    if (index < 0)
    {
        return;
    }
    // On the last reference the texture goes first: its name and size are read from the catalogue
    // entry, which UnreferenceFont gives up.
    if (m_FontCatalog.GetReferenceCount(index) == 1)
    {
        const RuntimeFont* font = m_FontCatalog.GetFont(index);
        m_FontLoader.unloadFontTexture(font->name.c_str(), font->size);
    }
    m_FontCatalog.UnreferenceFont(index);
}

// ---------------------------------------------------------------- materials

bool CNIFManager::AttachMaterial(CElement& material, NiAVObject* geometry, CElement& model)
{
    // A material element links to one property, so a second model that uses it gets false and no
    // property from here. FreeData relies on this when it decides whose link to drop.
    if (GetLink(material) != nullptr)
    {
        return false;
    }
    auto* property = new NiMaterialProperty();
    // The link holds the property from the start; the updates get it directly, as the model is not
    // linked until CreateModel ends.
    SetLink(material, LINK_NODE, property);
    UpdateMaterial(material, property);
    UpdateMaterialOpacity(model, property);
    geometry->AttachProperty(property);
    if (material.Boolean(NodeKey(ATTRIB_MATERIAL_SPECULARENABLE_ID), false, GRAPH_NONE))
    {
        auto* specular = new NiSpecularProperty();
        specular->SetSpecular(true);
        geometry->AttachProperty(specular);
    }
    return true;
}

void CNIFManager::UpdateMaterial(CElement& material, NiMaterialProperty* property)
{
    // Null means the call comes from a trigger, and the property is found through the material's
    // link. A material not attached to a model has none and is skipped.
    if (property == nullptr)
    {
        property = NiDynamicCast<NiMaterialProperty>(GetLink(material));
        if (property == nullptr)
        {
            return;
        }
    }
    property->SetDiffuseColor(ColorOf(material, ATTRIB_MATERIAL_DIFFUSE_ID));
    // The revision number tells the renderer that its copy of the material is out of date; a
    // colour set without raising it may not show.
    property->IncRevisionID();
    const NiColor ambient = ColorOf(material, ATTRIB_MATERIAL_AMBIENT_ID);
    property->SetAmbientColor(ambient);
    property->IncRevisionID();
    // The power is a percentage and scales the ambient colour, as there is no separate emissive
    // colour: an ambient channel of 0.8 at a power of 50 emits 0.4.
    const float emissive =
        material.Float(NodeKey(ATTRIB_MATERIAL_EMISSIVEPOWER_ID), 0.0f, GRAPH_NONE) / 100.0f;
    property->SetEmittance(NiColor(ambient.r * emissive, ambient.g * emissive, ambient.b * emissive));
    property->IncRevisionID();
    // With specular off, the property keeps the specular colour it had. With it on, the power is a
    // percentage as well: a channel of 0.6 at 50 gives 0.3.
    if (material.Boolean(NodeKey(ATTRIB_MATERIAL_SPECULARENABLE_ID), false, GRAPH_NONE))
    {
        const float power =
            material.Float(NodeKey(ATTRIB_MATERIAL_SPECULARPOWER_ID), 0.0f, GRAPH_NONE) / 100.0f;
        const NiColor specular = ColorOf(material, ATTRIB_MATERIAL_SPECULAR_ID);
        property->SetSpecularColor(NiColor(specular.r * power, specular.g * power, specular.b * power));
        property->IncRevisionID();
    }
    property->Update(0.0f);
}

void CNIFManager::UpdateMaterialOpacity(CElement& model, NiMaterialProperty* property)
{
    // Opacity belongs to the model but is stored in the material property, so a trigger call looks
    // for the property on the model's own shape. The material's link would not do, as it may name
    // a property on another model's shape.
    if (property == nullptr)
    {
        auto* node = NiDynamicCast<NiNode>(GetLink(model));
        NiAVObject* geometry = node != nullptr ? node->GetAt(0) : nullptr;
        property = geometry != nullptr
                       ? static_cast<NiMaterialProperty*>(geometry->GetProperty(NiProperty::MATERIAL))
                       : nullptr;
        if (property == nullptr)
        {
            return;
        }
    }
    property->SetAlpha(CNodeFacade::GetOpacity(model));
    property->IncRevisionID();
}

// ----------------------------------------------------------------- textures

bool CNIFManager::AttachTexture(CElement& image, CElement& material, CElement& model, NiAVObject* geometry)
{
    // Gives the shape its alpha, depth and texturing properties, in that order, and links the
    // image to the last. Failures return before anything is attached to the shape.
    void* bufferID = nullptr;
    if (!image.Get(NodeKey(ATTRIB_IMAGEBASE_IMAGEBUFREF_ID), bufferID, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        Fail("image without an image buffer");
        return false;
    }
    NiTexturingPropertyPtr property;
    auto cached = m_TextureCache.find(bufferID);
    // The first image of a buffer makes the property from the pixels. Later ones clone it, so that
    // each can have its own transform and clamp mode.
    if (cached == m_TextureCache.end())
    {
        CElement* buffer = HubElement(bufferID);
        NiObject* object = buffer != nullptr ? BufferObject(*buffer) : nullptr;
        auto* pixels = NiDynamicCast<NiPixelData>(object);
        if (pixels == nullptr)
        {
            // When the object is null, BufferObject has reported its own reason, which a message
            // here would overwrite.
            if (object != nullptr)
            {
                Fail("image buffer object is a %s, not pixel data", object->GetRTTI()->GetName());
            }
            return false;
        }
        property = new NiTexturingProperty(pixels);
        m_TextureCache.emplace(bufferID, property);
    }
    else
    {
        property = NiDynamicCast<NiTexturingProperty>(cached->second->Clone());
        if (property == nullptr)
        {
            Fail("the texture of an image buffer cannot be copied");
            return false;
        }
    }

    const std::uint8_t propagate = image.UInt8(NodeKey(ATTRIB_IMAGEBASE_OPACITYPROPAGATE_ID), 2, GRAPH_NONE);
    const std::uint8_t zwrite = material.UInt8(NodeKey(ATTRIB_MATERIAL_ZBUFFERWRITE_ID), 2, GRAPH_NONE);
    const bool hasAlpha = TextureHasAlpha(*property);
    // Half opacity is the limit: 0.4 counts as blended, while 0.5 does not unless the material has
    // a blend mode other than 0.
    const bool blended = CNodeFacade::GetOpacity(model) < 0.5f ||
                         material.UInt8(NodeKey(ATTRIB_MATERIAL_BLENDMODE_ID), 0, GRAPH_NONE) != 0;
    const bool translucent = blended || hasAlpha;
    // These starting values are the result for a depth-write setting of 0: no depth writing,
    // blending on.
    bool depthWrite = false;
    bool blending = true;
    // Setting 1 writes depth and still blends. Setting 2, also the default, decides by
    // translucency: an opaque texture at opacity 0.8 with blend mode 0 writes depth without
    // blending, and the same with an alpha texture blends without writing depth. Larger values
    // never write depth and blend only what is translucent.
    switch (zwrite)
    {
    case 0:
        break;
    case 1:
        depthWrite = true;
        break;
    case 2:
        depthWrite = !translucent;
        blending = translucent;
        break;
    default:
        blending = translucent;
        break;
    }
    // Comes after the switch because it overrides the blending chosen there; the depth-write
    // choice stands.
    if (propagate == 1)
    {
        blending = false;
    }

    auto* alpha = new NiAlphaProperty();
    // The usual mix by source alpha: at alpha 0.25 the pixel is a quarter of the new colour and
    // three quarters of what was there. Alpha testing is off, so no pixel is dropped for its
    // alpha.
    alpha->SetAlphaBlending(blending);
    alpha->SetSrcBlendMode(NiAlphaProperty::ALPHA_SRCALPHA);
    alpha->SetDestBlendMode(NiAlphaProperty::ALPHA_INVSRCALPHA);
    alpha->SetAlphaTesting(false);
    alpha->SetTestMode(NiProperty::TEST_ALWAYS);
    alpha->SetTestRef(0);
    geometry->AttachProperty(alpha);

    auto* depth = new NiZBufferProperty();
    // Depth is tested in all cases, so translucent shapes are still hidden behind nearer ones that
    // wrote depth; only the writing varies.
    depth->SetZBufferTest(true);
    depth->SetTestFunction(NiProperty::TEST_LESSEQUAL);
    depth->SetZBufferWrite(depthWrite);
    geometry->AttachProperty(depth);

    NiTexturingProperty::Map* base = property->GetMap(NiTexturingProperty::BASE_INDEX);
    // UpdateTexture sets the clamp mode and transform on the base map and skips a property that
    // has none.
    if (base == nullptr)
    {
        base = new (property) NiTexturingProperty::Map(nullptr, 0);
        property->SetMap(NiTexturingProperty::BASE_INDEX, base);
    }
    // Starts as the identity: no offset, no rotation, scale 1. It has to be in place before
    // UpdateTexture, which fills in an existing transform but does not make one.
    base->SetTextureTransform(new (property) NiTextureTransform(NiPoint2(0.0f, 0.0f), 0.0f,
                                                                NiPoint2(1.0f, 1.0f), NiPoint2(0.0f, 0.0f),
                                                                NiTextureTransform::MAX_TRANSFORM));
    UpdateTexture(image, property);
    geometry->AttachProperty(property);
    // An image used by several models links to the property attached last; the link to an earlier
    // one is replaced.
    SetLink(image, LINK_NODE, property);
    return true;
}

void CNIFManager::UpdateTexture(CElement& image, NiTexturingProperty* property)
{
    // As in UpdateMaterial, null means a trigger call and the property comes from the image's
    // link.
    if (property == nullptr)
    {
        property = NiDynamicCast<NiTexturingProperty>(GetLink(image));
        if (property == nullptr)
        {
            return;
        }
    }
    // An attribute the image does not set reads as 0.
    const auto number = [&image](int attribute) { return image.Float(NodeKey(attribute), 0.0f, GRAPH_NONE); };
    NiTexturingProperty::Map* base = property->GetMap(NiTexturingProperty::BASE_INDEX);
    if (base != nullptr)
    {
        if (NiTextureTransform* transform = base->GetTextureTransform())
        {
            // Degrees to radians with the factor the presentations were
            // authored against.
            transform->SetRotate(number(ATTRIB_IMAGEBASE_ROTATIONUV_ID) * 0.0174527f);
            // The offset is negated because it moves the texture coordinates: to shift the picture
            // by 0.25 the coordinates shift by -0.25.
            transform->SetTranslate(
                NiPoint2(-number(ATTRIB_IMAGEBASE_POSITIONU_ID), -number(ATTRIB_IMAGEBASE_POSITIONV_ID)));
            transform->SetScale(
                NiPoint2(number(ATTRIB_IMAGEBASE_SCALEU_ID), number(ATTRIB_IMAGEBASE_SCALEV_ID)));
            // The V pivot is counted from the other end of the texture: a pivot of 0 puts the
            // centre at 1, and -0.5 puts it at 0.5.
            transform->SetCenter(
                NiPoint2(number(ATTRIB_IMAGEBASE_PIVOTU_ID), 1.0f + number(ATTRIB_IMAGEBASE_PIVOTV_ID)));
        }
        // 0 and 1 tile, anything larger clamps.
        const bool wrapS = image.UInt8(NodeKey(ATTRIB_IMAGEBASE_TILINGMODEHORZ_ID), 0, GRAPH_NONE) <= 1;
        const bool wrapT = image.UInt8(NodeKey(ATTRIB_IMAGEBASE_TILINGMODEVERT_ID), 0, GRAPH_NONE) <= 1;
        // Horizontal tiling governs S and vertical tiling T: horizontal 2 with vertical 0 gives
        // CLAMP_S_WRAP_T.
        base->SetClampMode(
            wrapS ? (wrapT ? NiTexturingProperty::WRAP_S_WRAP_T : NiTexturingProperty::WRAP_S_CLAMP_T)
                  : (wrapT ? NiTexturingProperty::CLAMP_S_WRAP_T : NiTexturingProperty::CLAMP_S_CLAMP_T));
    }
    // The texture colour is multiplied with the lit material colour, so material changes show
    // through the texture.
    property->SetApplyMode(NiTexturingProperty::APPLY_MODULATE);
    property->Update(0.0f);
}

// ------------------------------------------------------------ node updates

void CNIFManager::UpdateActive(CElement& element)
{
    // Only an element with an object in the scene has its activity worked
    // out here: for any other, doing so would fill its "globalactive" again
    // and run its change handlers once more.
    if (NiDynamicCast<NiAVObject>(GetLink(element)) == nullptr)
    {
        return;
    }
    // Working out the activity runs change handlers, which may delete the
    // element and with it its object: the object is looked up again after.
    const bool active = CNodeFacade::GetActive(element);
    if (auto* object = NiDynamicCast<NiAVObject>(GetLink(element)))
    {
        // The scene graph's flag says hidden, not shown, hence the negation.
        object->SetAppCulled(!active);
    }
}

void CNIFManager::UpdateOrientation(CElement& element, NiAVObject* object)
{
    // Triggers and builders may pass any element; only nodes have a transform.
    if (!IsOfKind(element, TYPEID_NODE))
    {
        return;
    }
    // Null means a trigger call. A node for which nothing was built has no object and is left
    // alone.
    if (object == nullptr)
    {
        object = NiDynamicCast<NiAVObject>(GetLink(element));
        if (object == nullptr)
        {
            return;
        }
    }
    // The matrix supplies rotation and translation. The scale is read a second time because the
    // object takes it separately from its rotation.
    const CMatrix m = SceneGraphNodeFacade::GetLocalTransform(element);
    CVector3 s(1, 1, 1);
    SceneGraphNodeFacade::GetVector(element, NodeKey(ATTRIB_NODE_SCALE_ID), s);
    NiMatrix3 rotation(NiPoint3(m.m[0], m.m[1], m.m[2]), NiPoint3(m.m[4], m.m[5], m.m[6]),
                       NiPoint3(m.m[8], m.m[9], m.m[10]));
    // The axes taken from the matrix carry the scale; this brings them back to a pure rotation
    // before the scale's proportions are applied below.
    rotation.Reorthogonalize();
    // The object has a single scale number, so the largest component goes there and the rest into
    // the rotation as ratios. A scale of (2, 1, 4) gives k = 4 and factors 0.5, 0.25 and 1. With
    // no component above zero, k is 0.
    const float k = std::max({0.0f, s.x, s.y, s.z});
    // With no positive scale there is nothing to divide the axes by: the
    // object shrinks to nothing and keeps a plain rotation.
    if (k > 0.0f)
    {
        rotation = rotation * NiMatrix3(s.x / k, 0, 0, 0, s.y / k, 0, 0, 0, s.z / k);
    }
    object->SetRotate(rotation);
    object->SetScale(std::fabs(k));
    // The translation comes from the composed matrix, not from the position attribute, so the
    // pivot's effect is included.
    object->SetTranslate(NiPoint3(m.m[12], m.m[13], m.m[14]));
    object->Update(0.0f, true);

    // The activity's change handlers may delete the element, and with it
    // let go of its object, which the camera's placement still reads.
    const NiAVObjectPtr held = object;
    // The type is tested first so that activity, with the handlers it may run, is worked out for
    // cameras only. An inactive camera is not moved.
    if (IsType(element, TYPEID_CAMERA) && CNodeFacade::GetActive(element))
    {
        // Looked up after the handlers have run, since they may have dropped the link. The camera
        // takes over the transform just given to the element's node object.
        if (auto* camera = NiDynamicCast<NiCamera>(GetLink(element, LINK_CAMERA)))
        {
            camera->SetRotate(object->GetRotate());
            camera->SetTranslate(object->GetTranslate());
            camera->SetScale(std::fabs(object->GetScale()));
            camera->Update(0.0f, true);
        }
    }
}

// ------------------------------------------------------------- freeing

void CNIFManager::FreeData(CElement& element, NiObject*)
{
    // A freed image takes its buffer's cache entry along, so that a later buffer with the same id
    // is not served the old texture. Shapes that use the texture hold their own references.
    if (IsType(element, TYPEID_IMAGE))
    {
        void* bufferID = nullptr;
        if (element.Get(NodeKey(ATTRIB_IMAGEBASE_IMAGEBUFREF_ID), bufferID, GRAPH_NONE,
                        CElement::DUMMY_ELEMENTID))
        {
            m_TextureCache.erase(bufferID);
        }
        return;
    }
    if (!IsType(element, TYPEID_MODEL))
    {
        return;
    }
    void* bufferID = nullptr;
    if (element.Get(NodeKey(ATTRIB_MODEL_MODELBUFREF_ID), bufferID, GRAPH_NONE, CElement::DUMMY_ELEMENTID))
    {
        // Erased before the checks below, which return early, so the cache entry goes even when
        // the model has no link or no material.
        m_ModelCache.erase(bufferID);
    }
    // A model that was never built, or whose build failed, has no link and attached nothing that
    // would need dropping.
    if (GetLink(element) == nullptr)
    {
        return;
    }
    CElement* material = FirstMaterial(element);
    if (material == nullptr)
    {
        return;
    }
    // A material shared by several models gave its property to the first
    // only, and its image's link names the texture of the model built last:
    // a model that goes takes only the links to what its own geometry
    // carries, so that another model still drawn with them keeps following
    // their attributes. (When the whole presentation goes, each link goes
    // with the model that carries it, or with its own element.)
    auto* node = NiDynamicCast<NiNode>(GetLink(element));
    // The same first child that CreateModel gave the properties to. If it is missing, Carries
    // answers false and the links stay.
    const NiAVObject* geometry = node != nullptr ? node->GetAt(0) : nullptr;
    if (CElement* image = FirstImage(*material))
    {
        if (Carries(geometry, GetLink(*image)))
        {
            DropLink(*image, LINK_NODE);
        }
        // The cache entry goes whether or not the image's link did; the next use of the buffer
        // makes a new property from its pixels.
        void* imageBufferID = nullptr;
        if (image->Get(NodeKey(ATTRIB_IMAGEBASE_IMAGEBUFREF_ID), imageBufferID, GRAPH_NONE,
                       CElement::DUMMY_ELEMENTID))
        {
            m_TextureCache.erase(imageBufferID);
        }
    }
    if (Carries(geometry, GetLink(*material)))
    {
        DropLink(*material, LINK_NODE);
    }
}

// ----------------------------------------------------------------- triggers

bool CNIFManager::Static_HandleOnAttribute(CElement& element, const std::uint32_t& attribute, void* user)
{
    // The user pointer is the manager that the constructor gave to each trigger; the static
    // functions exist because a trigger takes a plain function.
    return static_cast<CNIFManager*>(user)->HandleOnAttribute(element, attribute);
}

bool CNIFManager::Static_HandleOnMaterialAttribute(CElement& element, const std::uint32_t& attribute,
                                                   void* user)
{
    return static_cast<CNIFManager*>(user)->HandleOnMaterialAttribute(element, attribute);
}

bool CNIFManager::Static_HandleOnTextureAttribute(CElement& element, const std::uint32_t& attribute,
                                                  void* user)
{
    return static_cast<CNIFManager*>(user)->HandleOnTextureAttribute(element, attribute);
}

// Which attribute changed does not matter: the light is updated as a whole. Elements that are not
// exactly lights are passed over, and the result is true either way.
bool CNIFManager::Static_HandleOnLightAttribute(CElement& element, const std::uint32_t&, void* user)
{
    if (IsType(element, TYPEID_LIGHT))
    {
        static_cast<CNIFManager*>(user)->UpdateLight(element);
    }
    return true;
}

// Works like the light handler, for elements that are exactly cameras; their position and rotation
// come through the general trigger instead.
bool CNIFManager::Static_HandleOnCameraAttribute(CElement& element, const std::uint32_t&, void* user)
{
    if (IsType(element, TYPEID_CAMERA))
    {
        static_cast<CNIFManager*>(user)->UpdateCamera(element);
    }
    return true;
}

bool CNIFManager::Static_HandleOnTextAttribute(CElement& element, const std::uint32_t&, void* user)
{
    // Every attribute registered for texts changes the text's geometry.
    // The shape class has no scene-graph class record of its own.
    if (auto* text = dynamic_cast<CSceneGraphText*>(static_cast<CNIFManager*>(user)->GetLink(element)))
    {
        text->UpdateText();
    }
    return true;
}

// Null is passed to the updates so that they look up the element's object themselves; an element
// with nothing built for it is skipped there.
bool CNIFManager::HandleOnAttribute(CElement& element, const std::uint32_t& attribute)
{
    switch (attribute)
    {
    case ATTRIB_ELEMENT_GLOBALACTIVE_ID:
        UpdateActive(element);
        break;
    case ATTRIB_TRANSPARENT_OPACITY_ID:
        // Opacity is applied through a material on a model's shape, so other transparent elements
        // have nothing to update here.
        if (IsOfKind(element, TYPEID_MODEL))
        {
            UpdateMaterialOpacity(element, nullptr);
        }
        break;
    case ATTRIB_NODE_POSITION_ID:
    case ATTRIB_NODE_ROTATION_ID:
    case ATTRIB_NODE_SCALE_ID:
    case ATTRIB_NODE_PIVOT_ID:
        UpdateOrientation(element, nullptr);
        break;
    default:
        break;
    }
    return true;
}

// Any one of these attributes has the whole material rewritten, since the values depend on each
// other: a new ambient colour also changes the emittance.
bool CNIFManager::HandleOnMaterialAttribute(CElement& element, const std::uint32_t& attribute)
{
    switch (attribute)
    {
    case ATTRIB_MATERIAL_AMBIENT_ID:
    case ATTRIB_MATERIAL_DIFFUSE_ID:
    case ATTRIB_MATERIAL_SPECULAR_ID:
    case ATTRIB_MATERIAL_SPECULARENABLE_ID:
    case ATTRIB_MATERIAL_SPECULARPOWER_ID:
    case ATTRIB_MATERIAL_EMISSIVEPOWER_ID:
        UpdateMaterial(element, nullptr);
        break;
    default:
        break;
    }
    return true;
}

// Any one of these attributes refreshes the full transform and the clamp mode. The tiling modes
// have no trigger of their own, so a change to them is picked up with the next of these.
bool CNIFManager::HandleOnTextureAttribute(CElement& element, const std::uint32_t& attribute)
{
    switch (attribute)
    {
    case ATTRIB_IMAGEBASE_SCALEU_ID:
    case ATTRIB_IMAGEBASE_SCALEV_ID:
    case ATTRIB_IMAGEBASE_PIVOTU_ID:
    case ATTRIB_IMAGEBASE_PIVOTV_ID:
    case ATTRIB_IMAGEBASE_ROTATIONUV_ID:
    case ATTRIB_IMAGEBASE_POSITIONU_ID:
    case ATTRIB_IMAGEBASE_POSITIONV_ID:
        UpdateTexture(element, nullptr);
        break;
    default:
        break;
    }
    return true;
}

} // namespace Vuzor
