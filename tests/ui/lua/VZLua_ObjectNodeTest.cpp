// The class Node: live transform values written through to the element
// once per change, refreshed on every read, absent attributes, the
// transforms from the node facade, bounding boxes, wrong assignments, and
// values kept by a script after their owner is gone.
#include <gtest/gtest.h>

#include <string>

#include "VZLuaContextFixture.h"
#include "ui/kernel/VZKernel_Kernel.h"

using namespace Vuzor;
using VZTest::VZLuaContext;

namespace
{

// group "G" (position (1, 2, 3), rotation (0, 0, 0), no pivot) with a
// trigger counting the writes of "position" to groups.
class VZLuaNode : public VZLuaContext
{
protected:
    void SetUp() override
    {
        VZLuaContext::SetUp();
        p = kernel->CreatePresentation("p");
        g = Add(p, "group", nullptr, "G");
        Element().Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{1, 2, 3, 0});
        Element().Set(ATTRIB_NODE_ROTATION_ID, _VECTOR4{0, 0, 0, 0});
        kernel->GetElementHub()->RegisterTrigger(TYPE_GROUP, ATTRIB_NODE_POSITION_ID, &trigger);
        Expose(p, "g", g);
    }
    void TearDown() override
    {
        kernel->GetElementHub()->UnregisterTrigger(TYPE_GROUP, ATTRIB_NODE_POSITION_ID, &trigger);
        VZLuaContext::TearDown();
    }
    std::string Run(const char* text) { return VZLuaContext::Run(p, text); }
    CElement& Element() { return *kernel->GetElement(g); }
    // The element's attribute as "x y z", or "-" when it has none.
    std::string Held(std::uint32_t key)
    {
        _VECTOR4 v{};
        void* owner = nullptr;
        if (!Element().Get(key, v, GRAPH_NONE, owner))
        {
            return "-";
        }
        char text[64];
        std::snprintf(text, sizeof text, "%g %g %g", static_cast<double>(v.x), static_cast<double>(v.y),
                      static_cast<double>(v.z));
        return text;
    }
    static bool Count(CElement&, const std::uint32_t&, void* data)
    {
        ++*static_cast<int*>(data);
        return true;
    }

    CPresentation* p = nullptr;
    void* g = nullptr;
    int writes = 0;
    CElementAttributeTrigger trigger{&Count, &writes};
};

TEST_F(VZLuaNode, EveryChangeWritesThePositionOnce)
{
    const struct
    {
        const char* chunk;
        const char* out;
        const char* position;
        int writes;
    } cases[] = {
        {"local q = g.position q.x = 5 return g.position.x", "5", "5 2 3", 1},
        {"g.position = Vector:new(7, 8, 9)", "", "7 8 9", 1},
        {"local v = Vector:new(1, 1, 1) g.position = v v.x = 4 return g.position.x, v.x", "14", "1 1 1", 1},
        {"g.position:set(4, 5, 6)", "", "4 5 6", 1},
        {"g.position:add(Vector:new(1, 1, 1))", "", "5 6 7", 1},
        {"g.position.z = g.position.z", "", "5 6 7", 1},
        {"g.position = nil return g.position.x", "5", "5 6 7", 0}, // nil passes and changes nothing
        {"return g.position.y, g.scale, g.pivot", "6nilnil", "5 6 7", 0},
    };
    for (const auto& c : cases)
    {
        writes = 0;
        EXPECT_EQ(Run(c.chunk), c.out) << c.chunk;
        EXPECT_EQ(Held(ATTRIB_NODE_POSITION_ID), c.position) << c.chunk;
        EXPECT_EQ(writes, c.writes) << c.chunk;
    }
}

TEST_F(VZLuaNode, ReadsAreRefreshedAndAbsentAttributesIgnored)
{
    EXPECT_EQ(Run("first = g.position return rawequal(first, g.position)"), "true");
    Element().Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{-1, 0.5f, 9, 0}); // an animation, say
    // Reading the member refreshes the value; the value alone is not read.
    EXPECT_EQ(Run("local x = first.x return x, g.position.y, first.z"), "10.59");
    EXPECT_EQ(Run("g.pivot = Vector:new(1, 2, 3) g.scale = Vector:new(2, 2, 2) return g.pivot"), "nil");
    EXPECT_EQ(Held(ATTRIB_NODE_PIVOT_ID), "-");
    EXPECT_EQ(Held(ATTRIB_NODE_SCALE_ID), "-");
    EXPECT_EQ(Run("g.rotation = Rotation:new() g.rotation.y = 1.5 return g.rotation.y"), "1.5");
    EXPECT_EQ(Held(ATTRIB_NODE_ROTATION_ID), "0 1.5 0");
}

