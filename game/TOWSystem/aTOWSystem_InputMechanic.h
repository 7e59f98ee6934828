#pragma once
// The tug-of-war input rules. Each participant of a contest holds its own
// clone of the contest's prototype rule; once a struggle tick the rule has
// the participant fill its controller and answers 1 when that input counts
// as one press, else 0. A raised input override (a computer player) counts
// as a press and leaves the rule's memory alone.
//   Button: any listed action triggered this tick, counted once.
//   ButtonSequence: the listed actions triggered in list order, starting
//     over after the last; presses out of order are ignored.
//   AnalogWiggle: one listed axis swung past the threshold (0.75) to the
//     other side since its last counted swing; a first reading never counts.
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "game/TOWSystem/aTOWSystem_TOWController.h"

class aiTOWParticipant;

class aTOWInputMechanic : public kPooledObject
{
public:
    virtual ~aTOWInputMechanic() = default;
    virtual void addInput(const kToken& input) = 0;
    virtual float calculateInputDelta(aiTOWParticipant* participant) = 0;
    // A new rule with the same inputs and settings on this rule's heap; null
    // when that heap is exhausted.
    virtual aTOWInputMechanic* clone() const = 0;
};

// What the rules share: their controller, filled by addInput, and the
// creator and copy that make a rule of class D on a heap.
template <class D, class C> class atTOWInputMechanic : public aTOWInputMechanic
{
public:
    static aTOWInputMechanic* creator(kABCHeap& heap) { return new (heap) D(); }
    void addInput(const kToken& input) override { m_controller.addInput(input); }

protected:
    // A new D on this rule's heap with a copy of the controller's list and
    // override; null when the heap is exhausted.
    D* copyController() const
    {
        D* copy = new (getHeap()) D();
        if (copy)
            copy->m_controller = m_controller;
        return copy;
    }

    C m_controller;
};

class aTOWInputMechanic_Button : public atTOWInputMechanic<aTOWInputMechanic_Button, aTOWController_Button>
{
public:
    float calculateInputDelta(aiTOWParticipant* participant) override;
    aTOWInputMechanic* clone() const override { return copyController(); }
};

class aTOWInputMechanic_ButtonSequence
    : public atTOWInputMechanic<aTOWInputMechanic_ButtonSequence, aTOWController_Button>
{
public:
    float calculateInputDelta(aiTOWParticipant* participant) override;
    // The copy starts its sequence afresh.
    aTOWInputMechanic* clone() const override { return copyController(); }

private:
    // The entry awaited next; the list's count stands for its end.
    std::int32_t m_cursor = 0;
    bool m_started = false;
};

class aTOWInputMechanic_AnalogWiggle
    : public atTOWInputMechanic<aTOWInputMechanic_AnalogWiggle, aTOWController_Analog>
{
public:
    static constexpr float DEFAULT_THRESHOLD = 0.75f;

    float calculateInputDelta(aiTOWParticipant* participant) override;
    aTOWInputMechanic* clone() const override;

private:
    // Per axis, in controller order, the value at its last counted swing.
    ktArray<aTOWController_Analog::tAnalogValue> m_lastExtremes;
    float m_threshold = DEFAULT_THRESHOLD;
};
