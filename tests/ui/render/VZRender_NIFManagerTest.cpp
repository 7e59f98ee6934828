// The NIF manager: models of shared buffers, cloned textures, the depth
// and blending table, tiling, what a model buffer must hold, cameras and
// lights.
#include <cmath>

#include "VZRenderFixture.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_SpotLight.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"

namespace VZTest
{
namespace
{

using VZNifManager = VZRender;

// Reads the image's link of the default kind as a texturing property. An image linked to an object
// of another type gives null, so callers check the result before they use it.
NiTexturingProperty* TextureOf(const CNIFManager& links, const CElement* image)
{
    return NiDynamicCast<NiTexturingProperty>(links.GetLink(*image));
}

// The first model built from a buffer takes the loaded node itself. The second gets a node of its
// own whose shapes point at the same shape data. The test tells them apart by placement, and then
// checks that the two images still have separate texture state.
TEST_F(VZNifManager, ModelsOfOneBufferShareGeometryAndImagesCloneTheTexture)
{
    NiNodePtr nif = new NiNode(0);
    // Both shapes belong to the node once attached. One alone is moved, to (5, 0, 0), so that a
    // loaded shape can be told from a new one, which stands at the origin.
    NiTriShape* a = Triangle();
    NiTriShape* b = Triangle();
    a->SetTranslate(NiPoint3(5, 0, 0));
    nif->AttachChild(a);
    nif->AttachChild(b);
    // The order in the list gives the object index: the node is "0" and the pixels are "1", the
    // strings passed to AddModel below.
    ASSERT_TRUE(AddNif({nif, Pixels(NiPixelFormat::RGB24)}));

    Begin();
    CElement* scene = Add("scene", nullptr);
    SModel first = AddModel(scene, "0", "1");
    SModel second = AddModel(scene, "0", "1");
    // Both buffers of the second model name the same objects, but only the
    // cache decides: point the second model at the first model's buffers.
    second.model->Set(ATTRIB_MODEL_MODELBUFREF_ID,
                      first.model->ElementRef(ATTRIB_MODEL_MODELBUFREF_ID, nullptr, GRAPH_NONE));
    // The image needs the same redirection as the model. With its own buffer the second image
    // would not show whether two images of one buffer share a texture.
    second.image->Set(ATTRIB_IMAGEBASE_IMAGEBUFREF_ID,
                      first.image->ElementRef(ATTRIB_IMAGEBASE_IMAGEBUFREF_ID, nullptr, GRAPH_NONE));
    // The references have to be in place by now, because the adaptor builds the models from them
    // while the presentation is finished and activated.
    Stream();
    EXPECT_EQ(Nif().GetNifObjectCount(), 0u) << "flushed once the presentation was built";

    NiNode* one = Object<NiNode>(first.model);
    NiNode* two = Object<NiNode>(second.model);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // The second model has as many children as the loaded node, and the checks below pair them by
    // index: child 0 with child 0, child 1 with child 1.
    ASSERT_EQ(two->GetArrayCount(), 2u);
    // The loaded node's children kept their own placement; the new shapes
    // share the loaded shapes' data and start at the identity.
    auto* loadedA = NiDynamicCast<NiTriShape>(one->GetAt(0));
    auto* sharedA = NiDynamicCast<NiTriShape>(two->GetAt(0));
    ASSERT_NE(loadedA, nullptr);
    ASSERT_NE(sharedA, nullptr);
    EXPECT_NE(loadedA, sharedA);
    EXPECT_EQ(loadedA->GetTranslate(), NiPoint3(5, 0, 0));
    EXPECT_EQ(sharedA->GetTranslate(), NiPoint3(0, 0, 0));
    EXPECT_EQ(loadedA->GetShapeData(), sharedA->GetShapeData());
    EXPECT_EQ(NiDynamicCast<NiTriShape>(two->GetAt(1))->GetShapeData(),
              NiDynamicCast<NiTriShape>(one->GetAt(1))->GetShapeData());
    // Only the first child gets the material, texture and vertex colours.
    EXPECT_NE(sharedA->GetProperty(NiProperty::MATERIAL), nullptr);
    EXPECT_EQ(two->GetAt(1)->GetProperty(NiProperty::MATERIAL), nullptr);
    // The cast is unchecked because the property was asked for by its type. The null test after it
    // covers a shape without one.
    auto* colors = static_cast<NiVertexColorProperty*>(sharedA->GetProperty(NiProperty::VERTEX_COLOR));
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->GetSourceMode(), NiVertexColorProperty::SOURCE_IGNORE);
    EXPECT_EQ(colors->GetLightingMode(), NiVertexColorProperty::LIGHTING_E_A_D);

