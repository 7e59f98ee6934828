// Fonts and texts through the adaptor: font references and their textures,
// texts built with their presentation's tree, texts made at run time that
// wait for a parent until the next apply, a copy of a text made at run time
// (a script's clone), a script switching a text off
// and on again through its "active" flag, a text given its string after
// load in a layer that held no glyphs until then, and a text scrolled and
// put back, and a script's box laying a fixed-box text out again.
#include "VZRenderFixture.h"
#include "scenegraph/main/NiMain_CullingProcess.h"
#include "scenegraph/main/NiMain_VisibleArray.h"
#include "ui/fonts/VZFontsTestFont.h"
#include "ui/fonts/VZFonts_SceneGraphText.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/lua/VZLua_ObjectElement.h"

namespace VZTest
{
namespace
{

class VZRenderText : public VZRender
{
protected:
    int Reference(const char* name = "Test")
    {
        const std::vector<std::uint8_t> file = WriteFontFile(TestFontFile(name));
        NiPixelDataPtr pixels = Pixels(NiPixelFormat::RGBA32);
        return adaptor->ReferenceFont(file.data(), static_cast<int>(file.size()), pixels);
    }
    CElement* AddText(CElement* parent, const char* text)
    {
        CElement* element = Add("text", parent);
        element->Set(ATTRIB_TEXT_FONT_ID, TString("Test"));
        element->Set(ATTRIB_TEXT_SIZE_ID, 16.0f);
        element->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString(text));
        return element;
    }
    // The element's script object as a global of its presentation's state.
    static void Bind(CLuaContext& lua, CPresentation* p, CElement* element, const char* name)
    {
        lua.GetLuaObjectElement(element->GetID());
        lua_setglobal(CLuaContext::FindContextData(p)->m_pLuaState->GetState(), name);
    }
    // Runs a chunk in the presentation in focus; what it returned.
    static std::string Run(CLuaContext& lua, const char* chunk)
    {
        TString out;
        TLuaVariantArray none;
        EXPECT_TRUE(lua.Execute("test", chunk, none, out)) << chunk << ": " << out.c_str();
        return std::string(out.c_str());
    }
    unsigned int Vertices(const CElement* text)
    {
        auto* shape = dynamic_cast<CSceneGraphText*>(Nif().GetLink(*text));
        return shape != nullptr && shape->GetModelData() != nullptr ? shape->GetModelData()->GetVertexCount()
                                                                    : 0u;
    }
};

TEST_F(VZRenderText, AFontsTextureLivesAsLongAsItsReferences)
{
    const int index = Reference();
    ASSERT_GE(index, 0);
    NiSourceTexture* texture = Nif().GetFontLoader().getSourceFontTexture("Test", 16);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Reference(), index) << "the same font is shared";
    EXPECT_EQ(Nif().GetFontLoader().getSourceFontTexture("Test", 16), texture) << "its first pixels are kept";
    EXPECT_EQ(Nif().GetFontCatalog().GetReferenceCount(index), 2);

    adaptor->UnreferenceFont(index);
    EXPECT_EQ(Nif().GetFontLoader().getSourceFontTexture("Test", 16), texture);
    adaptor->UnreferenceFont(index);
    EXPECT_EQ(Nif().GetFontLoader().getSourceFontTexture("Test", 16), nullptr);
    adaptor->UnreferenceFont(-1);

    const std::uint8_t cut[] = {'T', 'e', 's', 't'};
    EXPECT_EQ(adaptor->ReferenceFont(cut, sizeof cut, nullptr), -1);
    EXPECT_STRNE(Nif().GetLastError(), "");
}

TEST_F(VZRenderText, ATextOfTheTreeFollowsItsAttributes)
{
    const int font = Reference();
    Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* group = Add("group", scene);
    CElement* text = AddText(group, "AB");
    text->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{4, 0, 0, 0});
    Stream();

    auto* shape = dynamic_cast<CSceneGraphText*>(Nif().GetLink(*text));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetParent(), Object<NiNode>(group));
    EXPECT_EQ(shape->GetTranslate(), NiPoint3(0, 0, 4));
    EXPECT_EQ(Vertices(text), 8u) << "two glyphs, four corners each";
    text->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString("ABV"));
    EXPECT_EQ(Vertices(text), 12u);

    kernel->DeletePresentation(current);
    adaptor->UnreferenceFont(font);
}

