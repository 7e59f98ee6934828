#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"

#include <bit>
#include <cstring>
#include <dlfcn.h>
#include <utility>

#include "engine/AssetSystem/kAssetSystem.h"

namespace
{
// NULs after the copied text. The parser steps over a whole UTF-8 sequence
// from its lead byte, so a text that ends inside a sequence of up to four
// bytes must still end in NULs after that step.
constexpr unsigned long TERMINATOR_BYTES = 8;

// The nesting of the element parse now running on this thread, and where the
// first element too deep began (null when none was).
struct tNesting
{
    std::int32_t depth = 0;
    const char* refusedAt = nullptr;
};
thread_local tNesting t_nesting;

using tElementParse = const char* (*)(TiXmlElement*, const char*, TiXmlParsingData*, TiXmlEncoding);

// The library's own element parse, under the definition below.
tElementParse libraryElementParse()
{
    static const auto parse = reinterpret_cast<tElementParse>(
        dlsym(RTLD_NEXT, "_ZN12TiXmlElement5ParseEPKcP16TiXmlParsingData13TiXmlEncoding"));
    return parse;
}

// Where the first start tag with more than MAX_ATTRIBUTES attributes has its
// attribute one too many, or null when no start tag has that many.
//
// The scan reads every start tag the parser could read: it does not follow
// the parser's view of comments, text and references (a view a scan beside
// it could get wrong), but starts a reading of a start tag at every '<' that
// can open an element, wherever it stands, and keeps the readings that
// are still inside a tag. Where the parser could read a byte in two ways
// (a quote that a character reference, which runs to the next ';', or a
// UTF-8 sequence, which swallows up to three bytes after its lead, may hide)
// both readings are kept. Readings in the same state go on alike, so each
// state keeps only its largest count: the scan is linear, and it never
// counts fewer attributes on a start tag than the parser would read.
const char* tooManyAttributes(const char* text, unsigned long size)
{
    enum tState
    {
        NAME_OF_ELEMENT,  // the element's name
        IN_TAG,           // before an attribute, or "/>" or ">"
        NAME,             // an attribute's name
        AFTER_NAME,       // before its '='
        EQUALS,           // after the '=', before the value
        UNQUOTED,         // a value without quotes
        SINGLE,           // a value in ''
        DOUBLE,           // a value in ""
        SINGLE_REFERENCE, // in '', after an '&': a quote may be inside a reference
        DOUBLE_REFERENCE,
        STATES
    };
    // Bytes a UTF-8 lead byte may still swallow: 0 to 3.
    constexpr int SWALLOW = 4;
    // Each state's count, and which states hold a reading (bit
    // state x SWALLOW + left), now and after the byte.
    std::int32_t counts[2][STATES * SWALLOW] = {};
    std::int32_t* runs = counts[0];
    std::int32_t* next = counts[1];
    std::uint64_t alive = 0;
    std::uint64_t nextAlive = 0;
    const auto space = [](unsigned char c)
    { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };

    for (unsigned long i = 0; i < size; ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!alive && c != '<')
            continue; // text between tags
        const int swallow = c >= 0x80 ? SWALLOW - 1 : 0;
        nextAlive = 0;
        bool refused = false;
        const auto go = [&](int state, int left, std::int32_t count)
        {
            if (count > kXmlDocument::MAX_ATTRIBUTES)
                refused = true;
            const int index = state * SWALLOW + left;
            const std::uint64_t bit = std::uint64_t{1} << index;
            if (!(nextAlive & bit) || count > next[index])
                next[index] = count;
            nextAlive |= bit;
        };
        for (std::uint64_t bits = alive; bits; bits &= bits - 1)
        {
            const int index = std::countr_zero(bits);
            const int state = index / SWALLOW;
            const int left = index % SWALLOW;
            const std::int32_t n = runs[index];
            if (left > 0)
                go(state, left - 1, n); // the byte is part of the sequence before it
            switch (state)
            {
            case NAME_OF_ELEMENT:
                if (c != '>')
                    go(space(c) || c == '/' ? IN_TAG : NAME_OF_ELEMENT, swallow, n);
                break;
            case IN_TAG:
            case AFTER_NAME:
                if (space(c) || c == '/')
                    go(state == AFTER_NAME && c != '/' ? AFTER_NAME : IN_TAG, swallow, n);
                else if (c == '=' && state == AFTER_NAME)
                    go(EQUALS, swallow, n);
                else if (c != '>')
                    go(c == '=' ? EQUALS : NAME, swallow, n + 1); // an attribute begins
                break;
            case NAME:
                if (c != '>')
                    go(space(c) ? AFTER_NAME : c == '=' ? EQUALS : c == '/' ? IN_TAG : NAME, swallow, n);
                break;
            case EQUALS:
                if (c == '\'' || c == '"')
                    go(c == '"' ? DOUBLE : SINGLE, swallow, n);
                else if (c != '>')
                    go(space(c) ? EQUALS : c == '/' ? IN_TAG : UNQUOTED, swallow, n);
                break;
            case UNQUOTED:
                if (c != '>')
                    go(space(c) || c == '/' ? IN_TAG : UNQUOTED, swallow, n);
                break;
            case SINGLE:
            case DOUBLE:
            case SINGLE_REFERENCE:
            case DOUBLE_REFERENCE:
            {
                const bool single = state == SINGLE || state == SINGLE_REFERENCE;
                const bool reference = state == SINGLE_REFERENCE || state == DOUBLE_REFERENCE;
                const int plain = single ? SINGLE : DOUBLE;
                const int inReference = single ? SINGLE_REFERENCE : DOUBLE_REFERENCE;
                if (c == (single ? '\'' : '"'))
                {
                    go(IN_TAG, swallow, n);
                    if (reference)
                        go(inReference, swallow, n);
                }
                else if (c == '&')
                    go(inReference, swallow, n);
                else
                    go(reference && c != ';' ? inReference : plain, swallow, n);
                break;
            }
            default:
                break;
            }
        }
        // Any '<' may open an element, except those of comments, markup
        // declarations, processing instructions and end tags.
        if (c == '<' && !(i + 1 < size && (text[i + 1] == '!' || text[i + 1] == '?' || text[i + 1] == '/')))
            go(NAME_OF_ELEMENT, 0, 0);
        if (refused)
            return text + i;
        std::swap(runs, next);
        alive = nextAlive;
    }
    return nullptr;
}

