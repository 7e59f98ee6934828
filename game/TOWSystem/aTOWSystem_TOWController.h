#pragma once
// The tug-of-war input controllers: a contest's manager lists the input
// actions it reads with addInput, and each frame the participant's avatar
// controller writes their values, or raises the input-override flag to say
// that it reads no input and the contest should decide for it.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aTOWController
{
public:
    void setInputOverride() { m_inputOverride = true; }
    // The flag, which reading clears.
    bool getInputOverride()
    {
        const bool value = m_inputOverride;
        m_inputOverride = false;
        return value;
    }

private:
    bool m_inputOverride = false;
};

class aTOWController_Button : public aTOWController
{
public:
    struct tButtonValue
    {
        kToken inputAction;
        bool active = false;
        bool triggered = false;
        bool released = false;
    };

    bool addInput(const kToken& inputAction) { return m_values.add(tButtonValue{inputAction}); }
    ktArray<tButtonValue>& getValues() { return m_values; }

private:
    ktArray<tButtonValue> m_values;
};

class aTOWController_Analog : public aTOWController
{
public:
    struct tAnalogValue
    {
        kToken inputAction;
        float value = 0.0f;
    };

    bool addInput(const kToken& inputAction) { return m_values.add(tAnalogValue{inputAction}); }
    ktArray<tAnalogValue>& getValues() { return m_values; }

private:
    ktArray<tAnalogValue> m_values;
};
