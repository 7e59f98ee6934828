/*
 * Loads, links, saves and compares textures whose pixels come from memory, from the scene file or
 * from an image file. While streaming, LoadBinary reads the record and settles the name, either
 * giving this texture's place to one the stream knows or registering it. LinkObject then attaches
 * the pixels or the persistent data, and PostLinkObject asks for renderer data once they are in
 * place. Create takes that last step directly. Two static switches steer both ways: ms_bPreload
 * has renderer data made at once, and ms_bDestroyAppData lets the pixels go afterwards.
 */
#include "scenegraph/main/NiMain_SourceTexture.h"

#include <cstring>

#include "scenegraph/main/NiMain_ImageConverter.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/system/NiSystem_File.h"
#include "scenegraph/system/NiSystem_Path.h"

NiImplementRTTI(NiPersistentSrcTextureRendererData, NiObject);
NiImplementRTTI(NiSourceTexture, NiTexture);
NiImplementRTTI(NiSourceCubeMap, NiSourceTexture);

bool NiSourceTexture::ms_bPreload = true;
bool NiSourceTexture::ms_bDestroyAppData = false;
const NiTexture::FormatPrefs NiSourceTexture::ms_kDefaultPrefs;

namespace
{
// Packs the four parts of a version into one integer, so that the constants compare directly with
// a stream's file version.
constexpr std::uint32_t V(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return NiStream::GetVersion(a, b, c, d);
}
// The file name and the data link are always in the record from here on.
constexpr std::uint32_t NAME_AND_LINK_ALWAYS = V(10, 0, 1, 4);
constexpr std::uint32_t NAME_IS_TABLE_INDEX = V(20, 1, 0, 1);
constexpr std::uint32_t SECOND_FLAG_ADDED = V(10, 1, 0, 103);
constexpr std::uint32_t PERSISTENT_FLAG_ADDED = V(20, 2, 0, 4);
// Older files used other numbers for the bump and 4-bit palette layouts.
constexpr std::uint32_t LAYOUT_4_RENUMBERED = V(3, 3, 0, 12);
constexpr std::uint32_t LAYOUT_5_RENUMBERED = V(5, 0, 0, 0);
constexpr unsigned int SEARCH_BUFFER = 1024;
} // namespace

NiSourceTexture::~NiSourceTexture()
{
    m_spSrcPixelData = nullptr;
    m_spPersistentSrcRendererData = nullptr;
}

NiSourceTexture* NiSourceTexture::Create(const NiMemObject* owner, NiPixelData* pixels,
                                         const FormatPrefs& prefs)
{
    auto* texture = new (owner) NiSourceTexture();
    if (!texture)
        return nullptr;
    texture->m_kFormatPrefs = prefs;
    // Set before the renderer is asked, because CreateRendererData passes it nothing but the
    // texture. Without a renderer that call succeeds, and the texture is returned with its pixels.
    texture->m_spSrcPixelData = pixels;
    if (ms_bPreload && !texture->CreateRendererData())
    {
        texture->DeleteThis();
        return nullptr;
    }
    return texture;
}

NiObject* NiSourceTexture::CreateObject(const NiMemObject* owner)
{
    return new (owner) NiSourceTexture();
}

std::uint32_t NiSourceTexture::GetWidth() const
{
    return GetSize(true);
}

std::uint32_t NiSourceTexture::GetHeight() const
{
    return GetSize(false);
}

std::uint32_t NiSourceTexture::GetSize(bool width) const
{
    if (m_pkRendererData)
        return width ? m_pkRendererData->GetWidth() : m_pkRendererData->GetHeight();
    if (m_spPersistentSrcRendererData)
        return width ? m_spPersistentSrcRendererData->GetWidth() : m_spPersistentSrcRendererData->GetHeight();
    // Level 0 is asked for only when the pixel data holds at least one level; empty pixel data
    // gives size 0.
    if (m_spSrcPixelData && m_spSrcPixelData->GetNumMipmapLevels())
        return width ? m_spSrcPixelData->GetWidth(0) : m_spSrcPixelData->GetHeight(0);
    return 0;
}

void NiSourceTexture::LoadPixelDataFromFile()
{
    // Pixels or persistent data already held are not replaced, and a texture without a name has no
    // file to read. When there is no converter the pixels stay null.
    if (!m_kFilename.Exists() || m_kFilename.GetLength() == 0 || m_spSrcPixelData ||
        m_spPersistentSrcRendererData)
        return;
    if (NiImageConverter* converter = NiImageConverter::GetImageConverter())
        m_spSrcPixelData = converter->ReadImageFile(m_kPlatformFilename, nullptr);
}

