#include "framework/GameLevelSystem/kGameLevelSystem_SequenceQueue.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"

void kScriptedSequenceQueue::remove(kiScriptedSequence& sequence, kGameObjectManager& objects)
{
    for (std::int32_t i = 0; i < m_queue.getCount();)
        if (m_queue[i] == &sequence)
            m_queue.remove(m_queue.begin() + i);
        else
            ++i;
    if (m_current != &sequence)
        return;
    m_current = nullptr;
    objects.leaveScriptedSequenceMode();
}

void kScriptedSequenceQueue::process(kGameObjectManager& objects)
{
    bool hadOne = false;
    if (m_current)
    {
        hadOne = true;
        if (!m_current->onResumeScriptedSequence())
            m_current = nullptr;
    }
    else if (m_queue.getCount() > 0)
    {
        hadOne = true;
        m_current = m_queue[0];
        m_queue.delHead();
        objects.enterScriptedSequenceMode();
        if (!m_current->onStartScriptedSequence())
            m_current = nullptr;
    }
    if (hadOne && !m_current)
        objects.leaveScriptedSequenceMode();
}
