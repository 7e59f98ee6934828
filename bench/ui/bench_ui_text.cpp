// Re-laying out a 256-character text of words and spaces with the font
// catalog (line breaking, word wrap into a fixed box, kerning and tracking)
// with a font of the 95 printable ASCII glyphs and 120 kerning pairs, as a
// text element does on every change of one of its attributes.
//
// The peer is a naive layout on standard containers: glyphs in a
// std::unordered_map by code, kerning pairs in a std::map by code pair,
// the text split into words with std::string, words placed greedily onto
// lines of the same box width, one glyph record per character pushed into a
// std::vector. It does the same kind of work (lookups, kerning, a wrap
// decision per character, a glyph per character), not the same clipping
// rules, so its line breaks may differ slightly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tests/support/VZTestSupport_MallocHeap.h"
#include "ui/fonts/VZFonts_FontCatalog.h"

namespace
{

using namespace Vuzor;

VZTestSupport::CMallocHeap g_Heap;

constexpr int GLYPHS = 95;
constexpr int PAIRS = 120;

// Printable ASCII, widths 6 to 13 pixels; kerning between capitals and
// lower-case letters.
struct SFont
{
    SFont()
    {
        CMemoryPoolManager::SetHeap(&g_Heap);
        static FontmapChar glyphs[GLYPHS];
        static FontmapKerningInfo pairs[PAIRS];
        for (int i = 0; i < GLYPHS; ++i)
        {
            const auto width = static_cast<std::uint16_t>(6 + i % 8);
            glyphs[i] = {static_cast<std::uint16_t>(16 * (i % 16)),
                         static_cast<std::uint16_t>(24 * (i / 16)),
                         width,
                         20,
                         static_cast<std::uint16_t>(32 + i),
                         static_cast<std::uint16_t>(width + 1),
                         0,
                         16};
        }
        for (int i = 0; i < PAIRS; ++i)
        {
            pairs[i] = {-(1 + i % 3), static_cast<std::int16_t>('A' + i % 26),
                        static_cast<std::int16_t>('a' + i * 7 % 26)};
        }
        RuntimeFont font;
        font.glyphs = glyphs;
        font.kerning = pairs;
        font.glyphCount = GLYPHS;
        font.kerningCount = PAIRS;
        font.size = 16;
        font.lineHeight = 22;
        font.baseline = 17;
        font.name = "Bench";
        // The catalog would free the tables it is given; these are static,
        // so it is handed a copy of them.
        auto* ownGlyphs = static_cast<FontmapChar*>(
            GetGlobalMemoryManager().Allocate(sizeof glyphs, "FontmapChar[]", "bench", "SFont", __LINE__));
        auto* ownPairs = static_cast<FontmapKerningInfo*>(GetGlobalMemoryManager().Allocate(
            sizeof pairs, "FontmapKerningInfo[]", "bench", "SFont", __LINE__));
        std::copy(glyphs, glyphs + GLYPHS, ownGlyphs);
        std::copy(pairs, pairs + PAIRS, ownPairs);
        std::stable_sort(ownPairs, ownPairs + PAIRS, KerningPairBefore); // as the loader leaves them
        font.glyphs = ownGlyphs;
        font.kerning = ownPairs;
        catalog.SetRenderWidth(640);
        catalog.SetRenderHeight(480);
        catalog.ReferenceFont(font);
        for (int i = 0; i < GLYPHS; ++i)
        {
            byCode[glyphs[i].code] = glyphs[i];
        }
        for (const FontmapKerningInfo& p : pairs)
        {
            kerning[{p.first, p.second}] = p.amount;
        }
    }

    CFontCatalog catalog;
    std::unordered_map<std::uint16_t, FontmapChar> byCode;
    std::map<std::pair<int, int>, int> kerning;
};

SFont& Font()
{
    static SFont font;
    return font;
}

// 256 characters: words of 2 to 9 letters, mixed case, single spaces.
std::string Text()
{
    std::string text;
    const char* words[] = {"The",  "quick", "Brown", "fox",      "Jumps", "over",
                           "lazy", "Dogs",  "and",   "Vanishes", "at",    "Dawn"};
    for (int i = 0; text.size() < 256; ++i)
    {
        if (!text.empty())
        {
            text += ' ';
        }
        text += words[i % 12];
    }
    text.resize(256);
    return text;
}

FontAttribute Request(const std::string& text)
{
    FontAttribute a;
    a.fontName = "Bench";
    a.fontSize = 16;
    a.size = 16;
    a.text = text.c_str();
    a.textType = 1;
    a.wordWrap = true;
    a.boxWidth = 0.5f; // 320 pixels
    a.boxHeight = 1.0f;
    a.tracking = 1;
    return a;
}

void BM_FontCatalogLayout(benchmark::State& state)
{
    SFont& font = Font();
    FontAttribute request = Request(Text());
    FontRenderObject render;
    for (auto _ : state)
    {
        render.glyphs.clear();
        font.catalog.FormatString(render, request);
        benchmark::DoNotOptimize(render.glyphs.data());
    }
    state.counters["glyphs"] = static_cast<double>(render.glyphs.size());
}
BENCHMARK(BM_FontCatalogLayout);

void BM_NaiveStdLayout(benchmark::State& state)
{
    SFont& font = Font();
    const std::string text = Text();
    const int boxWidth = 320;
    std::vector<FontRenderGlyph> glyphs;
    for (auto _ : state)
    {
        glyphs.clear();
        std::vector<std::string> words;
        std::string word;
        for (char c : text)
        {
            if (c == ' ')
            {
                words.push_back(word);
                word.clear();
            }
            else
            {
                word += c;
            }
        }
        words.push_back(word);
        int x = 0;
        int y = 17;
        const FontmapChar& space = font.byCode.at(' ');
        for (const std::string& w : words)
        {
            int width = 0;
            int previous = -1;
            for (char c : w)
            {
                const FontmapChar& g = font.byCode.at(static_cast<std::uint16_t>(c));
                auto k = font.kerning.find({previous, g.code});
                width += (k != font.kerning.end() ? k->second : 0) + g.advance + 1;
                previous = g.code;
            }
            if (x > 0 && x + width > boxWidth)
            {
                x = 0;
                y += 22;
            }
            previous = -1;
            for (char c : w)
            {
                const FontmapChar& g = font.byCode.at(static_cast<std::uint16_t>(c));
                auto k = font.kerning.find({previous, g.code});
                const int kern = k != font.kerning.end() ? k->second : 0;
                glyphs.push_back(
                    {g.textureX, g.textureY, g.width, g.height, x + kern + g.xOffset, y - g.yOffset});
                x += kern + g.advance + 1;
                previous = g.code;
            }
            glyphs.push_back(
                {space.textureX, space.textureY, space.width, space.height, x, y - space.yOffset});
            x += space.advance + 1;
        }
        benchmark::DoNotOptimize(glyphs.data());
    }
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
}
BENCHMARK(BM_NaiveStdLayout);

} // namespace

BENCHMARK_MAIN();
