#include "framework/ScriptSystem/kScriptSystem.h"

void kScriptSystem::create(kABCHeap& heap)
{
    destroy();
    s_pSelf = new (heap) kScriptSystem();
}

void kScriptSystem::destroy()
{
    if (!s_pSelf)
        return;
    delete s_pSelf;
    s_pSelf = nullptr;
}

kScriptSystem::~kScriptSystem()
{
    if (!m_scriptHeap)
        return;
    m_scriptHeap->compactHeap();
    kMemorySystem::get().destroyHeap(m_scriptHeap);
    m_scriptHeap = nullptr;
}

bool kScriptSystem::initialise()
{
    if (!m_scriptHeap)
        m_scriptHeap = kMemorySystem::get().createHeap("kScriptSystem", nullptr, false);
    return true;
}

void kScriptSystem::tick(float) {}
