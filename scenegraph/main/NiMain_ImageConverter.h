#pragma once
// The process-wide image converter: reads image files into pixel data and
// converts pixel data between formats. The base converter reads NIF image
// files (an NIF whose single top-level object is pixel data) and converts
// only between equal formats, by copying.
//
// File names of textures can be made platform-specific by placing a
// platform sub-directory between their directory and file name; nothing in
// this system sets one, so names stay as they are.
#include <cstdint>

#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"

class NiFile;

class NiImageReader : public NiMemObject
{
public:
    virtual ~NiImageReader() = default;
    // The extension includes its dot.
    virtual bool CanReadFile(const char* extension) const = 0;
    virtual NiPixelData* ReadFile(NiFile& file, NiPixelData* destination) = 0;
    virtual bool ReadHeader(NiFile& file, std::uint32_t& width, std::uint32_t& height, NiPixelFormat& format,
                            bool& mipmapped, std::uint32_t& faces) = 0;

protected:
    NiCriticalSection m_kReadCriticalSection;
};

class NiNIFImageReader : public NiImageReader
{
public:
    NiNIFImageReader();
    ~NiNIFImageReader() override = default;

    // ".nif" in any case.
    bool CanReadFile(const char* extension) const override;
    // The file's only top-level object when it is pixel data; null when the
    // file does not load (truncated or corrupt) or holds anything else. The
    // result stays held by the reader's stream until its next read.
    NiPixelData* ReadFile(NiFile& file, NiPixelData* destination) override;
    // Reads the whole file and reports level 0's size, the format, whether
    // there is more than one level, and the faces.
    bool ReadHeader(NiFile& file, std::uint32_t& width, std::uint32_t& height, NiPixelFormat& format,
                    bool& mipmapped, std::uint32_t& faces) override;

private:
    NiStream m_kStream;
};

class NiImageConverter : public NiRefObject
{
public:
    NiImageConverter() = default;
    // Frees the platform sub-directory (it is class-wide).
    ~NiImageConverter() override;

    static NiImageConverter* GetImageConverter() { return ms_spConverter; }
    static void SetImageConverter(NiImageConverter* converter) { ms_spConverter = converter; }
    static void _SDMInit(const NiMemObject* owner);
    static void _SDMShutdown();
    // out becomes in, or with a platform sub-directory set, in with that
    // directory (its first 255 characters) placed before the file name; a
    // path that would not fit PLATFORM_PATH_SIZE stays as it was.
    static constexpr unsigned int PLATFORM_PATH_SIZE = 260;
    static void ConvertFilenameToPlatformSpecific(const NiFixedString& in, NiFixedString& out);

    // False with the out-parameters untouched when the file cannot be read.
    virtual bool ReadImageFileInfo(const char* path, NiPixelFormat& format, bool& mipmapped,
                                   std::uint32_t& width, std::uint32_t& height, std::uint32_t& faces);
    // Null when the file cannot be read; the destination is not used.
    virtual NiPixelData* ReadImageFile(const char* path, NiPixelData* destination);
    // Equal formats only.
    virtual bool CanConvertPixelData(const NiPixelFormat& source, const NiPixelFormat& destination) const;
    // A copy (into the destination when it has the layout, else new); null
    // between different formats.
    virtual NiPixelData* ConvertPixelData(const NiPixelData& source, const NiPixelFormat& format,
                                          NiPixelData* destination, bool mipmap);

protected:
    // Levels first to end - 1 of every face, each only where the
    // destination level is large enough; then the source's palette,
    // assigned into the destination's or copied into a new one.
    static void CopyLevels(NiPixelData& destination, const NiPixelData& source, std::uint32_t first,
                           std::uint32_t end, std::uint32_t faces);
    static void CopyPalette(NiPixelData& destination, const NiPalette* palette);

    // The file opened for the reader when it takes the path's extension.
    NiFile* OpenFor(const char* path);
    // The file opened for reading image data, or null when it cannot be.
    static NiFile* OpenImageFile(const char* path);

    NiNIFImageReader m_kReader;

    static NiPointer<NiImageConverter> ms_spConverter;

public:
    // From the scene-graph allocator; null when none is set.
    static char* ms_pcPlatformSubDir;
};

NiSmartPointer(NiImageConverter);
