#pragma once
// Input actions: the nodes of the small trees that turn one controller's
// state into the four answers of a named action, renewed once per frame:
// triggered (became active this frame), active (held), released (stopped
// this frame) and a value. Leaves read one key, button, trigger, axis,
// recognised motion or orientation component; composites join two trees
// (both, either, sum); wrappers scale, compare with a threshold, force the
// active state, or hold back an input that was already held when the action
// started or was reset (the root of every named action).
//
// A node owns the sub-actions handed to it and lives on the heap that holds
// the controller mapping that built it.
#include "engine/InputSystem/kInputSystem_Controller.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_AutoPtr.h"

class aInputAction : public kPooledObject
{
public:
    virtual ~aInputAction() = default;
    // Back to the state the node had when it was built.
    virtual void initialiseToDefaultState() = 0;
    // Counts as held without any press.
    virtual bool isAlwaysActive() const { return false; }
    // Reads the controller (or ticks the sub-actions) and renews the answers.
    virtual void tick(kInputController& controller) = 0;
    virtual bool isInputTriggered() const = 0;
    virtual bool isInputActive() const = 0;
    virtual bool isInputReleased() const = 0;
    virtual float getInputValue() const = 0;
    // The value is continuous rather than 0 or 1.
    virtual bool isAnalog() const = 0;
};

// The three flags of a pressable input as one frame read them.
struct tInputPressState
{
    bool triggered = false;
    bool active = false;
    bool released = false;

    void clear() { *this = tInputPressState(); }
};

// A leaf that is pressed and let go: its three flags as the last tick read
// them; the value is 1.0 while held unless the class reads one.
class aPressInputAction : public aInputAction
{
public:
    void initialiseToDefaultState() override { m_state.clear(); }
    bool isInputTriggered() const override { return m_state.triggered; }
    bool isInputActive() const override { return m_state.active; }
    bool isInputReleased() const override { return m_state.released; }
    float getInputValue() const override { return m_state.active ? 1.0f : 0.0f; }
    bool isAnalog() const override { return false; }

protected:
    tInputPressState m_state;
};

class aKey : public aPressInputAction
{
public:
    explicit aKey(kKeyCode key) : m_key(key) {}
    void tick(kInputController& controller) override;

private:
    kKeyCode m_key;
};

class aDigitalButton : public aPressInputAction
{
public:
    explicit aDigitalButton(keDigitalButton button) : m_button(button) {}
    void tick(kInputController& controller) override;

private:
    keDigitalButton m_button;
};

// An analog trigger: pressed like a button, with the value it reads.
class aAnalogButton : public aPressInputAction
{
public:
    explicit aAnalogButton(keAnalogButton button) : m_button(button) {}
    void initialiseToDefaultState() override;
    void tick(kInputController& controller) override;
    float getInputValue() const override { return m_value; }
    bool isAnalog() const override { return true; }

private:
    keAnalogButton m_button;
    float m_value = 0.0f;
};

// A stick or mouse axis: held whenever it reports, never triggered.
class aAnalogAxis : public aInputAction
{
public:
    explicit aAnalogAxis(keAnalogAxis axis) : m_axis(axis) {}
    void initialiseToDefaultState() override { m_value = 0.0f; }
    bool isAlwaysActive() const override { return true; }
    void tick(kInputController& controller) override;
    bool isInputTriggered() const override { return false; }
    bool isInputActive() const override { return true; }
    bool isInputReleased() const override { return false; }
    float getInputValue() const override { return m_value; }
    bool isAnalog() const override { return true; }

private:
    keAnalogAxis m_axis;
    float m_value = 0.0f;
};

// A movement the controller recognised: active for the one frame of each
// recognition, released in the frame after the last.
class aInputMotion : public aInputAction
{
public:
    aInputMotion(keAccelerometer accelerometer, keInputMotion motion)
        : m_accelerometer(accelerometer), m_motion(motion)
    {
    }
    void initialiseToDefaultState() override;
    void tick(kInputController& controller) override;
    bool isInputTriggered() const override { return m_triggered; }
    bool isInputActive() const override { return m_triggered; }
    bool isInputReleased() const override { return m_released; }
    float getInputValue() const override { return 0.0f; }
    bool isAnalog() const override { return false; }

private:
    keAccelerometer m_accelerometer;
    keInputMotion m_motion;
    bool m_triggered = false;
    bool m_released = false;
    ktArray<keInputMotion> m_motions; // the frame's list, kept to spare an allocation a frame
};

