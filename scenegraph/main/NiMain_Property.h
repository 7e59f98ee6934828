#pragma once
// The base of the twelve render-state properties and the state that gathers
// one of each type down the scene graph.
//
// Files older than 10.0.1.2 keep one flags word in the base part of every
// property record; the base reads it into the stream and each class takes
// the bits it knows from there.
#include <cstdint>

#include "scenegraph/main/NiMain_ObjectNET.h"

class NiProperty : public NiObjectNET
{
    NiDeclareRTTI

        public : enum PropertyType {
            ALPHA = 0,
            DITHER,
            FOG,
            MATERIAL,
            REND_SPEC,
            SHADE,
            SPECULAR,
            STENCIL,
            TEXTURING,
            VERTEX_COLOR,
            WIREFRAME,
            ZBUFFER,
            MAX_TYPES
        };

    // Comparison functions of the alpha and depth tests.
    enum TestFunction : std::uint16_t
    {
        TEST_ALWAYS = 0,
        TEST_LESS,
        TEST_EQUAL,
        TEST_LESSEQUAL,
        TEST_GREATER,
        TEST_NOTEQUAL,
        TEST_GREATEREQUAL,
        TEST_NEVER,
        TEST_MAX
    };

    // The last version whose records carry the flags word in the base part.
    static constexpr std::uint32_t OLD_FLAGS_BEFORE = 0x0A000102u; // 10.0.1.2
    // Before this version several classes stored their fields as u32s.
    static constexpr std::uint32_t WIDE_FIELDS_BEFORE = 0x14010002u; // 20.1.0.2

    ~NiProperty() override = default;
    // The type index: the slot of a property state this property fills.
    virtual int Type() const = 0;
    // Updates each controller of the chain with the time, in chain order.
    void Update(float time);

    void LoadBinary(NiStream& stream) override;

    // The property the state starts with in the slot of type, from the
    // class's default object (null outside start-up and shut-down).
    static NiProperty* GetDefault(int type);

protected:
    NiProperty() = default;
    // The flags of a record: from an old file, the base part's word masked
    // by oldMask; otherwise the u16 of the class's own record.
    static std::uint16_t LoadFlags(NiStream& stream, std::uint16_t oldMask);
    // Replaces the bits of mask by value shifted to shift (value is cut to
    // the field).
    static std::uint16_t PlaceField(std::uint16_t flags, std::uint32_t value, std::uint16_t mask,
                                    unsigned int shift)
    {
        return static_cast<std::uint16_t>((flags & ~mask) | ((value << shift) & mask));
    }
    // The field of mask, at most maxValue: the renderer's tables stop there.
    static std::uint16_t ClampField(std::uint16_t flags, std::uint16_t mask, unsigned int shift,
                                    unsigned int maxValue)
    {
        const unsigned int v = (flags & mask) >> shift;
        return v > maxValue ? PlaceField(flags, maxValue, mask, shift) : flags;
    }
};

NiSmartPointer(NiProperty);

class NiPropertyState : public NiRefObject
{
public:
    // Each slot takes a reference to its type's default property.
    NiPropertyState();
    NiPropertyState(const NiPropertyState& other);
    NiPropertyState& operator=(const NiPropertyState&) = delete;

    // Null for an index outside 0..MAX_TYPES-1.
    NiProperty* GetProperty(int type) const
    {
        return type >= 0 && type < NiProperty::MAX_TYPES ? static_cast<NiProperty*>(m_aspProps[type])
                                                         : nullptr;
    }
    // Stores the property in the slot of its type.
    void SetProperty(NiProperty* property);

private:
    NiPropertyPtr m_aspProps[NiProperty::MAX_TYPES];
};

NiSmartPointer(NiPropertyState);
