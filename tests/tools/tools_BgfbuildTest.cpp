// The BGF builder: XML descriptions into presentation files, and the reasons
// it gives for descriptions it cannot write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/bgf/bgfbuild.h"
#include "ui/kernel/VZKernel_Hash.h"

namespace
{

TEST(Bgfbuild, WritesTheFileLayoutByteForByte)
{
    const std::string xml = "<bgf byteorder=\"big\" idwidth=\"2\">\n"
                            "  <element id=\"258\" type=\"scene\">\n"
                            "    <attribute name=\"name\">M</attribute>\n"
                            "  </element>\n"
                            "  <event id=\"3\"><attribute name=\"isbubbly\">true</attribute></event>\n"
                            "  <tree><node id=\"258\"><node id=\"3\"/></node></tree>\n"
                            "</bgf>\n";
    bgfbuild::Presentation p;
    std::string error;
    ASSERT_TRUE(bgfbuild::fromXml(xml, p, error)) << error;
    // "scene" is type 8 (type bit 0x100) with the hash 0xB37BA0AC; "name"
    // hashes to 0xAE1EAD2B and "isbubbly", the event's declared bool, to
    // 0x9FD9A46A.
    const std::vector<std::uint8_t> expected = {
        // header: big-endian, tag, version 1, id width 2
        1, 0, 0, 0, 0, 0, 0, 0, 'V', 'u', 'z', 'o', 'r', 'B', 'G', 'F', 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0,
        0, 0, 0,
        // one element: id 0x0102, type bit, type hash, one string attribute
        0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0xB3, 0x7B, 0xA0, 0xAC,
        0, 0, 0, 1, 0xAE, 0x1E, 0xAD, 0x2B, 0, 0, 0, 14, 0, 0, 0, 1, 'M',
        // one event: id 3, one bool attribute
        0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0x00, 0x03, 0, 0, 0, 1, 0x9F, 0xD9, 0xA4, 0x6A, 0, 0, 0, 2, 1,
        // the word before the tree, the root with one child, the child
        0, 0, 0, 0, 0x01, 0x02, 0, 0, 0, 1, 0x00, 0x03, 0, 0, 0, 0};
    EXPECT_EQ(bgfbuild::write(p), expected);
}

TEST(Bgfbuild, RefusesDescriptionsWithTheLineAndTheReason)
{
    struct SCase
    {
        std::string body;
        std::string error;
    };
    const auto wrap =
        [](const std::string& records, const std::string& tree = "<tree><node id=\"1\"/></tree>")
    { return "<bgf>\n" + records + "\n" + tree + "</bgf>"; };
    const SCase cases[] = {
        {wrap("<element id=\"1\" type=\"hologram\"/>"), "line 2: unknown element type \"hologram\""},
        {wrap("<element id=\"1\" type=\"scene\"><attribute name=\"weight\">1</attribute></element>"),
         "line 2: \"weight\" is not an attribute of scene (a custom one needs a type)"},
        {wrap("<element id=\"1\" type=\"scene\"><attribute name=\"name\" "
              "type=\"int32\">1</attribute></element>"),
         "line 2: \"name\" is declared by scene with another value type"},
        {wrap("<element id=\"1\" type=\"node\"><attribute name=\"position\">1 2 3</attribute></element>"),
         "line 2: \"position\": 4 values expected, 3 given"},
        {wrap("<element id=\"1\" type=\"node\"><attribute name=\"opacity\">half</attribute></element>"),
         "line 2: \"opacity\": \"half\" is not a number"},
        {wrap("<element id=\"1\" type=\"node\"><attribute name=\"x\" type=\"int4\">1</attribute></element>"),
         "line 2: unknown value type \"int4\""},
        {wrap("<element id=\"x\" type=\"node\"/>"), "line 2: a record needs a numeric id"},
        {wrap("<element id=\"1\" type=\"node\"/>", ""), "line 1: no <tree>"},
        {wrap("", "<tree><node id=\"1\"/><node id=\"2\"/></tree>"),
         "line 3: the tree has exactly one root <node>"},
        {"<bgf idwidth=\"9\"><tree><node id=\"1\"/></tree></bgf>", "line 1: idwidth is 1 to 8"},
        {"<bgf><element id=\"1\" type=\"scene\"></bgf>", "line 1: Error reading end tag."},
    };
    for (const SCase& c : cases)
    {
        bgfbuild::Presentation p;
        std::string error;
        EXPECT_FALSE(bgfbuild::fromXml(c.body, p, error)) << c.body;
        EXPECT_EQ(error, c.error) << c.body;
    }
}

// A description of one Lua script buffer: its own attributes (after its
// script type on line 3), then its script.
std::string scriptBufferXml(const std::string& attributes, const std::string& script)
{
    return "<bgf>\n"
           "  <element id=\"1\" type=\"scriptbuffer\">\n"
           "    <attribute name=\"scripttype\">Lua</attribute>\n" +
           attributes + "<attribute name=\"scriptdata\">" + script +
           "</attribute>\n"
           "  </element>\n"
           "  <tree><node id=\"1\"/></tree>\n"
           "</bgf>\n";
}

// A script keeps its lines: a Lua line comment ends at its line and must
// not swallow the rest. Other texts have their white space condensed.
TEST(Bgfbuild, ScriptsKeepTheirLinesAndOtherTextsAreCondensed)
{
    const std::string script = "\n-- the counter\nn = 1\n  n = n + 1 -- one more\n";
    const std::string xml =
        scriptBufferXml("    <attribute name=\"label\" type=\"string\">  Two\n   words  </attribute>\n", script);
    bgfbuild::Presentation p;
    std::string error;
    ASSERT_TRUE(bgfbuild::fromXml(xml, p, error)) << error;
    ASSERT_EQ(p.elements.size(), 1u);
    std::string name, data;
    for (const bgfbuild::Attribute& a : p.elements[0].attributes)
    {
        if (a.key == Vuzor::CHash::Hash("label"))
            name = a.text;
        if (a.key == Vuzor::CHash::Hash("scriptdata"))
            data = a.text;
    }
    EXPECT_EQ(name, "Two words");
    EXPECT_EQ(data, script);
}

// A Lua script that does not compile fails the description, naming the
// line of the description where the fault is and Lua's reason.
TEST(Bgfbuild, ALuaScriptThatDoesNotCompileNamesItsLine)
{
    const struct
    {
        const char* script;
        const char* error; // the start of the message; empty when accepted
    } cases[] = {
        {"\nlocal a = 1\nlocal b = = 2\n", "line 6: script \"S.lua\" does not compile: "},
        {"\nfunction f()\n  return 1\n", "line 7: script \"S.lua\" does not compile: "},
        {"local c = (\n", "line 5: script \"S.lua\" does not compile: "},
        {"\n-- fine\nreturn 1\n", ""},
    };
    for (const auto& c : cases)
    {
        // The script starts on line 4, the scriptname's.
        const std::string xml = scriptBufferXml("    <attribute name=\"scriptname\">S.lua</attribute>", c.script);
        bgfbuild::Presentation p;
        std::string error;
        const bool ok = bgfbuild::fromXml(xml, p, error);
        EXPECT_EQ(ok, *c.error == 0) << c.script << error;
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.script;
        if (!ok)
        {
            EXPECT_GT(error.size(), std::string(c.error).size()) << "Lua's reason follows";
        }
    }
}

// A script marked damaged on purpose is written as it is, unchecked; any
// other mark is checked as usual.
TEST(Bgfbuild, AScriptMarkedDamagedIsKeptUnchecked)
{
    const std::string broken = "\nlocal = 1\n";
    const struct
    {
        const char* mark;
        bool accepted;
    } cases[] = {{" damaged=\"true\"", true}, {" damaged=\"false\"", false}, {"", false}};
    for (const auto& c : cases)
    {
        std::string xml = scriptBufferXml("    <attribute name=\"scriptname\">S.lua</attribute>", broken);
        const std::string plain = "<attribute name=\"scriptdata\">";
        xml.replace(xml.find(plain), plain.size(), "<attribute name=\"scriptdata\"" + std::string(c.mark) + ">");
        bgfbuild::Presentation p;
        std::string error;
        ASSERT_EQ(bgfbuild::fromXml(xml, p, error), c.accepted) << c.mark << ": " << error;
        if (!c.accepted)
            continue;
        ASSERT_EQ(p.elements.size(), 1u);
        std::string data;
        for (const bgfbuild::Attribute& a : p.elements[0].attributes)
            if (a.key == Vuzor::CHash::Hash("scriptdata"))
                data = a.text;
        EXPECT_EQ(data, broken);
    }
}

TEST(Bgfbuild, TypeNamesGiveTheRuntimesCodes)
{
    const std::pair<const char*, std::uint32_t> names[] = {
        {"bool", 2},      {"int8", 3},      {"int16", 4},    {"int32", 5},    {"uint8", 6},
        {"uint16", 7},    {"uint32", 8},    {"float", 9},    {"ref", 10},     {"vector4", 11},
        {"color4", 12},   {"matrix16", 13}, {"string", 14},  {"bool[]", 129}, {"int32[]", 132},
        {"float[]", 136}, {"ref[]", 137},   {"string[]", 0}, {"double", 0},
    };
    for (const auto& [name, code] : names)
    {
        EXPECT_EQ(bgfbuild::codeOfName(name), code) << name;
    }
}

} // namespace
