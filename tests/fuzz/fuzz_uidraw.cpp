// Fuzz target: a presentation drawn as the game draws its menus, its
// behaviour's script and attributes of its elements from arbitrary bytes. The GUI system over the display
// renderer on the simulated graphics backend loads a presentation file
// from the simulated disc: a scene with two layers, each with its camera;
// the front one holds a light, a group lit by a light of its own with a
// model (its stream on the disc beside the file) and a text; beside them a
// contract, and a behaviour whose script buffer holds the input up to its
// first 0xFF byte. After that byte come attributes the file's elements
// carry besides their own, one a line: the element's id, the attribute's
// name, its value type ("-" for a declared attribute's own) and its value
// ("9 textstring - AB", "9 nifnode int32 4096"), so that the names and
// values the runtime reads back come from the data too. Every
// frame the GUI ticks (the update, then the traversal that runs the
// behaviour), gets one of the game's menu inputs, and its layers are drawn.
// Whatever the script deletes, changes or makes, no frame may draw what
// it took away, and nothing may crash or stay behind once the presentation
// is unloaded. An instruction budget ends a runaway script as a script
// error.
//
// An input with a second 0xFF byte loads the same presentation a second
// time ("UI\DRAWB", B; the first is "UI\DRAW", A) with the script after
// that byte (the attributes go to both), after A: its elements are made
// after A's, so a script of B finds A's below its own ids. After a third
// 0xFF byte, "A" unloads A first and anything else B; the other is ticked
// and drawn for a few frames more, then unloaded too. What one
// presentation's script does to the other's elements must leave the other
// drawn safely once either is gone.
//
// FUZZ_UIDRAW_TRACE=1 prints each step to stderr: the loads, each frame's
// layers (and how many have a camera to be drawn with) and the unloads;
// the GUI logs each script error beside them.
#include <lua.hpp>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"
#include "engine/FileSystem/kFileSystem.h"
#include "engine/GuiSystem/kGuiSystem.h"
#include "platform/Disc/plDisc_Sim.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TriShape.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "tests/fuzz/fuzz_LuaBudget.h"
#include "tests/fuzz/fuzz_SplitFiles.h"
#include "tests/support/kTestSupport_GuiFont.h"
#include "tools/bgf/bgfbuild.h"
#include "ui/lua/VZLua_Context.h"

namespace
{

// The presentation; its script buffer's data stands in for the input.
const char* const DESCRIPTION = R"(<bgf byteorder="big" idwidth="4">
  <element id="1" type="scene"><attribute name="name">Draw</attribute></element>
  <element id="2" type="layer"><attribute name="name">Front</attribute></element>
  <element id="3" type="camera">
    <attribute name="name">FrontCamera</attribute>
    <attribute name="position">0 0 -600 1</attribute>
    <attribute name="fov">45</attribute>
    <attribute name="clipnear">1</attribute>
    <attribute name="clipfar">2000</attribute>
  </element>
  <element id="4" type="light">
    <attribute name="name">Light</attribute>
    <attribute name="source">0</attribute>
    <attribute name="ambient">255 255 255 255</attribute>
  </element>
  <element id="5" type="group"><attribute name="name">Group</attribute></element>
  <element id="6" type="light">
    <attribute name="name">Lamp</attribute>
    <attribute name="source">1</attribute>
    <attribute name="diffuse">255 200 90 255</attribute>
  </element>
  <element id="7" type="model">
    <attribute name="name">Model</attribute>
    <attribute name="modelbufref">30</attribute>
    <attribute name="materials" type="ref[]">8</attribute>
    <attribute name="rotationvelocity">0 90 0 0</attribute>
  </element>
  <element id="8" type="material">
    <attribute name="name">Material</attribute>
    <attribute name="diffuse">255 255 255 255</attribute>
  </element>
  <element id="9" type="text">
    <attribute name="name">Title</attribute>
    <attribute name="textstring">AB</attribute>
  </element>
  <element id="10" type="layer"><attribute name="name">Back</attribute></element>
  <element id="11" type="camera">
    <attribute name="name">BackCamera</attribute>
    <attribute name="position">0 0 -300 1</attribute>
    <attribute name="fov">60</attribute>
  </element>
  <element id="12" type="group"><attribute name="name">BackGroup</attribute></element>
  <element id="30" type="modelbuffer"><attribute name="vzsourcefilepath">0</attribute></element>
  <element id="40" type="contract">
    <attribute name="name">Contract</attribute>
    <attribute name="_VZContractClass" type="string">UIContract</attribute>
    <attribute name="selection" type="int32">0</attribute>
  </element>
  <element id="50" type="scriptbuffer">
    <attribute name="scripttype">Lua</attribute>
    <attribute name="scriptname">fuzz.lua</attribute>
    <attribute name="scriptversion">1</attribute>
    <attribute name="scriptdata">-- INPUT</attribute>
  </element>
  <element id="51" type="behavior">
    <attribute name="name">Brain</attribute>
    <attribute name="scriptbufref">50</attribute>
    <attribute name="timeactive">true</attribute>
  </element>
  <tree>
    <node id="1">
      <node id="2">
        <node id="3"/>
        <node id="4"/>
        <node id="5">
          <node id="6"/>
          <node id="7"><node id="8"/></node>
        </node>
        <node id="9"/>
      </node>
      <node id="10">
        <node id="11"/>
        <node id="12"/>
      </node>
      <node id="30"/>
      <node id="40"/>
      <node id="50"/>
      <node id="51"/>
    </node>
  </tree>
</bgf>
)";