TEST_F(VZRenderText, RunTimeTextsWaitForTheNextApply)
{
    const int font = Reference();
    CPresentation* p = Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* group = Add("group", scene);
    Stream();

    // Made at run time: the shape exists at once, its place in the tree
    // only once the text has a parent at the next apply.
    void* placed = p->CreateElement("text", static_cast<CAttributeMap*>(nullptr));
    void* orphan = p->CreateElement("text", static_cast<CAttributeMap*>(nullptr));
    void* gone = p->CreateElement("text", static_cast<CAttributeMap*>(nullptr));
    ASSERT_EQ(adaptor->GetPendingTextCount(), 3u);
    p->Attach(placed, group->GetID());
    auto* shape = Object<NiAVObject>(kernel->GetElement(placed));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetParent(), nullptr);

    // Destroyed before the apply: it leaves the list at once.
    kernel->GetElementHub()->DestroyElement(gone);
    EXPECT_EQ(adaptor->GetPendingTextCount(), 2u);

    kernel->Apply(nullptr);
    EXPECT_EQ(shape->GetParent(), Object<NiNode>(group));
    EXPECT_EQ(adaptor->GetPendingTextCount(), 0u) << "the orphan is dropped too";
    EXPECT_EQ(Object<NiAVObject>(kernel->GetElement(orphan))->GetParent(), nullptr);

    // Given a parent later, the orphan is never attached.
    p->Attach(orphan, group->GetID());
    kernel->Apply(nullptr);
    EXPECT_EQ(Object<NiNode>(group)->GetChildCount(), 1u);

    kernel->DeletePresentation(p);
    adaptor->UnreferenceFont(font);
}

// Of the elements made at run time only texts get a scene-graph object, and
// a text looks its font up when it is made: a new text (made without a
// font) stays empty even once its font, size and string are set, and a
// group made at run time has no node to draw what is put below it.
TEST_F(VZRenderText, OfTheElementsMadeAtRunTimeOnlyTextsMadeWithAFontDraw)
{
    const int font = Reference();
    CPresentation* p = Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* group = Add("group", scene);
    Stream();

    void* boxID = p->CreateElement("group", static_cast<CAttributeMap*>(nullptr));
    p->Attach(boxID, group->GetID());
    void* textID = p->CreateElement("text", static_cast<CAttributeMap*>(nullptr));
    p->Attach(textID, group->GetID());
    CElement* text = kernel->GetElement(textID);
    text->Set(ATTRIB_TEXT_FONT_ID, TString("Test"));
    text->Set(ATTRIB_TEXT_SIZE_ID, 16.0f);
    text->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString("AB"));
    kernel->Apply(nullptr);

    EXPECT_EQ(Nif().GetLink(*kernel->GetElement(boxID)), nullptr);
    ASSERT_EQ(Object<NiNode>(group)->GetChildCount(), 1u) << "only the text is in the tree";
    EXPECT_EQ(Object<NiNode>(group)->GetAt(0), Object<NiAVObject>(text));
    EXPECT_EQ(Vertices(text), 0u) << "no font when it was made: no glyphs ever";

    kernel->DeletePresentation(p);
    adaptor->UnreferenceFont(font);
}

