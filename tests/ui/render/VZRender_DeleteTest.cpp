// What the adaptor built for an element goes with the element: the shipped
// trophy room (data/ui/TROPHYROOM.xml) drawn, then its layer, a text, a
// model, its light or its camera deleted; and a presentation file whose
// element carries an attribute under one of the names the links were once
// kept under, which is an ordinary attribute now.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "VZRenderFixture.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "tools/bgf/bgfbuild.h"
#include "ui/loader/VZLoader_BGFDeserializer.h"
#include "ui/loader/VZLoader_MemoryInputStream.h"

namespace VZTest
{
namespace
{

class VZRenderDelete : public VZRender
{
protected:
    // Streams a presentation file through the loader (which sends the
    // stream notifications the adaptor builds on).
    CPresentation* Load(const std::string& xml)
    {
        bgfbuild::Presentation description;
        std::string error;
        EXPECT_TRUE(bgfbuild::fromXml(xml, description, error)) << error;
        const std::vector<std::uint8_t> bytes = bgfbuild::write(description);
        CPresentation* p = kernel->CreatePresentation("file");
        CMemoryInputStream stream(bytes.data(), static_cast<long>(bytes.size()));
        CBGFDeserializer loader(*kernel);
        EXPECT_TRUE(kernel->StreamPresentation(&stream, &loader, p)) << loader.GetErrorString();
        kernel->ActivatePresentation(p, true);
        return p;
    }
    static std::string DemoFile(const char* name)
    {
        const char* data = std::getenv("QUORVEL_DATA");
        EXPECT_NE(data, nullptr) << "QUORVEL_DATA names the demo data folder (ctest sets it)";
        std::ifstream in(std::string(data != nullptr ? data : ".") + "/ui/" + name + ".xml",
                         std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    CElement* Named(CPresentation* p, const char* name)
    {
        for (void* id : p->GetElementIDs())
        {
            CElement* e = kernel->GetElement(id);
            if (e != nullptr && e->GetAttributeMap().String(CHash::Hash("name"), TString()) == name)
            {
                return e;
            }
        }
        ADD_FAILURE() << "no element " << name;
        return nullptr;
    }
};

// Each kind deleted from the drawn trophy room takes with it its links and
// the scene-graph objects built for it (for a model, the properties
// CreateModel and AttachTexture made for its material and image, which
// stay behind as elements); the elements below a deleted one become roots
// and keep theirs until they go; what stays draws as before; and once the
// presentation goes, nothing built for it is left (the fixture's tear-down
// counts the scene-graph blocks: none).
TEST_F(VZRenderDelete, DeletingAnyKindFromTheTrophyRoomLeavesNothingBehind)
{
    const std::string room = DemoFile("TROPHYROOM");
    const struct
    {
        const char* name;
        unsigned int links; // the linked elements it takes away
    } cases[] = {
        {"Entries", 1}, {"Title", 1}, {"StatueOwlModel", 3}, {"Light", 1}, {"Camera", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The statue's stream: object 0 the model, object 1 its emblem.
        NiNodePtr cube = new NiNode(0);
        cube->AttachChild(Triangle());
        NiPixelDataPtr emblem = Pixels(NiPixelFormat::RGBA32);
        ASSERT_TRUE(AddNif({cube, emblem}));
        cube = nullptr;
        emblem = nullptr;
        CPresentation* p = Load(room);
        CElement* layer = Named(p, "Entries");
        CElement* gone = Named(p, c.name);
        CElement* anvil = Named(p, "StatueAnvilModel");
        CElement* anvilMaterial = Named(p, "StatueAnvilMaterial");
        CElement* help = Named(p, "Help");
        CElement* owlMaterial = Named(p, "StatueOwlMaterial");
        CElement* owlEmblem = Named(p, "StatueOwlEmblem");
        ASSERT_TRUE(layer && gone && anvil && anvilMaterial && help && owlMaterial && owlEmblem);
        ASSERT_EQ(adaptor->GetLayerCount(), 1u);
        ASSERT_NE(adaptor->GetLayerActiveCamera(0), nullptr);
        const NiNodePtr layerNode = Object<NiNode>(layer);
        const NiAVObjectPtr anvilNode = Object<NiAVObject>(anvil);
        const NiObjectPtr anvilProperty = Nif().GetLink(*anvilMaterial);
        const NiAVObjectPtr helpShape = Object<NiAVObject>(help);
        const NiObjectPtr owlProperty = Nif().GetLink(*owlMaterial);
        const NiObjectPtr owlTexture = Nif().GetLink(*owlEmblem);
        ASSERT_TRUE(layerNode && anvilNode && anvilProperty && helpShape && owlProperty && owlTexture);
        const unsigned int linked = Nif().GetLinkedCount();

        kernel->GetElementHub()->DestroyElement(gone->GetID());
        EXPECT_EQ(Nif().GetLinkedCount(), linked - c.links) << "the links went with the elements";
        if (gone != layer)
        {
            EXPECT_EQ(adaptor->GetLayerCount(), 1u);
            EXPECT_EQ(anvilNode->GetParent(), layerNode) << "the other statue is still drawn";
            EXPECT_EQ(Nif().GetLink(*anvilMaterial), anvilProperty) << "with its material";
            EXPECT_EQ(helpShape->GetParent(), layerNode) << "the help line is still drawn";
            EXPECT_EQ(adaptor->GetLayerActiveCamera(0) == nullptr, std::string(c.name) == "Camera");
        }
        else
        {
            EXPECT_EQ(adaptor->GetLayerCount(), 0u);
        }

        if (std::string(c.name) == "StatueOwlModel")
        {
            EXPECT_EQ(Nif().GetLink(*owlMaterial), nullptr);
            EXPECT_EQ(Nif().GetLink(*owlEmblem), nullptr);
            EXPECT_EQ(owlProperty->GetRefCount(), 1u) << "only the test holds the model's material";
            EXPECT_EQ(owlTexture->GetRefCount(), 1u) << "and its texture";
        }

        kernel->DeletePresentation(p);
        EXPECT_EQ(Nif().GetLinkedCount(), 0u);
        EXPECT_EQ(layerNode->GetChildCount(), 0u) << "nothing drawn is left in the layer";
        for (const NiObject* kept :
             {static_cast<const NiObject*>(owlProperty), static_cast<const NiObject*>(owlTexture),
              static_cast<const NiObject*>(layerNode)})
        {
            EXPECT_EQ(kept->GetRefCount(), 1u) << "only the test holds it";
        }
    }
}

// A material shared by two models gives its property to the first built
// only, and its image's link names the texture of the model built last:
// deleting either model lets go of what its own geometry carries and leaves
// the other model following the material's and the image's attributes as
// before.
TEST_F(VZRenderDelete, AModelDeletedLeavesASharedMaterialToTheOtherModel)
{
    for (const bool firstGoes : {true, false})
    {
        SCOPED_TRACE(firstGoes ? "the first model goes" : "the second model goes");
        NiNodePtr nif = new NiNode(0);
        nif->AttachChild(Triangle());
        ASSERT_TRUE(AddNif({nif, Pixels(NiPixelFormat::RGB24)}));
        nif = nullptr;
        Begin();
        CElement* scene = Add("scene", nullptr);
        SModel first = AddModel(scene, "0", "1");
        SModel second = AddModel(scene, "0");
        void* shared[] = {first.material->GetID()};
        second.model->Set(ATTRIB_MODEL_MATERIALS_ID, shared, 1);
        // One buffer: the second model gets shapes of its own over its data.
        second.model->Set(ATTRIB_MODEL_MODELBUFREF_ID,
                          first.model->ElementRef(ATTRIB_MODEL_MODELBUFREF_ID, nullptr, GRAPH_NONE));
        Stream();
        NiAVObject* const firstShape = Object<NiNode>(first.model)->GetAt(0);
        NiAVObject* const secondShape = Object<NiNode>(second.model)->GetAt(0);
        const NiPointer<NiMaterialProperty> material = Object<NiMaterialProperty>(first.material);
        const NiTexturingPropertyPtr secondTexture = Object<NiTexturingProperty>(first.image);
        ASSERT_TRUE(firstShape && secondShape && material && secondTexture);
        ASSERT_EQ(firstShape->GetProperty(NiProperty::MATERIAL), material);
        ASSERT_EQ(secondShape->GetProperty(NiProperty::MATERIAL), nullptr) << "only the first has it";
        ASSERT_EQ(secondShape->GetProperty(NiProperty::TEXTURING), secondTexture) << "built last";

        kernel->GetElementHub()->DestroyElement((firstGoes ? first.model : second.model)->GetID());
        first.material->Set(ATTRIB_MATERIAL_DIFFUSE_ID, _COLOR4{0, 255, 0, 255});
        first.image->Set(ATTRIB_IMAGEBASE_ROTATIONUV_ID, 90.0f);
        const float turned = secondTexture->GetMap(0)->GetTextureTransform()->GetRotate();
        if (firstGoes)
        {
            EXPECT_EQ(Nif().GetLink(*first.material), nullptr) << "its property went with it";
            EXPECT_EQ(material->GetRefCount(), 1u) << "only the test holds it";
            EXPECT_EQ(Nif().GetLink(*first.image), secondTexture) << "the second model's texture";
            EXPECT_FLOAT_EQ(turned, 90.0f * 0.0174527f) << "still follows the image";
        }
        else
        {
            EXPECT_EQ(Nif().GetLink(*first.material), material) << "the first model's";
            EXPECT_FLOAT_EQ(material->GetDiffuseColor().g, 1.0f) << "still follows the material";
            EXPECT_EQ(Nif().GetLink(*first.image), nullptr) << "its texture went with it";
            EXPECT_EQ(secondTexture->GetRefCount(), 1u) << "only the test holds it";
            EXPECT_EQ(turned, 0.0f);
        }
        kernel->DeletePresentation(current);
        EXPECT_EQ(Nif().GetLinkedCount(), 0u);
        for (const NiObject* kept :
             {static_cast<const NiObject*>(material), static_cast<const NiObject*>(secondTexture)})
        {
            EXPECT_EQ(kept->GetRefCount(), 1u) << "only the test holds it";
        }
    }
}

// A file may carry any attribute, "nifnode" and "nifcamera" among them: the
// element keeps them as ordinary attributes and its objects draw as any
// other element's.
TEST_F(VZRenderDelete, AFilesAttributeUnderAnOldLinkNameIsOrdinary)
{
    CPresentation* p = Load(R"(<bgf byteorder="big" idwidth="4">
  <element id="1" type="scene"><attribute name="name">Scene</attribute></element>
  <element id="2" type="layer">
    <attribute name="name">Layer</attribute>
    <attribute name="nifnode" type="int32">4096</attribute>
  </element>
  <element id="3" type="camera">
    <attribute name="name">Camera</attribute>
    <attribute name="nifcamera" type="int32">4096</attribute>
    <attribute name="nifnode" type="string">a string</attribute>
  </element>
  <element id="4" type="text">
    <attribute name="name">Forged</attribute>
    <attribute name="nifnode" type="int32">4096</attribute>
  </element>
  <element id="5" type="text"><attribute name="name">Plain</attribute></element>
  <tree><node id="1"><node id="2"><node id="3"/><node id="4"/><node id="5"/></node></node></tree>
</bgf>
)");
    CElement* layer = Named(p, "Layer");
    CElement* forged = Named(p, "Forged");
    CElement* plain = Named(p, "Plain");
    ASSERT_TRUE(layer && forged && plain);
    EXPECT_EQ(forged->GetAttributeMap().Int32(CHash::Hash("nifnode"), 0), 4096) << "kept as written";
    auto* layerNode = Object<NiNode>(layer);
    ASSERT_NE(layerNode, nullptr);
    ASSERT_EQ(adaptor->GetLayerCount(), 1u);
    EXPECT_NE(adaptor->GetLayerActiveCamera(0), nullptr);
    const NiAVObjectPtr shape = Object<NiAVObject>(forged);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetParent(), layerNode);
    EXPECT_EQ(Object<NiAVObject>(plain)->GetParent(), layerNode) << "the text beside it too";
    forged->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString("AB"));
    kernel->GetElementHub()->DestroyElement(forged->GetID());
    EXPECT_EQ(shape->GetParent(), nullptr);
    EXPECT_EQ(shape->GetRefCount(), 1u) << "released once: only the test holds it";
    EXPECT_EQ(Object<NiAVObject>(plain)->GetParent(), layerNode);
    kernel->DeletePresentation(p);
}

// Placing a camera as the tree is built works out its activity, whose
// "globalactive" triggers may delete elements of the tree: the camera's
// siblings named "Gone", one built already and one still waiting (the
// build takes the siblings in one order or the other), or the camera
// itself. What is deleted keeps nothing built; the element beside it is
// still built below the layer.
TEST_F(VZRenderDelete, ATriggerDeletesAnElementStillToBeBuilt)
{
    struct SDeleter
    {
        const char* name = nullptr;
        int calls = 0;
    } deleter;
    CElementAttributeTrigger onActive(
        [](CElement& camera, const std::uint32_t&, void* user)
        {
            auto* d = static_cast<SDeleter*>(user);
            if (d->calls++ != 0 || camera.GetParent() == nullptr)
            {
                return true;
            }
            std::vector<void*> gone;
            for (CElementChildrenIterator it(camera.GetParent()); !it.IsDone(); ++it)
            {
                if (it.Get()->GetAttributeMap().String(CHash::Hash("name"), TString()) == d->name)
                {
                    gone.push_back(it.Get()->GetID());
                }
            }
            for (void* id : gone)
            {
                camera.GetElementHub().DestroyElement(id);
            }
            return true;
        },
        &deleter);
    const struct
    {
        const char* gone;
        std::vector<std::string> left;
        unsigned int linked; // the scene, the layer, the kept group, the camera if left
    } cases[] = {
        {"Gone", {"Camera", "Kept"}, 4},
        {"Camera", {"Gone", "Gone", "Kept"}, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gone);
        deleter = SDeleter{c.gone};
        ASSERT_TRUE(
            kernel->GetElementHub()->RegisterTrigger(TYPE_CAMERA, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &onActive));
        CPresentation* p = Load(R"(<bgf byteorder="big" idwidth="4">
  <element id="1" type="scene"><attribute name="name">Scene</attribute></element>
  <element id="2" type="layer"><attribute name="name">Layer</attribute></element>
  <element id="3" type="group"><attribute name="name">Gone</attribute></element>
  <element id="4" type="camera"><attribute name="name">Camera</attribute></element>
  <element id="5" type="group"><attribute name="name">Gone</attribute></element>
  <element id="6" type="group"><attribute name="name">Kept</attribute></element>
  <tree><node id="1"><node id="2"><node id="3"/><node id="4"/><node id="5"/><node id="6"/></node></node></tree>
</bgf>
)");
        kernel->GetElementHub()->UnregisterTrigger(TYPE_CAMERA, ATTRIB_ELEMENT_GLOBALACTIVE_ID, &onActive);
        EXPECT_GE(deleter.calls, 1);
        CElement* layer = Named(p, "Layer");
        CElement* kept = Named(p, "Kept");
        ASSERT_TRUE(layer && kept);
        std::vector<std::string> names;
        for (CElementChildrenIterator it(layer); !it.IsDone(); ++it)
        {
            names.push_back(it.Get()->GetAttributeMap().String(CHash::Hash("name"), TString()).c_str());
        }
        EXPECT_EQ(names, c.left);
        auto* layerNode = Object<NiNode>(layer);
        ASSERT_NE(layerNode, nullptr);
        ASSERT_EQ(adaptor->GetLayerCount(), 1u);
        ASSERT_NE(Object<NiAVObject>(kept), nullptr);
        EXPECT_EQ(Object<NiAVObject>(kept)->GetParent(), layerNode);
        if (std::string(c.gone) != "Camera")
        {
            CElement* camera = Named(p, "Camera");
            ASSERT_NE(camera, nullptr);
            EXPECT_NE(adaptor->GetLayerActiveCamera(0), nullptr);
            EXPECT_EQ(adaptor->GetLayerActiveCamera(0), Nif().GetLink(*camera, LINK_CAMERA));
        }
        else
        {
            EXPECT_EQ(adaptor->GetLayerActiveCamera(0), nullptr) << "no camera left to draw with";
        }
        EXPECT_EQ(Nif().GetLinkedCount(), c.linked);
        kernel->DeletePresentation(p);
        EXPECT_EQ(Nif().GetLinkedCount(), 0u);
    }
}

} // namespace
} // namespace VZTest
