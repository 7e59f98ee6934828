#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"

#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"

namespace
{
kReferenceManager* s_liveReferenceManagers = nullptr;

std::uint64_t referenceKeyOf(kGameObject& object)
{
    return kGameObjectHandle(&object).toKey();
}
} // namespace

kiGameObjectReferent::~kiGameObjectReferent()
{
    if (m_referentListings.getCount() > 0)
        kReferenceManager::forgetEverywhere(*this);
}

kReferenceManager::kReferenceManager() : m_nextLive(s_liveReferenceManagers)
{
    s_liveReferenceManagers = this;
}

kReferenceManager::~kReferenceManager()
{
    // The holders are not called; they only stop counting these listings.
    for (auto& entry : m_references)
        for (kiGameObjectReferent* holder : entry.data())
            if (holder)
                --holder->m_referentListings.m_count;
    for (kReferenceManager** at = &s_liveReferenceManagers; *at; at = &(*at)->m_nextLive)
        if (*at == this)
        {
            *at = m_nextLive;
            break;
        }
}

void kReferenceManager::forgetEverywhere(kiGameObjectReferent& holder)
{
    for (kReferenceManager* manager = s_liveReferenceManagers;
         manager && holder.m_referentListings.m_count > 0; manager = manager->m_nextLive)
        manager->removeHolder(holder);
}

bool kReferenceManager::isWalked(const tHolders& holders) const
{
    for (const tWalk* walk = m_walk; walk; walk = walk->outer)
        if (walk->holders == &holders)
            return true;
    return false;
}

bool kReferenceManager::unlist(tHolders& holders, kiGameObjectReferent& holder)
{
    kiGameObjectReferent** listed = holders.find(&holder);
    if (listed == holders.end())
        return false;
    if (isWalked(holders))
        *listed = nullptr;
    else
        holders.remove(listed);
    --holder.m_referentListings.m_count;
    return true;
}

void kReferenceManager::dropIfEmpty(std::uint64_t key)
{
    auto it = m_references.find(key);
    if (it == m_references.end() || isWalked(it->data()))
        return;
    for (kiGameObjectReferent* holder : it->data())
        if (holder)
            return;
    m_references.remove(it);
}

bool kReferenceManager::addReference(kGameObject& object, kiGameObjectReferent& holder)
{
    const std::uint64_t key = referenceKeyOf(object);
    // An object that got no handle slot has no key of its own, and one
    // whose handles have ended (it is being torn down) keeps its key but
    // tells no one again: a holder listed under either would wait for ever.
    if (key == 0 || kGameObjectHandle(&object).get() != &object)
        return false;
    tHolders* holders = m_references.get(key);
    if (!holders)
        return false;
    if (holders->find(&holder) != holders->end())
        return true;
    if (holders->add(&holder))
    {
        ++holder.m_referentListings.m_count;
        return true;
    }
    dropIfEmpty(key);
    return false;
}

void kReferenceManager::removeReference(kGameObject& object, kiGameObjectReferent& holder)
{
    const std::uint64_t key = referenceKeyOf(object);
    if (auto it = m_references.find(key); it != m_references.end())
    {
        unlist(it->data(), holder);
        dropIfEmpty(key);
    }
}

void kReferenceManager::removeGameObject(kGameObject& object)
{
    const std::uint64_t key = referenceKeyOf(object);
    auto it = m_references.find(key);
    if (it == m_references.end())
        return;
    tHolders& holders = it->data();
    if (isWalked(holders))
        return; // already being told, further out
    // The map's items are pooled and never move, and the entry stays until
    // the walk ends, so holders is walked by index while detaches run.
    tWalk walk{key, &holders, m_walk};
    m_walk = &walk;
    for (std::int32_t i = 0; i < holders.getCount(); ++i)
        if (kiGameObjectReferent* holder = holders[i])
        {
            // Not counted as listed once called: a holder that goes from
            // inside its own detach has nothing left to unlist here.
            holders[i] = nullptr;
            --holder->m_referentListings.m_count;
            holder->detachReference(object);
        }
    m_walk = walk.outer;
    m_references.remove(key);
}

const kReferenceManager::tHolders* kReferenceManager::getHolders(kGameObject& object) const
{
    auto it = m_references.find(referenceKeyOf(object));
    return it == m_references.end() ? nullptr : &it->data();
}

void kReferenceManager::removeHolder(kiGameObjectReferent& holder)
{
    ktArray<std::uint64_t> emptied;
    for (auto& entry : m_references)
        if (unlist(entry.data(), holder))
            emptied.add(entry.key());
    for (std::uint64_t key : emptied)
        dropIfEmpty(key);
}
