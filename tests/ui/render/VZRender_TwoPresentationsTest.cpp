// Two presentations loaded at once, A and B, of the same tree: a scene with
// a layer holding a camera, a light, a group (a lamp and a model in it) and
// a text. An element's parent is always of its own presentation: B's
// script moving one of A's elements below its own group, or one of its own
// below A's, is refused with a script error that names both, and C++ is
// refused too; so whichever presentation is unloaded, the other still
// draws with its own layer, camera, lights, model and text. A move within
// one presentation is made as before.
#include <algorithm>
#include <map>
#include <string>

#include "VZRenderFixture.h"
#include "scenegraph/main/NiMain_CullingProcess.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_VisibleArray.h"
#include "ui/fonts/VZFontsTestFont.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/lua/VZLua_ObjectElement.h"

namespace VZTest
{
namespace
{

class VZRenderTwoPresentations : public VZRender
{
protected:
    using TNamed = std::map<std::string, CElement*>;

    // The scene of one presentation, its elements by kind.
    TNamed Build(const char* name)
    {
        EXPECT_TRUE(AddTriangleModel());
        Begin(name);
        TNamed named;
        named["scene"] = Add("scene", nullptr);
        named["layer"] = Add("layer", named["scene"]);
        CElement* camera = Add("camera", named["layer"]);
        camera->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{0, 0, -600, 1});
        camera->Set(ATTRIB_CAMERA_FOV_ID, 45.0f);
        camera->Set(ATTRIB_CAMERA_CLIPNEAR_ID, 1.0f);
        camera->Set(ATTRIB_CAMERA_CLIPFAR_ID, 2000.0f);
        named["camera"] = camera;
        named["light"] = Add("light", named["layer"]);
        named["group"] = Add("group", named["layer"]);
        named["lamp"] = Add("light", named["group"]);
        named["lamp"]->Set(ATTRIB_LIGHT_SOURCE_ID, std::uint8_t{1});
        named["model"] = AddModel(named["group"], "0").model;
        named["text"] = Add("text", named["layer"]);
        named["text"]->Set(ATTRIB_TEXT_FONT_ID, TString("Test"));
        named["text"]->Set(ATTRIB_TEXT_SIZE_ID, 16.0f);
        named["text"]->Set(ATTRIB_TEXT_TEXTSTRING_ID, TString("AB"));
        Stream();
        return named;
    }

    // The element's script object as a global of the focused state.
    void Bind(CLuaContext& lua, CPresentation* p, CElement* element, const char* name)
    {
        lua.GetLuaObjectElement(element->GetID());
        lua_setglobal(CLuaContext::FindContextData(p)->m_pLuaState->GetState(), name);
    }

    // Whether what a presentation built is drawn: its one layer with its
    // own root and camera, its model's geometry and its text among what the
    // camera sees, its light and lamp lighting their parents' nodes.
    void ExpectDrawn(const TNamed& own)
    {
        ASSERT_EQ(adaptor->GetLayerCount(), 1u) << "only the other presentation's layer goes";
        ASSERT_EQ(adaptor->GetLayerRoot(0), Object<NiNode>(own.at("layer")));
        ASSERT_NE(adaptor->GetLayerActiveCamera(0), nullptr);
        EXPECT_EQ(adaptor->GetLayerActiveCamera(0), Object<NiCamera>(own.at("camera"), LINK_CAMERA));
        EXPECT_GT(adaptor->GetLayerActiveCamera(0)->GetRefCount(), 0u);
        auto* model = Object<NiNode>(own.at("model"));
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetChildCount(), 1u);
        const NiAVObject* triangle = model->GetAt(0);
        const NiAVObject* text = Object<NiAVObject>(own.at("text"));
        ASSERT_NE(text, nullptr);
        NiVisibleArray drawn(8, 8);
        NiCullingProcess culler(&drawn);
        culler.Process(adaptor->GetLayerActiveCamera(0), adaptor->GetLayerRoot(0), nullptr);
        bool modelDrawn = false;
        bool textDrawn = false;
        for (std::uint32_t i = 0; i < drawn.GetCount(); ++i)
        {
            modelDrawn = modelDrawn || drawn.GetAt(i) == triangle;
            textDrawn = textDrawn || drawn.GetAt(i) == text;
        }
        EXPECT_TRUE(modelDrawn) << "the model is among what the layer draws";
        EXPECT_TRUE(textDrawn) << "the text is among what the layer draws";
        for (const char* light : {"light", "lamp"})
        {
            auto* effect = Object<NiDynamicEffect>(own.at(light));
            ASSERT_NE(effect, nullptr) << light;
            NiNode* lit = Object<NiNode>(own.at(light)->GetParent());
            ASSERT_FALSE(effect->GetAffectedNodeList().IsEmpty()) << light;
            EXPECT_EQ(effect->GetAffectedNodeList().GetHead(), lit) << light;
            ASSERT_FALSE(lit->GetEffectList().IsEmpty()) << light;
            EXPECT_EQ(lit->GetEffectList().GetHead(), effect) << light;
        }
    }
};

