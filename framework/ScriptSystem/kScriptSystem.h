#pragma once
// The script system: one instance that owns the script machine's heap
// ("kScriptSystem"). The script machine itself is not started yet, so the
// system only manages that heap; tick has nothing to do per frame.
// Limitations: the script machine is not started, so no script runs.
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

class kScriptSystem : public kPooledObject
{
public:
    // Makes the one instance on heap (an existing one is destroyed first).
    static void create(kABCHeap& heap);
    // Destroys the instance, if any, and the script heap.
    static void destroy();
    static kScriptSystem* get() { return s_pSelf; }

    // Creates the script heap; true.
    bool initialise();
    void tick(float seconds);

    kABCHeap* getScriptHeap() const { return m_scriptHeap; }

    static inline kScriptSystem* s_pSelf = nullptr;

private:
    kScriptSystem() = default;
    ~kScriptSystem();

    kABCHeap* m_scriptHeap = nullptr;
};
