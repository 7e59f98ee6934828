/*
 * Runs the state changes of one engine and keeps the event and use counts of its current state.
 * Requests are only stored; tick updates the current state and then carries the pending request
 * out. A tick does nothing unless something has marked the data dirty since the last one, as
 * events, variable writes, requests and state entries do.
 */
#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"

#include "framework/StateSystem/kStateEngineSystem_State.h"

void kStateEngineWorkingData::reset(const kState& defaultState)
{
    // The old state is dropped without exitState; the default state is entered by the next tick.
    m_currentState = nullptr;
    m_requestedState = &defaultState;
    resetStateSpecificData();
}

void kStateEngineWorkingData::changeState(const kState& state)
{
    m_requestedState = &state;
    m_dirty = true;
}

bool kStateEngineWorkingData::endState()
{
    return !m_currentState || m_currentState->endState(*this);
}

void kStateEngineWorkingData::tick(float)
{
    if (!m_dirty)
        return;
    ++m_frameNumber;
    // Cleared before the update, so that an event or variable write made during it still earns
    // another tick.
    m_dirty = false;
    if (m_currentState)
        m_currentState->update(*this);
    performStateTransitioning();
}

void kStateEngineWorkingData::performStateTransitioning()
{
    for (std::int32_t entered = 0; m_requestedState && entered < MAX_ENTRIES_PER_PASS; ++entered)
    {
        // exitState runs before the reset and can still read the events and uses of the state
        // being left.
        if (m_currentState)
            m_currentState->exitState(*this);
        resetStateSpecificData();
        m_currentState = m_requestedState;
        // Cleared before enterState, so a request made while entering survives and is served by
        // the next turn of the loop.
        m_requestedState = nullptr;
        m_currentState->enterState(*this);
    }
}

void kStateEngineWorkingData::resetStateSpecificData()
{
    m_events.setCount(0);
    m_itemUses.setCount(0);
    m_dirty = true;
    m_frameNumber = 0;
}

const kStateEngineWorkingData::tEvent* kStateEngineWorkingData::findEvent(const kToken& event) const
{
    for (const tEvent& entry : m_events)
        if (entry.name == event)
            return &entry;
    return nullptr;
}

void kStateEngineWorkingData::recordEvent(const kToken& event)
{
    tEvent* entry = const_cast<tEvent*>(findEvent(event));
    if (!entry)
    {
        tEvent added;
        added.name = event;
        // The address is taken after the add, since growing the array may move its entries.
        entry = m_events.add(added) ? &m_events.tail() : nullptr;
    }
    if (entry)
    {
        ++entry->record.count;
        entry->record.frameStamp = m_frameNumber;
    }
    m_dirty = true;
}

std::int32_t kStateEngineWorkingData::eventOccurranceCount(const kToken& event) const
{
    const tEvent* entry = findEvent(event);
    return entry ? entry->record.count : 0;
}

std::int32_t kStateEngineWorkingData::getFrameStamp(const kToken& event) const
{
    const tEvent* entry = findEvent(event);
    return entry ? entry->record.frameStamp : -1;
}

void kStateEngineWorkingData::recordActionStateItemUsed(const kStateItem* item)
{
    for (tItemUse& entry : m_itemUses)
    {
        if (entry.item == item)
        {
            ++entry.uses;
            return;
        }
    }
    tItemUse added;
    added.item = item;
    added.uses = 1;
    m_itemUses.add(added);
}

std::int32_t kStateEngineWorkingData::actionStateItemUsageCount(const kStateItem* item) const
{
    for (const tItemUse& entry : m_itemUses)
        if (entry.item == item)
            return entry.uses;
    return 0;
}