    NiTexturingProperty* t1 = TextureOf(Nif(), first.image);
    NiTexturingProperty* t2 = TextureOf(Nif(), second.image);
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t2, nullptr);
    EXPECT_NE(t1, t2);
    // Each image has its own property and transform around one common texture. That lets an image
    // be moved or turned without disturbing another that shows the same pixels.
    EXPECT_EQ(t1->GetMap(0)->GetTexture(), t2->GetMap(0)->GetTexture()) << "the texture itself is shared";
    EXPECT_NE(t1->GetMap(0)->GetTextureTransform(), t2->GetMap(0)->GetTextureTransform());
    EXPECT_EQ(sharedA->GetProperty(NiProperty::TEXTURING), t2);

    // A change after the build reaches the live transform. 90 degrees times 0.0174527 is about
    // 1.570743, whereas half of pi is about 1.570796, so a more exact factor in the manager would
    // fail this comparison.
    first.image->Set(ATTRIB_IMAGEBASE_ROTATIONUV_ID, 90.0f);
    EXPECT_FLOAT_EQ(t1->GetMap(0)->GetTextureTransform()->GetRotate(), 90.0f * 0.0174527f);
    EXPECT_EQ(t2->GetMap(0)->GetTextureTransform()->GetRotate(), 0.0f);
}

// Calls CreateModel directly, once per index, so that the result and the error text of each case
// can be read before the next model overwrites them.
TEST_F(VZNifManager, AModelBufferMustNameANodeOfTriangleShapes)
{
    NiNodePtr empty = new NiNode(0);
    NiNodePtr nested = new NiNode(0);
    nested->AttachChild(new NiNode(0));
    NiNodePtr mixed = new NiNode(0);
    mixed->AttachChild(Triangle());
    mixed->AttachChild(new NiNode(0));
    NiNodePtr good = new NiNode(0);
    good->AttachChild(Triangle());
    // The indices are 0 empty, 1 nested, 2 mixed, 3 pixels and 4 good. With five objects, "5" is
    // the first index past the end. In object 2 the first child is fine and the second is not, so
    // checking the first child alone would let it through.
    ASSERT_TRUE(AddNif({empty, nested, mixed, Pixels(NiPixelFormat::RGB24), good}));

    struct Case
    {
        const char* index;
        bool built;
        // Part of the expected error text, not the whole of it. The case that builds leaves it
        // empty because it is not read there.
        const char* why;
    };
    const Case cases[] = {
        {"0", false, "no children"},
        {"1", false, "not a triangle shape"},
        {"2", false, "not a triangle shape"},
        {"3", false, "not a node"},
        {"4", true, ""},
        {"5", false, "only 5"},
        {"-1", false, "only 5"},
        {"four", false, "no object index"},
        {"", false, "no object index"},
    };
    Begin();
    CElement* scene = Add("scene", nullptr);
    // Calling the manager by hand means handing it the presentation's element hub first. The test
    // takes the hub back before Stream(), where the adaptor does its own build.
    Nif().SetElementHub(current->GetElementHub());
    for (const Case& c : cases)
    {
        // Each case has its own buffer, model and material under the one scene, so a refused model
        // leaves the next case's elements untouched.
        SModel m = AddModel(scene, c.index);
        NiNode* node = Nif().CreateModel(*m.model);
        EXPECT_EQ(node != nullptr, c.built) << c.index;
        if (!c.built)
        {
            EXPECT_NE(std::string(Nif().GetLastError()).find(c.why), std::string::npos)
                << c.index << ": " << Nif().GetLastError();
            // A refused model must stay unlinked, or later attribute changes would find an object
            // for a model that was not built.
            EXPECT_EQ(Nif().GetLink(*m.model), nullptr);
        }
    }
    Nif().SetElementHub(nullptr);
    Stream();

    // Streams that do not load add nothing.
    char garbage[] = "Some Other Format, Version 99\n";
    // The size counts the terminating zero of the array as well, which makes no difference to a
    // header that is refused.
    EXPECT_FALSE(adaptor->AddNifStream(garbage, sizeof garbage));
    // The blob is the stream that loaded at the start of the test, so the length of 40 bytes is
    // what makes it fail here.
    EXPECT_FALSE(adaptor->AddNifStream(blobs.front(), 40)) << "a cut stream";
    EXPECT_EQ(Nif().GetNifObjectCount(), 0u);
}

