#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"

#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

namespace
{
constexpr std::uint32_t KSD_REPLAY_CHANGES = kInstance::REQUEST_INSERT | kInstance::REQUEST_TRANSFORM |
                                             kInstance::REQUEST_RADIUS | kInstance::REQUEST_PROPERTY;

// The requests that only carry a new value: committing them touches no
// list, no element and no asset count.
constexpr std::uint32_t KSD_VALUE_REQUESTS =
    kInstance::REQUEST_TRANSFORM | kInstance::REQUEST_RADIUS | kInstance::REQUEST_PROPERTY;

kWorldComponent* ksdComponentOf(const kElement* element)
{
    return element ? element->getComponent() : nullptr;
}

// Transform, then radius, then property mask.
void ksdCommitValues(kInstance& instance, std::uint32_t requests)
{
    if (requests & kInstance::REQUEST_TRANSFORM)
        instance.commitTransform();
    if (requests & kInstance::REQUEST_RADIUS)
        instance.commitRadius();
    if (requests & kInstance::REQUEST_PROPERTY)
        instance.commitPropertyMask();
}
} // namespace

// Only the database commits: the commits live beside it so that a flush
// copies the values without a call each.
void kInstance::commitTransform()
{
    m_transform = m_pendingTransform;
    onTransformModified();
}

void kInstance::commitRadius()
{
    m_radius = m_pendingRadius;
    onRadiusModified();
}

void kInstance::commitPropertyMask()
{
    m_properties = m_pendingProperties;
    onPropertyModified();
}

kSceneDatabase::~kSceneDatabase()
{
    while (kInstance* instance = m_instances.getHead())
        delete instance;
    while (kInstance* instance = m_requests.getHead())
        delete instance;
    flushElements();
    for (kElement* element : m_elements)
        delete element;
}

void kSceneDatabase::submit(kInstance& instance, std::uint32_t request)
{
    instance.setRequests(instance.getRequests() | request);
    if (!tRequestList::isItemOnList(&instance))
    {
        if (m_requestsNoted < REQUEST_NOTES)
            m_requestNotes[m_requestsNoted] = &instance;
        ++m_requestsNoted;
    }
    m_requests.insert(&instance);
}

void kSceneDatabase::submitInsertTransaction(kInstance& instance)
{
    submit(instance, kInstance::REQUEST_INSERT);
}

void kSceneDatabase::submitRemovalTransaction(kInstance& instance)
{
    submit(instance, kInstance::REQUEST_DESTROY);
}

void kSceneDatabase::submitTransformTransaction(kInstance& instance, const kTransform& transform)
{
    instance.setPendingTransform(transform);
    submit(instance, kInstance::REQUEST_TRANSFORM);
}

// The most frequent request of all (everything that moves submits one per
// frame) is defined here, beside the database's side of it, so that the
// whole request is one call: storing the value and linking the instance
// are inlined into it.
void kInstance::submitTransformTransaction(const kTransform& transform)
{
    if (m_properties & PROPERTY_STATIC)
        return;
    if (kSceneDatabase* database = getSceneDatabase())
        database->submitTransformTransaction(*this, transform);
}

void kSceneDatabase::submitRadiusTransaction(kInstance& instance, float radius)
{
    instance.setPendingRadius(radius);
    submit(instance, kInstance::REQUEST_RADIUS);
}

void kSceneDatabase::submitPropertyTransaction(kInstance& instance, std::uint32_t bits, bool on)
{
    const std::uint32_t mask = instance.getPendingPropertyMask();
    instance.setPendingPropertyMask(on ? (mask | bits) : (mask & ~bits));
    submit(instance, kInstance::REQUEST_PROPERTY);
}

void kSceneDatabase::submitActiveTransaction(kInstance& instance, bool active)
{
    instance.setActiveRequested(active);
    submit(instance, kInstance::REQUEST_ACTIVE);
}

