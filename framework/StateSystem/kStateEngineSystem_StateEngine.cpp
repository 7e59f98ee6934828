/*
 * Forwards an owner's calls to its working data, which does the work; if that data could not be
 * allocated, calls are ignored or end in reportError.
 */
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"

#include "framework/StateSystem/kStateEngineSystem_State.h"

kStateEngine::kStateEngine(const kStateEngineCommonData& data, kiStateEngineOwner& owner) : m_commonData(data)
{
    m_workingData = new (getHeap()) kStateEngineWorkingData(owner);
    if (!m_workingData)
        return;
    // The value maps are built before the reset, which writes the default values into the same
    // working data and then hands it the default state.
    m_workingData->setStateEngine(*this);
    m_commonData.buildValueMaps(*m_workingData);
    processResetMessage();
}

kStateEngine::~kStateEngine()
{
    delete m_workingData;
}

void kStateEngine::processResetMessage()
{
    if (!m_workingData || !m_commonData.getDefaultState())
        return;
    m_commonData.setDefaultDataValues(*m_workingData);
    m_workingData->reset(*m_commonData.getDefaultState());
}

void kStateEngine::tick(float seconds)
{
    if (m_workingData)
        m_workingData->tick(seconds);
}

void kStateEngine::setEvent(const kToken& event)
{
    if (m_workingData)
        m_workingData->recordEvent(event);
}

void kStateEngine::getVariable(const kToken& name, bool& value) const
{
    if (!m_workingData || !m_workingData->getVariable(name, value, true))
        reportError();
}

void kStateEngine::visualRepresentationFinished()
{
    if (m_workingData)
        m_workingData->endState();
}

void kStateEngine::changeState(const kToken& name)
{
    if (!m_workingData)
        return;
    // When getState finds nothing for the name, the request is dropped and no error is reported.
    if (const kState* state = m_commonData.getState(name))
        m_workingData->changeState(*state);
}
