/*
 * Owns the game's audio components from creation to deletion. A component starts in m_live, moves
 * to m_pending when its owner releases it, and is ticked there until isSilent lets tick delete it;
 * live ones are not ticked here. Deletions made here go through deleteComponent, whose m_deleting
 * flag keeps the component's destructor from changing the lists through onAudioComponentDestroy.
 */
#include "game/AudioSystem/aAudioSystem.h"

aAudioSystem::~aAudioSystem()
{
    clear();
}

aAudioComponent* aAudioSystem::createAudioComponent()
{
    aAudioComponent* component = new (getHeap()) aAudioComponent();
    // A null key must stay out of m_live: clear and onLevelDestroyed call through each one without
    // a test.
    if (component)
        m_live.insert(component, tEmpty());
    return component;
}

bool aAudioSystem::makeComponent(aAudioComponent*& component, const aAudioComponentFoundation& foundation,
                                 const kTransform& at, kString& err)
{
    aAudioSystem* audio = get();
    component = audio ? audio->createAudioComponent() : nullptr;
    if (!component)
    {
        err = "Audio component creation failed";
        return false;
    }
    return component->initialise(foundation, at, err);
}

void aAudioSystem::releaseAudioComponent(aAudioComponent& component, bool letCuesFinish, float fadeTime)
{
    // A component not in m_live, such as one released twice, is left alone, so m_pending can't get
    // it a second time.
    auto* found = m_live.find(&component);
    if (found == m_live.end())
        return;
    m_live.remove(found);
    m_pending.add(&component);
    component.stopListeningForAnimationTagSoundCues();
    component.stopAllLoopingTracks(fadeTime);
    if (!letCuesFinish)
        component.stopAllSoundCues();
}

void aAudioSystem::tick(float dt)
{
    for (std::int32_t i = 0; i < m_pending.getCount();)
    {
        aAudioComponent* component = m_pending[i];
        // Every component here was made by createAudioComponent, so the
        // call need not go through the table.
        component->aAudioComponent::tick(dt);
        if (!component->isSilent())
        {
            ++i;
            continue;
        }
        ensureComponentNotInAudioComponents(component);
        deleteComponent(component);
        // i stays put, as the next entry moves into its place. m_deleting kept the delete above
        // from touching m_pending: with {A, B} and i at 0, a callback that took out A would make
        // this line drop B undeleted.
        m_pending.remove(m_pending.begin() + i);
    }
}

void aAudioSystem::deleteComponent(aAudioComponent* component)
{
    component->stopListeningForAnimationTagSoundCues();
    m_deleting = true;
    delete component;
    m_deleting = false;
}

void aAudioSystem::ensureComponentNotInAudioComponents(const aAudioComponent* component)
{
    auto* found = m_live.find(component);
    if (found != m_live.end())
        m_live.remove(found);
}

void aAudioSystem::ensureComponentNotInPendingDestruction(const aAudioComponent* component)
{
    for (std::int32_t i = 0; i < m_pending.getCount(); ++i)
        if (m_pending[i] == component)
        {
            m_pending.remove(m_pending.begin() + i);
            return;
        }
}

// Covers a component deleted by other code: both lists forget it, so no dangling pointer is used
// later.
void aAudioSystem::onAudioComponentDestroy(const aAudioComponent& component)
{
    if (m_deleting)
        return;
    ensureComponentNotInAudioComponents(&component);
    ensureComponentNotInPendingDestruction(&component);
}

void aAudioSystem::clear()
{
    while (!m_live.isEmpty())
    {
        aAudioComponent* component = const_cast<aAudioComponent*>(m_live[m_live.getCount() - 1].key());
        m_live.remove(m_live.end() - 1);
        // Otherwise the loop below could delete it again.
        ensureComponentNotInPendingDestruction(component);
        deleteComponent(component);
    }
    while (!m_pending.isEmpty())
    {
        aAudioComponent* component = m_pending.tail();
        m_pending.delTail();
        deleteComponent(component);
    }
}

void aAudioSystem::onLevelDestroyed()
{
    for (auto& pair : m_live)
        const_cast<aAudioComponent*>(pair.key())->onFoundationDestroyed();
    // Without an instance isSilent is true, so the next tick deletes these.
    for (aAudioComponent* component : m_pending)
        component->onFoundationDestroyed();
}