void kSceneDatabase::submitLoadingTransaction(kElement& element)
{
    m_loading.insert(&element);
}

void kSceneDatabase::submitUnloadingTransaction(kElement& element)
{
    tLoadingList::remove(&element);
}

void kSceneDatabase::insertElement(kElement& element)
{
    if (m_elementIndex.exists(&element))
        return;
    if (m_elementIndex.insert(&element, kEmptyType()) == m_elementIndex.end())
        return;
    if (!m_elements.add(&element))
    {
        m_elementIndex.remove(&element);
        return;
    }
    element.setSceneDatabase(this);
    // Elements insert themselves from their base constructor, where a
    // derived class cannot answer isReplicable yet: the flush asks it.
    if (m_replicator)
        m_elementsToAnnounce.add(&element);
}

void kSceneDatabase::destroyElement(kElement& element)
{
    // A second destroy before the flush must not queue a second delete.
    if (m_elementsToDelete.exists(&element))
        return;
    if (kWorldComponent* component = ksdComponentOf(&element))
        component->onElementRemove(element);
    m_elements.del(&element);
    m_elementIndex.remove(&element);
    m_elementsToAnnounce.del(&element);
    m_elementsToDelete.add(&element);
    auto entry = m_preloadCounts.find(&element);
    if (entry != m_preloadCounts.end())
    {
        element.unloadAssets();
        m_preloadCounts.remove(entry);
    }
    if (m_replicator)
        m_replicator->onElementDestroy(element);
}

void kSceneDatabase::preloadElement(kElement& element)
{
    auto entry = m_preloadCounts.find(&element);
    if (entry == m_preloadCounts.end())
    {
        entry = m_preloadCounts.insert(&element, 0);
        if (entry == m_preloadCounts.end())
            return;
        element.loadAssets();
    }
    ++entry->data();
    if (m_replicator)
        m_replicator->onElementPreload(element);
}

void kSceneDatabase::unPreloadElement(kElement& element)
{
    auto entry = m_preloadCounts.find(&element);
    if (entry != m_preloadCounts.end() && --entry->data() == 0)
    {
        element.unloadAssets();
        m_preloadCounts.remove(entry);
    }
    if (m_replicator)
        m_replicator->onElementUnpreload(element);
}

void kSceneDatabase::unloadPreloadedElements()
{
    for (auto entry = m_preloadCounts.begin(); entry != m_preloadCounts.end(); ++entry)
        entry->key()->unloadAssets();
    m_preloadCounts.clear();
}

std::uint32_t kSceneDatabase::getPreloadCount(kElement& element) const
{
    auto entry = m_preloadCounts.find(&element);
    return entry == m_preloadCounts.end() ? 0u : entry->data();
}

void kSceneDatabase::flushElements()
{
    for (kElement* element : m_elementsToDelete)
        delete element;
    m_elementsToDelete.clear();
}

void kSceneDatabase::addView(kABCSceneView& view)
{
    flush();
    for (kInstance& instance : m_instances)
    {
        const std::uint32_t changes =
            KSD_REPLAY_CHANGES | (instance.isActive() ? kInstance::REQUEST_ACTIVE : 0u);
        view.onTransaction(kTransaction(instance, changes, instance.getPropertyMask()));
    }
    m_views.add(&view);
    m_moveSum.current = false;
}

void kSceneDatabase::removeView(kABCSceneView& view)
{
    m_views.del(&view);
    m_moveSum.current = false;
}

void kSceneDatabase::sumMoveFilters()
{
    m_moveSum = tMoveSum();
    m_moveSum.current = true;
    m_moveSum.stamp = kABCSceneView::s_filterStamp;
    m_moveSum.allFilter = true;
    for (const kABCSceneView* view : m_views)
    {
        m_moveSum.allFilter = m_moveSum.allFilter && view->m_filtersMoves;
        m_moveSum.properties |= view->m_moveProperties;
        m_moveSum.unlinked = m_moveSum.unlinked || view->m_movesOfUnlinked;
    }
}

