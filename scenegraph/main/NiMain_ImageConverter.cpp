/*
 * Loads images stored as .nif files and copies pixel data between objects of the same format. The
 * converter checks the extension, opens the file, passes it to its reader and deletes it
 * afterwards, whether or not reading worked. The reader loads the file through one stream that it
 * reuses for each call. A single converter is installed by _SDMInit and released by _SDMShutdown,
 * and a shared platform subdirectory can redirect file names.
 */
#include "scenegraph/main/NiMain_ImageConverter.h"

#include <cstring>

#include "scenegraph/system/NiSystem_File.h"
#include "scenegraph/system/NiSystem_Path.h"
#include "scenegraph/system/NiSystem_String.h"

NiPointer<NiImageConverter> NiImageConverter::ms_spConverter;
char* NiImageConverter::ms_pcPlatformSubDir = nullptr;

NiNIFImageReader::NiNIFImageReader() : m_kStream(this) {}

bool NiNIFImageReader::CanReadFile(const char* extension) const
{
    return extension && NiStricmp(extension, ".nif") == 0;
}

// Ignores the destination argument and returns the object the stream created. The next call
// empties the stream, so a caller that keeps the pixels needs its own reference, as ReadHeader
// takes.
NiPixelData* NiNIFImageReader::ReadFile(NiFile& file, NiPixelData*)
{
    // All calls share m_kStream, so loading and picking out the result must not overlap with
    // another read.
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    // Objects from an earlier file would otherwise count towards the single top-level object
    // expected below.
    m_kStream.RemoveAllObjects();
    // A file that does not load whole is no image, whatever it kept.
    if (!m_kStream.Load(&file) || m_kStream.GetTopLevelObjectCount() != 1)
        return nullptr;
    return NiDynamicCast<NiPixelData>(m_kStream.GetTopLevelObjectAt(0));
}

// Loads the entire image to learn its properties; the smart pointer drops its reference on return.
// On failure the output arguments are left unchanged.
bool NiNIFImageReader::ReadHeader(NiFile& file, std::uint32_t& width, std::uint32_t& height,
                                  NiPixelFormat& format, bool& mipmapped, std::uint32_t& faces)
{
    NiPixelDataPtr pixels = ReadFile(file, nullptr);
    if (!pixels)
        return false;
    // Level 0 may be asked for its size only if there is a level; an image without any reports 0
    // by 0.
    const bool levels = pixels->GetNumMipmapLevels() > 0;
    width = levels ? pixels->GetWidth(0) : 0;
    height = levels ? pixels->GetHeight(0) : 0;
    format = pixels->GetPixelFormat();
    mipmapped = pixels->GetNumMipmapLevels() > 1;
    faces = pixels->GetNumFaces();
    return true;
}

NiImageConverter::~NiImageConverter()
{
    _NiFree(ms_pcPlatformSubDir);
    // Cleared because the pointer is static and outlives the object. File names are passed through
    // unchanged from then on.
    ms_pcPlatformSubDir = nullptr;
}

void NiImageConverter::ConvertFilenameToPlatformSpecific(const NiFixedString& in, NiFixedString& out)
{
    if (!ms_pcPlatformSubDir)
    {
        out = in;
        return;
    }
    NiFilename name(in.Exists() ? static_cast<const char*>(in) : "");
    char subDir[NiFilename::FIELD_SIZE];
    std::strncpy(subDir, ms_pcPlatformSubDir, sizeof(subDir) - 1);
    // strncpy adds no terminator when the source fills the space, so the last byte is set by hand.
    // A longer subdirectory is cut to FIELD_SIZE - 1 characters.
    subDir[sizeof(subDir) - 1] = '\0';
    name.SetPlatformSubDir(subDir);
    char path[PLATFORM_PATH_SIZE];
    // If the full path cannot be built, the caller gets the original name back.
    if (name.GetFullPath(path, sizeof(path)))
        out = path;
    else
        out = in;
}

