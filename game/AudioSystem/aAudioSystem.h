#pragma once
// aAudioSystem: makes the game objects' audio components and takes them back.
// A released component is kept and ticked until it is silent, so that the
// last sound of a dying or vanishing object is heard to its end.
#include "engine/Foundation/kFoundation_System.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"

class aAudioSystem : public ktBaseSingletonSystem<aAudioSystem>
{
public:
    aAudioSystem() = default;
    ~aAudioSystem() override;
    aAudioSystem(const aAudioSystem&) = delete;
    aAudioSystem& operator=(const aAudioSystem&) = delete;

    // Ticks the released components and deletes those now silent.
    void tick(float dt);

    // A new component on the system's heap, or null.
    aAudioComponent* createAudioComponent();
    // The owner is done with the component: its looping tracks fade out over
    // fadeTime and, unless letCuesFinish, its cues stop; it goes once silent.
    void releaseAudioComponent(aAudioComponent& component, bool letCuesFinish, float fadeTime);
    // Deletes every component, live or released.
    void clear();
    // The level's sound elements are about to go.
    void onLevelDestroyed();
    // A component is being deleted.
    void onAudioComponentDestroy(const aAudioComponent& component);

    // What an object's audio is made with: component is a new component from
    // the running system, initialised at `at` from foundation. False with err
    // set when there is no system to make one or its initialisation fails;
    // a component made is left in component for its owner to release.
    static bool makeComponent(aAudioComponent*& component, const aAudioComponentFoundation& foundation,
                              const kTransform& at, kString& err);

    std::int32_t getLiveCount() const { return m_live.getCount(); }
    std::int32_t getPendingCount() const { return m_pending.getCount(); }

private:
    struct tEmpty
    {
    };
    void deleteComponent(aAudioComponent* component);
    void ensureComponentNotInAudioComponents(const aAudioComponent* component);
    void ensureComponentNotInPendingDestruction(const aAudioComponent* component);

    bool m_deleting = false;
    ktArrayMap<const aAudioComponent*, tEmpty> m_live;
    ktArray<aAudioComponent*> m_pending;
};
