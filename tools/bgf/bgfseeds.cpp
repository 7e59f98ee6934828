// bgfseeds: writes the presentation fuzz target's seeds with the BGF
// builder and the UI runtime's own type records: one element of every
// registered type, each with every attribute its type declares set to a
// value of the declared kind (references to the scene, arrays of two, a
// Lua script that compiles), and a logic event with every attribute, the
// scene the root of a tree holding all the other elements. The file is
// written in both byte orders (ids of 4 bytes, big-endian as the disc's;
// ids of 2 bytes, little-endian), and each is streamed into a kernel here
// as the GUI bridge does, so that a seed the loader refuses is reported
// instead of written.
//
//   bgfseeds <corpus folder>
//
// Not part of the build's default targets: its output is kept in the
// repository (tests/fuzz/bgf_corpus) and made again only when the types or
// the file format change.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/VZTestSupport_MallocHeap.h"
#include "tools/bgf/bgfbuild.h"
#include "tools/common/seedfile.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/kernel/VZKernel_TypeRegistry.h"
#include "ui/loader/VZLoader_BGFDeserializer.h"
#include "ui/loader/VZLoader_MemoryInputStream.h"

namespace
{
using namespace Vuzor;

constexpr std::uint64_t SCENE_ID = 1;

// A value of the code as the builder reads it from text.
std::string valueText(std::uint32_t code, const std::string& name, int index)
{
    switch (code)
    {
    case VT_STRING:
        if (name == "scriptdata")
            return "local seed = 1\nfunction touch() seed = seed + 1 end";
        if (name == "scripttype")
            return "Lua";
        return "seed " + name + " " + std::to_string(index);
    case VT_FLOAT:
        return "0.5";
    case VT_VECTOR4:
        return "1 -2 0.5 1";
    case VT_COLOR4:
        return "255 128 0 200";
    case VT_MATRIX16:
        return "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    case VT_ELEMENTREF:
        return std::to_string(SCENE_ID);
    case VT_ELEMENTREF_ARRAY:
        return std::to_string(SCENE_ID) + " 2";
    case VT_FLOAT_ARRAY:
        return "0.25 4";
    case VT_BOOL:
        return "true";
    case VT_BOOL_ARRAY:
        return "true false";
    default:
        return code > VT_ARRAY_OFFSET ? "1 2" : "1";
    }
}

// A record of the type with every declared attribute.
bool fill(const STypeInfo2& type, int index, bgfbuild::Record& record)
{
    for (std::uint32_t a = 0; a < type.attributeCount; ++a)
    {
        const std::string name = type.attributeNames[a];
        const std::uint32_t declared = type.attributeTypes[a];
        // A variant field holds whatever is given: a whole number here.
        const std::uint32_t code = declared == VT_VARIANT ? static_cast<std::uint32_t>(VT_INT32) : 0;
        bgfbuild::Attribute attribute;
        std::string error;
        if (!bgfbuild::attribute(type.name, name, code, attribute) ||
            !bgfbuild::parseValue(valueText(attribute.code, name, index), attribute, error))
        {
            std::fprintf(stderr, "bgfseeds: %s.%s: cannot be written %s\n", type.name, name.c_str(),
                         error.c_str());
            return false;
        }
        record.attributes.push_back(attribute);
    }
    return true;
}

bool build(bgfbuild::Presentation& p)
{
    int scene = -1;
    for (int i = 0; i < TYPE_COUNT; ++i)
        if (std::string(GetTypeInfoByIndex(i)->name) == "scene")
            scene = i;
    if (scene < 0)
    {
        std::fprintf(stderr, "bgfseeds: no scene type\n");
        return false;
    }
    // The scene first (id 1), then every other type in registration order.
    std::vector<int> order{scene};
    for (int i = 0; i < TYPE_COUNT; ++i)
        if (i != scene)
            order.push_back(i);
    std::uint64_t id = SCENE_ID;
    for (int i : order)
    {
        const STypeInfo2& type = *GetTypeInfoByIndex(i);
        bgfbuild::Record record;
        if (!bgfbuild::element(id, type.name, record) || !fill(type, i, record))
            return false;
        p.elements.push_back(record);
        ++id;
    }
    p.tree.push_back({SCENE_ID, static_cast<std::uint32_t>(p.elements.size() - 1), true});
    for (std::uint64_t child = SCENE_ID + 1; child < id; ++child)
        p.tree.push_back({child, 0, true});
    for (int i = 0; i < TYPE_COUNT; ++i)
    {
        const STypeInfo2& type = *GetTypeInfoByIndex(i);
        if (std::string(type.name) != "logicevent")
            continue;
        bgfbuild::Record event;
        event.id = 1000;
        if (!fill(type, i, event))
            return false;
        p.events.push_back(event);
    }
    return true;
}

// The loader's refusal, empty when the file loads.
std::string refusal(const std::vector<std::uint8_t>& bytes)
{
    VZTestSupport::CMallocHeap heap;
    CMemoryPoolManager::SetHeap(&heap);
    std::string why;
    {
        CKernel kernel;
        CPresentation* presentation = kernel.CreatePresentation("seed");
        CMemoryInputStream stream(bytes.data(), static_cast<long>(bytes.size()));
        CBGFDeserializer importer(kernel);
        if (!presentation || !kernel.StreamPresentation(&stream, &importer, presentation))
            why = importer.GetErrorString()[0] ? importer.GetErrorString() : "the presentation did not load";
    }
    CMemoryPoolManager::SetHeap(nullptr);
    return why;
}

bool write(const std::string& file, bool bigEndian, std::uint8_t idWidth)
{
    bgfbuild::Presentation p;
    p.bigEndian = bigEndian;
    p.idWidth = idWidth;
    if (!build(p))
        return false;
    const std::vector<std::uint8_t> bytes = bgfbuild::write(p);
    const std::string why = refusal(bytes);
    if (!why.empty())
    {
        std::fprintf(stderr, "bgfseeds: %s is refused: %s\n", file.c_str(), why.c_str());
        return false;
    }
    return writeSeedFile("bgfseeds", file, std::string(bytes.begin(), bytes.end()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: bgfseeds <corpus folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool big = write(folder + "/every_type_big.bgf", true, 4);
    const bool little = write(folder + "/every_type_little.bgf", false, 2);
    return big && little ? 0 : 1;
}
