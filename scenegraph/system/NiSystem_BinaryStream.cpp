/*
 * Moves bytes through the installed read and write functions and keeps the position in step with
 * what they report. The byte overloads, GetLine and PutS all end in the component versions of Read
 * and Write, while DoByteSwap works on memory alone.
 */
#include "scenegraph/system/NiSystem_BinaryStream.h"

#include <algorithm>

bool NiBinaryStream::ms_bEndianMatchHint = false;

unsigned int NiBinaryStream::Read(void* buffer, unsigned int bytes, const unsigned int* componentSizes,
                                  unsigned int componentCount)
{
    // Without an installed function nothing moves and the position stays.
    if (!m_pfnRead)
        return 0;
    const unsigned int n = m_pfnRead(this, buffer, bytes, componentSizes, componentCount);
    m_uiAbsoluteCurrentPos += n;
    return n;
}

unsigned int NiBinaryStream::Write(const void* buffer, unsigned int bytes, const unsigned int* componentSizes,
                                   unsigned int componentCount)
{
    if (!m_pfnWrite)
        return 0;
    const unsigned int n = m_pfnWrite(this, buffer, bytes, componentSizes, componentCount);
    m_uiAbsoluteCurrentPos += n;
    return n;
}

unsigned int NiBinaryStream::Read(void* buffer, unsigned int bytes)
{
    const unsigned int one = 1;
    return Read(buffer, bytes, &one, 1);
}

unsigned int NiBinaryStream::Write(const void* buffer, unsigned int bytes)
{
    const unsigned int one = 1;
    return Write(buffer, bytes, &one, 1);
}

unsigned int NiBinaryStream::GetLine(char* buffer, unsigned int max)
{
    if (!buffer || max == 0)
        return 0;
    unsigned int read = 0;
    unsigned int stored = 0;
    // Keeps one place for the terminator. With max 8, "ab\r\n" stores "ab" and answers 4; with max
    // 3 the loop ends after "ab", and the line end is left for the next call.
    while (stored + 1 < max)
    {
        char c = 0;
        if (Read(&c, 1) != 1)
            break;
        ++read;
        if (c == '\n')
            break;
        if (c != '\r')
            buffer[stored++] = c;
    }
    buffer[stored] = '\0';
    return read;
}

unsigned int NiBinaryStream::PutS(const char* text)
{
    if (!text)
        return 0;
    unsigned int written = 0;
    for (; text[written]; ++written)
        if (Write(text + written, 1) != 1)
            break;
    return written;
}

void NiBinaryStream::DoByteSwap(void* data, unsigned int bytes, const unsigned int* componentSizes,
                                unsigned int componentCount)
{
    if (!data || !componentSizes)
        return;
    unsigned int record = 0;
    for (unsigned int i = 0; i < componentCount; ++i)
        record += componentSizes[i];
    // A record of zero bytes would never advance done, so the loop below would not end.
    if (record == 0)
        return;
    auto* p = static_cast<unsigned char*>(data);
    unsigned int done = 0;
    while (done < bytes)
    {
        for (unsigned int i = 0; i < componentCount; ++i)
        {
            const unsigned int size = componentSizes[i];
            // Comparing with the remainder avoids overflow in done + size. Sizes 4 and 2 over 9
            // bytes swap 4, then 2, and leave the last 3 as they are.
            if (size > bytes - done)
                return;
            if (size == 2 || size == 4 || size == 8)
                std::reverse(p, p + size);
            p += size;
            done += size;
        }
    }
}
