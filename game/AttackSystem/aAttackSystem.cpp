/*
 * Keeps one foundation per attack data file in a cache keyed by path and hands out the address of
 * the cache record as a handle. Loading a path again only raises its count, and unloading lowers
 * it until the last use destroys the foundation. Handles are turned back into records by a search
 * of the cache, which the lookups and the making of components rely on. Components borrow the
 * foundation without adding a use, so whoever makes one must hold its load until the component is
 * released.
 */
#include "game/AttackSystem/aAttackSystem.h"

#include "framework/TextPakSystem/kTextPakSystem_TextPak.h"

aAttackSystem::~aAttackSystem()
{
    // The map holds plain pointers, so the foundations are deleted here whatever their counts
    // still say.
    for (auto& pair : m_cache)
        delete pair.data().foundation;
    m_cache.clear();
}

aAttackSystem::tHandle aAttackSystem::loadMeleeAttackComponent(const kTokenPath& path, kString& error)
{
    // Checked before the cache, so even a file that is already cached gives INVALID_HANDLE while
    // the pak is not loaded.
    kiTextPak* pak = textPak();
    if (!pak || !pak->isLoaded())
    {
        error = kString("TextPak hasn't finished loading, can't open ADF file ") + path.asString('\\');
        return INVALID_HANDLE;
    }
    if (auto cached = m_cache.find(path); cached != m_cache.end())
    {
        ++cached->data().count;
        return reinterpret_cast<tHandle>(&cached->data());
    }
    auto* foundation = new (getHeap()) aMeleeAttackFoundation();
    if (!foundation)
    {
        error = kString("Unable to allocate memory for a new melee attack when parsing attack data file ") +
                path.asString('\\');
        return INVALID_HANDLE;
    }
    aMeleeAttackFoundation::tVisited visited;
    if (!foundation->loadFromFile(*pak, path, visited, error))
    {
        delete foundation;
        return INVALID_HANDLE;
    }
    // The path must be stored before the handle goes out: unloading finds the cache entry again
    // through it.
    foundation->setPath(path);
    auto inserted = m_cache.insert(path, tMeleeAttackFoundation{1, foundation});
    if (inserted == m_cache.end())
    {
        delete foundation;
        error = kString("Unable to allocate memory for a new melee attack when parsing attack data file ") +
                path.asString('\\');
        return INVALID_HANDLE;
    }
    return reinterpret_cast<tHandle>(&inserted->data());
}

const aAttackSystem::tMeleeAttackFoundation* aAttackSystem::findRecord(tHandle handle) const
{
    // Compared, not dereferenced: a stale handle finds nothing.
    if (handle == INVALID_HANDLE)
        return nullptr;
    for (const auto& pair : m_cache)
        if (reinterpret_cast<tHandle>(&pair.data()) == handle)
            return &pair.data();
    return nullptr;
}

void aAttackSystem::unloadMeleeAttackComponent(tHandle handle)
{
    const tMeleeAttackFoundation* record = findRecord(handle);
    if (!record)
        return;
    auto cached = m_cache.find(record->foundation->getPath());
    if (cached == m_cache.end())
        return;
    // Two loads of one path make the count 2; the first unload leaves 1 and returns here, the
    // second reaches 0 and goes on to delete.
    if (--cached->data().count > 0)
        return;
    delete cached->data().foundation;
    m_cache.remove(cached);
}

std::int32_t aAttackSystem::getUseCount(tHandle handle) const
{
    const tMeleeAttackFoundation* record = findRecord(handle);
    return record ? static_cast<std::int32_t>(record->count) : 0;
}

const aMeleeAttackFoundation* aAttackSystem::getFoundation(tHandle handle) const
{
    const tMeleeAttackFoundation* record = findRecord(handle);
    return record ? record->foundation : nullptr;
}

aMeleeAttackComponent* aAttackSystem::createMeleeAttackComponent(tHandle handle, kiGameLevel& level,
                                                                 kString& error)
{
    const aMeleeAttackFoundation* foundation = getFoundation(handle);
    if (!foundation)
    {
        error = "No melee attack data for that handle";
        return nullptr;
    }
    auto* component = new (getHeap()) aMeleeAttackComponent();
    if (!component)
    {
        error = "Unable to allocate memory for a new melee attack";
        return nullptr;
    }
    if (!component->initialise(level, *foundation, error))
    {
        // The destructor gives back whatever initialise had obtained before it failed.
        delete component;
        return nullptr;
    }
    return component;
}

void aAttackSystem::releaseMeleeAttackComponent(aMeleeAttackComponent& component)
{
    delete &component;
}
