#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"

#include <cstring>

#include "engine/AssetSystem/kAssetSystem.h"

namespace
{
// NULs after the copied text. The parser steps over a whole UTF-8 sequence
// from its lead byte, so a text that ends inside a sequence of up to four
// bytes must still end in NULs after that step.
constexpr unsigned long TERMINATOR_BYTES = 8;

bool startsName(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

// A one-pass reader of the text that knows only what nesting needs.
struct tDepthScan
{
    const char* p;
    const char* end;
    std::int32_t line = 1;

    bool more() const { return p < end && *p != '\0'; }
    bool at(const char* s) const
    {
        const std::size_t n = std::strlen(s);
        return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, s, n) == 0;
    }
    // Steps over one character, counting line breaks (LF, CR LF or CR).
    void step()
    {
        if (*p == '\n' || (*p == '\r' && (p + 1 >= end || p[1] != '\n')))
            ++line;
        ++p;
    }
    // Steps to just past the next occurrence of close (or to the end).
    void skipPast(const char* close)
    {
        const std::size_t n = std::strlen(close);
        while (more())
        {
            if (at(close))
            {
                p += n;
                return;
            }
            step();
        }
    }
    // Steps over the rest of a start tag; true when it closes itself ("/>").
    // A quote opens a value that runs to the same quote, whatever it holds.
    bool skipStartTag()
    {
        char quote = 0;
        char last = 0;
        while (more())
        {
            const char c = *p;
            step();
            if (quote)
            {
                if (c == quote)
                    quote = 0;
                last = c;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
                last = c;
            }
            else if (c == '>')
                return last == '/';
            else
                last = c;
        }
        return false; // an unfinished tag counts as open
    }
};
} // namespace

std::int32_t kXmlDocument::lineTooDeep(const char* text, unsigned long size, std::int32_t limit)
{
    if (!text)
        return 0;
    tDepthScan s{text, text + size};
    std::int32_t depth = 0;
    while (s.more())
    {
        if (*s.p != '<')
        {
            s.step();
            continue;
        }
        const std::int32_t tagLine = s.line;
        ++s.p;
        if (s.at("!--"))
            s.skipPast("-->");
        else if (s.at("![CDATA["))
            s.skipPast("]]>");
        else if (s.more() && *s.p == '/')
        {
            s.skipPast(">");
            if (depth > 0)
                --depth;
        }
        else if (s.more() && startsName(static_cast<unsigned char>(*s.p)))
        {
            if (!s.skipStartTag() && ++depth > limit)
                return tagLine;
        }
        else
            // Declarations, processing instructions, DOCTYPE and anything
            // else the parser does not take for an element: to the first
            // '>', the least that can be skipped.
            s.skipPast(">");
    }
    return 0;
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
    if (const std::int32_t line = lineTooDeep(copy, size, MAX_DEPTH))
    {
        SetError(TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        m_loadMessage.printf("%s:%d: elements nested deeper than %d levels", name, static_cast<int>(line),
                             static_cast<int>(MAX_DEPTH));
    }
    else
    {
        Parse(copy, nullptr, encoding);
        if (Error() && ErrorRow() > 0)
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
    }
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
