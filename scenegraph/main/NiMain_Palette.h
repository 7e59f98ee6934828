#pragma once
// The colour table of palettised pixel data. Every living palette sits in a
// process-wide list guarded by its own lock.
// The current renderer is asked for what it needs of a palette when one is
// made or loaded.
// Limitations:
// [ ] renderer data of a palette: no renderer keeps an object of its own for palettes
#include <cstdint>

#include "scenegraph/main/NiMain_Object.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"

class NiPalette : public NiObject
{
    NiDeclareRTTI

        public : struct PaletteEntry
    {
        std::uint8_t m_ucRed = 0;
        std::uint8_t m_ucGreen = 0;
        std::uint8_t m_ucBlue = 0;
        std::uint8_t m_ucAlpha = 0;
    };

    NiPalette(bool alpha, std::uint32_t count, const PaletteEntry* entries);
    NiPalette(const NiPalette& other);
    NiPalette& operator=(const NiPalette& other);
    ~NiPalette() override;

    static NiObject* CreateObject(const NiMemObject* owner);

    PaletteEntry* GetEntries() const { return m_pkPalette; }
    std::uint32_t GetNumEntries() const { return m_uiEntries; }
    bool GetAlpha() const { return m_bAlpha; }
    void SetAlpha(bool alpha) { m_bAlpha = alpha; }
    std::uint32_t GetRevisionID() const { return m_uiRevID; }
    NiPalette* GetListNext() const { return m_pkNext; }

    // Record: alpha flag byte, entry count, the entries as bytes.
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

    static NiPalette* ms_pkHead;
    static NiPalette* ms_pkTail;
    static NiCriticalSection ms_kPaletteListCriticalSection;

protected:
    NiPalette();

private:
    void AddToList();
    // Lets the current renderer (if any) prepare for this palette.
    void AskRenderer();
    // Keeps the entries when the count is already right.
    bool Resize(std::uint32_t count);

    bool m_bAlpha = false;
    std::uint32_t m_uiEntries = 0;
    std::uint32_t m_uiRevID = 1;
    PaletteEntry* m_pkPalette = nullptr;
    NiPalette* m_pkPrev = nullptr;
    NiPalette* m_pkNext = nullptr;
};

NiSmartPointer(NiPalette);
