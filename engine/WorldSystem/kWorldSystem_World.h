#pragma once
// Class shell: type information, class factory and the archive entry point.
// The system that owns this class fills in its data and behaviour.
// Limitations: no viewer setup, elements or instances yet, so there is one
// viewer, nothing to draw and nothing to prime; archives hold only its type.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"

class kABCSceneReplicator;
class kScribe;

class kWorld : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kWorld() = default;
    virtual ~kWorld();

    // Takes on a component (owned from now on).
    bool addWorldComponent(kWorldComponent* component) { return component && m_components.add(component); }
    const ktArray<kWorldComponent*>& getWorldComponents() const { return m_components; }

    // Clock, then the components in order, then the flush.
    void tick(float seconds);
    void render(std::uint32_t) {}
    void startPrime() { m_priming = true; }
    // True once nothing is left to load; progress runs from 0 to 1.
    bool updatePrime(float& progress)
    {
        progress = 1.0f;
        return true;
    }
    bool isPriming() const { return m_priming; }
    float getClock() const { return m_clock; }

    std::int32_t getViewerCount() const { return 1; }
    // An index outside the viewers is ignored.
    void setViewerPosition(std::int32_t viewer, const kVectorF3& position)
    {
        if (viewer == 0)
            m_viewer = position;
    }
    kVectorF3 getViewerPosition(std::int32_t) const { return m_viewer; }
    // The largest of 1 and every ring radius of every viewer.
    float getRecommendedFarPlane() const { return 1.0f; }
    void addReplicator(kABCSceneReplicator& replicator) { m_replicator = &replicator; }
    kABCSceneReplicator* getReplicator() const { return m_replicator; }

    // Registers for the post-load call; the world has no data of its own yet.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}

    // Applies the pending changes of the scene database (none yet).
    void flushSceneDatabase() {}

private:
    ktArray<kWorldComponent*> m_components;
    kVectorF3 m_viewer;
    kABCSceneReplicator* m_replicator = nullptr;
    float m_clock = 0.0f;
    bool m_priming = false;
};

void registerFactory_kWorld();
