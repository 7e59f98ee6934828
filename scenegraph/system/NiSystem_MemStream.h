#pragma once
// A byte stream over a block of memory: either a caller's buffer (fixed: it
// never grows and is never freed) or a growable buffer of its own for writing.
#include "scenegraph/system/NiSystem_BinaryStream.h"

class NiMemStream : public NiBinaryStream
{
public:
    static constexpr unsigned int INITIAL_CAPACITY = 1024;

    // Over the caller's data (not copied); reads unless writing is set.
    NiMemStream(const void* data, unsigned int size, bool writing = false);
    // A growable write stream; its first buffer may fail to allocate, in
    // which case the capacity is 0 and the first write allocates.
    NiMemStream();
    ~NiMemStream() override;

    explicit operator bool() const override { return true; }
    // Moves the offset by delta when the result lies in [0, capacity);
    // otherwise nothing changes.
    void Seek(int delta) override;
    void SetEndianSwap(bool swap) override;

    // Makes a growable stream's buffer hold at least `bytes` at once, so
    // that writing that much copies nothing on the way. False (the stream
    // unchanged) for a fixed or given-away stream or when the memory cannot
    // be had.
    bool Reserve(unsigned int bytes);

    // Hands the buffer to the caller, who frees it with _NiFree.
    void* Str();

    unsigned int GetSize() const { return m_uiEnd; }
    unsigned int GetCapacity() const { return m_uiAllocSize; }
    unsigned int GetOffset() const { return m_uiPos; }

private:
    // A buffer of `capacity` bytes holding what was written; false, nothing
    // changed, when it cannot be had.
    bool Grow(unsigned long long capacity);
    unsigned int MemRead(void* buffer, unsigned int bytes);
    unsigned int MemWrite(const void* buffer, unsigned int bytes);

    static unsigned int ReadPlain(NiBinaryStream*, void*, unsigned int, const unsigned int*, unsigned int);
    static unsigned int ReadSwap(NiBinaryStream*, void*, unsigned int, const unsigned int*, unsigned int);
    static unsigned int WritePlain(NiBinaryStream*, const void*, unsigned int, const unsigned int*, unsigned int);
    static unsigned int WriteSwap(NiBinaryStream*, const void*, unsigned int, const unsigned int*, unsigned int);

    unsigned char* m_pBuffer;
    unsigned int m_uiPos;
    unsigned int m_uiEnd;
    unsigned int m_uiAllocSize;
    bool m_bFixed;
    bool m_bGivenAway;
    bool m_bWriting;
};
