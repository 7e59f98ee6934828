#pragma once
// The per-owner side of a state machine: the interfaces between an engine
// and its owner, and kStateEngineWorkingData, everything of one engine that
// changes while it runs (current and requested state, typed variables,
// events of the current state, use counts of its items).
//
// Events are never consumed: each one is counted and stamped with the frame
// of the state in which it last happened, and both are forgotten when the
// state changes. Items count their uses, so an item on an event acts once
// per occurrence without any per-frame pass over items.
#include <cstdint>
#include <type_traits>

#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kState;
class kStateItem;

// The engine as its items see it.
class kiStateEngine
{
public:
    // Requests the named state; a name that is no state is ignored.
    virtual void changeState(const kToken& name) = 0;

protected:
    ~kiStateEngine() = default;
};

// Implemented by whatever runs a state machine (avatars, powered weapons).
class kiStateEngineOwner
{
public:
    // loopValue is 1 when the animation loops, 0 when not; resetsSameAnim
    // false lets the owner keep an animation that is already playing.
    virtual void playAnimation(const kToken& animation, kAnimationParams params, float loopValue,
                               bool resetsSameAnim) = 0;
    virtual bool processMessage(const kToken& message, const kMessageVariantArray& arguments) = 0;

protected:
    ~kiStateEngineOwner() = default;
};

class kStateEngineWorkingData : public kPooledObject
{
public:
    enum keDataPermissionType : std::int32_t
    {
        PERMISSION_NONE = 0,
        PERMISSION_READ = 1,
        PERMISSION_WRITE = 2,
        PERMISSION_ALL = 3,
    };

    // Most states entered in one transition pass; the rest wait for the
    // next tick, so a loop of transitional states cannot hang a frame.
    static constexpr std::int32_t MAX_ENTRIES_PER_PASS = 5;

    template <class T> struct kTValueWithPemissions
    {
        T value{};
        keDataPermissionType internal = PERMISSION_NONE;
        keDataPermissionType external = PERMISSION_NONE;
    };

    struct tEventRecord
    {
        std::int32_t frameStamp = 0;
        std::int32_t count = 0;
    };

    explicit kStateEngineWorkingData(kiStateEngineOwner& owner) : m_owner(owner) {}
    virtual ~kStateEngineWorkingData() = default;

    void setStateEngine(kiStateEngine& engine) { m_engine = &engine; }
    kiStateEngine* getStateEngine() const { return m_engine; }
    kiStateEngineOwner* getStateEngineOwner() const { return &m_owner; }

    // No current state, defaultState requested, events and uses forgotten.
    void reset(const kState& defaultState);
    void changeState(const kState& state);
    bool endState();
    void tick(float seconds);
    void performStateTransitioning();
    void resetStateSpecificData();

    void recordEvent(const kToken& event);
    std::int32_t eventOccurranceCount(const kToken& event) const;
    // -1 for an event that has not happened in this state.
    std::int32_t getFrameStamp(const kToken& event) const;

    void recordActionStateItemUsed(const kStateItem* item);
    std::int32_t actionStateItemUsageCount(const kStateItem* item) const;

    // The external flag is not consulted: permissions are checked when the
    // file loads, not here.
    template <class T> bool setVariable(const kToken& name, const T& value, bool /*external*/)
    {
        auto* entry = table<T>().find(name);
        if (entry == table<T>().end())
            return false;
        entry->data().value = value;
        m_dirty = true;
        return true;
    }
    template <class T> bool getVariable(const kToken& name, T& value, bool /*external*/) const
    {
        const auto* entry = table<T>().find(name);
        if (entry == table<T>().end())
            return false;
        value = entry->data().value;
        return true;
    }
    template <class T> bool setDefaultVariableValue(const kToken& name, const T& value)
    {
        auto* entry = table<T>().find(name);
        if (entry == table<T>().end())
            return false;
        entry->data().value = value;
        return true;
    }
    template <class T>
    bool createValue(const kToken& name, keDataPermissionType internal, keDataPermissionType external,
                     const T& value)
    {
        kTValueWithPemissions<T> entry;
        entry.value = value;
        entry.internal = internal;
        entry.external = external;
        return table<T>().replace(name, entry) != nullptr;
    }

    const kState* getCurrentState() const { return m_currentState; }
    const kState* getRequestedState() const { return m_requestedState; }
    std::int32_t getFrameNumber() const { return m_frameNumber; }
    bool isDirty() const { return m_dirty; }

private:
    template <class T> using tTable = ktArrayMap<kToken, kTValueWithPemissions<T>>;

    template <class T> tTable<T>& table()
    {
        return const_cast<tTable<T>&>(static_cast<const kStateEngineWorkingData*>(this)->table<T>());
    }
    template <class T> const tTable<T>& table() const
    {
        if constexpr (std::is_same_v<T, std::int32_t>)
            return m_longs;
        else if constexpr (std::is_same_v<T, float>)
            return m_floats;
        else if constexpr (std::is_same_v<T, kToken>)
            return m_tokens;
        else
        {
            static_assert(std::is_same_v<T, bool>, "variables are int, float, string or bool");
            return m_bools;
        }
    }

    kiStateEngineOwner& m_owner;
    kiStateEngine* m_engine = nullptr;
    const kState* m_currentState = nullptr;
    const kState* m_requestedState = nullptr;
    std::int32_t m_frameNumber = 0;
    tTable<std::int32_t> m_longs;
    tTable<float> m_floats;
    tTable<kToken> m_tokens;
    tTable<bool> m_bools;
    bool m_dirty = false;
    // A state sees a handful of distinct events and items, and both lists
    // are emptied at every change of state: short arrays searched in order
    // keep their blocks from state to state, where hash maps would give
    // their pages back and take them again on every entry.
    struct tEvent
    {
        kToken name;
        tEventRecord record;
    };
    struct tItemUse
    {
        const kStateItem* item = nullptr;
        std::int32_t uses = 0;
    };
    const tEvent* findEvent(const kToken& event) const;
    ktArray<tEvent> m_events;
    ktArray<tItemUse> m_itemUses;
};
