#pragma once
// A list of pixel rectangles drawn with one texturing property straight onto
// the target: each rectangle has a pixel top and left (negative values count
// from the bottom and right edges), a size, the texel of its top-left
// corner and a colour. Loadable from scene files.
#include <cstdint>

#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"

class NiScreenTexture : public NiObject
{
    NiDeclareRTTI

        public : struct ScreenRect
    {
        std::int16_t m_sPixTop = 0;
        std::int16_t m_sPixLeft = 0;
        std::uint16_t m_usPixWidth = 0;
        std::uint16_t m_usPixHeight = 0;
        std::uint16_t m_usTexTop = 0;
        std::uint16_t m_usTexLeft = 0;
        NiColorA m_kColor = NiColorA(0.0f, 0.0f, 0.0f, 0.0f);

        bool operator==(const ScreenRect& other) const;
    };

    explicit NiScreenTexture(NiTexturingProperty* property = nullptr) : m_spTexProp(property) {}
    // Asks the current renderer to forget this screen texture.
    ~NiScreenTexture() override;

    static NiObject* CreateObject(const NiMemObject* owner);

    // The capacity doubles (from 1) when full; false when it cannot grow.
    bool AddRectangle(const ScreenRect& rect);
    std::uint32_t GetNumScreenRects() const { return m_uiCount; }
    const ScreenRect& GetScreenRect(std::uint32_t i) const { return m_pkRects[i]; }
    NiTexturingProperty* GetTexturingProperty() const { return m_spTexProp; }
    void SetTexturingProperty(NiTexturingProperty* property) { m_spTexProp = property; }

    // Record: rectangle count, each rectangle's six integers and colour,
    // the texturing property's link.
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;
    NiObject* CreateClone(NiCloningProcess& process) override;

protected:
    void CopyMembers(NiScreenTexture* clone, NiCloningProcess& process);

private:
    ScreenRect* m_pkRects = nullptr;
    std::uint32_t m_uiCapacity = 0;
    std::uint32_t m_uiCount = 0;
    NiTexturingPropertyPtr m_spTexProp;
};

NiSmartPointer(NiScreenTexture);
