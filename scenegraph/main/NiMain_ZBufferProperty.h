#pragma once
// The z-buffer property: bit 0 depth test on, bit 1 depth write on, bits
// 2-5 the test function (0-7, numbered like the alpha test's). The field can
// hold 8-15, which no function has: it is clamped to 7 wherever it enters,
// so the renderer's 8-entry table is never overrun.
#include <cstdint>

#include "scenegraph/main/NiMain_SimpleProperty.h"

class NiZBufferProperty : public NiTFlagProperty<NiZBufferProperty, NiProperty::ZBUFFER, 15, 0x0003, 0x003F>
{
    NiDeclareRTTI friend class NiTSimpleProperty<NiZBufferProperty, NiProperty::ZBUFFER>;

public:
    static constexpr std::uint16_t ZBUFFERTEST_MASK = 0x0001;
    static constexpr std::uint16_t ZBUFFERWRITE_MASK = 0x0002;
    static constexpr std::uint16_t TESTFUNCTION_MASK = 0x003C;
    static constexpr unsigned int TESTFUNCTION_POS = 2;

    NiZBufferProperty() = default;
    ~NiZBufferProperty() override = default;

    // A test function above 7 becomes 7.
    void SetFlags(std::uint16_t flags)
    {
        m_uFlags = ClampField(flags, TESTFUNCTION_MASK, TESTFUNCTION_POS, TEST_MAX - 1);
    }
    bool GetZBufferTest() const { return (m_uFlags & ZBUFFERTEST_MASK) != 0; }
    void SetZBufferTest(bool on) { SetBit(on, ZBUFFERTEST_MASK); }
    bool GetZBufferWrite() const { return (m_uFlags & ZBUFFERWRITE_MASK) != 0; }
    void SetZBufferWrite(bool on) { SetBit(on, ZBUFFERWRITE_MASK); }
    TestFunction GetTestFunction() const
    {
        return TestFunction(GetField(TESTFUNCTION_MASK, TESTFUNCTION_POS));
    }
    void SetTestFunction(TestFunction f)
    {
        SetField(f < TEST_MAX ? f : TEST_MAX - 1, TESTFUNCTION_MASK, TESTFUNCTION_POS);
    }

private:
    void LoadFields(NiStream& stream);
};

NiSmartPointer(NiZBufferProperty);
