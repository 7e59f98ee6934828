#pragma once
// The abstract byte stream the NIF stream reads and writes through. The read
// and write functions it holds either pass bytes through or swap the byte
// order of each component of what passes (SetEndianSwap chooses).
#include <cstdint>
#include <cstring>

#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiBinaryStream;

// (stream, buffer, bytes, component sizes, component count) -> bytes moved.
using NiBinaryStreamReadFunc = unsigned int (*)(NiBinaryStream*, void*, unsigned int, const unsigned int*,
                                                unsigned int);
using NiBinaryStreamWriteFunc = unsigned int (*)(NiBinaryStream*, const void*, unsigned int, const unsigned int*,
                                                 unsigned int);

class NiBinaryStream : public NiMemObject
{
public:
    NiBinaryStream() = default;
    virtual ~NiBinaryStream() = default;
    NiBinaryStream(const NiBinaryStream&) = delete;
    NiBinaryStream& operator=(const NiBinaryStream&) = delete;

    // Whether the stream is usable.
    virtual explicit operator bool() const = 0;
    virtual void Seek(int delta) = 0;
    virtual unsigned int GetPosition() const { return m_uiAbsoluteCurrentPos; }
    virtual void SetEndianSwap(bool swap) = 0;

    // Reads or writes through the installed function and advances the
    // position by the bytes moved. The data is a sequence of records of
    // componentCount components of the given sizes; with swapping on, each
    // component of 2, 4 or 8 bytes has its bytes reversed.
    unsigned int Read(void* buffer, unsigned int bytes, const unsigned int* componentSizes,
                      unsigned int componentCount);
    unsigned int Write(const void* buffer, unsigned int bytes, const unsigned int* componentSizes,
                       unsigned int componentCount);
    // Plain bytes (one-byte components: never swapped).
    unsigned int Read(void* buffer, unsigned int bytes);
    unsigned int Write(const void* buffer, unsigned int bytes);

    // One line: stops at a line feed (not stored), at the end of the data or
    // when max - 1 characters are stored; carriage returns are dropped. The
    // buffer is always terminated (max must be at least 1). Answers the bytes
    // read, line feed and carriage returns included.
    unsigned int GetLine(char* buffer, unsigned int max);
    // Writes the characters of text (not its terminator); answers how many
    // were written.
    unsigned int PutS(const char* text);

    static bool GetEndianMatchHint() { return ms_bEndianMatchHint; }

    // Reverses the components of each record in place (see Read). Stops
    // before a component that would run past bytes.
    static void DoByteSwap(void* data, unsigned int bytes, const unsigned int* componentSizes,
                           unsigned int componentCount);

protected:
    static constexpr unsigned int SMALL_SWAP_BYTES = 64;
    // The swapping read and write of a stream whose raw transfer is
    // transfer(stream, buffer, bytes): reads swap the bytes they delivered in
    // place; writes swap a copy, so the caller's data stays as it was.
    template <class STREAM, class TRANSFER>
    static unsigned int ReadSwapped(NiBinaryStream* s, void* buffer, unsigned int bytes,
                                    const unsigned int* componentSizes, unsigned int componentCount,
                                    TRANSFER transfer)
    {
        if (bytes == 0)
            return 0;
        const unsigned int n = transfer(static_cast<STREAM*>(s), buffer, bytes);
        DoByteSwap(buffer, bytes, componentSizes, componentCount);
        return n;
    }
    template <class STREAM, class TRANSFER>
    static unsigned int WriteSwapped(NiBinaryStream* s, const void* buffer, unsigned int bytes,
                                     const unsigned int* componentSizes, unsigned int componentCount,
                                     TRANSFER transfer)
    {
        if (bytes == 0 || !buffer)
            return 0;
        // Most writes are one value: their swapped copy stays on the stack,
        // as an allocation per value would cost more than the write and
        // slow down as the heap fills.
        alignas(32) unsigned char local[SMALL_SWAP_BYTES];
        void* temp = bytes <= SMALL_SWAP_BYTES ? local : _NiMalloc(bytes, 32, s);
        if (!temp)
            return 0;
        std::memcpy(temp, buffer, bytes);
        DoByteSwap(temp, bytes, componentSizes, componentCount);
        const unsigned int n = transfer(static_cast<STREAM*>(s), temp, bytes);
        if (temp != local)
            _NiFree(temp);
        return n;
    }

    unsigned int m_uiAbsoluteCurrentPos = 0;
    NiBinaryStreamReadFunc m_pfnRead = nullptr;
    NiBinaryStreamWriteFunc m_pfnWrite = nullptr;

    static bool ms_bEndianMatchHint;
};
