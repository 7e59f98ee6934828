#pragma once
// aPresentationTexts: the menus' presentations in the player's language.
// The presentations are written in English; the current language's text
// collection "MENU_TEXTS.XML" pairs each of their texts with the language's
// own: the entry of an even ID is a text as a presentation writes it, the
// entry of the next (odd) ID the text to draw in its place. Each '#' in a
// written text stands for a whole number, which the drawn text repeats at
// its own '#'s in the same order ("#% complete" with "#% geschafft": "34%
// complete" is drawn "34% geschafft"); a text matching no pair exactly is
// tried against these. A written text is matched as the presentation packer
// builds it, its runs of white space one space and none at either end. A
// language without the collection, or a text it does not pair, is drawn as
// written.
//
// The game installs translate() as the GUI system's text translator; the
// pairs are read again whenever the current language has changed since
// they were read, so a language chosen on the language screen holds for
// every presentation loaded afterwards.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class aPresentationTexts
{
public:
    static const kToken COLLECTION_NAME; // "MENU_TEXTS.XML"

    // The text to draw for text in the current language, or null to draw it
    // as written (no language system, no pairs, or none for this text). The
    // answer stays valid until the next call.
    const char* translate(const char* text);
    // translate() in the GUI system's translator form; context is the
    // aPresentationTexts.
    static const char* translateFor(const char* text, void* context);

    // The pairs read for the current language.
    std::int32_t getPairCount() const { return m_written.getCount(); }

private:
    void readPairs();

    bool m_read = false;
    kToken m_language; // the language the pairs were read for
    ktArray<kString> m_written, m_shown;
    kString m_answer;
};
