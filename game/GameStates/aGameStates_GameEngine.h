#pragma once
// aGameEngine: the stack of game states. Only the top state is ticked,
// rendered and finalised; a translucent state keeps the one below it in the
// visible set. Pushes and pops never take effect inside a state's callback:
// they edit the arrays and raise a dirty flag, and the bookkeeping pass after
// the top state's tick sends onDefocus/onFocus and deletes popped states, in
// at most ten passes a frame. A state popped while it is not the top is
// remembered and popped as soon as it is uncovered.
//
// Each array holds at most 32 states. A push onto a full stack, a pop with
// a full delete list and a pop of an empty stack are refused with a message
// (the refused pushed state is deleted, since the stack owns it). A
// pending-pop entry is dropped when its state leaves the stack some other
// way or is deleted, so it can never match a later state at the same address.
#include <cstdint>

#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "game/UtilitySystem/aUtilitySystem_StaticArray.h"

class aGameState;

class aGameEngine
{
public:
    static constexpr std::int32_t MAX_STATES = 32;
    // Bookkeeping passes per frame; a focus callback that keeps pushing
    // cannot hang the frame.
    static constexpr std::int32_t MAX_PASSES = 10;
    using tStateArray = aStaticArray<aGameState, MAX_STATES>;

    aGameEngine() = default;
    virtual ~aGameEngine() = default;
    aGameEngine(const aGameEngine&) = delete;
    aGameEngine& operator=(const aGameEngine&) = delete;

    // Takes the boot file's "GameEngine" element; no setting is read from it.
    bool initialise(const kXmlElement& settings);
    // Deletes every state without focus calls.
    void release();

    void tick(float seconds);
    void updateCurrentState();
    void render();
    void finalise();
    bool permissionToEnterSystemMenu() const;

    // Null when the stack is full (the state is then deleted).
    aGameState* pushState(aGameState* state);
    // Null (the state deleted) when below is not on the stack or it is full.
    aGameState* pushStateAbove(aGameState* state, aGameState& below);
    bool insertStateAt(std::int32_t index, aGameState* state);

    // False, with a message, when the stack is empty or too many pops wait.
    bool pop();
    void popPinned();
    void popState(aGameState& state);
    void popTo(aGameState& state);
    void popToBelow(aGameState& state);
    void clearStack();

    aGameState* getGameState(const kString& name) const;
    aGameState* getParentState(const aGameState& state) const;
    std::int32_t getStackIndex(const aGameState& state) const;
    aGameState* getTop() const;
    aGameState* getCurrentState() const { return m_current; }
    std::int32_t getCount() const { return m_stack.getCount(); }
    bool isDirty() const { return m_dirty; }
    const tStateArray& getVisibleSet() const { return m_visible; }
    const tStateArray& getPendingPops() const { return m_pending; }

private:
    void deleteState(aGameState* state);

    bool m_dirty = false;
    tStateArray m_stack;
    tStateArray m_visible;
    tStateArray m_pending;
    tStateArray m_deleteList;
    aGameState* m_current = nullptr;
};