// A script's clone copies its source's attributes, the link to the source's
// shape among them, but holds no reference on it. The copy must get a shape
// of its own without taking the source's reference away (the source's text
// was freed while its layer still drew it), and, attached at run time
// under a lit layer, must take in the layer's light as the texts built
// with the tree do, or it is drawn black.
TEST_F(VZRenderText, ACopyOfATextMadeAtRunTimeHasItsOwnLitShape)
{
    const int font = Reference();
    CPresentation* p = Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* layer = Add("layer", scene);
    Add("light", layer);
    CElement* text = AddText(layer, "AB");
    Stream();
    auto* shape = Object<NiGeometry>(text);
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(shape->GetCurrentEffectState(), nullptr) << "built with the tree: lit";
    const std::uint32_t references = shape->GetRefCount();

    void* copyID = p->CreateElement(text->GetTypeInfo()->typeHash, &text->GetAttributeMap());
    ASSERT_NE(copyID, nullptr);
    CElement* copy = kernel->GetElement(copyID);
    p->Attach(copyID, layer->GetID());
    kernel->Apply(nullptr);

    auto* copied = Object<NiGeometry>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, shape) << "the copy draws with a shape of its own";
    EXPECT_EQ(shape->GetRefCount(), references) << "the source keeps every reference it had";
    EXPECT_EQ(Object<NiGeometry>(text), shape);
    EXPECT_EQ(copied->GetParent(), Object<NiNode>(layer));
    EXPECT_EQ(Vertices(copy), 8u) << "the copy's glyphs, two of them";
    EXPECT_NE(copied->GetCurrentEffectState(), nullptr) << "lit by its layer's light";

    // The copy's own writes reach its own shape, never the source's.
    copy->Set(ATTRIB_ELEMENT_ACTIVE_ID, false);
    copy->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{9, 8, 7, 0});
    EXPECT_TRUE(copied->GetAppCulled());
    EXPECT_FALSE(shape->GetAppCulled()) << "the source is still drawn";
    EXPECT_NE(copied->GetTranslate(), shape->GetTranslate());

    // The copy going takes only its own shape out of the tree.
    kernel->GetElementHub()->DestroyElement(copyID);
    EXPECT_EQ(shape->GetParent(), Object<NiNode>(layer));
    EXPECT_EQ(shape->GetRefCount(), references);

    kernel->DeletePresentation(p);
    adaptor->UnreferenceFont(font);
}

// A text below a layer whose camera came first: building the camera cached
// the layer's activity, so the text holds no cached activity of its own.
// A script's "active" must still reach its scene-graph object.
TEST_F(VZRenderText, AScriptSwitchesATextOffAndOnThroughItsActiveFlag)
{
    auto* lua = new CLuaContext(*kernel);
    const int font = Reference();
    CPresentation* p = Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* layer = Add("layer", scene);
    Add("camera", layer);
    CElement* text = AddText(layer, "AB");
    CElement* other = AddText(layer, "V");
    Stream();
    ASSERT_TRUE(layer->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));
    ASSERT_FALSE(text->GetAttributeMap().Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID));

    kernel->PushFocus(p);
    Bind(*lua, p, text, "title");
    const auto run = [&](const char* chunk) { return Run(*lua, chunk); };
    auto* shape = Object<NiAVObject>(text);
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->GetAppCulled());

    // Reading "globalactive" would cache the activity (and so tell the
    // scene graph): the shape is looked at before anything reads it.
    run("title.active = false");
    EXPECT_TRUE(shape->GetAppCulled()) << "switched off: hidden";
    EXPECT_FALSE(Object<NiAVObject>(other)->GetAppCulled()) << "its sibling stays";
    EXPECT_EQ(run("return tostring(title.globalactive)"), "false");
    run("title.active = true");
    EXPECT_FALSE(shape->GetAppCulled()) << "switched on again: shown";
    EXPECT_EQ(run("return tostring(title.globalactive)"), "true");
    kernel->PopFocus();

    kernel->DeletePresentation(p);
    adaptor->UnreferenceFont(font);
    delete lua;
}