// Only a model that was built puts its buffer's node into the cache: after
// one that fails, the next model of the buffer is the first, and gets the
// loaded node itself (whose shapes keep their placement) rather than copies
// of a node nobody owns.
TEST_F(VZNifManager, AModelThatFailsLeavesNothingInTheCache)
{
    NiNodePtr nif = new NiNode(0);
    // The placement is the marker: a node holding a shape at (5, 0, 0) is the loaded one, and a
    // copy has its shape at the origin.
    NiTriShape* placed = Triangle();
    placed->SetTranslate(NiPoint3(5, 0, 0));
    nif->AttachChild(placed);
    ASSERT_TRUE(AddNif({nif}));
    Begin();
    CElement* scene = Add("scene", nullptr);
    Nif().SetElementHub(current->GetElementHub());
    SModel bare = AddModel(scene, "0");
    // AddModel has filled in the material list. Taking it out makes the model fail while its
    // buffer and the NIF object behind it are still good, which is the case where a cache entry
    // could be left behind.
    bare.model->Remove(ATTRIB_MODEL_MATERIALS_ID, GRAPH_NONE);
    EXPECT_EQ(Nif().CreateModel(*bare.model), nullptr);
    EXPECT_NE(std::string(Nif().GetLastError()).find("materials"), std::string::npos) << Nif().GetLastError();

    // The later models must refer to this very buffer element. Another buffer naming object "0"
    // would have its own cache entry and prove nothing about the failed model.
    void* buffer = bare.model->ElementRef(ATTRIB_MODEL_MODELBUFREF_ID, nullptr, GRAPH_NONE);
    std::vector<NiPoint3> placements;
    for (int i = 0; i < 2; ++i)
    {
        SModel m = AddModel(scene, "0");
        // Replaces the buffer AddModel has just made with the one the failed model used.
        m.model->Set(ATTRIB_MODEL_MODELBUFREF_ID, buffer);
        NiNode* node = Nif().CreateModel(*m.model);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->GetArrayCount(), 1u);
        // The first pass should record (5, 0, 0) and the second (0, 0, 0). Had the failed model
        // stayed in the cache, the first pass would already give a copy at the origin.
        placements.push_back(node->GetAt(0)->GetTranslate());
    }
    EXPECT_EQ(placements, (std::vector<NiPoint3>{NiPoint3(5, 0, 0), NiPoint3(0, 0, 0)}))
        << "the loaded node, then a copy of it";
    Nif().SetElementHub(nullptr);
    Stream();
}

TEST_F(VZNifManager, TheHashedSourcePathNamesAnImageBuffersObject)
{
    NiNodePtr model = new NiNode(0);
    model->AttachChild(Triangle());
    // Object 3 is the one with an alpha channel; 1 and 2 have none. The alpha check at the end
    // therefore shows that index 3 was followed and not a neighbour.
    ASSERT_TRUE(AddNif(
        {model, Pixels(NiPixelFormat::RGB24), Pixels(NiPixelFormat::RGB24), Pixels(NiPixelFormat::RGBA32)}));
    Begin();
    CElement* scene = Add("scene", nullptr);
    SModel m = AddModel(scene, "0", "");
    CElement* buffer =
        kernel->GetElement(m.image->ElementRef(ATTRIB_IMAGEBASE_IMAGEBUFREF_ID, nullptr, GRAPH_NONE));
    // Names the object through the hash of the attribute's name, not through the constant AddModel
    // uses. It must be set before Stream(), which builds the texture.
    buffer->Set(CHash::Hash("VZSourceFilePath"), TString("3"));
    Stream();
    NiTexturingProperty* texture = TextureOf(Nif(), m.image);
    ASSERT_NE(texture, nullptr);
    auto* source = NiDynamicCast<NiSourceTexture>(texture->GetMap(0)->GetTexture());
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->GetSourcePixelData()->GetPixelFormat().HasAlpha()) << "the fourth object";
}