// The script the description holds, which the input replaces (the
// description's scripts must compile).
const char* const PLACEHOLDER = "-- INPUT";

// The type of each element of the description, by id.
const struct
{
    std::uint64_t id;
    const char* type;
} TYPES[] = {{1, "scene"},        {2, "layer"},     {3, "camera"},        {4, "light"},
             {5, "group"},        {6, "light"},     {7, "model"},         {8, "material"},
             {9, "text"},         {10, "layer"},    {11, "camera"},       {12, "group"},
             {30, "modelbuffer"}, {40, "contract"}, {50, "scriptbuffer"}, {51, "behavior"}};

// Adds the attribute lines of text to the description's elements; a line
// that names no element, no attribute of its type or no value of its type
// is passed over. How many were added.
std::size_t AddAttributes(const std::string& text, bgfbuild::Presentation& description)
{
    std::size_t added = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::uint64_t id = 0;
        std::string name, type, value;
        if (!(fields >> id >> name >> type))
        {
            continue;
        }
        std::getline(fields >> std::ws, value);
        for (const auto& t : TYPES)
        {
            if (t.id != id)
            {
                continue;
            }
            bgfbuild::Attribute a;
            std::string error;
            const std::uint32_t code = type == "-" ? 0 : bgfbuild::codeOfName(type);
            if (!bgfbuild::attribute(t.type, name, code, a) || !bgfbuild::parseValue(value, a, error))
            {
                break;
            }
            for (bgfbuild::Record& r : description.elements)
            {
                if (r.id == id)
                {
                    r.attributes.push_back(a);
                    ++added;
                }
            }
            break;
        }
    }
    return added;
}

const float FRAME_SECONDS[] = {1.0f / 60, 1.0f / 60, 0.5f, 1.0f / 60, 2.0f, 1.0f / 60, 1.0f / 60, 60.0f};
const char* const INPUTS[] = {"onUp", "onDown", "onSelect", "onBack", "onStart"};

std::vector<std::uint8_t> Saved(NiObject* object)
{
    NiObjectPtr held = object;
    NiStream stream;
    stream.InsertObject(object);
    char* buffer = nullptr;
    int size = 0;
    if (!stream.Save(buffer, size))
    {
        std::abort(); // the target's own stream
    }
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    _NiFree(buffer);
    return bytes;
}

