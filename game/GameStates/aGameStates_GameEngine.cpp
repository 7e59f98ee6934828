/*
 * Keeps the game states in order and brings focus and lifetime into line with that order once per
 * tick. Pushes edit m_stack, pops move the top to m_deleteList, and both raise m_dirty;
 * updateCurrentState then compares the new visible set with m_visible, makes the focus calls,
 * deletes the popped states and picks m_current. Rendering and finalising go through m_current, so
 * they see the result of that pass and not a half-made change.
 */
#include "game/GameStates/aGameStates_GameEngine.h"

#include <cstdio>
#include <cstring>

#include "game/GameStates/aGameStates_GameState.h"
#include "platform/Log/plLog_Channel.h"

bool aGameEngine::initialise(const kXmlElement&)
{
    return true;
}

void aGameEngine::deleteState(aGameState* state)
{
    // A pending pop must never outlive its state: a later state at the same
    // address would otherwise be popped in its place.
    m_pending.removeItem(state);
    m_visible.removeItem(state);
    // Keeps tick, render and finalise from calling into freed memory until a new current state is
    // picked.
    if (m_current == state)
        m_current = nullptr;
    delete state;
}

void aGameEngine::release()
{
    // Clears the stack without the per-frame limit: the delete list is
    // emptied whenever it fills.
    for (;;)
    {
        // Deleting comes before the empty check so that the last batch is not left behind. With 5
        // pops waiting and 30 states stacked, the first round deletes the 5 and moves the 30 over;
        // the second deletes the 30 and stops.
        for (aGameState* state : m_deleteList)
            deleteState(state);
        m_deleteList.clear();
        if (m_stack.getCount() == 0)
            break;
        clearStack();
    }
    m_visible.clear();
    m_pending.clear();
    m_current = nullptr;
    m_dirty = false;
}

void aGameEngine::tick(float seconds)
{
    if (m_current)
        m_current->tick(seconds, *this);
    updateCurrentState();
}

void aGameEngine::updateCurrentState()
{
    // Focus callbacks may push or pop and so ask for another pass. If the limit is reached the
    // flag stays raised, and the next tick carries on from there.
    for (std::int32_t passes = 0; m_dirty && passes < MAX_PASSES; ++passes)
    {
        // Lowered before the callbacks run; lowering it afterwards would lose the changes they
        // make.
        m_dirty = false;
        tStateArray visible;
        // Collects from the top down to the first opaque state. For opaque A, opaque B and
        // translucent C on top, the set is C, B.
        for (std::int32_t i = m_stack.getCount() - 1; i >= 0; --i)
        {
            visible.append(m_stack[i]);
            if (!m_stack[i]->isTranslucent())
                break;
        }
        // States popped by the callbacks below wait for the next pass, so
        // that they get their own onDefocus first.
        const tStateArray doomed = m_deleteList;
        m_deleteList.clear();
        // The old set is copied because deleteState removes entries from m_visible, while the
        // onFocus check below still needs the full set. Deleted states in it are compared by
        // address and not used.
        const tStateArray old = m_visible;
        for (aGameState* state : old)
            if (!visible.contains(state))
                state->onDefocus(*this);
        // Deleted after the onDefocus calls, so those still reach live objects. A state popped
        // before it was ever visible gets no focus call at all.
        for (aGameState* state : doomed)
            deleteState(state);
        // Runs backwards so that lower states gain the focus before the ones that cover them.
        for (std::int32_t i = visible.getCount() - 1; i >= 0; --i)
            if (!old.contains(visible[i]))
                visible[i]->onFocus(*this);
        m_visible = visible;
    }
    m_current = getTop();
}

void aGameEngine::render()
{
    if (m_current)
        m_current->render(*this);
}

void aGameEngine::finalise()
{
    if (m_current)
        m_current->finalise(*this);
}

// Asks covered states too, so one buried in the stack can still refuse. An empty stack gives
// permission.
bool aGameEngine::permissionToEnterSystemMenu() const
{
    for (aGameState* state : m_stack)
        if (!state->permissionToEnterSystemMenu())
            return false;
    return true;
}

aGameState* aGameEngine::pushState(aGameState* state)
{
    return insertStateAt(m_stack.getCount(), state) ? state : nullptr;
}