// A notice whose script writes its texts once it runs: at load every text of
// the layer is empty, so the layer's node has no bound. The string set
// afterwards must be drawn with the layer's own camera all the same, as it
// is when the layer held a glyph from the start.
TEST_F(VZRenderText, ATextSetAfterLoadIsDrawnInALayerThatStartedEmpty)
{
    const int font = Reference();
    for (const char* first : {"", "A"})
    {
        SCOPED_TRACE(std::string("text at load: \"") + first + "\"");
        Begin();
        CElement* scene = Add("scene", nullptr);
        CElement* layer = Add("layer", scene);
        CElement* camera = Add("camera", layer);
        camera->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, -600, 1});
        camera->Set(ATTRIB_CAMERA_FOV_ID, 45.0f);
        camera->Set(ATTRIB_CAMERA_CLIPNEAR_ID, 1.0f);
        camera->Set(ATTRIB_CAMERA_CLIPFAR_ID, 2000.0f);
        CElement* text = AddText(layer, first);
        Stream();
        ASSERT_EQ(adaptor->GetLayerCount(), 1u);

        text->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString("AB"));
        ASSERT_EQ(Vertices(text), 8u);
        auto* shape = Object<NiGeometry>(text);
        NiVisibleArray drawn(4, 4);
        NiCullingProcess culler(&drawn);
        culler.Process(adaptor->GetLayerActiveCamera(0), adaptor->GetLayerRoot(0), nullptr);
        bool found = false;
        for (std::uint32_t i = 0; i < drawn.GetCount(); ++i)
        {
            found = found || drawn.GetAt(i) == shape;
        }
        EXPECT_TRUE(found) << "the text is among what its layer draws";

        // Emptied again, it takes no room in its layer's bound.
        text->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString(""));
        EXPECT_EQ(adaptor->GetLayerRoot(0)->GetWorldBound().GetRadius(), 0.0f);
        kernel->DeletePresentation(current);
    }
    adaptor->UnreferenceFont(font);
}

// A scroll moves every glyph; put back to 0 the text must stand exactly
// where it stood before it was ever scrolled, at once (the next frame draws
// these quads), whatever its alignment, box and wrapping, and whatever
// fraction of a pixel the scroll held.
TEST_F(VZRenderText, AScrollPutBackLeavesTheTextWhereItWas)
{
    const int font = Reference();
    struct Case
    {
        std::uint8_t horzAlign, vertAlign, textType;
        bool wordWrap;
    };
    const Case cases[] = {
        {0, 0, 0, false}, {1, 1, 0, false}, {2, 2, 0, false}, {1, 0, 1, true}, {2, 1, 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "align " << int{c.horzAlign} << "/" << int{c.vertAlign} << " type "
                                        << int{c.textType} << " wrap " << c.wordWrap);
        Begin();
        CElement* scene = Add("scene", nullptr);
        CElement* layer = Add("layer", scene);
        Nif().GetFontCatalog().SetRenderWidth(640);
        Nif().GetFontCatalog().SetRenderHeight(480);
        CElement* text = AddText(layer, "AV Bab\nBA");
        text->Set(ATTRIB_TEXT_HORZALIGN_ID, c.horzAlign);
        text->Set(ATTRIB_TEXT_VERTALIGN_ID, c.vertAlign);
        text->Set(ATTRIB_TEXT_TEXTTYPE_ID, c.textType);
        text->Set(ATTRIB_TEXT_WORDWRAP_ID, c.wordWrap);
        if (c.textType != 0)
        {
            text->Set(ATTRIB_TEXT_BOXWIDTH_ID, 0.5f);
            text->Set(ATTRIB_TEXT_BOXHEIGHT_ID, 0.5f);
        }
        Stream();
        const auto corners = [&]
        {
            auto* shape = Object<CSceneGraphText>(text);
            const NiGeometryData* data = shape != nullptr ? shape->GetModelData() : nullptr;
            std::vector<NiPoint3> out;
            if (data != nullptr)
            {
                out.assign(data->GetVertices(), data->GetVertices() + data->GetVertexCount());
            }
            return out;
        };
        const std::vector<NiPoint3> still = corners();
        ASSERT_EQ(still.size(), 32u) << "eight glyphs, the space among them";

        for (const float scroll : {7.0f, -3.5f, 0.25f, 120.0f})
        {
            text->Set(ATTRIB_TEXT_HORZSCROLL_ID, scroll);
            text->Set(ATTRIB_TEXT_VERTSCROLL_ID, scroll / 2);
            const std::vector<NiPoint3> moved = corners();
            ASSERT_EQ(moved.size(), still.size());
            // Glyph positions are whole pixels: a scroll of a whole number
            // moves every corner by exactly that much.
            if (scroll == 7.0f)
            {
                for (std::size_t i = 0; i < still.size(); ++i)
                {
                    EXPECT_EQ(moved[i].z, still[i].z - 7.0f) << i;
                }
            }
            text->Set(ATTRIB_TEXT_HORZSCROLL_ID, 0.0f);
            text->Set(ATTRIB_TEXT_VERTSCROLL_ID, 0.0f);
            EXPECT_EQ(corners(), still) << "back from " << scroll;
        }
        kernel->DeletePresentation(current);
    }
    adaptor->UnreferenceFont(font);
}

