#pragma once
// The alpha property as far as sorting needs it: its flags word, whose bit 0
// turns blending on and whose bit 13 lets a sorter draw the object at once.
// Blend factors, the alpha test and the stream record belong to the
// render-state property classes, which build on this.
#include <cstdint>

#include "scenegraph/main/NiMain_Property.h"

class NiAlphaProperty : public NiProperty
{
    NiDeclareRTTI

public:
    static constexpr std::uint16_t ALPHA_BLEND_MASK = 0x0001;
    static constexpr std::uint16_t NO_SORTER_MASK = 0x2000;
    static constexpr std::uint16_t DEFAULT_FLAGS = 0x00EC;

    NiAlphaProperty() = default;
    ~NiAlphaProperty() override = default;

    int Type() const override { return ALPHA; }
    NiObject* CreateClone(NiCloningProcess& process) override;
    bool IsEqual(NiObject* other) override;

    std::uint16_t GetFlags() const { return m_uFlags; }
    void SetFlags(std::uint16_t flags) { m_uFlags = flags; }
    bool GetAlphaBlending() const { return (m_uFlags & ALPHA_BLEND_MASK) != 0; }
    void SetAlphaBlending(bool on) { SetBit(on, ALPHA_BLEND_MASK); }
    bool GetNoSorter() const { return (m_uFlags & NO_SORTER_MASK) != 0; }
    void SetNoSorter(bool on) { SetBit(on, NO_SORTER_MASK); }

protected:
    void CopyMembers(NiAlphaProperty* clone, NiCloningProcess& process);
    void SetBit(bool on, std::uint16_t mask)
    {
        m_uFlags = static_cast<std::uint16_t>(on ? (m_uFlags | mask) : (m_uFlags & ~mask));
    }

    std::uint16_t m_uFlags = DEFAULT_FLAGS;
};

NiSmartPointer(NiAlphaProperty);
