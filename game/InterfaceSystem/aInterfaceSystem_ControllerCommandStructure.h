#pragma once
// aControllerCommandStructure: what a controller asks of its avatar in one
// frame. Controllers (and the components they tick) only fill a record; the
// avatar's control manager applies it afterwards in a fixed order, so no
// controller ever changes an avatar directly. Every application uses a
// fresh record that is destroyed afterwards, hence there is no clear.
#include <cstddef>
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_Variant.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kStateEngine;
class kiMessageHandler;

namespace aControllerCommandVariableChange
{
// One pending state-engine variable change.
class aiVariableChanger : public kPooledObject
{
public:
    virtual ~aiVariableChanger() = default;
    virtual void setVariable(kStateEngine& engine) const = 0;
};

// T is one of the state engine's variable types: std::int32_t, float,
// kToken or bool.
template <class T> class atVariableChanger : public aiVariableChanger
{
public:
    atVariableChanger(const kToken& name, const T& value) : m_name(name), m_value(value) {}
    void setVariable(kStateEngine& engine) const override;

    const kToken& getName() const { return m_name; }
    const T& getValue() const { return m_value; }

private:
    kToken m_name;
    T m_value;
};

// The pending changes in the order added. The first few pointers are held
// in the list itself, so a frame that reports a change or two allocates
// nothing for them; past those the whole list moves to the heap that holds
// it. An add that cannot be listed answers false and changes nothing.
class tChangerList
{
public:
    static constexpr std::int32_t HELD = 4;

    // User-provided, so that the held slots are left unwritten.
    tChangerList() {}
    tChangerList(const tChangerList&) = delete;
    tChangerList& operator=(const tChangerList&) = delete;

    bool add(aiVariableChanger* changer);
    std::int32_t getCount() const { return m_moved.isEmpty() ? m_heldCount : m_moved.getCount(); }
    aiVariableChanger* const* begin() const { return m_moved.isEmpty() ? m_held : m_moved.begin(); }
    aiVariableChanger* const* end() const { return begin() + getCount(); }
    aiVariableChanger* operator[](std::int32_t i) const { return begin()[i]; }
    // The heap that holds the list.
    kABCHeap& getHeap() const { return m_moved.getHeap(); }

private:
    aiVariableChanger* m_held[HELD];
    std::int32_t m_heldCount = 0;
    ktArray<aiVariableChanger*> m_moved;
};
} // namespace aControllerCommandVariableChange

class aControllerCommandStructure : public kPooledObject
{
public:
    struct tGenericCommand
    {
        kToken name;
        kMessageVariantArray arguments;
    };

    // User-provided, so that the changer store is left unwritten.
    aControllerCommandStructure() {}
    ~aControllerCommandStructure();
    aControllerCommandStructure(const aControllerCommandStructure&) = delete;
    aControllerCommandStructure& operator=(const aControllerCommandStructure&) = delete;

    // Filling. Turn, speed ratio and teleport keep the last request of the
    // frame; events, variable changes and commands keep all, in order.
    void turnToFace(const kVectorF3& direction, bool instant)
    {
        faceDirection = direction;
        turnRequested = true;
        instantTurn = instant;
    }
    void setMoveSpeedRatio(float ratio)
    {
        moveSpeedRatio = ratio;
        moveSpeedRatioRequested = true;
    }
    void teleport(const kVectorF3& position)
    {
        teleportPosition = position;
        teleportRequested = true;
    }
    void addEvent(const kToken& event) { events.add(event); }
    // The changer lives in the record (the first few) or on the heap that
    // holds it; when it cannot be made or listed the change is dropped.
    void addVariableChange(const kToken& name, std::int32_t value);
    void addVariableChange(const kToken& name, float value);
    void addVariableChange(const kToken& name, const kToken& value);
    void addVariableChange(const kToken& name, bool value);
    void addCommand(const kToken& name, const kMessageVariantArray& arguments);

    // Applying (the control manager only). All events first, then all
    // variable changes, each in the order added.
    void receiveStateEngineDataChanges(kStateEngine& engine) const;
    // Every command in order; the handler's answers are not looked at.
    void receiveCommands(kiMessageHandler& handler) const;

    ktArray<tGenericCommand> genericCommands;
    aControllerCommandVariableChange::tChangerList variableChanges;
    ktArray<kToken> events;
    kVectorF3 faceDirection{0.0f, 0.0f, 0.0f};
    // A unit vector, or zero without movement input; controllers assign it.
    kVectorF3 controllerDirection{0.0f, 0.0f, 0.0f};
    kVectorF3 teleportPosition{0.0f, 0.0f, 0.0f};
    // Meaningful only while moveSpeedRatioRequested is set.
    float moveSpeedRatio = 0.0f;
    bool turnRequested = false;
    bool teleportRequested = false;
    // The turn happens even while turning is switched off, and snaps.
    bool instantTurn = false;
    bool moveSpeedRatioRequested = false;

private:
    template <class T> void addChanger(const kToken& name, const T& value);
    bool isStored(const aControllerCommandVariableChange::aiVariableChanger* changer) const;

    // A frame's first few changers are made inside the record itself, so a
    // controller that reports a change or two costs no allocation (the list
    // holds as many pointers in place); the rest come from the heap, and a
    // change that cannot be made or listed there is dropped.
    static constexpr std::int32_t STORED_CHANGERS = 4;
    static constexpr std::size_t CHANGER_SIZE = 32;
    alignas(16) unsigned char m_changerStore[STORED_CHANGERS][CHANGER_SIZE];
    std::int32_t m_storedChangers = 0;
};