// One component (0 x, 1 y, 2 z) of the gravity direction an accelerometer
// sees; active while the controller reports one.
class aDeviceOrientation : public aPressInputAction
{
public:
    aDeviceOrientation(keAccelerometer accelerometer, long axis)
        : m_accelerometer(accelerometer), m_axis(axis)
    {
    }
    void initialiseToDefaultState() override;
    void tick(kInputController& controller) override;
    float getInputValue() const override { return m_value; }
    bool isAnalog() const override { return true; }

private:
    keAccelerometer m_accelerometer;
    long m_axis;
    float m_value = 0.0f;
};

// Never fires.
class aNoInputAction : public aInputAction
{
public:
    void initialiseToDefaultState() override {}
    void tick(kInputController&) override {}
    bool isInputTriggered() const override { return false; }
    bool isInputActive() const override { return false; }
    bool isInputReleased() const override { return false; }
    float getInputValue() const override { return 0.0f; }
    bool isAnalog() const override { return false; }
};

// Held whatever the inner action does, so that a comparison above it
// depends on the value alone.
class aAlwaysActiveInputAction : public aInputAction
{
public:
    explicit aAlwaysActiveInputAction(ktAutoPtr<aInputAction>& inner) : m_inner(inner) {}
    void initialiseToDefaultState() override { m_inner->initialiseToDefaultState(); }
    bool isAlwaysActive() const override { return true; }
    void tick(kInputController& controller) override { m_inner->tick(controller); }
    bool isInputTriggered() const override { return false; }
    bool isInputActive() const override { return true; }
    bool isInputReleased() const override { return false; }
    float getInputValue() const override { return m_inner->getInputValue(); }
    bool isAnalog() const override { return m_inner->isAnalog(); }

private:
    ktAutoPtr<aInputAction> m_inner;
};

// The inner action with its value mapped to bias + scale x value.
class aScaleBiasInputAction : public aInputAction
{
public:
    aScaleBiasInputAction(ktAutoPtr<aInputAction>& inner, float scale, float bias)
        : m_inner(inner), m_scale(scale), m_bias(bias)
    {
    }
    void initialiseToDefaultState() override { m_inner->initialiseToDefaultState(); }
    bool isAlwaysActive() const override { return m_inner->isAlwaysActive(); }
    void tick(kInputController& controller) override { m_inner->tick(controller); }
    bool isInputTriggered() const override { return m_inner->isInputTriggered(); }
    bool isInputActive() const override { return m_inner->isInputActive(); }
    bool isInputReleased() const override { return m_inner->isInputReleased(); }
    float getInputValue() const override { return m_bias + m_scale * m_inner->getInputValue(); }
    bool isAnalog() const override { return m_inner->isAnalog(); }

private:
    ktAutoPtr<aInputAction> m_inner;
    float m_scale;
    float m_bias;
};

// The comparisons of aInputCompare. Equality is exact.
struct aInputCompareLess
{
    static bool test(float value, float threshold) { return value < threshold; }
};
struct aInputCompareLessEqual
{
    static bool test(float value, float threshold) { return value <= threshold; }
};
struct aInputCompareEqual
{
    static bool test(float value, float threshold) { return value == threshold; }
};
struct aInputCompareGreater
{
    static bool test(float value, float threshold) { return value > threshold; }
};
struct aInputCompareGreaterEqual
{
    static bool test(float value, float threshold) { return value >= threshold; }
};

// Active while the inner action is active and its value compares with the
// threshold; the value passed on is the inner one.
template <class C> class aInputCompare : public aInputAction
{
public:
    aInputCompare(ktAutoPtr<aInputAction>& inner, float threshold) : m_inner(inner), m_threshold(threshold) {}
    void initialiseToDefaultState() override
    {
        m_inner->initialiseToDefaultState();
        m_wasActive = m_active = false;
        m_value = 0.0f;
    }
    void tick(kInputController& controller) override
    {
        m_inner->tick(controller);
        m_wasActive = m_active;
        m_value = m_inner->getInputValue();
        m_active = m_inner->isInputActive() && C::test(m_value, m_threshold);
    }
    bool isInputTriggered() const override { return m_active && !m_wasActive; }
    bool isInputActive() const override { return m_active; }
    bool isInputReleased() const override { return m_wasActive && !m_active; }
    float getInputValue() const override { return m_value; }
    bool isAnalog() const override { return m_inner->isAnalog(); }

private:
    ktAutoPtr<aInputAction> m_inner;
    float m_threshold;
    bool m_wasActive = false;
    bool m_active = false;
    float m_value = 0.0f;
};