// One row of the table: the first five fields are set on the model, its material and its image,
// and the last two are the depth-write and blending flags expected on the built shape.
struct SBlendCase
{
    // In percent, set on the model. 50 still counts as opaque and 49 does not.
    float opacity;
    int blendmode; // -1: absent
    // Chooses the pixel format of the image, RGBA32 or RGB24, so the alpha comes from the texture
    // and not from an attribute.
    bool alphaTexture;
    int zbufferwrite; // -1: absent
    int propagate;    // -1: absent
    bool depthWrite;
    bool blending;
};

// Builds one model per row and reads the alpha and depth properties of its first shape. For {10,
// 0, true, 2, 1} the low opacity and the alpha make it translucent, so depth writing is off;
// propagation then turns blending off too, and both flags end up false.
TEST_F(VZNifManager, DepthWriteAndBlendingFollowTheZWriteMode)
{
    const SBlendCase cases[] = {
        // Opaque enough, no blend mode, no alpha: drawn like a solid.
        {50, -1, false, -1, -1, true, false},
        {50, 0, false, 2, -1, true, false},
        // Below half opacity, or a blend mode, or alpha: translucent.
        {49, 0, false, 2, -1, false, true},
        {100, 1, false, 2, -1, false, true},
        {100, 0, true, 2, -1, false, true},
        // Fixed modes.
        {100, 0, false, 0, -1, false, true},
        {100, 0, false, 1, -1, true, true},
        {30, 0, true, 1, -1, true, true},
        // Other values: never written, blended when translucent.
        {100, 0, false, 7, -1, false, false},
        {100, 0, true, 7, -1, false, true},
        // Propagating opacity turns blending off.
        {100, 0, false, 0, 1, false, false},
        {10, 0, true, 2, 1, false, false},
        {10, 0, true, 2, 0, false, true},
    };
    NiNodePtr model = new NiNode(0);
    model->AttachChild(Triangle());
    int n = 0;
    for (const SBlendCase& c : cases)
    {
        SCOPED_TRACE(n++);
        // Building a presentation flushes the loaded objects, so each turn adds its stream again,
        // and "0" and "1" name this turn's objects. The model node is held outside the loop and
        // saved anew each time.
        ASSERT_TRUE(AddNif({model, Pixels(c.alphaTexture ? NiPixelFormat::RGBA32 : NiPixelFormat::RGB24)}));
        Begin();
        CElement* scene = Add("scene", nullptr);
        SModel m = AddModel(scene, "0", "1");
        m.model->Set(ATTRIB_TRANSPARENT_OPACITY_ID, c.opacity);
        // The guard leaves an absent attribute out. Without it, -1 would be cast to a byte and
        // stored as 255, which is a different case.
        if (c.blendmode >= 0)
            m.material->Set(ATTRIB_MATERIAL_BLENDMODE_ID, static_cast<std::uint8_t>(c.blendmode));
        if (c.zbufferwrite >= 0)
            m.material->Set(ATTRIB_MATERIAL_ZBUFFERWRITE_ID, static_cast<std::uint8_t>(c.zbufferwrite));
        if (c.propagate >= 0)
            m.image->Set(ATTRIB_IMAGEBASE_OPACITYPROPAGATE_ID, static_cast<std::uint8_t>(c.propagate));
        Stream();
        NiAVObject* shape = Object<NiNode>(m.model)->GetAt(0);
        auto* alpha = static_cast<NiAlphaProperty*>(shape->GetProperty(NiProperty::ALPHA));
        auto* depth = static_cast<NiZBufferProperty*>(shape->GetProperty(NiProperty::ZBUFFER));
        ASSERT_NE(alpha, nullptr);
        ASSERT_NE(depth, nullptr);
        EXPECT_EQ(depth->GetZBufferWrite(), c.depthWrite);
        EXPECT_EQ(alpha->GetAlphaBlending(), c.blending);
        // From here on the expected values are the same for all rows: the depth test stays on even
        // where depth writing is off, and the blend factors are set even where blending is off.
        EXPECT_TRUE(depth->GetZBufferTest());
        EXPECT_EQ(depth->GetTestFunction(), NiProperty::TEST_LESSEQUAL);
        EXPECT_EQ(alpha->GetSrcBlendMode(), NiAlphaProperty::ALPHA_SRCALPHA);
        EXPECT_EQ(alpha->GetDestBlendMode(), NiAlphaProperty::ALPHA_INVSRCALPHA);
        EXPECT_FALSE(alpha->GetAlphaTesting());
        // The next turn begins a presentation of the same name, so this one goes first, along with
        // what was built for it.
        kernel->DeletePresentation(current);
    }
}