// The model's geometry: one triangle with normals (lights reach only
// geometry with normals), facing the cameras, which look along +x.
NiTriShape* LitTriangle()
{
    constexpr std::uint16_t COUNT = 3;
    auto* positions = static_cast<NiPoint3*>(_NiMalloc(COUNT * sizeof(NiPoint3), 32, nullptr));
    auto* normals = static_cast<NiPoint3*>(_NiMalloc(COUNT * sizeof(NiPoint3), 32, nullptr));
    auto* list = static_cast<std::uint16_t*>(_NiMalloc(COUNT * sizeof(std::uint16_t), 32, nullptr));
    const NiPoint3 corners[COUNT] = {NiPoint3(0, -50, -50), NiPoint3(0, 50, -50), NiPoint3(0, 0, 50)};
    for (std::uint16_t i = 0; i < COUNT; ++i)
    {
        positions[i] = corners[i];
        normals[i] = NiPoint3(-1, 0, 0);
        list[i] = i;
    }
    return new NiTriShape(new NiTriShapeData(COUNT, positions, normals, nullptr, nullptr, 0, 0, 1, list));
}

struct SSetUp
{
    bgfbuild::Presentation description;
    std::size_t script = 0; // the element of the script buffer
    std::vector<std::uint8_t> model;
};

// The engine's systems, the renderer and the GUI with its default font,
// made once; the presentation's description and its model stream.
const SSetUp& SetUp()
{
    static const SSetUp* ready = []
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        if (!guifonttest::putOnPlainDisc() || !kFileSystem::create(kString("kFileSystem"), heap) ||
            !kAssetSystem::create(kString("kAssetSystem"), heap) || !kRenderer::create(heap) ||
            !kGuiSystem::create(kString("kGuiSystem"), heap) ||
            !kGuiSystem::get()->initialise(kTokenPath("UI/FONT.NIF"), kTokenPath("UI/FONT.XML")))
        {
            std::abort(); // the target's own set-up
        }
        auto* made = new SSetUp();
        std::string error;
        if (!bgfbuild::fromXml(DESCRIPTION, made->description, error))
        {
            std::abort();
        }
        for (std::size_t n = 0; n < made->description.elements.size(); ++n)
        {
            for (const bgfbuild::Attribute& a : made->description.elements[n].attributes)
            {
                if (a.text == PLACEHOLDER)
                {
                    made->script = n;
                }
            }
        }
        NiNodePtr node = new NiNode(0);
        node->AttachChild(LitTriangle());
        made->model = Saved(node);
        return made;
    }();
    return *ready;
}

void Draw()
{
    auto& renderer = *static_cast<kNDLRenderer*>(kRenderer::get());
    renderer.startFrame();
    renderer.startRender(kCameraParams(), 0x04, 0);
    kGuiSystem::get()->renderUiFace();
    renderer.endRender();
    renderer.endFrame();
}

bool Tracing()
{
    static const bool on = std::getenv("FUZZ_UIDRAW_TRACE") != nullptr;
    return on;
}

void Trace(const char* what, const char* detail = "")
{
    if (Tracing())
    {
        kUiFaceSceneGraph* face = static_cast<kUiFaceSceneGraph*>(kGuiSystem::get()->getActiveUiFace());
        unsigned long layers = 0, cameras = 0;
        if (face != nullptr)
        {
            CSceneGraphRenderAdaptor& adaptor = face->getAdaptor();
            layers = adaptor.GetLayerCount();
            for (unsigned long i = 0; i < layers; ++i)
            {
                cameras += adaptor.GetLayerActiveCamera(i) != nullptr ? 1 : 0;
            }
        }
        std::fprintf(stderr, "uidraw: %s%s: %lu layers, %lu with a camera\n", what, detail, layers, cameras);
    }
}