TEST_F(VZLuaNode, WrongAssignmentsRaiseTheBindingsErrors)
{
    const struct
    {
        const char* chunk;
        const char* out; // a prefix
    } cases[] = {
        {"g.position = Rotation:new()", "error: invalid type in variable assignment."},
        {"g.rotation = Vector:new()", "error: invalid type in variable assignment."},
        {"g.position = 5", "error: invalid type in variable assignment."},
        {"g:calcBBox(nil, Vector:new())", "error: [string \"test\"]:1: error in function 'calcBBox'."},
        {"g:calcBBoxSelf(Vector:new(), 1)", "error: [string \"test\"]:1: error in function 'calcBBoxSelf'."},
    };
    for (const auto& c : cases)
    {
        const std::string out = Run(c.chunk);
        EXPECT_EQ(out.substr(0, std::string(c.out).size()), c.out) << c.chunk;
    }
    EXPECT_EQ(Held(ATTRIB_NODE_POSITION_ID), "1 2 3");
}

TEST_F(VZLuaNode, TransformsComeFromTheElementOnEveryRead)
{
    EXPECT_EQ(Run("local m = g.localTransform return rawequal(m, g.localTransform), m:isIdentity()"),
              "truefalse"); // translated by the position
    EXPECT_EQ(
        Run("local m = g.localTransform m:identity() return m:isIdentity(), g.localTransform:isIdentity()"),
        "truefalse");
    EXPECT_EQ(
        Run("local m = g.lastGlobalTransform return rawequal(m, g.lastGlobalTransform), m:isIdentity()"),
        "truefalse");
}

TEST_F(VZLuaNode, BoxesWithoutGeometryLeaveTheCornersAlone)
{
    EXPECT_EQ(Run("local mn, mx = Vector:new(1, 1, 1), Vector:new(2, 2, 2) g:calcBBoxSelf(mn, mx) "
                  "g:calcBBox(mn, mx) return mn.x, mx.x"),
              "12");
    writes = 0;
    EXPECT_EQ(Run("g:calcBBox(g.position, Vector:new())"), "");
    EXPECT_EQ(writes, 0);
}

TEST_F(VZLuaNode, ElementTypesGetTheirClasses)
{
    Expose(p, "behavior", Add(p, "behavior", nullptr, nullptr));
    Expose(p, "plain", Add(p, "node", nullptr, nullptr));
    void* camera = Add(p, "camera", nullptr, nullptr);
    kernel->GetElement(camera)->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{3, 0, 0, 0});
    Expose(p, "camera", camera);
    // A behaviour is a Node without transform attributes; the type node
    // itself is a plain Element, which has no such members.
    EXPECT_EQ(Run("return behavior.position, camera.position.x, plain.position, plain.type"), "nil3nilnode");
    // Each class table is its objects' metatable. A scene's object starts
    // as a Node.
    const struct
    {
        const char* type;
        const char* script;
    } classes[] = {{"group", "Node"},    {"component", "Node"}, {"contract", "Node"},
                   {"light", "Node"},    {"layer", "Node"},     {"model", "Model"},
                   {"scene", "Node"},    {"text", "Text"},      {"material", "Material"},
                   {"image", "Image"},   {"node", "Element"},   {"timecontext", "Element"},
                   {"logic", "Element"}, {"eventref", "Event"}, {"event", "Event"}};
    for (const auto& c : classes)
    {
        Expose(p, "x", Add(p, c.type, nullptr, nullptr));
        const std::string chunk = std::string("return getmetatable(x) == ") + c.script;
        EXPECT_EQ(Run(chunk.c_str()), "true") << c.type;
    }
}

TEST_F(VZLuaNode, ValuesKeptAfterTheirOwnerIsGoneAreHarmless)
{
    EXPECT_EQ(Run("kept = g.position g = nil"), "");
    kernel->PushFocus(p);
    kernel->GetElementHub()->DestroyElement(g);
    kernel->PopFocus();
    // The object is dead but not yet collected: the change is dropped.
    EXPECT_EQ(Run("kept.x = 10 return kept.x"), "10");
    StateOf(p).Collect();
    // Now a free value; elements made since are not written.
    void* other = Add(p, "group", nullptr, nullptr);
    EXPECT_EQ(Run("kept:set(4, 4, 4) return kept.x, kept:tostring() ~= nil"), "4true");
    void* owner = nullptr;
    EXPECT_FALSE(kernel->GetElement(other)->Has(ATTRIB_NODE_POSITION_ID, GRAPH_NONE, owner));
}

TEST_F(VZLuaNode, ThePresentationsSceneBecomesAScene)
{
    void* scene = Add(p, "scene", nullptr, "S");
    p->SetRoot(scene);
    Expose(p, "s", scene);
    EXPECT_EQ(Run("return getmetatable(s) == Node"), "true"); // made as a Node
    EXPECT_EQ(Run("return rawequal(Presentation.scene, s), getmetatable(s) == Scene"), "truetrue");
    kernel->GetElement(scene)->Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{4, 0, 0, 0});
    EXPECT_EQ(Run("s.position.x = 8 return Presentation.scene.position.x"), "8"); // still a node
}

} // namespace
