#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"

#include <cctype>
#include <cstring>
#include <dlfcn.h>

#include "engine/AssetSystem/kAssetSystem.h"

namespace
{
// NULs after the copied text (which holds none before them). The parser
// steps over a whole UTF-8 sequence from its lead byte, so a text that ends
// inside a sequence of up to four bytes must still end in NULs after that
// step.
constexpr unsigned long TERMINATOR_BYTES = 8;

// The nesting of the element parse now running on this thread, and where the
// first element too deep began (null when none was); whether a document's
// load runs the parse (its attributes are counted then), and where the first
// attribute one too many began.
struct tNesting
{
    std::int32_t depth = 0;
    const char* refusedAt = nullptr;
    bool counting = false;
    const char* attributeRefusedAt = nullptr;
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

// Where the attribute one too many of the element whose parse begins at p
// begins, or null when the parser makes at most MAX_ATTRIBUTES attributes
// on it (or gives up on its start tag first).
//
// The parser is about to read the element itself, with the encoding it has
// settled on, so nothing around the element (text, comments, references,
// declarations) needs to be guessed: this reads the start tag as the parser
// does. White space is what isspace() says; in UTF-8 a byte-order mark (EF
// BB BF, and EF BF BE, EF BF BF) is white space too. A name begins with a
// letter, '_' or any byte from 0x7F up, and goes on with those, digits, '-',
// '.' and ':'. An attribute is a name, '=' and a value, with white space
// around the '='; the value is quoted, or runs to white space, '/' or '>'
// (a quote there fails the parse). In a quoted value, a UTF-8 text steps
// over each whole sequence from its lead byte (so a quote or a NUL inside
// one ends nothing), and a '&' followed by '#' is a character reference that
// runs to the next ';', read backwards from there: decimal digits back to a
// '#', or after "&#x" hexadecimal digits back to an 'x'. Any other '&' is a
// byte of the value. An attribute whose value nothing follows fails the
// parse. The parser reads each attribute and then looks it up among those
// before it, so the count stops at the first one too many and costs no
// more than the start tag.
const char* attributeTooMany(const char* p, TiXmlEncoding encoding)
{
    const bool utf8 = encoding == TIXML_ENCODING_UTF8;
    const auto byte = [](const char* q) { return static_cast<unsigned char>(*q); };
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto skipSpace = [&](const char* q)
    {
        for (;;)
        {
            const auto* u = reinterpret_cast<const unsigned char*>(q);
            if (utf8 && u[0] == 0xEF &&
                ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF))))
                q += 3;
            else if (*q && space(byte(q)))
                ++q;
            else
                return q;
        }
    };
    const auto nameStart = [](unsigned char c) { return c >= 0x7F || std::isalpha(c) || c == '_'; };
    const auto nameByte = [](unsigned char c)
    { return c >= 0x7F || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':'; };
    // Past a name at q, or null when none begins there.
    const auto name = [&](const char* q) -> const char*
    {
        if (!nameStart(byte(q)))
            return nullptr;
        while (*q && nameByte(byte(q)))
            ++q;
        return q;
    };
    // Past the character reference at q ("&#"), or null when the parser
    // fails on it.
    const auto reference = [](const char* q) -> const char*
    {
        const bool hex = q[2] == 'x';
        if (hex && !q[3])
            return nullptr;
        const char* semicolon = std::strchr(q + (hex ? 3 : 2), ';');
        if (!semicolon)
            return nullptr;
        for (const char* d = semicolon - 1; *d != (hex ? 'x' : '#'); --d)
            if (!(hex ? std::isxdigit(static_cast<unsigned char>(*d))
                      : std::isdigit(static_cast<unsigned char>(*d))))
                return nullptr;
        return semicolon + 1;
    };

    p = skipSpace(p);
    if (*p != '<')
        return nullptr;
    p = name(skipSpace(p + 1));
    if (!p || !*p)
        return nullptr;
    std::int32_t count = 0;
    for (;;)
    {
        p = skipSpace(p);
        if (!*p || *p == '/' || *p == '>')
            return nullptr; // the start tag ends: the parser reads the rest
        const char* attribute = p;
        p = name(p);
        if (!p || !*p)
            return nullptr;
        p = skipSpace(p);
        if (*p != '=')
            return nullptr;
        p = skipSpace(p + 1);
        if (*p == '\'' || *p == '"')
        {
            const char quote = *p++;
            while (*p && *p != quote)
            {
                const int length = utf8 ? TiXmlBase::utf8ByteTable[byte(p)] : 1;
                if (length == 0)
                    return nullptr;
                if (length > 1)
                    p += length;
                else if (p[0] == '&' && p[1] == '#' && p[2])
                {
                    p = reference(p);
                    if (!p)
                        return nullptr;
                }
                else
                    ++p;
            }
            if (!*p || !p[1])
                return nullptr;
            ++p;
        }
        else
        {
            if (!*p)
                return nullptr;
            for (; *p && !space(byte(p)) && *p != '/' && *p != '>'; ++p)
                if (*p == '\'' || *p == '"')
                    return nullptr;
            if (!*p)
                return nullptr;
        }
        if (++count > kXmlDocument::MAX_ATTRIBUTES)
            return attribute;
    }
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
// depth counted here is the parser's own, and so are the place where an
// element begins and the encoding its start tag is read in when its
// attributes are counted. MAX_DEPTH levels of elements that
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
    // The parser looks each attribute up among its element's before adding
    // it: the element's attributes are counted before it reads them.
    if (nesting.counting)
        if (const char* tooMany = attributeTooMany(p, encoding))
        {
            if (!nesting.attributeRefusedAt)
                nesting.attributeRefusedAt = tooMany;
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
    // The text ends at its first NUL, as the parser takes a text to end. In
    // UTF-8 the parser steps over a NUL inside a multi-byte character and
    // reads on, but its position tracker (the row and column of every node
    // and of an error) stops there without keeping its place, and walks
    // again from its last mark for every later node: a text of that kind
    // would cost the square of its length. Cut there, the step lands in the
    // copy's own NULs and the parse ends.
    if (const void* nul = size ? std::memchr(text, '\0', size) : nullptr)
        size = static_cast<unsigned long>(static_cast<const char*>(nul) - text);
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
    t_nesting.counting = true;
    Parse(copy, nullptr, encoding);
    if (const char* attributeAt = t_nesting.attributeRefusedAt)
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
