// The class Text: its plain members written to the element and read back,
// the live text colour, wrong assignments, and the node members on texts.
#include <gtest/gtest.h>

#include <string>

#include "VZLuaContextFixture.h"
#include "ui/kernel/VZKernel_Kernel.h"

using namespace Vuzor;
using VZTest::VZLuaContext;

namespace
{

// Checks that the class Text moves values between a script and the element in both directions.
// Each test gets a fresh presentation holding one parentless text element, which scripts see as
// the global t. Chunks go in through Run, and Element() and Color() then look at the same element
// from C++, so a write is checked on the side that did not make it. Chunks of one test share
// globals and attribute values, so the order of the cases matters.
class VZLuaText : public VZLuaContext
{
protected:
    void SetUp() override
    {
        VZLuaContext::SetUp();
        p = kernel->CreatePresentation("p");
        t = Add(p, "text", nullptr, "T");
        Expose(p, "t", t);
    }
    std::string Run(const char* text) { return VZLuaContext::Run(p, text); }
    CElement& Element() { return *kernel->GetElement(t); }
    std::string Color() { return VZTest::HeldColor(Element(), ATTRIB_TEXT_TEXTCOLOR_ID); }

    CPresentation* p = nullptr;
    void* t = nullptr;
};

TEST_F(VZLuaText, MembersAreWrittenAndReadBack)
{
    // Returned values are joined with nothing between them: "0nil" is 0 and then nil, "1.5-2" is
    // two numbers. The renderStyle cases keep the number modulo 256: 300 - 256 = 44, and -1 wraps
    // to 255. A refused number leaves the old value, so those chunks first store 7 or 9 to have
    // something to find again.
    const struct
    {
        const char* chunk;
        const char* out;
    } cases[] = {
        // Absent attributes read their defaults.
        {"return t.textString, t.horzScroll, t.boxHeight, t.renderStyle", "000"}, // the string is empty
        {"return t.textType, t.textColor", "0nil"},
        {"t.textString = 'Hi' return t.textString", "Hi"},
        {"t.textString = 12 return t.textString, type(t.textString)", "12string"},
        {"t.textString = nil return t.textString == ''", "true"},
        {"t.horzScroll = 1.5 t.vertScroll = -2 return t.horzScroll, t.vertScroll", "1.5-2"},
        {"t.boxWidth = 0.1 return string.format('%.9f', t.boxWidth)", "0.100000001"}, // single precision
        {"t.boxHeight = 64 return t.boxHeight", "64"},
        // The low 8 bits of the number truncated toward zero.
        {"t.renderStyle = 257 return t.renderStyle", "1"},
        {"t.renderStyle = 300 return t.renderStyle", "44"},
        {"t.renderStyle = -1 return t.renderStyle", "255"},
        {"t.textType = 2.9 return t.textType", "2"},
        {"t.renderStyle = 2^40 + 5 return t.renderStyle", "5"},
        {"t.renderStyle = -2^62 - 2^12 return t.renderStyle", "0"},
        // Not-a-number and the infinities have no low bits: refused.
        {"t.renderStyle = 7 t.renderStyle = 0/0 return t.renderStyle", "7"},
        {"t.renderStyle = 9 t.renderStyle = -1/0 return t.renderStyle", "9"},
        {"return t.position, t.type", "niltext"}, // a node without the attribute
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.chunk), c.out) << c.chunk;
    }
    EXPECT_STREQ(Element().String(ATTRIB_TEXT_TEXTSTRING_ID, TString(), GRAPH_NONE).c_str(), "");
    // The last case read position as nil because the element had no such attribute. Once the host
    // sets it, x can be written through the vector and z keeps its 6, which gives "16".
    Element().Set(ATTRIB_NODE_POSITION_ID, _VECTOR4{4, 5, 6, 0});
    EXPECT_EQ(Run("t.position.x = 1 return t.position.x, t.position.z"), "16");
    // Both values were left by chunks in the table above: 64 from the boxHeight case, and 2 from
    // textType = 2.9 after truncation.
    EXPECT_EQ(Element().Float(ATTRIB_TEXT_BOXHEIGHT_ID, 0.0f, GRAPH_NONE), 64.0f);
    EXPECT_EQ(Element().UInt8(ATTRIB_TEXT_TEXTTYPE_ID, 0, GRAPH_NONE), 2);
}

TEST_F(VZLuaText, TheColourIsLive)
{
    EXPECT_EQ(Run("t.textColor = Color:new(1, 2, 3, 4) return t.textColor"), "nil"); // no attribute
    EXPECT_EQ(Color(), "-");
    Element().Set(ATTRIB_TEXT_TEXTCOLOR_ID, _COLOR4{10, 20, 30, 40});
    // The order is fixed: the first case stores the colour object in the global c and the later
    // ones go on using it. After the whole colour is assigned, c:set still reaches the element, so
    // an assignment copies into the attribute and does not detach c. Assigning nil leaves the
    // colour as it was.
    const struct
    {
        const char* chunk;
        const char* out;
        const char* color;
    } cases[] = {
        {"c = t.textColor return c.r, c.a, rawequal(c, t.textColor)", "1040true", "10 20 30 40"},
        {"c.a = 0 return t.textColor.a", "0", "10 20 30 0"},
        {"t.textColor = Color:new(1, 2, 3, 4)", "", "1 2 3 4"},
        {"c:set(5, 6, 7, 8)", "", "5 6 7 8"},
        {"t.textColor = nil return c.r", "5", "5 6 7 8"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Run(c.chunk), c.out) << c.chunk;
        EXPECT_EQ(Color(), c.color) << c.chunk;
    }
    // Without the attribute the value changes nothing on the element.
    Element().Remove(ATTRIB_TEXT_TEXTCOLOR_ID, GRAPH_NONE);
    EXPECT_EQ(Run("c.g = 99 return c.g"), "99");
    EXPECT_EQ(Color(), "-");
}

TEST_F(VZLuaText, WrongAssignmentsRaiseTheBindingsErrors)
{
    for (const char* chunk : {"t.textString = {}", "t.boxWidth = 'x'", "t.renderStyle = true",
                              "t.textColor = Vector:new()", "t.textColor = 3"})
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; what follows the message is left open.
        const std::string out = Run(chunk);
        EXPECT_EQ(out.rfind("error: invalid type in variable assignment.", 0), 0u) << chunk << out;
    }
}

TEST_F(VZLuaText, TheColourOutlivesItsText)
{
    Element().Set(ATTRIB_TEXT_TEXTCOLOR_ID, _COLOR4{1, 1, 1, 1});
    // Dropping t leaves the colour object as the script's own hold on anything that came from the
    // text.
    EXPECT_EQ(Run("kept = t.textColor t = nil"), "");
    kernel->PushFocus(p);
    kernel->GetElementHub()->DestroyElement(t);
    kernel->PopFocus();
    // Collecting before the last read gives the collector its chance to take whatever the
    // destroyed text left behind, while kept is still reachable as a global.
    StateOf(p).Collect();
    EXPECT_EQ(Run("kept.r = 7 return kept.r"), "7");
}

} // namespace