// What the nodes over two sub-actions share: both are owned and ticked,
// first then second.
class aPairInputAction : public aInputAction
{
protected:
    aPairInputAction(ktAutoPtr<aInputAction>& first, ktAutoPtr<aInputAction>& second)
        : m_first(first), m_second(second)
    {
    }
    void initialiseBoth()
    {
        m_first->initialiseToDefaultState();
        m_second->initialiseToDefaultState();
    }
    void tickBoth(kInputController& controller)
    {
        m_first->tick(controller);
        m_second->tick(controller);
    }

    ktAutoPtr<aInputAction> m_first;
    ktAutoPtr<aInputAction> m_second;
};

// AND and OR: active and value carry over from frame to frame; the presses
// and releases of the two sides move them, by the rule of the class.
class aLogicInputAction : public aPairInputAction
{
public:
    void initialiseToDefaultState() override;
    bool isAlwaysActive() const override { return m_first->isAlwaysActive(); }
    void tick(kInputController& controller) override;
    bool isInputTriggered() const override { return m_state.triggered; }
    bool isInputActive() const override { return m_state.active; }
    bool isInputReleased() const override { return m_state.released; }
    float getInputValue() const override { return m_value; }
    bool isAnalog() const override { return m_first->isAnalog(); }

protected:
    using aPairInputAction::aPairInputAction;
    // After both sides have ticked: the frame's flags and value.
    virtual void combine(const aInputAction& first, const aInputAction& second) = 0;

    tInputPressState m_state;
    float m_value = 0.0f;
};

// Both held.
class aAndInputAction : public aLogicInputAction
{
public:
    aAndInputAction(ktAutoPtr<aInputAction>& first, ktAutoPtr<aInputAction>& second)
        : aLogicInputAction(first, second)
    {
    }

protected:
    void combine(const aInputAction& first, const aInputAction& second) override;
};

// Either held. The value is always the first's.
class aOrInputAction : public aLogicInputAction
{
public:
    aOrInputAction(ktAutoPtr<aInputAction>& first, ktAutoPtr<aInputAction>& second)
        : aLogicInputAction(first, second)
    {
    }

protected:
    void combine(const aInputAction& first, const aInputAction& second) override;
};

// The sum of two values; always held, never pressed.
class aAddInputAction : public aPairInputAction
{
public:
    aAddInputAction(ktAutoPtr<aInputAction>& first, ktAutoPtr<aInputAction>& second)
        : aPairInputAction(first, second)
    {
    }
    void initialiseToDefaultState() override
    {
        initialiseBoth();
        m_value = 0.0f;
    }
    bool isAlwaysActive() const override { return true; }
    void tick(kInputController& controller) override
    {
        tickBoth(controller);
        m_value = m_first->getInputValue() + m_second->getInputValue();
    }
    bool isInputTriggered() const override { return false; }
    bool isInputActive() const override { return true; }
    bool isInputReleased() const override { return false; }
    float getInputValue() const override { return m_value; }
    bool isAnalog() const override { return true; }

private:
    float m_value = 0.0f;
};

// The root of every named action. An input that must be pressed (not one
// that is held by nature, such as a stick) counts only from a press that
// comes after the action was built, returned to its default state or reset
// while held; the press that lifts the block counts as triggered.
class aResettableInputAction : public aInputAction
{
public:
    explicit aResettableInputAction(ktAutoPtr<aInputAction>& inner);
    void initialiseToDefaultState() override;
    void tick(kInputController& controller) override;
    bool isInputTriggered() const override { return !m_blocked && m_inner->isInputTriggered(); }
    bool isInputActive() const override { return !m_blocked && m_inner->isInputActive(); }
    bool isInputReleased() const override { return !m_blocked && m_inner->isInputReleased(); }
    float getInputValue() const override { return m_blocked ? 0.0f : m_inner->getInputValue(); }
    bool isAnalog() const override { return m_inner->isAnalog(); }
    // Blocks an input that is held now until it is pressed again.
    virtual void reset();

    bool isBlocked() const { return m_blocked; }

private:
    ktAutoPtr<aInputAction> m_inner;
    bool m_blocked = false;
};
