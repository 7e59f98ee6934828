#pragma once
// kAnimationComponent: a world's registry and driver of animation. Its
// clock is the sum of the frame times of its ticks; every animation of the
// world runs on it. A tick ticks every active instance (which plays the
// requests queued since the last tick), then lets each evaluate its pose.
// Actor elements are shared by template path and prop elements by (path,
// default animation); the maps forget an element the world removes.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

class kABCRenderer;

class kAnimationComponent : public kWorldComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 3;

    // The prop map's key: its hash is the path's XOR the token's.
    using kPropDefinition = kTokenPathToken;
    using tActorMap = ktHashMap<kTokenPath, kActorElement*, 1, 31, 32>;
    using tPropMap = ktHashMap<kPropDefinition, kPropElement*, 1, 31, 32>;

    kAnimationComponent() = default;
    explicit kAnimationComponent(kWorld& world) : kWorldComponent(world) {}

    // Null for an empty path.
    kActorElement* loadActorElement(const kTokenPath& path);
    kActorElement* loadActorElement(const kAnimationTemplate& tmpl);
    kPropElement* loadPropElement(const kTokenPath& path, const kToken& defaultAnimation);
    kPropElement* loadPropElement(const kAnimationTemplate& tmpl, const kToken& defaultAnimation);

    void tick(float seconds) override;
    kABCWorldableSystem* getParentSystem() const override;
    void onElementRemove(kElement& element) override;

    // "kWorldComponent" 2, "kAnimationComponent" 3, "ActorMap", "PropMap".
    void scribecall_transcribe(kScribe& scribe) override;

    // The renderer the instances draw with and make their models on; null
    // means the display renderer.
    void setRenderer(kABCRenderer* renderer) { m_renderer = renderer; }
    kABCRenderer* getRenderer() const;

    const tActorMap& getActorMap() const { return m_actorMap; }
    const tPropMap& getPropMap() const { return m_propMap; }

    float m_clock = 0.0f;

private:
    tActorMap m_actorMap;
    tPropMap m_propMap;
    kABCRenderer* m_renderer = nullptr;
};

void registerFactory_kAnimationComponent();
