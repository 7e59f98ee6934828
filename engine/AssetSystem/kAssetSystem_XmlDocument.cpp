#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"

#include <cstring>
#include <dlfcn.h>

#include "engine/AssetSystem/kAssetSystem.h"

namespace
{
// NULs after the copied text. The parser steps over a whole UTF-8 sequence
// from its lead byte, so a text that ends inside a sequence of up to four
// bytes must still end in NULs after that step.
constexpr unsigned long TERMINATOR_BYTES = 8;

// The nesting of the element parse now running on this thread, and where the
// first element too deep began (null when none was); the attributes read so
// far of the element whose start tag is being read, and where the first
// attribute too many began.
struct tNesting
{
    std::int32_t depth = 0;
    const char* refusedAt = nullptr;
    std::int32_t attributes = 0;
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

using tAttributeParse = const char* (*)(TiXmlAttribute*, const char*, TiXmlParsingData*, TiXmlEncoding);

// The library's own attribute parse, under the definition below.
tAttributeParse libraryAttributeParse()
{
    static const auto parse = reinterpret_cast<tAttributeParse>(
        dlsym(RTLD_NEXT, "_ZN14TiXmlAttribute5ParseEPKcP16TiXmlParsingData13TiXmlEncoding"));
    return parse;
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
    // A child's attributes are its own; the element's were all read before
    // its first child.
    const std::int32_t outerAttributes = nesting.attributes;
    nesting.attributes = 0;
    const char* end = parse(this, p, data, encoding);
    nesting.attributes = outerAttributes;
    --nesting.depth;
    if (last && !(end && end - p >= 2 && end[-2] == '/' && end[-1] == '>'))
    {
        // The outermost element too deep is the one to name.
        nesting.refusedAt = p;
        return nullptr;
    }
    return end;
}

// Every attribute of a start tag is parsed through this call (the library's
// element parse names it), one element at a time: past MAX_ATTRIBUTES of
// them the parse fails, as at a malformed attribute.
const char* TiXmlAttribute::Parse(const char* p, TiXmlParsingData* data, TiXmlEncoding encoding)
{
    tNesting& nesting = t_nesting;
    const tAttributeParse parse = libraryAttributeParse();
    if (!parse || !p)
        return nullptr;
    if (++nesting.attributes > kXmlDocument::MAX_ATTRIBUTES)
    {
        if (!nesting.attributeRefusedAt)
            nesting.attributeRefusedAt = p;
        return nullptr;
    }
    return parse(this, p, data, encoding);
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
    Parse(copy, nullptr, encoding);
    if (const char* refusedAt = t_nesting.refusedAt)
    {
        Clear();
        ClearError();
        SetError(TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        m_loadMessage.printf("%s:%d: elements nested deeper than %d levels", name,
                             static_cast<int>(lineOf(copy, refusedAt)), static_cast<int>(MAX_DEPTH));
    }
    else if (const char* attributeAt = t_nesting.attributeRefusedAt)
    {
        Clear();
        ClearError();
        SetError(TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        m_loadMessage.printf("%s:%d: an element with more than %d attributes", name,
                             static_cast<int>(lineAt(copy, attributeAt)), static_cast<int>(MAX_ATTRIBUTES));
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
        parsed = LoadMemory(blob->getSize(), reinterpret_cast<const char*>(blob->getData()), encoding) && !Error();
    assets->returnAsset(*blob, true);
    return parsed;
}
