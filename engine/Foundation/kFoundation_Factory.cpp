/*
 * Registration copies one name and create function into this factory and its ancestors, so
 * creation needs just one lookup in the factory asked, without walking the chain.
 */
#include "engine/Foundation/kFoundation_Factory.h"

void kFactory::reg(const kToken& name, tCreateFunction createFunction)
{
    if (!createFunction)
        return;
    for (kFactory* f = this; f; f = f->m_parent)
        f->m_map.insert(name, createFunction);
}

void* kFactory::create(const kToken& name, kABCHeap& heap) const
{
    const tCreateFunction createFunction = getCreateFunction(name);
    // An unknown name ends here, before heap is touched.
    return createFunction ? createFunction(heap) : nullptr;
}

kFactory::tCreateFunction kFactory::getCreateFunction(const kToken& name) const
{
    const auto* found = m_map.find(name);
    return found == m_map.end() ? nullptr : found->data();
}
