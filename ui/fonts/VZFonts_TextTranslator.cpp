#include "ui/fonts/VZFonts_TextTranslator.h"

namespace Vuzor
{
namespace
{
// One translator for the runtime: the player's language is the whole
// program's, whichever presentation draws.
TTextTranslator g_translator = nullptr;
void* g_context = nullptr;
} // namespace

void SetTextTranslator(TTextTranslator translator, void* context)
{
    g_translator = translator;
    g_context = translator ? context : nullptr;
}

const char* TranslateText(const char* text)
{
    if (!g_translator || !text)
        return text;
    const char* translated = g_translator(text, g_context);
    return translated ? translated : text;
}
} // namespace Vuzor
