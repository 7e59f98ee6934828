#pragma once
// aUiFaceWorldVar: a named value of the world UI, one of boolean, signed
// integer, real (value, minimum, maximum, step) or string, or nothing. The
// value lives in a shared cell that never changes: copies share it and every
// setter makes a new cell, so a setter never changes another copy.
// aUiFaceWorldState: what one state of the world UI does: instances animated
// on entry and on exit, instances paired with variable names, a timed
// transition and named events with an action code, a target and a value.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"

class kInstance;

class aUiFaceWorldVar
{
public:
    struct tType
    {
        enum tEnum : std::int32_t
        {
            BOOL = 0,
            SINT = 1,
            REAL = 2,
            STRING = 3,
            NONE = 4,
        };
    };

    aUiFaceWorldVar() = default;
    aUiFaceWorldVar(const aUiFaceWorldVar& other) = default;
    // Shares other's cell unless the two already hold equal values, so an
    // equal assignment keeps this variable's own cell.
    aUiFaceWorldVar& operator=(const aUiFaceWorldVar& other);
    // Same cell, both empty, or the same kind with equal values (reals bit
    // for bit over all four components) are equal.
    bool operator!=(const aUiFaceWorldVar& other) const;
    bool operator==(const aUiFaceWorldVar& other) const { return !(*this != other); }

    tType::tEnum getType() const;
    // A new cell of that kind holding false, 0, (0, 0, 0, 0) or ""; any other
    // type empties the variable.
    void setType(std::int32_t type);
    void setBool(bool value);
    void setSint(std::int32_t value);
    void setString(const kString& value);
    // Change one component of a real; a variable that holds no real starts
    // from (0, 0, 0, 0).
    void setReal(float value);
    void setRealMin(float value);
    void setRealMax(float value);
    void setRealIncrement(float value);

    // The value of the kind held; the kind's default when the variable holds
    // another kind (callers test getType first).
    bool getBool() const;
    std::int32_t getSint() const;
    float getReal() const;
    kVectorF4 getRealRange() const;
    kString getString() const;

    // The archive form: the cell's kind as "Type" and its value as "Data" (a
    // real as the section "X", "Y", "Z", "W"). Reading makes a new cell, so
    // copies that shared the old one keep their value.
    template <class SCRIBE>
    void transcribe(SCRIBE& scribe)
    {
        m_cell.transcribe(scribe);
    }

    // Whether two variables share one cell (for tests of the sharing).
    bool sharesCellWith(const aUiFaceWorldVar& other) const
    {
        return m_cell.getImpl() == other.m_cell.getImpl();
    }

private:
    // The cell's kinds in the variant list's own order, which its archive
    // form ("Type") records: a string's tag is 2 and a real's 3, the other
    // way round from their type values, which getType answers.
    using tCell = ktVariant<ktTypeList<bool, std::int32_t, kString, kVectorF4>>;
    void setRealComponent(std::int32_t component, float value);

    tCell m_cell;
    static_assert(tCell::tagOf<bool>() == 0 && tCell::tagOf<std::int32_t>() == 1 &&
                  tCell::tagOf<kString>() == 2 && tCell::tagOf<kVectorF4>() == 3);
};

class aUiFaceWorldState
{
public:
    // The action codes of an event, as the records give them.
    struct tAction
    {
        enum tEnum : std::int32_t
        {
            // Enter the state named by the target.
            GOTO_STATE = 0,
            // The variable named by the target takes the event's value.
            SET_VAR = 1,
            // The variable named by the target steps by the event's value:
            // an integer adds it, a real adds the value's step and stays
            // within the value's minimum and maximum.
            STEP_VAR = 2,
            // What a blank entry holds: nothing happens.
            NONE = 10,
        };
    };

    struct TEventData
    {
        kToken name;
        std::int32_t action = tAction::NONE;
        kToken target;
        aUiFaceWorldVar value;
    };
    // The instances are the level's, kept by handle: one its owner destroys
    // is animated and shown no more.
    using tChainPair = ktPair<kInstanceHandle, kToken>;

    void setTransition(bool hasTimer, const kToken& target, float duration);
    bool setEnterInstances(const ktArray<kInstanceHandle>& instances, const kString& animation, bool loop)
    {
        return m_enter.set(instances, animation, loop);
    }
    bool setExitInstances(const ktArray<kInstanceHandle>& instances, const kString& animation, bool loop)
    {
        return m_exit.set(instances, animation, loop);
    }
    bool setChainInstances(const ktArray<tChainPair>& pairs);
    bool addEvent(const kToken& name, std::int32_t action, const kToken& target,
                  const aUiFaceWorldVar& value);

    const ktArray<kInstanceHandle>& getEnterInstances() const { return m_enter.instances; }
    const kToken& getEnterAnimation() const { return m_enter.animation; }
    bool getEnterLoops() const { return m_enter.loops; }
    const ktArray<kInstanceHandle>& getExitInstances() const { return m_exit.instances; }
    const kToken& getExitAnimation() const { return m_exit.animation; }
    bool getExitLoops() const { return m_exit.loops; }
    const ktArray<tChainPair>& getChainInstances() const { return m_chain; }
    const ktArray<TEventData>& getEvents() const { return m_events; }
    bool hasTimer() const { return m_hasTimer; }
    float getTimerDuration() const { return m_timerDuration; }
    const kToken& getTransitionTarget() const { return m_transitionTarget; }

private:
    // The instances animated on entering or on leaving.
    struct tAnimated
    {
        // False when the instances could not be copied.
        bool set(const ktArray<kInstanceHandle>& list, const kString& name, bool loop);

        ktArray<kInstanceHandle> instances;
        kToken animation;
        bool loops = false;
    };

    tAnimated m_enter;
    tAnimated m_exit;
    ktArray<tChainPair> m_chain;
    ktArray<TEventData> m_events;
    bool m_hasTimer = false;
    float m_timerDuration = 0.0f;
    kToken m_transitionTarget;
};