// The moves B's script makes (`moved` below `target`): of A's elements
// below B's group and of B's own below A's group, refused; within one
// presentation (A's or B's), made. Each with either presentation unloaded.
TEST_F(VZRenderTwoPresentations, AMoveAcrossIsAScriptErrorAndEitherUnloadLeavesTheOtherDrawn)
{
    const struct
    {
        const char* kind;  // the element moved
        const char* owner; // whose it is
        const char* below; // whose group it is moved below
        const char* call;
    } cases[] = {
        {"camera", "A", "B", "vzscenegraph.attach(target, moved)"},
        {"layer", "A", "B", "vzscenegraph.attach(target, moved)"},
        {"scene", "A", "B", "vzscenegraph.attach(target, moved)"},
        {"light", "A", "B", "vzscenegraph.attach(target, moved)"},
        {"lamp", "A", "B", "vzscenegraph.attach(target, moved)"},
        {"model", "A", "B", "vzscenegraph.attach(target, moved)"},
        {"text", "A", "B", "vzscenegraph.attach(target, moved)"},
        {"camera", "B", "A", "vzscenegraph.attach(target, moved)"},
        {"layer", "B", "A", "vzscenegraph.attach(target, moved)"},
        {"scene", "B", "A", "vzscenegraph.attach(target, moved)"},
        {"light", "B", "A", "vzscenegraph.attach(target, moved)"},
        {"lamp", "B", "A", "vzscenegraph.attach(target, moved)"},
        {"model", "B", "A", "vzscenegraph.attach(target, moved)"},
        {"text", "B", "A", "vzscenegraph.attach(target, moved)"},
        {"camera", "A", "B", "vzscenegraph.attachBefore(target, moved, nil)"},
        {"text", "A", "B", "vzscenegraph.attachBefore(target, moved, first)"},
        {"light", "B", "A", "vzscenegraph.attachBefore(target, moved, first)"},
        {"layer", "B", "A", "vzscenegraph.attachBefore(target, moved, nil)"},
        {"model", "B", "A", "moved:clone(false, target)"},
        // Within one presentation.
        {"text", "B", "B", "vzscenegraph.attach(target, moved)"},
        {"lamp", "B", "B", "vzscenegraph.attachBefore(target, moved, nil)"},
        {"text", "B", "B", "vzscenegraph.attachBefore(target, moved, first)"},
        {"text", "A", "A", "vzscenegraph.attach(target, moved)"},
        {"camera", "A", "A", "vzscenegraph.attach(target, moved)"},
    };
    auto* lua = new CLuaContext(*kernel);
    const std::vector<std::uint8_t> file = WriteFontFile(TestFontFile("Test"));
    NiPixelDataPtr pixels = Pixels(NiPixelFormat::RGBA32);
    const int font = adaptor->ReferenceFont(file.data(), static_cast<int>(file.size()), pixels);
    ASSERT_GE(font, 0);
    for (const auto& c : cases)
    {
        for (const char* unloaded : {"A", "B"})
        {
            SCOPED_TRACE(std::string(c.call) + ": " + c.owner + "'s " + c.kind + " below " + c.below +
                         "'s group, " + unloaded + " unloaded");
            const TNamed a = Build("A");
            CPresentation* pa = current;
            const TNamed b = Build("B");
            CPresentation* pb = current;
            ASSERT_EQ(adaptor->GetLayerCount(), 2u);
            const bool across = std::string(c.owner) != c.below;
            CElement* moved = (std::string(c.owner) == "A" ? a : b).at(c.kind);
            CElement* target = (std::string(c.below) == "A" ? a : b).at("group");
            CElement* const parentBefore = moved->GetParent();
            const CElement* const firstBefore = target->GetFirstChild();

            kernel->PushFocus(pb);
            Bind(*lua, pb, moved, "moved");
            Bind(*lua, pb, target, "target");
            Bind(*lua, pb, target->GetFirstChild(), "first");
            TString out;
            TLuaVariantArray none;
            const bool ran = lua->Execute("move", c.call, none, out);
            kernel->PopFocus();
            const std::string message = out.c_str();
            if (!across)
            {
                EXPECT_TRUE(ran) << message;
                EXPECT_EQ(moved->GetParent(), target) << "made as before";
                kernel->DeletePresentation(pb);
                kernel->DeletePresentation(pa);
                EXPECT_EQ(Nif().GetLinkedCount(), 0u);
                continue;
            }
            EXPECT_FALSE(ran) << "a script error";
            EXPECT_NE(message.find("presentation \"A\""), std::string::npos) << message;
            EXPECT_NE(message.find("presentation \"B\""), std::string::npos) << message;
            EXPECT_EQ(moved->GetParent(), parentBefore) << "the element stays where it was";
            EXPECT_EQ(target->GetFirstChild(), firstBefore) << "and nothing is added below the target";

            // C++ is refused as well, through either presentation.
            pb->Attach(moved->GetID(), target->GetID());
            pa->Attach(moved->GetID(), target->GetID());
            EXPECT_EQ(moved->GetParent(), parentBefore);

            const bool aGoes = std::string(unloaded) == "A";
            kernel->DeletePresentation(aGoes ? pa : pb);
            ExpectDrawn(aGoes ? b : a);
            kernel->DeletePresentation(aGoes ? pb : pa);
            EXPECT_EQ(adaptor->GetLayerCount(), 0u);
            EXPECT_EQ(Nif().GetLinkedCount(), 0u) << "every link went with its presentation";
        }
    }
    adaptor->UnreferenceFont(font);
    delete lua;
}

} // namespace
} // namespace VZTest
