// bgfpack: writes a UI presentation file (.BGF) from an XML description.
//
//   bgfpack DESCRIPTION.xml OUTPUT.bgf [DESCRIPTION.xml OUTPUT.bgf ...]
//
// Each pair is one presentation; several in one run spare the build a
// start of the tool for each (in the sanitizer build that costs more than
// the packing). The first that fails stops the run.
//
// The description:
//
//   <bgf byteorder="little" idwidth="4">        byteorder little|big, idwidth 1..8
//     <element id="1" type="scene">             any registered element type
//       <attribute name="name">Main menu</attribute>
//       <attribute name="backgroundcolor">0 0 32 255</attribute>
//       <attribute name="myflag" type="bool">true</attribute>
//     </element>
//     <event id="50">                           a logic event
//       <attribute name="name">onactivate</attribute>
//       <attribute name="targetid">1</attribute>
//     </event>
//     <tree>
//       <node id="1"><node id="2"/></node>     one root node; children nest
//     </tree>
//   </bgf>
//
// An attribute the type declares takes the value type of the type's table;
// any other name is a custom attribute and says its type: bool, int8, int16,
// int32, uint8, uint16, uint32, float, ref, vector4 (4 floats), color4 (4
// bytes), matrix16 (16 floats), string, or an array of one of the first
// nine ("float[]", "ref[]", ...). A variant field (an event's param1 and
// param2) also says its type. Values are whitespace-separated numbers
// (bools also true/false, references the file ids of elements or events);
// a string is the element's text, its white space condensed (runs become one
// space, none at either end), except a script's "scriptdata", which is kept
// as written, line by line. A script buffer whose "scripttype" is Lua must
// compile: otherwise bgfpack fails naming the line of the description; a
// "scriptdata" marked damaged="true" is a script broken on purpose (the
// developer disc's test of the game's script error reports) and is written
// unchecked.
// Every attribute is written under the hash of its name.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/bgf/bgfbuild.h"

namespace
{

// One description read, built and written; false (said on stderr) when it
// cannot be.
bool pack(const char* description, const char* output)
{
    std::ifstream in(description, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "bgfpack: %s: cannot be read\n", description);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    bgfbuild::Presentation presentation;
    std::string error;
    if (!bgfbuild::fromXml(text.str(), presentation, error))
    {
        std::fprintf(stderr, "bgfpack: %s: %s\n", description, error.c_str());
        return false;
    }
    const std::vector<std::uint8_t> bytes = bgfbuild::write(presentation);
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
    {
        std::fprintf(stderr, "bgfpack: %s: cannot be written\n", output);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 != 1)
    {
        std::fprintf(stderr, "usage: bgfpack DESCRIPTION.xml OUTPUT.bgf [DESCRIPTION.xml OUTPUT.bgf ...]\n");
        return 2;
    }
    for (int i = 1; i < argc; i += 2)
        if (!pack(argv[i], argv[i + 1]))
            return 1;
    return 0;
}
