#pragma once
// A read-only file on the disc. Reads are served from a 32-byte-aligned
// buffer that is refilled in whole 32-byte blocks; reads larger than the
// buffer go straight to the drive.
#include "scenegraph/system/NiSystem_BinaryStream.h"

namespace pl
{
struct DiscFileInfo;
}

class NiFile : public NiBinaryStream
{
public:
    enum OpenMode
    {
        READ_ONLY = 0,
        WRITE_ONLY = 1,
    };

    using FileCreateFunc = NiFile* (*)(const char* path, OpenMode mode, unsigned int bufferSize);
    using FileAccessFunc = bool (*)(const char* path, OpenMode mode);

    static constexpr unsigned int DEFAULT_BUFFER_SIZE = 1024;
    static constexpr unsigned int BLOCK = 32;

    NiFile(const char* path, OpenMode mode, unsigned int bufferSize);
    ~NiFile() override;

    // Through the installed create function; null only when nothing could be
    // made. Callers test the result's conversion to bool.
    static NiFile* GetFile(const char* path, OpenMode mode, unsigned int bufferSize);
    // Whether the path can be opened in the mode.
    static bool Access(const char* path, OpenMode mode);
    static NiFile* DefaultFileCreateFunc(const char* path, OpenMode mode, unsigned int bufferSize);
    static bool DefaultFileAccessFunc(const char* path, OpenMode mode);

    explicit operator bool() const override { return m_bGood; }
    void Seek(int delta) override { Seek(delta, ms_iSeekCur); }
    void SetEndianSwap(bool swap) override;
    // whence 0: from the start, 1: from the current place, 2: from the end.
    // The target is kept within [0, file length].
    virtual void Seek(int offset, int whence);

    unsigned int GetFileSize() const { return m_uiFileLength; }
    unsigned int GetBufferSize() const { return m_uiBufferAllocSize; }

    static FileCreateFunc ms_pfnFileCreateFunc;
    static FileAccessFunc ms_pfnFileAccessFunc;
    static const int ms_iSeekSet = 0;
    static const int ms_iSeekCur = 1;
    static const int ms_iSeekEnd = 2;

private:
    unsigned int FileRead(void* buffer, unsigned int bytes);
    unsigned int FileWrite(const void* buffer, unsigned int bytes);
    // One transfer from the drive at the next read offset, clipped to the
    // file; answers the bytes it delivered (0 on any drive failure).
    unsigned int DiskRead(void* destination, unsigned int bytes);
    // Refills the buffer at the next read offset.
    void Refill();

    static unsigned int ReadPlain(NiBinaryStream*, void*, unsigned int, const unsigned int*, unsigned int);
    static unsigned int ReadSwap(NiBinaryStream*, void*, unsigned int, const unsigned int*, unsigned int);
    static unsigned int WritePlain(NiBinaryStream*, const void*, unsigned int, const unsigned int*, unsigned int);
    static unsigned int WriteSwap(NiBinaryStream*, const void*, unsigned int, const unsigned int*, unsigned int);

    unsigned int m_uiBufferAllocSize = 0;
    unsigned int m_uiBufferReadSize = 0;
    unsigned int m_uiPos = 0;
    unsigned char* m_pBuffer = nullptr;
    unsigned int m_uiNextReadOffset = 0;
    unsigned int m_uiFileLength = 0;
    pl::DiscFileInfo* m_pFileInfo = nullptr;
    OpenMode m_eMode = READ_ONLY;
    bool m_bGood = false;
};