void kSceneDatabase::tellViews(const kTransaction& transaction)
{
    // A view may remove views while it is told: the count is read each time.
    for (std::int32_t i = 0; i < m_views.getCount(); ++i)
        m_views[i]->onTransaction(transaction);
    if (m_replicator)
        m_replicator->onTransaction(transaction);
}

void kSceneDatabase::releaseAssets(kElement* element)
{
    if (element && element->unloadAssets())
        tLoadingList::remove(element);
}

void kSceneDatabase::commitRequest(kInstance& instance)
{
    std::uint32_t requests = instance.getRequests();
    // Read only when the element takes part: most commits are moves.
    kElement* element = (requests & (kInstance::REQUEST_DESTROY | kInstance::REQUEST_ACTIVE))
                            ? instance.getElement()
                            : nullptr;

    if (requests & kInstance::REQUEST_INSERT)
        m_instances.insert(&instance);

    if (requests & kInstance::REQUEST_DESTROY)
    {
        requests = kInstance::REQUEST_DESTROY;
        if (tActivatingList::isItemOnList(&instance))
        {
            tActivatingList::remove(&instance);
            releaseAssets(element);
        }
        else if (instance.isActive())
        {
            requests |= kInstance::REQUEST_ACTIVE;
            instance.setActiveRequested(false);
        }
    }

    if (requests & kInstance::REQUEST_ACTIVE)
    {
        requests &= ~static_cast<std::uint32_t>(kInstance::REQUEST_ACTIVE);
        const bool waiting = tActivatingList::isItemOnList(&instance);
        if (instance.isActiveRequested())
        {
            if (!instance.isActive() && !waiting)
            {
                if (element)
                    element->loadAssets();
                m_activating.insert(&instance);
            }
        }
        else if (waiting)
        {
            tActivatingList::remove(&instance);
            releaseAssets(element);
        }
        else if (instance.isActive())
            requests |= kInstance::REQUEST_ACTIVE;
    }

    if (requests == 0)
    {
        instance.setRequests(0);
        return;
    }

    const kTransaction transaction(instance, requests, instance.getPropertyMask());
    if (requests & kInstance::REQUEST_ACTIVE)
    {
        instance.commitActive();
        releaseAssets(element);
        if (kWorldComponent* component = ksdComponentOf(element))
            component->onInstanceDeactivation(instance);
    }
    ksdCommitValues(instance, requests);

    tellViews(transaction);

    if (requests & kInstance::REQUEST_DESTROY)
    {
        // Its handles answer null from here, so nothing its destructors
        // call can reach it half torn down.
        instance.closeHandles();
        delete &instance;
    }
    else
        instance.setRequests(0);
}

bool kSceneDatabase::updateActivating(kInstance& instance)
{
    kElement* element = instance.getElement();
    // An instance without an element (a damaged file) can never load.
    if (!element || element->hasState(kElement::LOAD_FAILED))
    {
        if (element)
            element->unloadAssets();
        return true;
    }
    // Both are called: each call moves its loading on.
    const bool elementLoaded = element->isElementLoaded();
    const bool assetsLoaded = element->areAssetsLoaded();
    if (!elementLoaded || !assetsLoaded)
        return false;
    instance.commitActive();
    if (kWorldComponent* component = element->getComponent())
        component->onInstanceActivation(instance);
    tellViews(kTransaction(instance, kInstance::REQUEST_ACTIVE, instance.getPropertyMask()));
    return true;
}

bool kSceneDatabase::updateLoading(kElement& element)
{
    if (element.hasState(kElement::LOAD_FAILED))
        return true;
    if (element.hasState(kElement::ELEMENT_LOADING))
        return element.isElementLoaded() && !element.hasState(kElement::ASSETS_LOADING);
    if (element.hasState(kElement::ASSETS_LOADING))
        return element.areAssetsLoaded();
    return true;
}

