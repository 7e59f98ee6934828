#pragma once
// The base of every texture: format preferences, the renderer's data for it
// (owned) and a place in the process-wide list of living textures, which a
// texture joins when it is made and leaves when it is destroyed.
#include <cstdint>

#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_ObjectNET.h"
#include "scenegraph/main/NiMain_PixelData.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"

class NiTexture : public NiObjectNET
{
    NiDeclareRTTI

public:
    // How the renderer should store the pixels.
    struct FormatPrefs
    {
        enum PixelLayout : std::uint32_t
        {
            PALETTIZED = 0,
            HIGH_COLOR_16 = 1,
            TRUE_COLOR_32 = 2,
            COMPRESSED = 3,
            BUMPMAP = 4,
            PIX_DEFAULT = 6,
        };
        std::uint32_t m_ePixelLayout = PIX_DEFAULT;
        std::uint32_t m_eAlphaFmt = 3;
        std::uint32_t m_eMipMapped = 2;

        bool operator==(const FormatPrefs&) const = default;
    };

    // What a renderer keeps for one texture; deleted by the texture through
    // its virtual destructor, not through its reference count.
    class RendererData : public NiObject
    {
        NiDeclareRTTI

    public:
        // Becomes the texture's renderer data (replacing what it held).
        explicit RendererData(NiTexture* texture = nullptr);
        ~RendererData() override = default;

        NiTexture* GetTexture() const { return m_pkTexture; }
        std::uint32_t GetWidth() const { return m_uiWidth; }
        std::uint32_t GetHeight() const { return m_uiHeight; }

        // Why renderer data could not be made; failures have bit 31 set.
        enum CreationFailure : std::uint32_t
        {
            STARTUP = 0x80000000u,
            NO_MATCHING_FORMAT = 0x80000001u,
            CANNOT_CONVERT = 0x80000003u,
            CONVERSION_FAILED = 0x80000004u,
            NO_PIXELS_OR_BAD_SIZE = 0x80000005u,
        };
        static constexpr unsigned int REPLACEMENT_SLOTS = 10;
        using FailureCallback = NiPixelData* (*)(const NiMemObject* owner, CreationFailure failure);

        // RGBA32 as the replacement format and the magenta image made.
        static void _SDMInit(const NiMemObject* owner);
        static void _SDMShutdown();
        // Null unless bit 31 of the failure is set; otherwise what the
        // failure callback answers (the default one when none is set). The
        // flag is not looked at.
        static NiPixelData* GetReplacementData(NiTexture* texture, CreationFailure failure, bool = false);
        // Every failure gets the one plain magenta 32 x 32 image of slot 0.
        static NiPixelData* DefaultTextureFailureCallback(const NiMemObject* owner, CreationFailure failure);
        // A 32 x 32 image per face: colour a in the top-left and bottom-right
        // 16 x 16 quarters, b elsewhere: each channel times 255, cut to its
        // component's width at its bit position, stored low byte first.
        static NiPixelData* MakeDataFromColors(const NiMemObject* owner, const NiColorA& a, const NiColorA& b,
                                               const NiPixelFormat& format, std::uint32_t faces);

        static NiPixelDataPtr ms_aspReplacementData[REPLACEMENT_SLOTS];
        static NiPixelFormat ms_kReplacementFormat;
        static FailureCallback ms_pfnTextureFailureCallback;

    protected:
        NiTexture* m_pkTexture;
        std::uint32_t m_uiWidth = 0;
        std::uint32_t m_uiHeight = 0;
    };

    // Deletes the renderer data, then leaves the texture list under its lock.
    ~NiTexture() override;

    virtual std::uint32_t GetWidth() const = 0;
    virtual std::uint32_t GetHeight() const = 0;
    // The texture owns the data from now on; data held before is deleted.
    virtual void SetRendererData(RendererData* data);
    virtual RendererData* GetRendererData() const { return m_pkRendererData; }

    const FormatPrefs& GetFormatPreferences() const { return m_kFormatPrefs; }
    NiTexture* GetListPrev() const { return m_pkPrev; }
    NiTexture* GetListNext() const { return m_pkNext; }
    // Counts the textures made in this run from 1: the same number for the
    // same texture every run, where its address is not (the host maps its
    // memory anywhere), so what is ordered by texture orders by this.
    std::uint32_t GetSerial() const { return m_uiSerial; }

    static NiTexture* ms_pkHead;
    static NiTexture* ms_pkTail;
    static NiCriticalSection ms_kTextureListCriticalSection;
    static bool ms_bMipmapByDefault;

protected:
    // Appended at the tail of the texture list under its lock.
    NiTexture();

    FormatPrefs m_kFormatPrefs;
    RendererData* m_pkRendererData = nullptr;
    NiTexture* m_pkPrev = nullptr;
    NiTexture* m_pkNext = nullptr;
    std::uint32_t m_uiSerial = 0;
};

NiSmartPointer(NiTexture);
