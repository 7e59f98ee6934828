// uifontpack: writes the UI fonts of a presentation, drawn from the project's
// stroke font (tools/font/strokefont.h): the font list "FONTLIST.DAT" and,
// per font, its description "<name>.fmi" and its glyph image "<name>.nif"
// (a model stream whose one object is the RGBA pixel data: white, with the
// strokes in the alpha channel).
// usage: uifontpack <folder> [<folder> ...] <name>:<scale> ...
// (every folder named is given the same fonts)
//
// With --gui it writes the engine's own bitmap GUI font instead: the glyph
// image (the same kind of model stream) and its XML template, each glyph's
// cell in the image, at half size on the GUI's 800 x 600 screen; ';' draws
// as 'i', as the console's name is written in the game's texts, and the
// byte 0xBD as the pad's action button, with which the action prompt starts.
// usage: uifontpack --gui <FONT.NIF> <FONT.XML> <scale>
//
// With --picture it writes a splash screen's picture: the words in the
// stroke font, white in the alpha channel, centred in the image.
// usage: uifontpack --picture <OUT.NIF> <scale> <word> ...
//
// With --panel it writes the in-game menu's panel texture: a small image of
// one opaque colour (a light blue, under which the menu's dark-blue rows and
// its white selected row and titles both read).
// usage: uifontpack --panel <OUT.NIF>
//
// With --statue it writes the trophy room's statue: a model stream whose
// first object is a node holding a textured cube and whose second is the
// cube's emblem image (white, so that the material's colour shows through,
// with a grey rim and a grey diamond in the middle of every face).
// usage: uifontpack --statue <OUT.NIF>
//
// A font of scale s has the size 16 s (its cell height); its glyphs are the
// printable ASCII characters in cells of 12 s x 16 s pixels (2 empty pixels
// apart in the image), each advancing the pen by the cell's width, without
// kerning pairs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_Allocator.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"
#include "tools/common/boxshape.h"
#include "tools/font/strokefont.h"