aGameState* aGameEngine::pushStateAbove(aGameState* state, aGameState& below)
{
    const std::int32_t index = getStackIndex(below);
    if (index < 0)
    {
        delete state;
        return nullptr;
    }
    // Inserting above index 1 of a four-state stack puts the new state at index 2, still under the
    // others; it becomes the top when below was the top.
    return insertStateAt(index + 1, state) ? state : nullptr;
}

bool aGameEngine::insertStateAt(std::int32_t index, aGameState* state)
{
    if (!state)
        return false;
    if (m_stack.contains(state) || !m_stack.insertAt(index, state))
    {
        pl::logLine(pl::LogLevel::Error, "GameStates",
                    "Game states: cannot insert a state at %d of %d (at most %d, each once)\n", index,
                    m_stack.getCount(), MAX_STATES);
        // A state that is already on the stack is still in use there, so it must survive the
        // refused second insertion.
        if (!m_stack.contains(state))
            delete state;
        return false;
    }
    m_dirty = true;
    return true;
}

bool aGameEngine::pop()
{
    if (m_stack.getCount() == 0)
    {
        pl::logLine(pl::LogLevel::Error, "GameStates", "Game states: pop of an empty stack refused\n");
        return false;
    }
    // Checked before the stack is touched, so a refused pop leaves the state where it was and not
    // lost between the two arrays.
    if (m_deleteList.isFull())
    {
        pl::logLine(pl::LogLevel::Error, "GameStates",
                    "Game states: more than %d pops in one frame refused\n", MAX_STATES);
        return false;
    }
    aGameState* top = m_stack[m_stack.getCount() - 1];
    m_stack.remove(m_stack.end() - 1);
    m_pending.removeItem(top);
    m_deleteList.append(top);
    m_dirty = true;
    // Uncovering a remembered state pops it as well, and so on down: with A, B, C stacked and B
    // pending, popping C leaves just A.
    popPinned();
    return true;
}

void aGameEngine::popPinned()
{
    aGameState* top = getTop();
    if (top && m_pending.contains(top))
    {
        m_pending.removeItem(top);
        pop();
    }
}

void aGameEngine::popState(aGameState& state)
{
    if (getTop() == &state)
    {
        pop();
        return;
    }
    // Only states on the stack are remembered: an absent one could never be
    // uncovered, and its address could come back as a new state.
    if (m_stack.contains(&state) && !m_pending.contains(&state) && !m_pending.append(&state))
        pl::logLine(pl::LogLevel::Error, "GameStates", "Game states: more than %d pending pops refused\n",
                    MAX_STATES);
}

// Leaves state itself on top. It must be on the stack: for an absent one the loop goes on until
// the stack is empty or a pop is refused.
void aGameEngine::popTo(aGameState& state)
{
    for (aGameState* top = getTop(); top && top != &state && pop(); top = getTop())
    {
    }
}

// Removes state as well: on A, B, C, popToBelow(B) leaves A, where popTo(B) leaves A and B.
void aGameEngine::popToBelow(aGameState& state)
{
    while (aGameState* top = getTop())
    {
        if (!pop() || top == &state)
            return;
    }
}

void aGameEngine::clearStack()
{
    // Stops once the delete list is full: the states left stay on the stack
    // until the list has been emptied (release() empties it and goes on).
    while (m_stack.getCount() > 0 && !m_deleteList.isFull())
        pop();
}

aGameState* aGameEngine::getGameState(const kString& name) const
{
    // Searches from the top, so the uppermost of several states with the same name is found.
    for (std::int32_t i = m_stack.getCount() - 1; i >= 0; --i)
        if (std::strcmp(name.c_str(), m_stack[i]->getName().str()) == 0)
            return m_stack[i];
    return nullptr;
}

aGameState* aGameEngine::getParentState(const aGameState& state) const
{
    const std::int32_t index = getStackIndex(state);
    // Null both for the bottom state (index 0) and for one that is not on the stack (index -1).
    return index > 0 ? m_stack[index - 1] : nullptr;
}

std::int32_t aGameEngine::getStackIndex(const aGameState& state) const
{
    for (std::int32_t i = m_stack.getCount() - 1; i >= 0; --i)
        if (m_stack[i] == &state)
            return i;
    return -1;
}

aGameState* aGameEngine::getTop() const
{
    return m_stack.getCount() > 0 ? m_stack[m_stack.getCount() - 1] : nullptr;
}