// Passes a property made by hand to UpdateTexture, so neither a model nor a NIF stream is needed.
// In these cases absent, 0 and 1 wrap, while 2, 3 and 255 clamp, separately for each direction.
TEST_F(VZNifManager, TilingModesAndTheTextureTransform)
{
    struct Case
    {
        int horizontal, vertical; // -1: absent
        NiTexturingProperty::ClampMode mode;
    };
    const Case cases[] = {
        {-1, -1, NiTexturingProperty::WRAP_S_WRAP_T},   {0, 1, NiTexturingProperty::WRAP_S_WRAP_T},
        {1, 2, NiTexturingProperty::WRAP_S_CLAMP_T},    {2, 0, NiTexturingProperty::CLAMP_S_WRAP_T},
        {2, 255, NiTexturingProperty::CLAMP_S_CLAMP_T}, {-1, 3, NiTexturingProperty::WRAP_S_CLAMP_T},
    };
    Begin();
    for (const Case& c : cases)
    {
        CElement* image = Add("image", nullptr);
        if (c.horizontal >= 0)
            image->Set(ATTRIB_IMAGEBASE_TILINGMODEHORZ_ID, static_cast<std::uint8_t>(c.horizontal));
        if (c.vertical >= 0)
            image->Set(ATTRIB_IMAGEBASE_TILINGMODEVERT_ID, static_cast<std::uint8_t>(c.vertical));
        // Position is negated: 0.25 and 0.5 become a translation of (-0.25, -0.5). A V pivot of
        // 0.5 gives a centre of 1.5, while the unset U pivot gives 0.
        image->Set(ATTRIB_IMAGEBASE_POSITIONU_ID, 0.25f);
        image->Set(ATTRIB_IMAGEBASE_POSITIONV_ID, 0.5f);
        image->Set(ATTRIB_IMAGEBASE_SCALEU_ID, 2.0f);
        image->Set(ATTRIB_IMAGEBASE_PIVOTV_ID, 0.5f);
        NiTexturingPropertyPtr property = new NiTexturingProperty(Pixels(NiPixelFormat::RGB24));
        property->GetMap(0)->SetTextureTransform(new NiTextureTransform());
        // Starts from a different apply mode, so that finding APPLY_MODULATE afterwards shows that
        // UpdateTexture wrote it.
        property->SetApplyMode(NiTexturingProperty::APPLY_DECAL);
        Nif().UpdateTexture(*image, property);
        EXPECT_EQ(property->GetMap(0)->GetClampMode(), c.mode) << c.horizontal << " " << c.vertical;
        EXPECT_EQ(property->GetApplyMode(), NiTexturingProperty::APPLY_MODULATE);
        const NiTextureTransform* t = property->GetMap(0)->GetTextureTransform();
        EXPECT_EQ(t->GetTranslate(), NiPoint2(-0.25f, -0.5f));
        EXPECT_EQ(t->GetScale(), NiPoint2(2.0f, 0.0f)) << "absent scales count as 0";
        EXPECT_EQ(t->GetCenter(), NiPoint2(0.0f, 1.5f));
    }
    Stream();
}

