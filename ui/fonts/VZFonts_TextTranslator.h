#pragma once
// The words a presentation draws, put into the player's language as they are
// laid out. Presentations are written with their texts in one language; the
// host may hand the runtime a translator, which answers a text with the one
// to draw in its place, or null to draw it as written. Only what is drawn
// changes: the element's "textstring" keeps the text as written, so scripts
// that compare or rebuild their texts see their own words.
//
// A text laid out before the translator changes keeps its look until one of
// its attributes changes.
namespace Vuzor
{
// The text to draw for text, or null for text itself. The answer is read at
// once, before the translator is asked again.
using TTextTranslator = const char* (*)(const char* text, void* context);

// Installs the translator (null: texts are drawn as written).
void SetTextTranslator(TTextTranslator translator, void* context);
// What to draw for text.
const char* TranslateText(const char* text);
} // namespace Vuzor
