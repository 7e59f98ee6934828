#pragma once
// The UI runtime's abstract byte stream. Presentation and font files reach
// the runtime through it; a stream declares the byte order of its contents
// and its endian-aware reads reverse each value when that order differs from
// the host's. CMemoryInputStream (VZLoader_MemoryInputStream.h) is its
// implementation.
namespace Vuzor
{

class IStream
{
public:
    enum ESeekPosition : int
    {
        ESEEK_BEGIN = 1,
        ESEEK_CURRENT = 2,
        ESEEK_END = 3,
    };

    virtual ~IStream() {}
    virtual long Read(void* buffer, long length) = 0;
    virtual long Write(const void* buffer, long length) = 0;
    virtual long Seek(ESeekPosition origin, long offset) = 0;
    virtual long GetCurrentPosition() = 0;
    virtual void SetBigEndian(bool bigEndian) = 0;
    virtual bool IsBigEndian() = 0;
    virtual long ReadWithEndian(void* value, long size) = 0;
    virtual long ReadArrayWithEndian(void* values, long elementSize, long count) = 0;
    virtual long WriteWithEndian(const void* value, long size) = 0;
    virtual long WriteArrayWithEndian(const void* values, long elementSize, long count) = 0;
};

} // namespace Vuzor