// A script's box is written to the element, whose trigger lays a fixed box
// out again: the box 320 pixels wide holds "AA AA" on one line; 40 pixels
// wide, the second word crosses the edge (its first glyph's right side
// with the 15-pixel margin at 20 + 10 + 15) and goes to the next line, 20
// lower (the font's line height), the space dropped. Right-aligned, the
// text stands left of its origin by the box's width.
TEST_F(VZRenderText, AScriptsBoxLaysAFixedBoxOutAgain)
{
    auto* lua = new CLuaContext(*kernel);
    const int font = Reference();
    Nif().GetFontCatalog().SetRenderWidth(640);
    Nif().GetFontCatalog().SetRenderHeight(480);
    CPresentation* p = Begin();
    CElement* scene = Add("scene", nullptr);
    CElement* layer = Add("layer", scene);
    CElement* text = AddText(layer, "AA AA");
    text->Set(ATTRIB_TEXT_TEXTTYPE_ID, std::uint8_t{1});
    text->Set(ATTRIB_TEXT_WORDWRAP_ID, true);
    text->Set(ATTRIB_TEXT_HORZALIGN_ID, std::uint8_t{2});
    text->Set(ATTRIB_TEXT_BOXWIDTH_ID, 0.5f);
    text->Set(ATTRIB_TEXT_BOXHEIGHT_ID, 0.5f);
    Stream();

    kernel->PushFocus(p);
    Bind(*lua, p, text, "label");
    const auto run = [&](const char* chunk) { Run(*lua, chunk); };
    // The top and left of the last glyph's quad.
    const auto last = [&]
    {
        const NiGeometryData* data = Object<CSceneGraphText>(text)->GetModelData();
        const NiPoint3& corner = data->GetVertices()[data->GetVertexCount() - 4];
        return std::to_string(static_cast<int>(corner.y)) + "," + std::to_string(static_cast<int>(corner.z));
    };
    ASSERT_EQ(Vertices(text), 20u) << "one line of five glyphs";
    // 'A' tops 12 above the baseline at 15; the last one's pen is at 35
    // (10, 10, the space's 5, 10), the whole box 320 left of the origin.
    EXPECT_EQ(last(), "-3,-285");

    run("label.boxWidth = 40 / 640");
    EXPECT_EQ(Vertices(text), 16u) << "two lines of two glyphs";
    EXPECT_EQ(last(), "-23,-30");

    run("label.boxWidth = 0.5 label.boxHeight = 0.5");
    EXPECT_EQ(Vertices(text), 20u);
    EXPECT_EQ(last(), "-3,-285");
    kernel->PopFocus();

    kernel->DeletePresentation(p);
    adaptor->UnreferenceFont(font);
    delete lua;
}