void NiSourceTexture::DestroyAppPixelData()
{
    m_spSrcPixelData = nullptr;
}

bool NiSourceTexture::CreateRendererData()
{
    if (NiRenderer* renderer = NiRenderer::ms_pkRenderer)
    {
        if (!renderer->CreateSourceTextureRendererData(this))
            return false;
    }
    // The pixels go only when renderer data exists. Without a renderer the function still returns
    // true, but a texture that has no renderer data keeps them, and so does one that is not
    // static.
    if (ms_bDestroyAppData && m_pkRendererData && m_bStatic)
        DestroyAppPixelData();
    return true;
}

// ---------------------------------------------------------------- streaming

void NiSourceTexture::LoadBinary(NiStream& stream)
{
    // Giving this texture's place to another may drop the stream's hold.
    NiSourceTexturePtr self = this;
    NiTexture::LoadBinary(stream);

    const std::uint32_t version = stream.GetFileVersion();
    bool external = false;
    stream.ReadBool(external);
    bool linkRead = false;
    if (version >= NAME_AND_LINK_ALWAYS)
    {
        if (version >= NAME_IS_TABLE_INDEX)
            stream.LoadFixedString(m_kFilename);
        else
            stream.LoadCStringAsFixedString(m_kFilename);
        stream.ReadLinkID();
        linkRead = true;
    }
    else if (external)
    {
        stream.LoadCStringAsFixedString(m_kFilename);
    }
    else
    {
        bool hasData = false;
        stream.ReadBool(hasData);
        if (hasData)
        {
            stream.ReadLinkID();
            linkRead = true;
        }
    }
    stream.Read(m_kFormatPrefs.m_ePixelLayout);
    stream.Read(m_kFormatPrefs.m_eMipMapped);
    stream.Read(m_kFormatPrefs.m_eAlphaFmt);
    stream.ReadBool(m_bStatic);
    if (version >= SECOND_FLAG_ADDED)
        stream.ReadBool(m_bLoadDirectToRendererHint);
    if (version >= PERSISTENT_FLAG_ADDED)
        stream.ReadBool(m_bSrcRendererDataIsPersistent);
    stream.SetNumberOfLinkIDs(linkRead ? 1 : 0);

    // These older records name one source: a file for an external texture, a data link for an
    // internal one. Clearing the other here loses no link, since links are resolved later, in
    // LinkObject.
    if (version < NAME_AND_LINK_ALWAYS)
    {
        if (external)
            m_spSrcPixelData = nullptr;
        else
            m_kFilename = NiFixedString();
        m_spPersistentSrcRendererData = nullptr;
    }
    if (version < LAYOUT_4_RENUMBERED)
    {
        if (m_kFormatPrefs.m_ePixelLayout == FormatPrefs::BUMPMAP)
            m_kFormatPrefs.m_ePixelLayout = FormatPrefs::PIX_DEFAULT;
    }
    else if (version <= LAYOUT_5_RENUMBERED)
    {
        if (m_kFormatPrefs.m_ePixelLayout == 5)
            m_kFormatPrefs.m_ePixelLayout = FormatPrefs::PIX_DEFAULT;
    }
    // A broken record ends here, before the texture can be registered under a name that others
    // look up.
    if (stream.HasReadFailed())
        return;

    if (m_kFilename.Exists() && m_kFilename.GetLength())
        NiImageConverter::ConvertFilenameToPlatformSpecific(m_kFilename, m_kPlatformFilename);
    if (external)
    {
        FindExternal(stream);
    }
    else if (m_kPlatformFilename.Exists() && m_kPlatformFilename.GetLength())
    {
        // An internal texture is looked up under its name as it stands, with no directory search.
        // The first one of a name registers itself, and later ones give their place to it.
        if (NiTexture* found = stream.GetTexture(m_kPlatformFilename, this))
            stream.ChangeObject(found);
        else
            stream.SetTexture(m_kPlatformFilename, this);
    }
}