// The line (from 1) of at: line breaks are LF, CR LF or CR.
std::int32_t lineAt(const char* text, const char* at)
{
    std::int32_t line = 1;
    for (const char* p = text; p < at; ++p)
        if (*p == '\n' || (*p == '\r' && p[1] != '\n'))
            ++line;
    return line;
}

// The line of the first '<' at or after at.
std::int32_t lineOf(const char* text, const char* at)
{
    while (*at && *at != '<')
        ++at;
    return lineAt(text, at);
}
} // namespace

// Every element, the document's and each nested one, is parsed through this
// call (the library's virtual table and its own calls name it), so the
// depth counted here is the parser's own. MAX_DEPTH levels of elements that
// hold content may be open; an element one level deeper may only close
// itself ("<leaf/>"). Past that the parse fails, as at any malformed
// element, and the elements around it unwind.
const char* TiXmlElement::Parse(const char* p, TiXmlParsingData* data, TiXmlEncoding encoding)
{
    tNesting& nesting = t_nesting;
    const tElementParse parse = libraryElementParse();
    if (nesting.depth > kXmlDocument::MAX_DEPTH || !parse || !p)
    {
        if (!nesting.refusedAt)
            nesting.refusedAt = p ? p : "";
        return nullptr;
    }
    const bool last = nesting.depth == kXmlDocument::MAX_DEPTH;
    ++nesting.depth;
    const char* end = parse(this, p, data, encoding);
    --nesting.depth;
    if (last && !(end && end - p >= 2 && end[-2] == '/' && end[-1] == '>'))
    {
        // The outermost element too deep is the one to name.
        nesting.refusedAt = p;
        return nullptr;
    }
    return end;
}

bool kXmlDocument::LoadMemory(unsigned long size, const char* text, kXmlEncoding encoding)
{
    if (size > 0x7FFFFFFFul - TERMINATOR_BYTES || (size > 0 && !text))
        return false;
    auto* copy = static_cast<char*>(kMemorySystem::get().malloc(size + TERMINATOR_BYTES, 16, &getHeap()));
    if (!copy)
        return false;
    if (size)
        kMemcpy(copy, text, size);
    std::memset(copy + size, 0, TERMINATOR_BYTES);
    Clear();
    ClearError();
    m_loadMessage.release();
    const char* name = Value() && *Value() ? Value() : "XML text";
    t_nesting = tNesting();
    // The parser looks each attribute up among its element's before adding
    // it: the attributes are counted before it reads them.
    const char* attributeAt = tooManyAttributes(copy, size);
    if (!attributeAt)
        Parse(copy, nullptr, encoding);
    if (attributeAt)
    {
        Clear();
        ClearError();
        SetError(TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        m_loadMessage.printf("%s:%d: an element with more than %d attributes", name,
                             static_cast<int>(lineAt(copy, attributeAt)), static_cast<int>(MAX_ATTRIBUTES));
    }
    else if (const char* refusedAt = t_nesting.refusedAt)
    {
        Clear();
        ClearError();
        SetError(TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        m_loadMessage.printf("%s:%d: elements nested deeper than %d levels", name,
                             static_cast<int>(lineOf(copy, refusedAt)), static_cast<int>(MAX_DEPTH));
    }
    else if (Error() && ErrorRow() > 0)
        m_loadMessage.printf("%s:%d:%d: %s", name, ErrorRow(), ErrorCol(), ErrorDesc());
    else if (Error())
    {
        // The parser ran out of text (a truncated file) and has no
        // position to give: the error is at the end of the text.
        std::int32_t lastLine = 1;
        std::int32_t column = 1;
        for (unsigned long i = 0; i < size; ++i)
        {
            if (copy[i] == '\n')
            {
                ++lastLine;
                column = 1;
            }
            else
                ++column;
        }
        m_loadMessage.printf("%s:%d:%d: %s", name, static_cast<int>(lastLine), static_cast<int>(column),
                             ErrorDesc());
    }
    t_nesting = tNesting();
    kMemorySystem::get().free(copy);
    return true;
}

bool kXmlDocument::LoadFile(const char* path, kXmlEncoding encoding)
{
    kAssetSystem* assets = kAssetSystem::get();
    if (!assets || !path || !*path)
        return false;
    SetValue(path);
    kAssetBlob* blob = assets->loadBlobSynchronous(kTokenPath(path));
    if (!blob)
        return false;
    bool parsed = false;
    if (blob->getData())
        parsed =
            LoadMemory(blob->getSize(), reinterpret_cast<const char*>(blob->getData()), encoding) && !Error();
    assets->returnAsset(*blob, true);
    return parsed;
}