// Puts the presentation with script at path (and its model beside it) on
// the disc and loads it: its handle, or -1 when it did not load (then the
// load is over and its handle given back). own: the file is the target's
// own but for its script, so it must load.
kUiFacePresentationHandle Load(const SSetUp& setUp, const char* path, const char* model,
                               const std::string& script, const std::string& attributes, bool& own)
{
    bgfbuild::Presentation description = setUp.description;
    for (bgfbuild::Attribute& a : description.elements[setUp.script].attributes)
    {
        if (a.text == PLACEHOLDER)
        {
            a.text = script;
        }
    }
    // The file is the target's own but for what the input adds to it: only
    // then may it fail to load (and the load end, its handle freed).
    own = AddAttributes(attributes, description) == 0;
    const std::vector<std::uint8_t> file = bgfbuild::write(description);
    if (!pl::discAddFile(path, file.data(), file.size()) ||
        !pl::discAddFile(model, setUp.model.data(), setUp.model.size()))
    {
        std::abort();
    }
    kGuiSystem& gui = *kGuiSystem::get();
    const kUiFacePresentationHandle h = gui.startLoadPresentationAsynchronous(kTokenPath(path));
    for (int tick = 0; tick < 10 && h != -1 && !gui.isPresentationLoaded(h); ++tick)
    {
        gui.tick(0.0f);
    }
    if (h == -1 || !gui.isPresentationLoaded(h) || !gui.finishLoadPresentationAsynchronous(h))
    {
        if (own)
        {
            std::abort(); // the file is the target's own; only its script varies
        }
        // A failed load gave its handle back.
        gui.tick(0.0f);
        Draw();
        return -1;
    }
    auto& face = *static_cast<kUiFaceSceneGraph*>(gui.getActiveUiFace());
    if (Vuzor::CLuaContext::FindContextData(face.getPresentation(h)) == nullptr)
    {
        if (own)
        {
            std::abort(); // the Lua context made no state for the presentation
        }
        gui.unloadPresentation(h);
        gui.tick(0.0f);
        Draw();
        return -1;
    }
    Trace("loaded ", path);
    return h;
}

lua_State* StateOf(kUiFacePresentationHandle h)
{
    auto& face = *static_cast<kUiFaceSceneGraph*>(kGuiSystem::get()->getActiveUiFace());
    return Vuzor::CLuaContext::FindContextData(face.getPresentation(h))->m_pLuaState->GetState();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
    {
        return 0;
    }
    const SSetUp& setUp = SetUp();
    std::string script, attributes, second, order;
    std::size_t parts = 0;
    fuzzSplitFiles(data, size, 4,
                   [&](std::size_t index, const kString& part)
                   {
                       std::string* into[] = {&script, &attributes, &second, &order};
                       into[index]->assign(part.c_str(), part.length());
                       parts = index + 1;
                   });
    bool own = false;
    const kUiFacePresentationHandle a =
        Load(setUp, "UI/DRAW.BNI", "UI/DRAW/GB0.NIF", script, attributes, own);
    if (a == -1)
    {
        return 0;
    }
    kGuiSystem& gui = *kGuiSystem::get();
    // One budget for the buffers and every handler they leave behind (the
    // second load starts it again, for both).
    fuzzlua::StartBudget(StateOf(a), 400);
    gui.activatePresentation(a);
    kUiFacePresentationHandle b = -1;
    if (parts >= 3)
    {
        bool ownB = false;
        b = Load(setUp, "UI/DRAWB.BNI", "UI/DRAWB/GB0.NIF", second, attributes, ownB);
        if (b != -1)
        {
            fuzzlua::StartBudget(StateOf(b), 400);
            gui.activatePresentation(b);
        }
    }
    std::size_t input = 0;
    for (float seconds : FRAME_SECONDS)
    {
        gui.tick(seconds);
        Draw();
        Trace("frame");
        const kToken event(INPUTS[input++ % std::size(INPUTS)]);
        gui.fireEvent(a, kToken("UIContract"), event);
        if (b != -1)
        {
            gui.fireEvent(b, kToken("UIContract"), event);
        }
    }
    lua_sethook(StateOf(a), nullptr, 0, 0);
    if (b != -1)
    {
        lua_sethook(StateOf(b), nullptr, 0, 0);
        // The first one goes; the other is ticked and drawn a while.
        const bool aFirst = order.rfind("A", 0) == 0;
        gui.unloadPresentation(aFirst ? a : b);
        Trace(aFirst ? "unloaded A" : "unloaded B");
        for (int frame = 0; frame < 3; ++frame)
        {
            gui.tick(1.0f / 60);
            Draw();
            Trace("frame");
        }
        gui.unloadPresentation(aFirst ? b : a);
        Trace(aFirst ? "unloaded B" : "unloaded A");
    }
    else
    {
        gui.unloadPresentation(a);
        Trace("unloaded A");
    }
    gui.tick(0.0f);
    Draw();
    Trace("end");
    return 0;
}