// Asks the palette about all candidates before it tries the disk, so a known texture wins over an
// earlier directory. If the path gives a/x and then b/x, the palette knows b/x and the file a/x
// exists, b/x is used.
void NiSourceTexture::FindExternal(NiStream& stream)
{
    NiSearchPath* search = stream.GetSearchPath();
    if (!search || !m_kPlatformFilename.Exists())
        return;
    search->SetFilePath(m_kPlatformFilename);
    search->Reset();
    char candidate[SEARCH_BUFFER];
    while (search->GetNextSearchPath(candidate, SEARCH_BUFFER))
    {
        NiTexture* found = stream.GetTexture(candidate, this);
        if (!found)
            continue;
        if (std::strcmp(candidate, m_kPlatformFilename) != 0)
            m_kPlatformFilename = candidate;
        stream.ChangeObject(found);
        return;
    }
    // The first pass used up the candidates, so the search starts over. When no candidate exists
    // on disk either, nothing is registered and the platform file name stays as it was.
    search->Reset();
    while (search->GetNextSearchPath(candidate, SEARCH_BUFFER))
    {
        if (!NiFile::Access(candidate, NiFile::READ_ONLY))
            continue;
        m_kPlatformFilename = candidate;
        stream.SetTexture(candidate, this);
        return;
    }
}

void NiSourceTexture::LinkObject(NiStream& stream)
{
    NiTexture::LinkObject(stream);
    if (!stream.GetNumberOfLinkIDs())
        return;
    NiObject* linked = stream.GetObjectFromLinkID();
    if (stream.GetFileVersion() > V(20, 2, 0, 3) && m_bSrcRendererDataIsPersistent)
    {
        m_spPersistentSrcRendererData = NiDynamicCast<NiPersistentSrcTextureRendererData>(linked);
        m_spSrcPixelData = nullptr;
    }
    else
    {
        m_spSrcPixelData = NiDynamicCast<NiPixelData>(linked);
        m_spPersistentSrcRendererData = nullptr;
    }
}

void NiSourceTexture::PostLinkObject(NiStream& stream)
{
    NiTexture::PostLinkObject(stream);
    if (ms_bPreload)
    {
        // The guard holds the streams' shared cleanup lock until the renderer data has been made.
        // The result is not used: unlike in Create, a texture whose renderer data fails stays in
        // the scene.
        NiCriticalSectionGuard guard(NiStream::ms_kCleanupCriticalSection);
        CreateRendererData();
    }
}

bool NiSourceTexture::RegisterStreamables(NiStream& stream)
{
    if (!NiTexture::RegisterStreamables(stream))
        return false;
    stream.RegisterFixedString(m_kFilename);
    // The data has to be registered along with the texture so that SaveBinary can write a link to
    // it. Persistent data goes first, and pixels are registered only when there is none.
    if (m_spPersistentSrcRendererData)
        m_spPersistentSrcRendererData->RegisterStreamables(stream);
    else if (m_spSrcPixelData)
        m_spSrcPixelData->RegisterStreamables(stream);
    return true;
}

void NiSourceTexture::SaveBinary(NiStream& stream)
{
    NiTexture::SaveBinary(stream);
    // The external flag is worked out from what is held now, not kept from loading. A texture
    // loaded as external that has since read its pixels is saved as internal, with a link to them.
    // The fields follow the newest layout that LoadBinary reads, without version tests.
    stream.WriteBool(!m_spPersistentSrcRendererData && !m_spSrcPixelData);
    stream.SaveFixedString(m_kFilename);
    if (m_bSrcRendererDataIsPersistent)
        stream.SaveLinkID(m_spPersistentSrcRendererData);
    else
        stream.SaveLinkID(m_spSrcPixelData);
    stream.Write(m_kFormatPrefs.m_ePixelLayout);
    stream.Write(m_kFormatPrefs.m_eMipMapped);
    stream.Write(m_kFormatPrefs.m_eAlphaFmt);
    stream.WriteBool(m_bStatic);
    stream.WriteBool(m_bLoadDirectToRendererHint);
    stream.WriteBool(m_bSrcRendererDataIsPersistent);
}

bool NiSourceTexture::IsEqual(NiObject* other)
{
    if (!NiTexture::IsEqual(other))
        return false;
    auto* texture = static_cast<NiSourceTexture*>(other);
    if (texture->m_kFilename != m_kFilename)
        return false;
    // Two nulls match, one null does not, and two objects are compared by content, so separate
    // copies of the same pixels count as equal. The platform file name takes no part in the
    // comparison.
    auto sameObject = [](NiObject* a, NiObject* b) { return a ? (b && a->IsEqual(b)) : !b; };
    if (!sameObject(m_spSrcPixelData, texture->m_spSrcPixelData) ||
        !sameObject(m_spPersistentSrcRendererData, texture->m_spPersistentSrcRendererData))
        return false;
    return m_kFormatPrefs == texture->m_kFormatPrefs && m_bStatic == texture->m_bStatic &&
           m_bLoadDirectToRendererHint == texture->m_bLoadDirectToRendererHint &&
           m_bSrcRendererDataIsPersistent == texture->m_bSrcRendererDataIsPersistent;
}
