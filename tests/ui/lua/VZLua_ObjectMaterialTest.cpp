// The classes Material and Image: their members written to the element and
// read back, the live material colours, and wrong assignments.
#include <gtest/gtest.h>

#include <string>

#include "VZLuaContextFixture.h"
#include "ui/kernel/VZKernel_Kernel.h"

using namespace Vuzor;
using VZTest::VZLuaContext;

namespace
{

// Gives each test a presentation with a material m and an image i, both exposed to Lua under those
// names. The tests assign members from script, read them back in script, and look at the element
// directly to see whether an attribute was really stored. Rows in a table share the same elements
// and run in order, so a value set by one row is still there for the next.
class VZLuaMaterial : public VZLuaContext
{
protected:
    void SetUp() override
    {
        VZLuaContext::SetUp();
        p = kernel->CreatePresentation("p");
        m = Add(p, "material", nullptr, "M");
        i = Add(p, "image", nullptr, "I");
        Expose(p, "m", m);
        Expose(p, "i", i);
    }
    // Hides the base class's Run, so the call has to name VZLuaContext; an unqualified call would
    // find only this one-argument form.
    std::string Run(const char* text) { return VZLuaContext::Run(p, text); }
    std::string Color(std::uint32_t key) { return VZTest::HeldColor(*kernel->GetElement(m), key); }

    CPresentation* p = nullptr;
    void *m = nullptr, *i = nullptr;
};

TEST_F(VZLuaMaterial, MaterialMembersAreWrittenAndReadBack)
{
    // The rows reading defaults must come first, before later rows assign those members.
    const struct
    {
        const char* chunk;
        // Enumeration members drop the fraction, so 2.9 reads back as 2, and keep the low byte:
        // 258 becomes 2 and -2 becomes 254. Joined with the shadeType 1 that gives "22541".
        const char* out;
    } cases[] = {
        {"return m.specularEnable, m.specularPower, m.blendMode, m.culling", "false000"},
        {"return m.diffuse, m.ambient, m.specular", "nilnilnil"},
        {"m.specularEnable = true return m.specularEnable", "true"},
        {"m.specularEnable = nil return m.specularEnable", "false"},
        {"m.specularPower = 12.5 m.emissivePower = 0.25 return m.specularPower, m.emissivePower", "12.50.25"},
        {"m.blendMode = 2.9 return m.blendMode", "2"},
        {"m.blendMode = 3 m.blendMode = 0/0 return m.blendMode", "3"}, // refused
        {"m.culling = 258 m.fillMode = -2 m.shadeType = 1 return m.culling, m.fillMode, m.shadeType",
         "22541"},
        {"return m.position, m.type", "nilmaterial"}, // no transform
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.chunk), c.out) << c.chunk;
    }
    void* owner = nullptr;
    // The last assignment to specularEnable was nil, which read back as false. The attribute is
    // still present, so nil stores false and does not remove it.
    EXPECT_TRUE(kernel->GetElement(m)->Has(ATTRIB_MATERIAL_SPECULARENABLE_ID, GRAPH_NONE, owner));
}

TEST_F(VZLuaMaterial, ColoursAreLiveAndCopiedByValue)
{
    CElement& e = *kernel->GetElement(m);
    // The colours are set from C++ because a script assignment does not create a missing colour
    // attribute, as the specular case below shows.
    e.Set(ATTRIB_MATERIAL_DIFFUSE_ID, _COLOR4{10, 20, 30, 40});
    e.Set(ATTRIB_MATERIAL_AMBIENT_ID, _COLOR4{0, 0, 0, 0});
    // Writing one channel of the returned colour reaches the element: alpha goes from 40 to 128
    // and the other three stay. Both reads of m.diffuse give the same Lua object.
    EXPECT_EQ(Run("m.diffuse.a = 128 return m.diffuse.a, rawequal(m.diffuse, m.diffuse)"), "128true");
    EXPECT_EQ(Color(ATTRIB_MATERIAL_DIFFUSE_ID), "10 20 30 128");
    EXPECT_EQ(Run("m.ambient = m.diffuse m.diffuse.r = 1"), "");
    EXPECT_EQ(Color(ATTRIB_MATERIAL_AMBIENT_ID), "10 20 30 128"); // a copy, not a link
    EXPECT_EQ(Color(ATTRIB_MATERIAL_DIFFUSE_ID), "1 20 30 128");
    EXPECT_EQ(Run("m.specular = Color:new(1, 2, 3, 4) return m.specular"), "nil"); // no attribute
    EXPECT_EQ(Color(ATTRIB_MATERIAL_SPECULAR_ID), "-");
}

TEST_F(VZLuaMaterial, ImageMembersAreWrittenAndReadBack)
{
    const struct
    {
        const char* chunk;
        // The low byte is kept here too: 513 becomes 1, which with the vertical 2 gives "12", and
        // an opacityPropagate of 256 becomes 0.
        const char* out;
    } cases[] = {
        {"return i.pivotV, i.remoteSource == '', i.mappingMode", "0true0"},
        {"i.scaleU = 2 return i.scaleU", "2"},
        {"i.tilingModeHorz = 513 i.tilingModeVert = 2 return i.tilingModeHorz, i.tilingModeVert", "12"},
        {"i.rotationUV = 90 i.positionU = -1 i.positionV = 3 return i.rotationUV, i.positionU, i.positionV",
         "90-13"},
        {"i.mappingType = 1 i.opacityPropagate = 256 return i.mappingType, i.opacityPropagate", "10"},
        {"i.mappingMode = 2 i.mappingMode = 1/0 return i.mappingMode", "2"}, // refused
        {"i.remoteSource = 'cover' return i.remoteSource", "cover"},
        {"i.remoteSource = 7 return i.remoteSource", "7"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.chunk), c.out) << c.chunk;
    }
    CElement& e = *kernel->GetElement(i);
    EXPECT_EQ(e.Float(ATTRIB_IMAGEBASE_SCALEU_ID, 0.0f, GRAPH_NONE), 2.0f);
    void* owner = nullptr;
    // The first row read pivotV as 0 although the element has no such attribute, so the 0 is a
    // default supplied by the read.
    EXPECT_FALSE(e.Has(ATTRIB_IMAGEBASE_PIVOTV_ID, GRAPH_NONE, owner)); // reading adds nothing
}

TEST_F(VZLuaMaterial, WrongAssignmentsRaiseTheBindingsErrors)
{
    // Conversion is not symmetrical: a number is refused for the boolean specularEnable, and text
    // for the numeric blendMode, while a number assigned to remoteSource is taken as text in the
    // test above.
    for (const char* chunk : {"m.specularEnable = 1", "m.blendMode = 'x'", "m.diffuse = Vector:new()",
                              "i.scaleU = {}", "i.remoteSource = {}"})
    {
        const std::string out = Run(chunk);
        EXPECT_EQ(out.rfind("error: invalid type in variable assignment.", 0), 0u) << chunk << out;
    }
    // A member of another class on the wrong object.
    EXPECT_EQ(Run("return m.scaleU, i.diffuse"), "nilnil");
}

} // namespace
