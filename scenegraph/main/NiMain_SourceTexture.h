#pragma once
// A texture made from pixels in memory or from an image file that a scene
// file names. A texture from a file first looks in the loading stream's
// texture palette for a texture of that name and, when one is known, gives
// its place in the scene to it; otherwise it registers itself under the
// first place where the file exists. Renderer data is made as soon as the
// texture exists (ms_bPreload), and the pixels may then be let go.
//
// Source cube maps and persistent renderer data are type information only:
// nothing makes them, and a scene file's persistent-data records are
// skipped, so links to them come out null.
#include <cstdint>

#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/main/NiMain_Texture.h"

class NiPersistentSrcTextureRendererData : public NiObject
{
    NiDeclareRTTI

        public : ~NiPersistentSrcTextureRendererData() override = default;
    std::uint32_t GetWidth() const { return m_uiWidth; }
    std::uint32_t GetHeight() const { return m_uiHeight; }

protected:
    NiPersistentSrcTextureRendererData() = default;

    std::uint32_t m_uiWidth = 0;
    std::uint32_t m_uiHeight = 0;
};

NiSmartPointer(NiPersistentSrcTextureRendererData);

class NiSourceTexture : public NiTexture
{
    NiDeclareRTTI

        public : ~NiSourceTexture() override;

    // A texture of the pixels; with ms_bPreload its renderer data is made at
    // once, and when that fails the texture is destroyed and null returned.
    static NiSourceTexture* Create(const NiMemObject* owner, NiPixelData* pixels,
                                   const FormatPrefs& prefs = ms_kDefaultPrefs);
    // The stream's factory: no names, no pixels, static.
    static NiObject* CreateObject(const NiMemObject* owner);

    // The renderer data's size when there is some, else level 0 of the
    // persistent data or of the pixels, else 0.
    std::uint32_t GetWidth() const override;
    std::uint32_t GetHeight() const override;

    // Without pixels or persistent data, the image file named by the
    // platform file name read through the image converter.
    virtual void LoadPixelDataFromFile();
    virtual void DestroyAppPixelData();
    // Asks the current renderer (when there is one) for renderer data;
    // false when it cannot make it. Lets the pixels go afterwards when the
    // texture is static and ms_bDestroyAppData is set.
    virtual bool CreateRendererData();

    const NiFixedString& GetFilename() const { return m_kFilename; }
    const NiFixedString& GetPlatformSpecificFilename() const { return m_kPlatformFilename; }
    NiPixelData* GetSourcePixelData() const { return m_spSrcPixelData; }
    NiPersistentSrcTextureRendererData* GetPersistentSourceRendererData() const
    {
        return m_spPersistentSrcRendererData;
    }
    bool GetStatic() const { return m_bStatic; }
    void SetStatic(bool isStatic) { m_bStatic = isStatic; }
    bool GetLoadDirectToRendererHint() const { return m_bLoadDirectToRendererHint; }
    bool GetPersistent() const { return m_bSrcRendererDataIsPersistent; }

    // Record after the named-object part: external flag; file name (from
    // 10.0.1.4 always, before only for external textures; an index into the
    // string table from 20.1.0.1, a counted string before); before 10.0.1.4
    // for internal textures a has-data flag; the pixel-data link (from
    // 10.0.1.4 always, before when the has-data flag is set); pixel layout,
    // mipmap mode and alpha format; static flag; from 10.1.0.103 a second
    // flag; from 20.2.0.4 the persistent flag.
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

    static bool ms_bPreload;
    static bool ms_bDestroyAppData;
    static const FormatPrefs ms_kDefaultPrefs;

protected:
    NiSourceTexture() = default;

    // External texture: the first place the search path gives for the
    // platform file name that the stream's palette knows takes this
    // texture's place; else this texture is registered under the first
    // place where the file exists.
    void FindExternal(NiStream& stream);
    // Level 0's width (or height) of what answers first: renderer data,
    // persistent data, pixels.
    std::uint32_t GetSize(bool width) const;

    NiFixedString m_kFilename;
    NiFixedString m_kPlatformFilename;
    NiPersistentSrcTextureRendererDataPtr m_spPersistentSrcRendererData;
    NiPixelDataPtr m_spSrcPixelData;
    bool m_bStatic = true;
    bool m_bLoadDirectToRendererHint = false;
    bool m_bSrcRendererDataIsPersistent = false;
};

NiSmartPointer(NiSourceTexture);

class NiSourceCubeMap : public NiSourceTexture
{
    NiDeclareRTTI

        public : ~NiSourceCubeMap() override = default;

protected:
    NiSourceCubeMap() = default;
};