namespace
{

constexpr std::size_t LONG_NAME_BYTES = 128, NAME_BYTES = 64, LIST_RECORD_BYTES = 64;
// Empty pixels between the glyphs in the image, so that filtering at a
// glyph's edge does not pick up its neighbour's strokes.
constexpr int GAP = 2;

void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putField(std::vector<std::uint8_t>& out, const std::string& text, std::size_t bytes)
{
    std::vector<std::uint8_t> field(bytes, 0);
    std::memcpy(field.data(), text.data(), text.size() < bytes ? text.size() : bytes - 1);
    out.insert(out.end(), field.begin(), field.end());
}

bool writeFile(const std::string& path, const void* bytes, std::size_t count)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
    {
        std::fprintf(stderr, "uifontpack: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes, 1, count, out) == count;
    return std::fclose(out) == 0 && written;
}

// The description: a 216-byte header (long name, name, glyph and pair
// counts, size, line height, baseline, a reserved word), then the glyphs.
std::vector<std::uint8_t> description(const std::string& name, int scale)
{
    std::vector<std::uint8_t> out;
    putField(out, name + " (stroke font)", LONG_NAME_BYTES);
    putField(out, name, NAME_BYTES);
    put32(out, strokefont::GLYPH_COUNT);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(strokefont::CELL_H * scale));
    put32(out, static_cast<std::uint32_t>((strokefont::CELL_H + 2) * scale));
    put32(out, static_cast<std::uint32_t>(strokefont::BASELINE * scale));
    put32(out, 0);
    const int w = strokefont::CELL_W * scale, h = strokefont::CELL_H * scale;
    for (int i = 0; i < strokefont::GLYPH_COUNT; ++i)
    {
        put16(out, static_cast<unsigned>(i % strokefont::COLUMNS * (w + GAP)));
        put16(out, static_cast<unsigned>(i / strokefont::COLUMNS * (h + GAP)));
        put16(out, static_cast<unsigned>(w));
        put16(out, static_cast<unsigned>(h));
        put16(out, static_cast<unsigned>(32 + i));
        put16(out, static_cast<unsigned>(w));
        put16(out, 0);
        put16(out, static_cast<unsigned>(strokefont::BASELINE * scale));
    }
    return out;
}

unsigned powerOfTwo(int value)
{
    unsigned p = 1;
    while (p < static_cast<unsigned>(value))
        p <<= 1;
    return p;
}

// A model stream of the objects, in their order (a presentation's buffers
// name them by their place). The stream is made once and its bytes written
// to every path.
bool saveStream(const std::vector<std::string>& paths, std::initializer_list<NiObject*> objects)
{
    NiStream stream;
    for (NiObject* object : objects)
        stream.InsertObject(object);
    char* bytes = nullptr;
    int count = 0;
    if (!stream.Save(bytes, count))
    {
        std::fprintf(stderr, "uifontpack: %s: the objects cannot be saved\n", paths.front().c_str());
        return false;
    }
    bool written = true;
    for (const std::string& path : paths)
        written = written && writeFile(path, bytes, static_cast<std::size_t>(count));
    _NiFree(bytes);
    return written;
}

bool writeImage(const std::vector<std::string>& paths, const strokefont::Sheet& sheet)
{
    const unsigned width = powerOfTwo(sheet.width + GAP * strokefont::COLUMNS);
    const unsigned height = powerOfTwo(sheet.height + GAP * strokefont::ROWS);
    const int cellW = strokefont::CELL_W * sheet.scale, cellH = strokefont::CELL_H * sheet.scale;
    NiPixelDataPtr pixels = new NiPixelData(width, height, NiPixelFormat::RGBA32);
    std::uint8_t* out = pixels->GetPixels();
    std::memset(out, 0, static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
        {
            const int outX = x + x / cellW * GAP, outY = y + y / cellH * GAP;
            std::uint8_t* p =
                out + (static_cast<std::size_t>(outY) * width + static_cast<std::size_t>(outX)) * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(sheet.px[static_cast<std::size_t>(y * sheet.width + x)] * 17);
        }
    return saveStream(paths, {pixels});
}

// The GUI font's template: a glyph per printable character, its cell in
// the image; the glyphs are drawn at half their pixel size, the cells'
// own spacing parts the characters. The game's texts write the console's
// name "W;;" (the console's fonts draw its letters i at ';'), so ';' takes
// the cell of 'i' here.
std::string guiTemplate(int scale)
{
    const int w = strokefont::CELL_W * scale, h = strokefont::CELL_H * scale;
    std::string xml = "<!-- The GUI font: made by uifontpack from the project's stroke font. -->\n<Font>\n";
    xml += "  <DefaultWidth Value=\"" + std::to_string(w / 2) + "\"/>\n";
    xml += "  <HorizontalGap Value=\"0\"/>\n";
    xml += "  <Scale X=\"0.5\" Y=\"0.5\"/>\n";
    for (int i = 0; i < strokefont::GLYPH_COUNT; ++i)
    {
        const int cell = 32 + i == ';' ? 'i' - 32 : i;
        xml += "  <Char Code=\"" + std::to_string(32 + i) + "\" X=\"" +
               std::to_string(cell % strokefont::COLUMNS * (w + GAP)) + "\" Y=\"" +
               std::to_string(cell / strokefont::COLUMNS * (h + GAP)) + "\" Width=\"" + std::to_string(w) +
               "\" Height=\"" + std::to_string(h) + "\" VPad=\"0\"/>\n";
    }
    // The action button, in the sheet's spare cell.
    constexpr int button = strokefont::BUTTON_CELL;
    xml += "  <Char Code=\"" + std::to_string(strokefont::BUTTON_BYTE) + "\" X=\"" +
           std::to_string(button % strokefont::COLUMNS * (w + GAP)) + "\" Y=\"" +
           std::to_string(button / strokefont::COLUMNS * (h + GAP)) + "\" Width=\"" + std::to_string(w) +
           "\" Height=\"" + std::to_string(h) + "\" VPad=\"0\"/>\n";
    return xml + "</Font>\n";
}

int runGui(const std::string& image, const std::string& xmlPath, int scale)
{
    if (scale < 1 || scale > 8)
    {
        std::fprintf(stderr, "uifontpack: the GUI font's scale is 1 to 8\n");
        return 1;
    }
    strokefont::Sheet sheet;
    if (!strokefont::draw(sheet, scale, "uifontpack") || !strokefont::drawButton(sheet, "uifontpack"))
        return 1;
    const std::string xml = guiTemplate(scale);
    return writeImage({image}, sheet) && writeFile(xmlPath, xml.data(), xml.size()) ? 0 : 1;
}

// A line of text drawn from the sheet's cells, centred in an image of
// power-of-two sides, as a sheet of one row.
bool writePicture(const std::string& path, const std::string& text, int scale)
{
    strokefont::Sheet glyphs;
    if (!strokefont::draw(glyphs, scale, "uifontpack"))
        return false;
    const int cellW = strokefont::CELL_W * scale, cellH = strokefont::CELL_H * scale;
    const int width = static_cast<int>(powerOfTwo(static_cast<int>(text.size()) * cellW));
    const int height = static_cast<int>(powerOfTwo(cellH));
    NiPixelDataPtr pixels = new NiPixelData(static_cast<unsigned>(width), static_cast<unsigned>(height),
                                            NiPixelFormat::RGBA32);
    std::uint8_t* out = pixels->GetPixels();
    std::memset(out, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const int left = (width - static_cast<int>(text.size()) * cellW) / 2, top = (height - cellH) / 2;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const int c = static_cast<unsigned char>(text[i]) - 32;
        if (c < 0 || c >= strokefont::GLYPH_COUNT)
            continue;
        const int fromX = c % strokefont::COLUMNS * cellW, fromY = c / strokefont::COLUMNS * cellH;
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x)
            {
                std::uint8_t* p = out + (static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(left + static_cast<int>(i) * cellW + x)) *
                                            4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(
                    glyphs.px[static_cast<std::size_t>((fromY + y) * glyphs.width + fromX + x)] * 17);
            }
    }
    return saveStream({path}, {pixels});
}

// The in-game menu's panel: one colour, the same in every texel, so that
// however the menu's grid repeats it the panel is even.
bool writePanel(const std::string& path)
{
    constexpr unsigned SIDE = 16;
    NiPixelDataPtr pixels = new NiPixelData(SIDE, SIDE, NiPixelFormat::RGBA32);
    std::uint8_t* out = pixels->GetPixels();
    for (unsigned i = 0; i < SIDE * SIDE; ++i)
    {
        out[4 * i + 0] = 120;
        out[4 * i + 1] = 165;
        out[4 * i + 2] = 215;
        out[4 * i + 3] = 255;
    }
    return saveStream({path}, {pixels});
}

// A cube of the given half side centred on the origin, the whole image
// across each face.
NiTriShape* statueCube(float half)
{
    const float h[3] = {half, half, half};
    return toolshape::box(h, [](float c0, float c1, int, int)
                          { return NiPoint2((c0 + 1.0f) / 2.0f, (c1 + 1.0f) / 2.0f); });
}

bool writeStatue(const std::string& path)
{
    NiTriShape* cube = statueCube(12.0f);
    if (!cube)
        return false;
    NiNodePtr statue = new NiNode(1);
    statue->AttachChild(cube);
    constexpr int SIDE = 16;
    NiPixelDataPtr emblem = new NiPixelData(SIDE, SIDE, NiPixelFormat::RGBA32);
    std::uint8_t* out = emblem->GetPixels();
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
        {
            // Distance from the middle of the 16 texels, in half texels.
            const int dx = std::abs(2 * x + 1 - SIDE), dy = std::abs(2 * y + 1 - SIDE);
            const bool rim = x == 0 || y == 0 || x == SIDE - 1 || y == SIDE - 1;
            const bool diamond = dx + dy <= SIDE / 2;
            const std::uint8_t shade = rim || diamond ? 120 : 255;
            std::uint8_t* p = out + 4 * (y * SIDE + x);
            p[0] = p[1] = p[2] = shade;
            p[3] = 255;
        }
    return saveStream({path}, {statue, emblem});
}

// A font to write, "<name>:<scale>" (a colon then digits, ending the
// argument), rather than a folder to write the fonts into.
bool isFontArgument(const char* argument)
{
    const char* colon = std::strrchr(argument, ':');
    if (!colon || colon == argument || colon[1] == '\0')
        return false;
    for (const char* d = colon + 1; *d; ++d)
        if (*d < '0' || *d > '9')
            return false;
    return true;
}

int run(int argc, char** argv)
{
    if (std::strcmp(argv[1], "--panel") == 0)
    {
        if (argc != 3)
        {
            std::fprintf(stderr, "usage: uifontpack --panel <OUT.NIF>\n");
            return 2;
        }
        return writePanel(argv[2]) ? 0 : 1;
    }
    if (std::strcmp(argv[1], "--statue") == 0)
    {
        if (argc != 3)
        {
            std::fprintf(stderr, "usage: uifontpack --statue <OUT.NIF>\n");
            return 2;
        }
        return writeStatue(argv[2]) ? 0 : 1;
    }
    if (std::strcmp(argv[1], "--picture") == 0)
    {
        if (argc < 5)
        {
            std::fprintf(stderr, "usage: uifontpack --picture <OUT.NIF> <scale> <word> ...\n");
            return 2;
        }
        std::string text = argv[4];
        for (int i = 5; i < argc; ++i)
            text += std::string(" ") + argv[i];
        const int scale = std::atoi(argv[3]);
        if (scale < 1 || scale > 8)
        {
            std::fprintf(stderr, "uifontpack: the picture's scale is 1 to 8\n");
            return 1;
        }
        return writePicture(argv[2], text, scale) ? 0 : 1;
    }
    if (std::strcmp(argv[1], "--gui") == 0)
    {
        if (argc != 5)
        {
            std::fprintf(stderr, "usage: uifontpack --gui <FONT.NIF> <FONT.XML> <scale>\n");
            return 2;
        }
        return runGui(argv[2], argv[3], std::atoi(argv[4]));
    }
    // The folders come first: each is given the same fonts, drawn once
    // (every presentation of the demo uses the same two).
    std::vector<std::string> folders = {argv[1]};
    int first = 2;
    for (; first < argc && !isFontArgument(argv[first]); ++first)
        folders.push_back(argv[first]);
    if (first == argc)
    {
        std::fprintf(stderr, "uifontpack: no <name>:<scale> after the folders\n");
        return 2;
    }
    std::vector<std::uint8_t> list;
    put32(list, static_cast<std::uint32_t>(argc - first));
    for (int i = first; i < argc; ++i)
    {
        const char* colon = std::strchr(argv[i], ':');
        const int scale = colon ? std::atoi(colon + 1) : 0;
        const std::string name = colon ? std::string(argv[i], static_cast<std::size_t>(colon - argv[i])) : std::string();
        if (name.empty() || name.size() >= LIST_RECORD_BYTES || scale < 1 || scale > 8)
        {
            std::fprintf(stderr, "uifontpack: '%s': expected <name>:<scale 1-8>\n", argv[i]);
            return 1;
        }
        putField(list, name, LIST_RECORD_BYTES);
        strokefont::Sheet sheet;
        if (!strokefont::draw(sheet, scale, "uifontpack"))
            return 1;
        const std::vector<std::uint8_t> fmi = description(name, scale);
        std::vector<std::string> images;
        for (const std::string& folder : folders)
        {
            if (!writeFile(folder + "/" + name + ".fmi", fmi.data(), fmi.size()))
                return 1;
            images.push_back(folder + "/" + name + ".nif");
        }
        if (!writeImage(images, sheet))
            return 1;
    }
    for (const std::string& folder : folders)
        if (!writeFile(folder + "/FONTLIST.DAT", list.data(), list.size()))
            return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: uifontpack <folder> [<folder> ...] <name>:<scale> ...\n"
                             "       uifontpack --gui <FONT.NIF> <FONT.XML> <scale>\n"
                             "       uifontpack --picture <OUT.NIF> <scale> <word> ...\n"
                             "       uifontpack --panel <OUT.NIF>\n"
                             "       uifontpack --statue <OUT.NIF>\n");
        return 2;
    }
    NiStandardAllocator allocator;
    NiInitOptions options{&allocator};
    NiStaticDataManager::Init(&options);
    const int status = run(argc, argv);
    NiStaticDataManager::Shutdown();
    return status;
}
