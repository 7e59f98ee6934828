// Fuzz target: presentation font files from arbitrary bytes. The bytes are
// read both as a font list and as a font description; a refusal must say
// why. A description that loads is shared through a catalog and lays out a
// few texts in and out of wrapping boxes at odd sizes, so the layout meets
// whatever metrics, codes and kerning the file holds. At the end every
// block has been given back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/support/VZTestSupport_MallocHeap.h"
#include "ui/fonts/VZFonts_FontCatalog.h"
#include "ui/fonts/VZFonts_FontLoader.h"

namespace
{

using namespace Vuzor;

struct SRequest
{
    float boxWidth, boxHeight;
    std::int32_t size, tracking, leading;
    std::uint8_t textType;
    bool wordWrap;
    float horzScroll;
};

const SRequest REQUESTS[] = {
    {0, 0, 16, 0, 0, 0, false, 0},
    {0.05f, 0.5f, 16, 1, 2, 1, true, 0},
    {0.001f, 0.001f, 1, -3, -40, 2, true, 3.5f},
    {1e30f, -1e30f, 0, 2147483647, -2147483647, 1, true, -1e30f},
    {0.5f, 0.5f, -7, 0, 0, 1, true, 0},
};

const char* const TEXTS[] = {"AV a b\nAB  \r\n\xE9\xFF wrap me, please!", "", "\n\n\r",
                             "x y z w v u t s r q p"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static VZTestSupport::CMallocHeap heap;
    CMemoryPoolManager::SetHeap(&heap);
    {
        CFontLoader loader;
        CFontLoader::TNames names;
        if (!loader.LoadFontList(names, data, static_cast<long>(size), "FONTLIST.DAT") &&
            loader.GetErrorString()[0] == 0)
        {
            std::abort(); // refused without a reason
        }
        RuntimeFont font;
        const bool loaded = loader.LoadFont(font, data, static_cast<int>(size), "fuzz.fmi");
        if (!loaded && (loader.GetErrorString()[0] == 0 || font.glyphs != nullptr))
        {
            std::abort();
        }
        if (loaded)
        {
            CFontCatalog catalog;
            catalog.SetRenderWidth(640);
            catalog.SetRenderHeight(480);
            const int id = catalog.ReferenceFont(font);
            const RuntimeFont* shared = catalog.GetFont(id);
            for (const SRequest& r : REQUESTS)
            {
                for (const char* text : TEXTS)
                {
                    FontAttribute a;
                    a.fontName = shared->name;
                    a.fontSize = shared->size;
                    a.size = r.size;
                    a.boxWidth = r.boxWidth;
                    a.boxHeight = r.boxHeight;
                    a.tracking = r.tracking;
                    a.leading = r.leading;
                    a.textType = r.textType;
                    a.wordWrap = r.wordWrap;
                    a.horzScroll = r.horzScroll;
                    a.text = text;
                    FontRenderObject render;
                    catalog.FormatString(render, a);
                }
            }
            catalog.UnreferenceFont(id);
        }
    }
    if (heap.live != 0)
    {
        std::abort(); // a block was never given back
    }
    CMemoryPoolManager::SetHeap(nullptr);
    return 0;
}
