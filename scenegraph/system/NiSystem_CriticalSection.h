#pragma once
// The scene graph's recursive lock: the owning thread may take it again
// (each take needs its own release); a release by any other thread is
// ignored.
#include <cstdint>

#include "platform/Threads/plThreads_RecursiveMutex.h"

class NiCriticalSection
{
public:
    NiCriticalSection() = default;
    NiCriticalSection(const NiCriticalSection&) = delete;
    NiCriticalSection& operator=(const NiCriticalSection&) = delete;

    void Lock() { m_kMutex.lock(); }
    void Unlock() { m_kMutex.unlock(); }
    bool IsOwnedByCurrentThread() const { return m_kMutex.isOwnedByCaller(); }
    bool IsLocked() const { return m_kMutex.isLocked(); }
    std::uint32_t GetCurrentLockCount() const { return m_kMutex.getLockCount(); }

private:
    pl::RecursiveMutex m_kMutex;
};

// Holds a critical section for the life of a scope.
class NiCriticalSectionGuard
{
public:
    explicit NiCriticalSectionGuard(NiCriticalSection& section) : m_kSection(section) { m_kSection.Lock(); }
    ~NiCriticalSectionGuard() { m_kSection.Unlock(); }
    NiCriticalSectionGuard(const NiCriticalSectionGuard&) = delete;
    NiCriticalSectionGuard& operator=(const NiCriticalSectionGuard&) = delete;

private:
    NiCriticalSection& m_kSection;
};
