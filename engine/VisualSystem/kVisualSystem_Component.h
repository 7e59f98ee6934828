#pragma once
// kVisualComponent: the visual system's part of a world. Visual instances
// are never ticked, so it has nothing to do each frame; it makes the
// procedural-geometry elements the game asks for.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

class kGeometryElement;
class kGeometrySetup;
class kVisualElement;
class kVisualSetup;

class kVisualComponent : public kWorldComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t VISUAL_REVISION = 3;

    kVisualComponent() = default;
    explicit kVisualComponent(kWorld& world) : kWorldComponent(world) {}
    ~kVisualComponent() override = default;

    void tick(float) override {}
    kABCWorldableSystem* getParentSystem() const override;

    // A new element in this world, loaded with the setup; null when it
    // cannot be allocated.
    kGeometryElement* loadGeometryElement(const kGeometrySetup& setup);
    kVisualElement* loadVisualElement(const kVisualSetup& setup);

    // "kWorldComponent", then an empty "kVisualComponent" section.
    virtual void scribecall_transcribe(kScribe& scribe);
};

void registerFactory_kVisualComponent();
