#pragma once
// A read-only stream over a block of memory somebody else owns: the loaded
// presentation and font files reach their readers through it. The stream
// finds the host's byte order itself; its contents are little-endian until
// declared otherwise, and the endian-aware reads reverse each value when the
// two orders differ.
//
// Every read stays inside the block: a read that would not fit copies
// nothing, answers 0 and leaves the position where it was, so a reader of a
// truncated file sees the short count instead of foreign memory. Writes do
// nothing.
#include "ui/loader/VZLoader_Stream.h"

namespace Vuzor
{

class CMemoryInputStream : public IStream
{
public:
    CMemoryInputStream(const void* data, long size);
    ~CMemoryInputStream() override {}

    // A new block, read from its start; the declared byte order stays.
    void Open(const void* data, long size);
    void Close() {}
    bool IsOpen() const { return m_pData != nullptr; }
    // Copies count bytes and answers 0 when they fit the destination;
    // otherwise copies nothing and answers -1.
    static int Memcpy(void* destination, unsigned long destinationSize, const void* source,
                      unsigned long count);

    long Read(void* buffer, long length) override;
    long Write(const void*, long) override { return 0; }
    // Not clamped: a position outside the block only makes reads fail. An
    // unknown origin, or an offset that would overflow, leaves it as it is.
    long Seek(ESeekPosition origin, long offset) override;
    long GetCurrentPosition() override { return m_lPosition; }
    void SetBigEndian(bool bigEndian) override { m_bBigEndian = bigEndian; }
    bool IsBigEndian() override { return m_bBigEndian; }
    long ReadWithEndian(void* value, long size) override;
    long ReadArrayWithEndian(void* values, long elementSize, long count) override;
    long WriteWithEndian(const void* value, long size) override;
    long WriteArrayWithEndian(const void* values, long elementSize, long count) override;

private:
    // count values of elementSize bytes through move (the virtual Read or
    // Write): in one call when the orders match, otherwise one call per
    // byte, from each value's last byte to its first.
    template <class Byte, class Move> long Transfer(Byte* bytes, long elementSize, long count, Move move);

    const void* m_pData;
    long m_lSize;
    long m_lPosition;
    bool m_bBigEndian;
    bool m_bHostBigEndian;
};

} // namespace Vuzor
