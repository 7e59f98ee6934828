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
// The scan follows the parser through the document: text between markup,
// start tags with their attributes, end tags, comments ("<!--" to "-->"),
// CDATA sections ("<![CDATA[" to "]]>"), declarations and the markup the
// parser keeps unread ("<!..." and "<?..." to the first '>'), so that words
// in comments, CDATA and processing instructions are no attributes. A
// declaration is any markup opening with "<?xml" in any case, in an element
// too: there a word opening with "version", "encoding" or "standalone" (in
// any case) is read as an attribute, whose quoted value may hold a '>', so
// the declaration ends at the first '>' outside its quotes. Where the parser
// could read a byte in two ways, both readings are kept: a UTF-8 lead byte
// swallows the bytes of its sequence (a '<' or a quote among them is no
// markup), a character reference ("&#" in text, '&' in a value) runs to
// the next ';', and where the parser skips white space a byte-order mark
// (EF BB BF, and EF BF BE, EF BF BF) counts as white space. Comments, CDATA
// sections, end tags and unread markup end at the first occurrence of their
// closing sequence, as the parser ends them. Where the parser gives up on a
// declaration (a name without its '=', a quote inside an unquoted value) it
// reads nothing more, and that reading ends. Readings in the same state go
// on alike, so each state keeps only its largest count: the scan is linear,
// and it never counts fewer attributes on a start tag than the parser would
// read.
const char* tooManyAttributes(const char* text, unsigned long size)
{
    enum tState
    {
        CONTENT,          // text between markup (and around the root)
        REFERENCE,        // in text, after "&#": runs to the next ';'
        END_TAG,          // "</" to '>'
        COMMENT,          // after "<!--"
        COMMENT_DASH,     // after one '-'
        COMMENT_DASHES,   // after two or more
        CDATA,            // after "<!["
        CDATA_BRACKET,    // after one ']'
        CDATA_BRACKETS,   // after two or more
        UNREAD,           // "<!..." or "<?..." to the first '>'
        DECLARATION_OPEN, // "<?xml": skips its last letters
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
        DECLARATION,      // in "<?xml ...>", before a word or the '>'
        DECLARATION_WORD, // a word that is no attribute: runs to white space or '>'
        DECLARATION_NAME, // "version", "encoding" or "standalone", as an attribute
        DECLARATION_AFTER_NAME,
        DECLARATION_EQUALS,
        DECLARATION_UNQUOTED,
        DECLARATION_SINGLE, // its values, in the order of the tag's
        DECLARATION_DOUBLE,
        DECLARATION_SINGLE_REFERENCE,
        DECLARATION_DOUBLE_REFERENCE,
        STATES
    };
    // The states the parser reads byte by byte: there `left` counts bytes
    // that are skipped for certain (a construct's opening). Elsewhere it
    // counts bytes a UTF-8 lead byte may still swallow.
    const auto bytewise = [](int state) { return state >= REFERENCE && state <= DECLARATION_OPEN; };
    constexpr int SWALLOW = 4; // left: 0 to 3
    constexpr int SLOTS = STATES * SWALLOW;
    constexpr int WORDS = (SLOTS + 63) / 64;
    static_assert(WORDS == 2);
    // Each slot's count, and which slots (state x SWALLOW + left) hold a
    // reading, now and after the byte.
    std::int32_t counts[2][SLOTS] = {};
    std::int32_t* runs = counts[0];
    std::int32_t* next = counts[1];
    std::uint64_t alive[WORDS] = {std::uint64_t{1} << (CONTENT * SWALLOW)};
    std::uint64_t nextAlive[WORDS] = {};
    const auto space = [](unsigned char c)
    { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    const auto startsWith = [&](unsigned long i, const char* prefix)
    {
        const unsigned long n = std::strlen(prefix);
        return i + n <= size && std::memcmp(text + i, prefix, n) == 0;
    };
    // Whether the text at i opens with word, in any case.
    const auto startsWithWord = [&](unsigned long i, const char* word)
    {
        const unsigned long n = std::strlen(word);
        if (i + n > size)
            return false;
        for (unsigned long k = 0; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) | 0x20) != static_cast<unsigned char>(word[k]))
                return false;
        return true;
    };
    const auto byteOrderMark = [&](unsigned long i)
    {
        return startsWith(i, "\xEF\xBB\xBF") || startsWith(i, "\xEF\xBF\xBE") || startsWith(i, "\xEF\xBF\xBF");
    };

    for (unsigned long i = 0; i < size; ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        // Plain text, the usual case, changes nothing.
        if (alive[0] == std::uint64_t{1} << (CONTENT * SWALLOW) && alive[1] == 0 && c < 0x80 && c != '<' &&
            c != '&')
            continue;
        const int length = TiXmlBase::utf8ByteTable[c];
        const int swallow = length > 1 ? length - 1 : 0;
        std::memset(nextAlive, 0, sizeof nextAlive);
        bool refused = false;
        const auto go = [&](int state, int left, std::int32_t count)
        {
            if (count > kXmlDocument::MAX_ATTRIBUTES)
                refused = true;
            const int index = state * SWALLOW + left;
            const std::uint64_t bit = std::uint64_t{1} << (index % 64);
            std::uint64_t& word = nextAlive[index / 64];
            if (!(word & bit) || count > next[index])
                next[index] = count;
            word |= bit;
        };
        for (int w = 0; w < WORDS; ++w)
            for (std::uint64_t bits = alive[w]; bits; bits &= bits - 1)
            {
                const int index = w * 64 + std::countr_zero(bits);
                const int state = index / SWALLOW;
                const int left = index % SWALLOW;
                const std::int32_t n = runs[index];
                if (left > 0)
                {
                    go(state, left - 1, n); // the byte is part of what came before
                    if (bytewise(state))
                        continue;
                }
                // Where the parser skips white space, a byte-order mark is
                // white space too.
                if (c == 0xEF &&
                    (state == IN_TAG || state == AFTER_NAME || state == EQUALS || state == DECLARATION ||
                     state == DECLARATION_AFTER_NAME || state == DECLARATION_EQUALS) &&
                    byteOrderMark(i))
                    go(state, 2, n);
                switch (state)
                {
                case CONTENT:
                    if (c == '<')
                    {
                        const unsigned char after = i + 1 < size ? static_cast<unsigned char>(text[i + 1]) : 0;
                        if (startsWith(i, "<!--"))
                            go(COMMENT, 3, 0);
                        else if (startsWith(i, "<![CDATA["))
                            go(CDATA, 0, 0);
                        else if (after == '?' && startsWithWord(i + 2, "xml"))
                            go(DECLARATION_OPEN, 3, 0);
                        else if (after == '/')
                            go(END_TAG, 0, 0);
                        else if (((after | 0x20) >= 'a' && (after | 0x20) <= 'z') || after == '_' || after >= 0x80)
                            go(NAME_OF_ELEMENT, 0, 0);
                        else
                            go(UNREAD, 0, 0);
                        break;
                    }
                    if (c == '&' && i + 1 < size && text[i + 1] == '#')
                        go(REFERENCE, 0, 0);
                    go(CONTENT, swallow, 0);
                    break;
                case REFERENCE:
                    go(c == ';' ? CONTENT : REFERENCE, 0, 0);
                    break;
                case END_TAG:
                case UNREAD:
                    go(c == '>' ? CONTENT : state, 0, 0);
                    break;
                case DECLARATION_OPEN:
                    go(DECLARATION, 0, 0); // the 'l': a word may follow at once
                    break;
                case DECLARATION:
                    if (c == '>')
                        go(CONTENT, 0, 0);
                    else if (space(c))
                        go(DECLARATION, 0, 0);
                    else if (startsWithWord(i, "version") || startsWithWord(i, "encoding") ||
                             startsWithWord(i, "standalone"))
                        go(DECLARATION_NAME, 0, 0);
                    else
                        go(DECLARATION_WORD, swallow, 0);
                    break;
                case DECLARATION_WORD:
                    go(c == '>' ? CONTENT : space(c) ? DECLARATION : DECLARATION_WORD, swallow, 0);
                    break;
                case DECLARATION_NAME:
                case DECLARATION_AFTER_NAME:
                    // Past the name only white space may come before the '='.
                    if (c == '=')
                        go(DECLARATION_EQUALS, 0, 0);
                    else if (space(c))
                        go(DECLARATION_AFTER_NAME, 0, 0);
                    else if (state == DECLARATION_NAME && c != '>')
                        go(DECLARATION_NAME, swallow, 0);
                    break;
                case DECLARATION_EQUALS:
                    if (c == '\'' || c == '"')
                        go(c == '"' ? DECLARATION_DOUBLE : DECLARATION_SINGLE, 0, 0);
                    else if (c == '>')
                        go(CONTENT, 0, 0);
                    else
                        go(space(c) ? DECLARATION_EQUALS : c == '/' ? DECLARATION_WORD : DECLARATION_UNQUOTED,
                           swallow, 0);
                    break;
                case DECLARATION_UNQUOTED:
                    if (c == '>')
                        go(CONTENT, 0, 0);
                    else if (c != '\'' && c != '"')
                        go(space(c) ? DECLARATION : c == '/' ? DECLARATION_WORD : DECLARATION_UNQUOTED, swallow, 0);
                    break;
                case COMMENT:
                case COMMENT_DASH:
                case COMMENT_DASHES:
                case CDATA:
                case CDATA_BRACKET:
                case CDATA_BRACKETS:
                {
                    // Ended by two marks and a '>': "-->" or "]]>".
                    const int body = state <= COMMENT_DASHES ? COMMENT : CDATA;
                    if (c == '>' && state == body + 2)
                        go(CONTENT, 0, 0);
                    else if (c == (body == COMMENT ? '-' : ']'))
                        go(state == body ? body + 1 : body + 2, 0, 0);
                    else
                        go(body, 0, 0);
                    break;
                }
                case NAME_OF_ELEMENT:
                    if (c == '>')
                        go(CONTENT, 0, 0);
                    else
                        go(space(c) || c == '/' ? IN_TAG : NAME_OF_ELEMENT, swallow, n);
                    break;
                case IN_TAG:
                case AFTER_NAME:
                    if (c == '>')
                        go(CONTENT, 0, 0);
                    else if (space(c) || c == '/')
                        go(state == AFTER_NAME && c != '/' ? AFTER_NAME : IN_TAG, swallow, n);
                    else if (c == '=' && state == AFTER_NAME)
                        go(EQUALS, swallow, n);
                    else
                        go(c == '=' ? EQUALS : NAME, swallow, n + 1); // an attribute begins
                    break;
                case NAME:
                    if (c == '>')
                        go(CONTENT, 0, 0);
                    else
                        go(space(c) ? AFTER_NAME : c == '=' ? EQUALS : c == '/' ? IN_TAG : NAME, swallow, n);
                    break;
                case EQUALS:
                    if (c == '\'' || c == '"')
                        go(c == '"' ? DOUBLE : SINGLE, swallow, n);
                    else if (c == '>')
                        go(CONTENT, 0, 0);
                    else
                        go(space(c) ? EQUALS : c == '/' ? IN_TAG : UNQUOTED, swallow, n);
                    break;
                case UNQUOTED:
                    if (c == '>')
                        go(CONTENT, 0, 0);
                    else
                        go(space(c) || c == '/' ? IN_TAG : UNQUOTED, swallow, n);
                    break;
                case SINGLE:
                case DOUBLE:
                case SINGLE_REFERENCE:
                case DOUBLE_REFERENCE:
                case DECLARATION_SINGLE:
                case DECLARATION_DOUBLE:
                case DECLARATION_SINGLE_REFERENCE:
                case DECLARATION_DOUBLE_REFERENCE:
                {
                    // A declaration's values are read as an element's.
                    const bool declaration = state >= DECLARATION_SINGLE;
                    const int first = declaration ? DECLARATION_SINGLE : SINGLE;
                    const bool single = (state - first) % 2 == 0;
                    const bool reference = state - first >= 2;
                    const int plain = first + (single ? 0 : 1);
                    const int inReference = plain + 2;
                    if (c == (single ? '\'' : '"'))
                    {
                        go(declaration ? DECLARATION : IN_TAG, swallow, n);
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
        if (refused)
            return text + i;
        std::swap(runs, next);
        std::memcpy(alive, nextAlive, sizeof alive);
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
