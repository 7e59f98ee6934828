#include "framework/StateSystem/kStateEngineSystem_WorkingData.h"

#include "framework/StateSystem/kStateEngineSystem_State.h"

void kStateEngineWorkingData::reset(const kState& defaultState)
{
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
    m_dirty = false;
    if (m_currentState)
        m_currentState->update(*this);
    performStateTransitioning();
}

void kStateEngineWorkingData::performStateTransitioning()
{
    for (std::int32_t entered = 0; m_requestedState && entered < MAX_ENTRIES_PER_PASS; ++entered)
    {
        if (m_currentState)
            m_currentState->exitState(*this);
        resetStateSpecificData();
        m_currentState = m_requestedState;
        m_requestedState = nullptr;
        m_currentState->enterState(*this);
    }
}

void kStateEngineWorkingData::resetStateSpecificData()
{
    m_events.clear();
    m_itemUses.clear();
    m_dirty = true;
    m_frameNumber = 0;
}

void kStateEngineWorkingData::recordEvent(const kToken& event)
{
    if (tEventRecord* record = m_events.get(event))
    {
        ++record->count;
        record->frameStamp = m_frameNumber;
    }
    m_dirty = true;
}

std::int32_t kStateEngineWorkingData::eventOccurranceCount(const kToken& event) const
{
    auto it = m_events.find(event);
    return it == m_events.end() ? 0 : it->data().count;
}

std::int32_t kStateEngineWorkingData::getFrameStamp(const kToken& event) const
{
    auto it = m_events.find(event);
    return it == m_events.end() ? -1 : it->data().frameStamp;
}

void kStateEngineWorkingData::recordActionStateItemUsed(const kStateItem* item)
{
    if (std::int32_t* uses = m_itemUses.get(item))
        ++*uses;
}

std::int32_t kStateEngineWorkingData::actionStateItemUsageCount(const kStateItem* item) const
{
    auto it = m_itemUses.find(item);
    return it == m_itemUses.end() ? 0 : it->data();
}