// Colour bytes become fractions of 255, and powers and opacity are percentages. The ambient 255,
// 51, 0 at emissive power 100 gives an emittance of 1.0 red and 0.2 green.
TEST_F(VZNifManager, MaterialColoursFollowTheirAttributes)
{
    ASSERT_TRUE(AddTriangleModel());
    Begin();
    CElement* scene = Add("scene", nullptr);
    SModel m = AddModel(scene, "0");
    m.material->Set(ATTRIB_MATERIAL_AMBIENT_ID, _COLOR4{255, 51, 0, 255});
    m.material->Set(ATTRIB_MATERIAL_EMISSIVEPOWER_ID, 100.0f);
    m.material->Set(ATTRIB_MATERIAL_SPECULAR_ID, _COLOR4{255, 255, 255, 255});
    // Opacity is an attribute of the model, yet it ends up as the alpha of the material's
    // property: 50 becomes 0.5.
    m.model->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 50.0f);
    Stream();
    auto* material = NiDynamicCast<NiMaterialProperty>(Nif().GetLink(*m.material));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(Object<NiNode>(m.model)->GetAt(0)->GetProperty(NiProperty::MATERIAL), material);
    EXPECT_FLOAT_EQ(material->GetEmittance().r, 1.0f) << "emissive 100 is the ambient colour";
    EXPECT_FLOAT_EQ(material->GetEmittance().g, 0.2f);
    EXPECT_FLOAT_EQ(material->GetAlpha(), 0.5f);
    // Specular off: its colour is left alone.
    EXPECT_EQ(material->GetSpecularColor(), NiColor(0, 0, 0));
    m.material->Set(ATTRIB_MATERIAL_SPECULAR_ID, _COLOR4{0, 255, 0, 255});
    EXPECT_EQ(material->GetSpecularColor(), NiColor(0, 0, 0));
    m.material->Set(ATTRIB_MATERIAL_SPECULARPOWER_ID, 50.0f);
    // Turning specular on brings in the colour and power set while it was off: green 255 at power
    // 50 gives 0.5.
    m.material->Set(ATTRIB_MATERIAL_SPECULARENABLE_ID, true);
    EXPECT_FLOAT_EQ(material->GetSpecularColor().g, 0.5f);
    // Taken before the opacity changes, to show that a change coming from the model also raises
    // the material property's revision.
    const std::uint32_t revision = material->GetRevisionID();
    m.model->Set(ATTRIB_TRANSPARENT_OPACITY_ID, 25.0f);
    EXPECT_FLOAT_EQ(material->GetAlpha(), 0.25f);
    EXPECT_GT(material->GetRevisionID(), revision);
}

// The field of view is the full vertical angle: 60 degrees gives a top of tan(30°), about 0.5774,
// and the right edge is that times the aspect, 0.5774 * 1.333 = 0.7696.
TEST_F(VZNifManager, CameraFrustumFromTheFieldOfView)
{
    // Set before the camera is built, since the width of its frustum depends on it.
    Nif().SetXYAspect(1.333f);
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* element = Add("camera", scene);
    element->Set(ATTRIB_CAMERA_FOV_ID, 60.0f);
    // Positions reach the scene graph with the first and third components swapped: {1, 2, 3} is
    // expected as (3, 2, 1), and {7, 0, 0} further down as (0, 0, 7).
    element->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1, 2, 3, 0});
    Stream();
    // A camera element has two links, the NiCamera under LINK_CAMERA and a node under the default
    // kind. The end of the test relies on their being separate objects.
    NiCamera* camera = Object<NiCamera>(element, LINK_CAMERA);
    ASSERT_NE(camera, nullptr);
    const NiFrustum& f = camera->GetViewFrustum();
    EXPECT_NEAR(f.m_fTop, 0.5774f, 1e-4f);
    EXPECT_NEAR(f.m_fBottom, -0.5774f, 1e-4f);
    EXPECT_NEAR(f.m_fRight, 0.7696f, 1e-4f);
    EXPECT_NEAR(f.m_fLeft, -0.7696f, 1e-4f);
    // No clip distances were set on the element, so 10 and 10000 are what the manager falls back
    // to.
    EXPECT_EQ(f.m_fNear, 10.0f);
    EXPECT_EQ(f.m_fFar, 10000.0f);
    EXPECT_FALSE(f.m_bOrtho);
    const NiRect<float>& port = camera->GetViewPort();
    EXPECT_EQ(port.m_left, 0.0f);
    EXPECT_EQ(port.m_right, 1.0f);
    EXPECT_EQ(port.m_top, 1.0f);
    EXPECT_EQ(port.m_bottom, 0.0f);
    EXPECT_EQ(camera->GetTranslate(), NiPoint3(3, 2, 1)) << "placed like its node";

    element->Set(ATTRIB_CAMERA_CLIPNEAR_ID, 1.0f);
    EXPECT_EQ(camera->GetViewFrustum().m_fNear, 1.0f);

    // An inactive camera keeps its placement; its node moves.
    element->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    // The stored global activity goes too, so that a value from when the camera was active cannot
    // stand in for the new one.
    element->Remove(ATTRIB_ELEMENT_GLOBALACTIVE_ID, GRAPH_NONE);
    element->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{7, 0, 0, 0});
    EXPECT_EQ(camera->GetTranslate(), NiPoint3(3, 2, 1));
    EXPECT_EQ(Object<NiNode>(element)->GetTranslate(), NiPoint3(0, 0, 7));
}

