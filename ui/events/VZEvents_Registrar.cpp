/*
 * Keeps a map from an element id and an event name key to a sorted list of listeners, and collects
 * from it the listeners an event reaches. The overloads that take a name turn it into a key with
 * NameKey and pass on to those that take a key. The lookup with an output list joins up to four of
 * these lists through Append. Registration and lookup must hash names and build keys in the same
 * way, or entries would never be found.
 */
#include "ui/events/VZEvents_Registrar.h"

#include <algorithm>

#include "ui/kernel/VZKernel_Hash.h"

namespace Vuzor
{

const TString CEventRegistrar::GLOBAL_EVENT("*");

long CEventRegistrar::NameKey(const TString& eventName)
{
    // "*" has an ordinary hash of its own; only here does it become the
    // wildcard.
    if (eventName == GLOBAL_EVENT)
    {
        return EVERY_NAME;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(CHash(eventName)));
}

CEventRegistrar::SKey CEventRegistrar::MakeKey(void* const& elementId, long nameKey)
{
    return SKey{reinterpret_cast<std::uintptr_t>(elementId), static_cast<std::int32_t>(nameKey)};
}

bool CEventRegistrar::SortByPriority(const TListener& a, const TListener& b)
{
    if (a.triggers == nullptr || b.triggers == nullptr)
    {
        // Two entries without a record compare false both ways and so count as equal, which gives
        // std::upper_bound the consistent order it needs.
        return a.triggers != nullptr && b.triggers == nullptr;
    }
    return a.triggers->priority < b.triggers->priority;
}

void CEventRegistrar::Register(void* const& elementId, const TString& eventName,
                               CHandleEventTriggers* triggers, long data)
{
    Register(elementId, NameKey(eventName), triggers, data);
}

void CEventRegistrar::Register(void* const& elementId, const long& nameKey, CHandleEventTriggers* triggers,
                               long data)
{
    TListenerList& list = m_Listeners[MakeKey(elementId, nameKey)];
    // The list is sorted already, so placing the entry after every entry of
    // equal or lower rank is the stable re-sort, without a scratch buffer.
    const TListener entry{triggers, data};
    // With priorities 1, 5, 5 in the list, a new 5 goes last and a new 1 goes second. The priority
    // is compared here and not again later, so changing it in a registered record does not move
    // the entry.
    list.insert(std::upper_bound(list.begin(), list.end(), entry, SortByPriority), entry);
}

void CEventRegistrar::Unregister(void* const& elementId, const TString& eventName,
                                 CHandleEventTriggers* triggers, long data)
{
    Unregister(elementId, NameKey(eventName), triggers, data);
}

void CEventRegistrar::Unregister(void* const& elementId, const long& nameKey, CHandleEventTriggers* triggers,
                                 long data)
{
    const auto it = m_Listeners.find(MakeKey(elementId, nameKey));
    if (it == m_Listeners.end())
    {
        return;
    }
    TListenerList& list = it->second;
    // Both fields must match, because one record can be registered several times with different
    // data.
    const auto entry =
        std::find_if(list.begin(), list.end(),
                     [&](const TListener& l) { return l.triggers == triggers && l.data == data; });
    if (entry != list.end())
    {
        list.erase(entry);
    }
}

const CEventRegistrar::TListenerList& CEventRegistrar::Find(void* const& elementId, const long& nameKey) const
{
    const auto it = m_Listeners.find(MakeKey(elementId, nameKey));
    return it == m_Listeners.end() ? m_Empty : it->second;
}

void CEventRegistrar::Append(void* const& elementId, long nameKey, TListenerList& out) const
{
    const TListenerList& list = Find(elementId, nameKey);
    out.insert(out.end(), list.begin(), list.end());
}

void CEventRegistrar::Find(void* const& targetId, const TString& eventName, TListenerList& out) const
{
    // Hashed directly instead of through NameKey: an event itself named "*" would otherwise get
    // the wildcard key and receive the EVERY_NAME list twice.
    const long name = static_cast<std::int32_t>(static_cast<std::uint32_t>(CHash(eventName)));
    Append(targetId, name, out);
    Append(targetId, EVERY_NAME, out);
    // For ID_NONE these are the two lists already appended. Each list is in priority order, but
    // out as a whole is not merged by priority.
    if (targetId != ID_NONE)
    {
        Append(ID_NONE, name, out);
        Append(ID_NONE, EVERY_NAME, out);
    }
}

} // namespace Vuzor