void NiImageConverter::_SDMInit(const NiMemObject* owner)
{
    SetImageConverter(new (owner) NiImageConverter());
}

void NiImageConverter::_SDMShutdown()
{
    ms_spConverter = nullptr;
}

// Returns null for a null path or an extension the reader does not accept, before any file is
// opened. The caller must delete the file it receives.
NiFile* NiImageConverter::OpenFor(const char* path)
{
    if (!path)
        return nullptr;
    NiFilename name(path);
    if (!m_kReader.CanReadFile(name.GetExt()))
        return nullptr;
    return OpenImageFile(path);
}

NiFile* NiImageConverter::OpenImageFile(const char* path)
{
    NiFile* file = NiFile::GetFile(path, NiFile::READ_ONLY, 32768);
    // A file object can exist without being usable. Deleting it here lets callers test for null
    // alone.
    if (file && !*file)
    {
        delete file;
        file = nullptr;
    }
    return file;
}

bool NiImageConverter::ReadImageFileInfo(const char* path, NiPixelFormat& format, bool& mipmapped,
                                         std::uint32_t& width, std::uint32_t& height, std::uint32_t& faces)
{
    NiFile* file = OpenFor(path);
    if (!file)
        return false;
    const bool ok = m_kReader.ReadHeader(*file, width, height, format, mipmapped, faces);
    delete file;
    return ok;
}

NiPixelData* NiImageConverter::ReadImageFile(const char* path, NiPixelData* destination)
{
    NiFile* file = OpenFor(path);
    if (!file)
        return nullptr;
    NiPixelData* pixels = m_kReader.ReadFile(*file, destination);
    delete file;
    return pixels;
}

bool NiImageConverter::CanConvertPixelData(const NiPixelFormat& source,
                                           const NiPixelFormat& destination) const
{
    return source == destination;
}

// The caller must use the returned pointer, which may be a new object even when a destination was
// given. That happens if the destination differs in format or size, or has more levels than the
// source; it is then left untouched. Differing source and requested formats give null.
NiPixelData* NiImageConverter::ConvertPixelData(const NiPixelData& source, const NiPixelFormat& format,
                                                NiPixelData* destination, bool)
{
    if (source.GetPixelFormat() != format)
        return nullptr;
    if (!destination)
        return new (&source) NiPixelData(source);
    if (destination == &source)
        return destination;
    const std::uint32_t levels = destination->GetNumMipmapLevels();
    // The destination may have fewer levels than the source: with 3 against 9, levels 0 to 2 are
    // copied.
    if (destination->GetPixelFormat() == format && levels && source.GetNumMipmapLevels() &&
        destination->GetWidth(0) == source.GetWidth(0) && destination->GetHeight(0) == source.GetHeight(0) &&
        levels <= source.GetNumMipmapLevels())
    {
        CopyLevels(*destination, source, 0, levels, 1);
        CopyPalette(*destination, source.GetPalette());
        return destination;
    }
    return new (&source) NiPixelData(source);
}

// The end level is not included. A level whose destination is smaller than the source is skipped,
// since the copy uses the source's size.
void NiImageConverter::CopyLevels(NiPixelData& destination, const NiPixelData& source, std::uint32_t first,
                                  std::uint32_t end, std::uint32_t faces)
{
    for (std::uint32_t face = 0; face < faces; ++face)
        for (std::uint32_t l = first; l < end; ++l)
            if (destination.GetSizeInBytes(l) >= source.GetSizeInBytes(l))
                std::memcpy(destination.GetPixels(l, face), source.GetPixels(l, face),
                            source.GetSizeInBytes(l));
}

void NiImageConverter::CopyPalette(NiPixelData& destination, const NiPalette* palette)
{
    if (!palette)
        return;
    // An existing palette object is kept and its contents overwritten; a new one is made only when
    // there is none. Without a source palette the destination keeps what it had.
    if (destination.GetPalette())
        *destination.GetPalette() = *palette;
    else
        destination.SetPalette(new (&destination) NiPalette(*palette));
}
