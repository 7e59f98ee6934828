#pragma once
// The table of event listeners of one presentation: handlers keyed by the
// element an event is aimed at (ID_NONE: every target) and the hash of the
// event's name (GLOBAL_EVENT, key 0xFFFFFFFF: every name). Lists are kept
// sorted by priority at registration so that a dispatch never sorts.
#include <cstdint>
#include <map>
#include <vector>

#include "ui/kernel/VZKernel_Element.h"
#include "ui/kernel/VZKernel_Memory.h"

namespace Vuzor
{

// A listener record, owned by whoever registers it; it must outlive its
// registrations.
class CHandleEventTriggers
{
public:
    using THandler = bool (*)(void* const& eventId, void* user, long data);
    THandler handler = nullptr;
    void* user = nullptr;
    std::int32_t priority = 0x3FFFFFFF;
};

class CEventRegistrar
{
public:
    // The name standing for every event name.
    static const TString GLOBAL_EVENT;
    static constexpr long EVERY_NAME = -1; // the key 0xFFFFFFFF

    struct TListener
    {
        CHandleEventTriggers* triggers;
        long data;
    };
    using TListenerList = std::vector<TListener, CAllocator<TListener>>;

    CEventRegistrar() = default;
    CEventRegistrar(const CEventRegistrar&) = delete;
    CEventRegistrar& operator=(const CEventRegistrar&) = delete;

    // No duplicate test: a record registered twice is called twice.
    void Register(void* const& elementId, const TString& eventName, CHandleEventTriggers* triggers,
                  long data);
    void Register(void* const& elementId, const long& nameKey, CHandleEventTriggers* triggers, long data);
    // Removes the first entry with these triggers and data; the key's list
    // stays, possibly empty.
    void Unregister(void* const& elementId, const TString& eventName, CHandleEventTriggers* triggers,
                    long data);
    void Unregister(void* const& elementId, const long& nameKey, CHandleEventTriggers* triggers, long data);

    const TListenerList& Find(void* const& elementId, const long& nameKey) const;
    // Appends, without clearing out, the listeners of (target, name),
    // (target, every name), then, for a real target, (every target, name)
    // and (every target, every name).
    void Find(void* const& targetId, const TString& eventName, TListenerList& out) const;

    // Lower priority first, entries without a record last.
    static bool SortByPriority(const TListener& a, const TListener& b);
    static long NameKey(const TString& eventName);

private:
    struct SKey
    {
        std::uintptr_t element;
        std::int32_t name;
        bool operator<(const SKey& o) const
        {
            return element != o.element ? element < o.element : name < o.name;
        }
    };
    static SKey MakeKey(void* const& elementId, long nameKey);
    void Append(void* const& elementId, long nameKey, TListenerList& out) const;

    using TMap =
        std::map<SKey, TListenerList, std::less<SKey>, CAllocator<std::pair<const SKey, TListenerList>>>;
    TMap m_Listeners;
    TListenerList m_Empty;
};

} // namespace Vuzor
