#include "framework/GameObjectSystem/kGameObjectSystem_ReferenceManager.h"

bool kReferenceManager::addReference(kGameObject& object, kiGameObjectReferent& holder)
{
    tHolders* holders = m_references.get(&object);
    if (!holders)
        return false;
    if (holders->addUnique(&holder) >= 0)
        return true;
    if (holders->isEmpty())
        m_references.remove(&object);
    return false;
}

void kReferenceManager::removeReference(kGameObject& object, kiGameObjectReferent& holder)
{
    auto it = m_references.find(&object);
    if (it == m_references.end())
        return;
    tHolders& holders = it->data();
    if (kiGameObjectReferent** listed = holders.find(&holder); listed != holders.end())
        holders.remove(listed);
    if (holders.isEmpty())
        m_references.remove(&object);
}

void kReferenceManager::removeGameObject(kGameObject& object)
{
    auto it = m_references.find(&object);
    if (it == m_references.end())
        return;
    for (kiGameObjectReferent* holder : it->data())
        holder->detachReference(object);
    m_references.remove(&object);
}

const kReferenceManager::tHolders* kReferenceManager::getHolders(kGameObject& object) const
{
    auto it = m_references.find(&object);
    return it == m_references.end() ? nullptr : &it->data();
}

void kReferenceManager::removeHolder(kiGameObjectReferent& holder)
{
    ktArray<kGameObject*> emptied;
    for (auto& entry : m_references)
    {
        tHolders& holders = entry.data();
        if (kiGameObjectReferent** listed = holders.find(&holder); listed != holders.end())
            holders.remove(listed);
        if (holders.isEmpty())
            emptied.add(entry.key());
    }
    for (kGameObject* object : emptied)
        m_references.remove(object);
}
