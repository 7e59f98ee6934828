#pragma once
// kWorldComponent: one worldable engine system's state inside one world. It
// ticks the world's active instances of that system, newest activation
// first, and hears of activations, deactivations and removed elements.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_LiteList.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kABCWorldableSystem;
class kElement;
class kScribe;
class kWorld;

class kWorldComponent : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 2;
    static constexpr std::int32_t MINIMUM_REVISION = 2;

    using tTickList = ktLiteList<kInstance, &kInstance::m_activeLink>;

    // For loading: the world comes from the archive.
    kWorldComponent() = default;
    explicit kWorldComponent(kWorld& world) : m_world(&world) {}
    kWorldComponent(const kWorldComponent&) = delete;
    kWorldComponent& operator=(const kWorldComponent&) = delete;
    virtual ~kWorldComponent();

    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}

    // Ticks every instance on the tick list, head first.
    virtual void tick(float seconds);
    // The worldable system that made the component (null: none, as for a
    // component read from a file whose class no system serves).
    virtual kABCWorldableSystem* getParentSystem() const { return nullptr; }
    // Links the instance at the head of the tick list unless it is unticked.
    virtual void onInstanceActivation(kInstance& instance);
    virtual void onInstanceDeactivation(kInstance& instance);
    virtual void onElementRemove(kElement&) {}

    kWorld* getWorld() const { return m_world; }
    const tTickList& getTickList() const { return m_tickList; }

private:
    kWorld* m_world = nullptr;
    tTickList m_tickList;
};

void registerFactory_kWorldComponent();
