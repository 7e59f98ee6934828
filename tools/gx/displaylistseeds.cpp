// displaylistseeds: the display-list fuzz target's seeds, recorded by the
// graphics layer's own display-list writer: every primitive kind, and every
// form a vertex attribute can take (direct in each value type and count,
// indexed by 8 and 16 bits, the normal alone and with binormal and
// tangent, each colour packing). Each seed is the target's four descriptor
// bytes (position, normal, colour 0, texture coordinate 0: two bits of
// descriptor, one of count, three of type, two of fraction) and then the
// list, recorded under the state those bytes give. Written when the list
// format changes and kept in tests/fuzz/displaylist_corpus; no build needs
// it.
//
//   displaylistseeds OUTPUT_FOLDER
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Graphics/plGraphics_State.h"
#include "tools/common/seedfile.h"

namespace
{
const std::uint32_t ATTRS[4] = {pl::GX_VA_POS, pl::GX_VA_NRM, pl::GX_VA_CLR0, pl::GX_VA_TEX0};

constexpr std::uint8_t descriptor(std::uint32_t desc, std::uint32_t count, std::uint32_t type,
                                  std::uint32_t frac = 0)
{
    return static_cast<std::uint8_t>(desc | count << 2 | type << 3 | frac << 6);
}

// The state the target sets from its four bytes: both vertex formats alike.
void setState(const std::uint8_t bytes[4])
{
    pl::gxResetState();
    for (int i = 0; i < 4; ++i)
    {
        pl::gxSetVtxDesc(ATTRS[i], bytes[i] & 3u);
        for (std::uint32_t format = 0; format < 2; ++format)
            pl::gxSetVtxAttrFmt(format, ATTRS[i], (bytes[i] >> 2) & 1u, (bytes[i] >> 3) % 6u, bytes[i] >> 6);
    }
}

// How many values one direct attribute sends, and how many times.
void directForm(std::uint32_t attr, std::uint8_t byte, std::uint32_t& values, std::uint32_t& times)
{
    const std::uint32_t count = (byte >> 2) & 1u;
    const std::uint32_t type = (byte >> 3) % 6u;
    times = 1;
    if (attr == pl::GX_VA_POS)
        values = count ? 3 : 2;
    else if (attr == pl::GX_VA_NRM)
    {
        values = 3;
        times = count ? 3 : 1;
    }
    else if (attr == pl::GX_VA_CLR0)
    {
        // The 16-bit packings go as one value, the others byte by byte.
        static const std::uint32_t bytes[6] = {1, 3, 4, 1, 3, 4};
        values = bytes[type];
    }
    else
        values = count ? 2 : 1;
}

// One primitive of `vertices` vertices, each attribute in the form its
// descriptor byte names.
void primitive(std::uint32_t kind, std::uint32_t format, std::uint16_t vertices, const std::uint8_t bytes[4])
{
    pl::gxBegin(kind, format, vertices);
    for (std::uint32_t v = 0; v < vertices; ++v)
        for (int i = 0; i < 4; ++i)
        {
            const std::uint32_t desc = bytes[i] & 3u;
            if (desc == pl::GX_NONE)
                continue;
            if (desc != pl::GX_DIRECT)
            {
                pl::gxVertexIndex(ATTRS[i], v * 3 + static_cast<std::uint32_t>(i), desc);
                continue;
            }
            std::uint32_t values = 0;
            std::uint32_t times = 0;
            directForm(ATTRS[i], bytes[i], values, times);
            for (std::uint32_t t = 0; t < times; ++t)
            {
                double value[3] = {};
                for (std::uint32_t k = 0; k < values && k < 3; ++k)
                    value[k] = static_cast<double>((v + k + t) % 5) - (i == 0 ? 1.0 : 0.0);
                std::vector<double> all(value, value + 3);
                all.resize(values < 3 ? 3 : values, 1.0);
                pl::gxVertexValues(ATTRS[i], all.data(), values, (bytes[i] >> 3) % 6u);
            }
        }
    pl::gxEnd();
}

struct Seed
{
    const char* name;
    std::uint8_t bytes[4];
    // Primitive kinds, each drawn with format 0 and then 1.
    std::vector<std::uint32_t> kinds;
};

bool record(const std::string& folder, const Seed& seed)
{
    setState(seed.bytes);
    std::vector<std::uint8_t> list(4096);
    pl::gxBeginDisplayList(list.data(), static_cast<std::uint32_t>(list.size()));
    for (std::uint32_t kind : seed.kinds)
    {
        const std::uint16_t vertices = kind == pl::GX_QUADS    ? 4
                                       : kind == pl::GX_LINES  ? 2
                                       : kind == pl::GX_POINTS ? 1
                                                               : 3;
        primitive(kind, 0, vertices, seed.bytes);
        primitive(kind, 1, vertices, seed.bytes);
    }
    const std::uint32_t used = pl::gxEndDisplayList();
    if (used == 0 || pl::gxGetErrorCount() != 0)
    {
        std::fprintf(stderr, "displaylistseeds: %s did not record\n", seed.name);
        return false;
    }
    std::string bytes(reinterpret_cast<const char*>(seed.bytes), 4);
    bytes.append(reinterpret_cast<const char*>(list.data()), used);
    return writeSeedFile("displaylistseeds", folder + "/" + seed.name, bytes);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: displaylistseeds OUTPUT_FOLDER\n");
        return 2;
    }
    using namespace pl;
    const std::vector<std::uint32_t> all = {GX_QUADS, GX_TRIANGLES, GX_TRIANGLESTRIP, GX_TRIANGLEFAN,
                                            GX_LINES, GX_LINESTRIP, GX_POINTS};
    const std::vector<std::uint32_t> one = {GX_TRIANGLES};
    const Seed seeds[] = {
        // Every primitive kind, positions in floats.
        {"every_primitive", {descriptor(GX_DIRECT, 1, 4), 0, 0, 0}, all},
        // Every attribute direct: 2-D fixed-point positions, the normal
        // with binormal and tangent, colours in bytes, two coordinates.
        {"direct_s16_nbt_rgba8",
         {descriptor(GX_DIRECT, 0, 3, 2), descriptor(GX_DIRECT, 1, 1), descriptor(GX_DIRECT, 1, 5),
          descriptor(GX_DIRECT, 1, 2, 1)},
         one},
        {"direct_u8_s16_rgb8_s8",
         {descriptor(GX_DIRECT, 1, 0), descriptor(GX_DIRECT, 0, 3), descriptor(GX_DIRECT, 0, 1),
          descriptor(GX_DIRECT, 0, 1)},
         one},
        {"direct_s8_f32_rgbx8_f32",
         {descriptor(GX_DIRECT, 1, 1), descriptor(GX_DIRECT, 0, 4), descriptor(GX_DIRECT, 1, 2),
          descriptor(GX_DIRECT, 1, 4)},
         one},
        {"direct_u16_rgb565", {descriptor(GX_DIRECT, 1, 2), 0, descriptor(GX_DIRECT, 0, 0), 0}, one},
        {"direct_rgba4", {descriptor(GX_DIRECT, 1, 4), 0, descriptor(GX_DIRECT, 1, 3), 0}, one},
        {"direct_rgba6", {descriptor(GX_DIRECT, 1, 4), 0, descriptor(GX_DIRECT, 1, 4), 0}, one},
        // Every attribute indexed, by 16 and by 8 bits.
        {"indexed",
         {descriptor(GX_INDEX16, 1, 4), descriptor(GX_INDEX8, 0, 4), descriptor(GX_INDEX16, 1, 5),
          descriptor(GX_INDEX8, 1, 4)},
         {GX_TRIANGLESTRIP, GX_LINES}},
    };
    bool ok = true;
    for (const Seed& seed : seeds)
        ok = record(argv[1], seed) && ok;
    return ok ? 0 : 1;
}