// The links to a text's, a layer's and a camera's scene-graph objects are
// the adaptor's own, not attributes: a script that writes "nifnode" or
// "nifcamera" (a number, a string, nil) writes an ordinary custom attribute
// and changes nothing drawn; the element written, changed or deleted
// afterwards, still draws or goes as any other, and what it drew is let go
// of once. The other text of the layer draws throughout.
TEST_F(VZRenderText, ScriptsWritingTheOldLinkNamesChangeNothingDrawn)
{
    const struct
    {
        const char* written; // the global the chunk writes to
        const char* chunk;
        const char* then; // "delete", "text" or nothing
    } cases[] = {
        {"title", "title.nifnode = 1", "delete"},
        {"title", "title.nifnode = 1", "text"},
        {"title", "title.nifnode = 4096", "text"},
        {"title", "title.nifnode = 'a string'", "text"},
        {"title", "title.nifnode = 'a string'", "delete"},
        {"title", "title.nifnode = nil", "delete"},
        {"title", "title.nifnode = 1; title.nifnode = nil", "text"},
        {"layer", "layer.nifnode = nil", "delete"},
        {"layer", "layer.nifnode = 4096", "delete"},
        {"camera", "camera.nifnode = nil; camera.nifcamera = nil", "delete"},
        {"camera", "camera.nifcamera = 1", "delete"},
        {"camera", "camera.nifcamera = 'a string'", ""},
    };
    auto* lua = new CLuaContext(*kernel);
    const int font = Reference();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.chunk) + " then " + c.then);
        CPresentation* p = Begin();
        CElement* scene = Add("scene", nullptr);
        CElement* layer = Add("layer", scene);
        CElement* camera = Add("camera", layer);
        CElement* title = AddText(layer, "AB");
        CElement* other = AddText(layer, "V");
        Stream();
        kernel->PushFocus(p);
        Bind(*lua, p, title, "title");
        Bind(*lua, p, layer, "layer");
        Bind(*lua, p, camera, "camera");
        CElement* const written = std::string(c.written) == "title"   ? title
                                  : std::string(c.written) == "layer" ? layer
                                                                      : camera;
        const NiNodePtr layerNode = Object<NiNode>(layer);
        const NiAVObjectPtr shape = Object<NiAVObject>(title);
        const NiAVObjectPtr otherShape = Object<NiAVObject>(other);
        const NiObjectPtr drawnWith = Object<NiCamera>(camera, LINK_CAMERA);
        const NiObjectPtr own = Nif().GetLink(*written);
        ASSERT_TRUE(layerNode && shape && otherShape && drawnWith && own);
        ASSERT_EQ(adaptor->GetLayerActiveCamera(0), drawnWith);
        const std::uint32_t held = own->GetRefCount();
        // What the test itself holds of each object.
        const NiObject* const kept[] = {layerNode, shape, otherShape, drawnWith, own};
        const auto ours = [&](const NiObject* object)
        { return static_cast<std::uint32_t>(std::count(std::begin(kept), std::end(kept), object)); };

        Run(*lua, c.chunk);
        if (std::string(c.chunk) == "title.nifnode = 4096")
        {
            EXPECT_EQ(Run(*lua, "return tostring(title.nifnode)"), "4096") << "an ordinary attribute";
        }
        EXPECT_EQ(Nif().GetLink(*written), own) << "the link is not the attribute";
        EXPECT_EQ(own->GetRefCount(), held) << "nothing released or taken";
        EXPECT_EQ(shape->GetParent(), layerNode);
        EXPECT_EQ(adaptor->GetLayerActiveCamera(0), drawnWith);

        const std::string then = c.then;
        if (then == "text")
        {
            Run(*lua, "title.textString = 'ABV'");
            EXPECT_EQ(Vertices(title), 12u) << "three glyphs";
            EXPECT_EQ(shape->GetParent(), layerNode);
        }
        else if (then == "delete")
        {
            const std::uint32_t before = layerNode->GetChildCount();
            Run(*lua, (std::string("vz.deleteElement(") + c.written + ")").c_str());
            EXPECT_EQ(own->GetRefCount(), ours(own)) << "released once: only the test holds it";
            if (written == title)
            {
                EXPECT_EQ(shape->GetParent(), nullptr) << "the deleted text leaves the drawn tree";
                EXPECT_EQ(layerNode->GetChildCount(), before - 1);
            }
            if (written == layer)
            {
                EXPECT_EQ(adaptor->GetLayerCount(), 0u) << "the layer is not drawn";
            }
            if (written == camera)
            {
                EXPECT_EQ(adaptor->GetLayerActiveCamera(0), nullptr) << "no camera left to draw with";
                EXPECT_EQ(shape->GetParent(), layerNode);
            }
        }
        if (written != layer)
        {
            EXPECT_EQ(otherShape->GetParent(), layerNode) << "the other text is still drawn";
            EXPECT_EQ(Vertices(other), 4u);
        }
        kernel->PopFocus();
        kernel->DeletePresentation(p);
        EXPECT_EQ(Nif().GetLinkedCount(), 0u) << "every link went with its presentation";
        for (const NiObject* object : kept)
        {
            EXPECT_EQ(object->GetRefCount(), ours(object)) << "only the test holds what was drawn";
        }
    }
    adaptor->UnreferenceFont(font);
    delete lua;
}

} // namespace
} // namespace VZTest