// Creates each light by hand and checks it against its source value. Source 9 and an absent source
// both give a directional light, but they differ in their colours.
TEST_F(VZNifManager, LightKindsAndTheirAttributes)
{
    struct Case
    {
        int source; // -1: absent
        std::uint8_t type;
    };
    const Case cases[] = {
        {-1, NiDynamicEffect::DIR_LIGHT}, {0, NiDynamicEffect::DIR_LIGHT}, {1, NiDynamicEffect::POINT_LIGHT},
        {2, NiDynamicEffect::SPOT_LIGHT}, {9, NiDynamicEffect::DIR_LIGHT},
    };
    Begin();
    CElement* scene = Add("scene", nullptr);
    for (const Case& c : cases)
    {
        CElement* element = Add("light", scene);
        if (c.source >= 0)
            element->Set(ATTRIB_LIGHT_SOURCE_ID, static_cast<std::uint8_t>(c.source));
        element->Set(ATTRIB_LIGHT_OUTERCONEANGLE_ID, 30.0f);
        // Brightness 50 appears as a constant attenuation of 2 while the dimmer stays at 1. The
        // two fades of 10 appear as 0.001 linear and 0.000001 quadratic.
        element->Set(ATTRIB_LIGHT_BRIGHTNESS_ID, 50.0f);
        element->Set(ATTRIB_LIGHT_LINEARFADE_ID, 10.0f);
        element->Set(ATTRIB_LIGHT_EXPFADE_ID, 10.0f);
        element->Set(ATTRIB_LIGHT_DIFFUSE_ID, _COLOR4{255, 0, 51, 255});
        NiLight* light = Nif().CreateLight(*element);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->GetEffectType(), c.type) << c.source;
        EXPECT_TRUE(light->GetSwitch());
        EXPECT_EQ(light->GetDimmer(), 1.0f);
        EXPECT_EQ(Nif().GetLink(*element), light);
        // A spot light is also a point light, so source 2 goes through both blocks and must have
        // the attenuation as well as the cone.
        if (auto* point = NiDynamicCast<NiPointLight>(light))
        {
            EXPECT_FLOAT_EQ(point->GetConstantAttenuation(), 2.0f);
            EXPECT_FLOAT_EQ(point->GetLinearAttenuation(), 0.001f);
            EXPECT_FLOAT_EQ(point->GetQuadraticAttenuation(), 0.000001f);
        }
        if (auto* spot = NiDynamicCast<NiSpotLight>(light))
        {
            EXPECT_EQ(spot->GetSpotAngle(), 30.0f);
            EXPECT_FLOAT_EQ(spot->GetSpotExponent(), 8.0f);
            // The outer cone angle is used as it is, in degrees: the cosine of 30 degrees is half
            // the square root of 3.
            EXPECT_NEAR(spot->GetSpotAngleCos(), std::sqrt(3.0f) / 2.0f, 1e-6f);
        }
        // The three named kinds get their colours; any other source writes
        // none (the light keeps its own white).
        EXPECT_FLOAT_EQ(light->GetDiffuseColor().b, c.source == 9 ? 1.0f : 0.2f) << c.source;
    }

    // With "source" absent a later colour change writes nothing.
    CElement* plain = Add("light", scene);
    // An absent source still gets its colours when the light is created, as the first case above
    // shows with a blue of 51 / 255 = 0.2. It is the later change that is not passed on, so the
    // ambient colour stays black.
    NiLight* light = Nif().CreateLight(*plain);
    plain->Set(ATTRIB_LIGHT_AMBIENT_ID, _COLOR4{255, 255, 255, 255});
    EXPECT_EQ(light->GetAmbientColor(), NiColor(0, 0, 0));
    EXPECT_EQ(Nif().GetLink(*plain), light) << "not replaced";
    Stream();
}

} // namespace
} // namespace VZTest
