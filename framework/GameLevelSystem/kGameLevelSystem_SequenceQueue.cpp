/*
 * Keeps each sequence's link in step with the two places that can name it, the waiting list and
 * the current entry. The link points back to its queue while either names it, so a sequence being
 * destroyed can have itself struck out. Removing a running sequence or finishing its run also
 * takes the objects out of scripted-sequence mode, while forgetting and abandoning only drop
 * pointers.
 */
#include "framework/GameLevelSystem/kGameLevelSystem_SequenceQueue.h"

#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"

kScriptedSequenceLink::~kScriptedSequenceLink()
{
    if (m_queue)
        m_queue->forget(*this);
}

void kScriptedSequenceQueue::enqueue(kiScriptedSequence& sequence)
{
    kScriptedSequenceLink& link = sequence.getSequenceLink();
    // A link lists in one queue, the level's: another's entries go first.
    if (link.m_queue && link.m_queue != this)
        link.m_queue->forget(link);
    if (m_queue.add(&link))
        link.m_queue = this;
}

void kScriptedSequenceQueue::release(kScriptedSequenceLink& link)
{
    // A sequence queued twice still has its second entry when the first run ends, so the back
    // pointer must stay or its destructor could not find the queue.
    if (link.m_queue == this && m_current != &link && !m_queue.exists(&link))
        link.m_queue = nullptr;
}

void kScriptedSequenceQueue::forget(kScriptedSequenceLink& link)
{
    m_queue.del(&link);
    if (m_current == &link)
        m_current = nullptr;
    link.m_queue = nullptr;
}

void kScriptedSequenceQueue::abandon()
{
    for (kScriptedSequenceLink* link : m_queue)
        link->m_queue = nullptr;
    if (m_current)
        m_current->m_queue = nullptr;
    m_queue.clear();
    m_current = nullptr;
}

bool kScriptedSequenceQueue::isRunning(const kiScriptedSequence& sequence) const
{
    return m_current == &sequence.getSequenceLink();
}

void kScriptedSequenceQueue::remove(kiScriptedSequence& sequence, kGameObjectManager& objects)
{
    kScriptedSequenceLink& link = sequence.getSequenceLink();
    m_queue.del(&link);
    const bool running = m_current == &link;
    if (running)
        m_current = nullptr;
    release(link);
    if (running)
        objects.leaveScriptedSequenceMode();
}

void kScriptedSequenceQueue::process(kGameObjectManager& objects)
{
    bool hadOne = false;
    if (kScriptedSequenceLink* current = m_current)
    {
        hadOne = true;
        // The run may remove or destroy the sequence: its link then is
        // no longer current, and is not touched again.
        if (!current->getSequence().onResumeScriptedSequence() && m_current == current)
        {
            m_current = nullptr;
            release(*current);
        }
    }
    else if (m_queue.getCount() > 0)
    {
        hadOne = true;
        kScriptedSequenceLink* next = m_queue[0];
        m_queue.delHead();
        // Made current before the mode is entered, so the checks below notice if either call
        // removes the sequence; they compare pointers and do not touch a link that is no longer
        // current.
        m_current = next;
        objects.enterScriptedSequenceMode();
        if (m_current == next && !next->getSequence().onStartScriptedSequence() && m_current == next)
        {
            m_current = nullptr;
            release(*next);
        }
    }
    // When A ends while B waits, this tick leaves the mode and the next tick enters it again to
    // start B.
    if (hadOne && !m_current)
        objects.leaveScriptedSequenceMode();
}
