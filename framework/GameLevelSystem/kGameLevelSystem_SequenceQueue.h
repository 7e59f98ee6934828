#pragma once
// The level's scripted sequences: a first-in, first-out queue from which one
// sequence at a time is taken and run, with every object of the level in
// scripted-sequence mode while it runs. A sequence may be queued more than
// once; one that goes away is taken out of the queue and, when it is the
// one running, its run ends there. The queue keeps each sequence's link
// (kScriptedSequenceLink), which leaves it as the sequence goes.
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kGameObjectManager;
class kiScriptedSequence;
class kScriptedSequenceLink;

class kScriptedSequenceQueue
{
public:
    kScriptedSequenceQueue() = default;
    ~kScriptedSequenceQueue() { abandon(); }
    kScriptedSequenceQueue(const kScriptedSequenceQueue&) = delete;
    kScriptedSequenceQueue& operator=(const kScriptedSequenceQueue&) = delete;

    void enqueue(kiScriptedSequence& sequence);
    // Drops every queued entry of sequence; when it is the running one the
    // run ends and the objects leave scripted-sequence mode.
    void remove(kiScriptedSequence& sequence, kGameObjectManager& objects);
    // The level is being torn down: forgets the queue and the running
    // sequence without leaving scripted-sequence mode, so that a sequence
    // destroyed with the level's objects tells neither the objects nor the
    // level's listeners (the play state, itself going) that its run ended.
    void abandon();
    // One level tick: resumes the running sequence, or starts the first
    // queued one (entering scripted-sequence mode first); leaves the mode
    // when a sequence ran or started in this tick and none runs after it.
    void process(kGameObjectManager& objects);
    // A sequence runs and none waits.
    bool isActive() const { return m_current && m_queue.getCount() == 0; }
    bool isRunning(const kiScriptedSequence& sequence) const;
    std::int32_t getQueuedCount() const { return m_queue.getCount(); }

private:
    friend class kScriptedSequenceLink;
    // A link gone: every entry of it goes, quietly.
    void forget(kScriptedSequenceLink& link);
    // The link no longer names this queue once it is neither queued nor
    // running.
    void release(kScriptedSequenceLink& link);

    ktArray<kScriptedSequenceLink*> m_queue;
    kScriptedSequenceLink* m_current = nullptr;
};