void kSceneDatabase::flush()
{
    if (m_replicator)
    {
        for (kElement* element : m_elementsToAnnounce)
            if (element->isReplicable())
                m_replicator->onElementInsert(*element);
        m_elementsToAnnounce.clear();
    }

    // The walk meets the noted instances newest first: the instance LEAD
    // steps ahead is the note LEAD places below the current one. Its bits,
    // links and transforms fill the two cache lines an instance starts on.
    // Notes made during the walk land beyond the ones read here.
    constexpr std::uint32_t LEAD = 8;
    const std::uint32_t noted = m_requestsNoted;
    const auto prefetch = [](const kInstance* instance) {
        __builtin_prefetch(instance);
        __builtin_prefetch(reinterpret_cast<const char*>(instance) + 64);
    };
    // False when that step has no note (more requests came than were noted).
    const auto fetch = [this, noted, &prefetch](std::uint32_t step) {
        const std::uint32_t note = noted - 1 - step;
        if (step >= noted || note >= REQUEST_NOTES)
            return false;
        prefetch(m_requestNotes[note]);
        return true;
    };
    for (std::uint32_t step = 0; step < LEAD; ++step)
        fetch(step);

    // The next link is taken before the commit: an instance submitted during
    // the walk goes to the head and waits for the next flush, unless it is
    // the very instance the walk goes on with.
    std::uint32_t step = 0;
    tRequestList::kWalk pending(m_requests);
    for (kInstance* instance = pending.next(); instance; instance = pending.next(), ++step)
    {
        kInstance* next = pending.peek();
        // Without a note, the one after next is fetched from its link.
        if (!fetch(step + LEAD) && next)
            if (const kInstance* after = next->m_requestLink.next)
                prefetch(after);
        tRequestList::remove(instance);
        const std::uint32_t requests = instance->getRequests();
        if (requests != 0 && (requests & ~KSD_VALUE_REQUESTS) == 0)
        {
            // Most requests of a frame are moves: their commit needs none of
            // the insert, destroy and activation steps, only what the last
            // steps of a commit do.
            const kTransaction transaction(*instance, requests, instance->getPropertyMask());
            ksdCommitValues(*instance, requests);
            if (requests & kInstance::REQUEST_PROPERTY)
                tellViews(transaction);
            else
                tellViewsOfMove(transaction);
            instance->setRequests(0);
        }
        else
            commitRequest(*instance);
    }

    m_requestsNoted = 0;

    tLoadingList::kWalk loading(m_loading);
    while (kElement* element = loading.next())
        if (updateLoading(*element))
            tLoadingList::remove(element);

    tActivatingList::kWalk activating(m_activating);
    while (kInstance* instance = activating.next())
        if (updateActivating(*instance))
            tActivatingList::remove(instance);

    for (std::int32_t i = 0; i < m_views.getCount(); ++i)
        m_views[i]->onFlushed();
    flushElements();
}

void kSceneDatabase::release()
{
    if (m_replicator)
    {
        m_replicator->onDatabaseRelease();
        m_replicator = nullptr;
    }
    unloadPreloadedElements();
    for (kInstance& instance : m_instances)
        submitRemovalTransaction(instance);
    // Instances whose insert is still pending go too: nothing else owns them.
    for (kInstance* instance = m_requests.getHead(); instance; instance = instance->m_requestLink.next)
        instance->setRequests(instance->getRequests() | kInstance::REQUEST_DESTROY);
    flush();
    // Backwards: a view may remove itself when told.
    for (std::int32_t i = m_views.getCount() - 1; i >= 0; --i)
        if (i < m_views.getCount())
            m_views[i]->onDatabaseRelease();
    for (kElement* element : m_elements)
    {
        if (kWorldComponent* component = ksdComponentOf(element))
            component->onElementRemove(*element);
        delete element;
    }
    m_elements.clear();
    m_elementIndex.clear();
    m_elementsToAnnounce.clear();
}
