// Fuzz target: the GUI font's template from arbitrary text, then a text of
// every byte laid out and measured in it. Any template reads (a malformed
// one defines nothing); no glyph may be read outside the font's tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/GuiSystem/kGuiSystem_Font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 16))
        return 0;
    kXmlDocument document;
    if (!document.LoadMemory(static_cast<unsigned long>(size), reinterpret_cast<const char*>(data)))
        return 0;
    kGuiFont font;
    if (!font.parseTemplate(document, 256, 128))
        std::abort();
    char all[256];
    for (int i = 0; i < 255; ++i)
        all[i] = static_cast<char>(i + 1);
    all[255] = 0;
    kGuiText text(font);
    text.m_text = kString(all);
    text.update();
    (void)text.calculateDisplayLength(text.m_text);
    return 0;
}
