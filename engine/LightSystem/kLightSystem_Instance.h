#pragma once
// kLightInstance: one placed light. While the light registry holds it, it
// owns a renderer light kept at its position and orientation (directional
// and spot lights point along the first row of its rotation) and attaches
// the geometry of the instances the registry says it lights. Lights switch
// on and off with the viewers' outermost ring.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/LightSystem/kLightSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kABCLight;

class kLightInstance : public kInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t LIGHT_REVISION = 1;

    kLightInstance() = default;
    kLightInstance(kElement& element, const kTransform& transform, float radius, std::uint32_t mask)
        : kInstance(element, transform, radius, mask)
    {
    }
    // A light still held makes its renderer light go with it.
    ~kLightInstance() override;

    const kLight& getLight() const;
    keLightUpdateMode getUpdateMode() const;
    bool castsShadows() const;
    kABCLight* getRendererLight() const { return m_rendererLight; }
    // The direction the renderer light points along: the first row of the
    // rotation.
    kVectorF3 getDirection() const;

    // Active inside the viewers' rings, inactive beyond them.
    void ring(std::int32_t oldRing, std::int32_t newRing) override;
    void onTransformModified() override;

    // The registry took the light in: a renderer light (when a renderer
    // exists), placed at once.
    void onAddition();
    // The registry let it go: the renderer light is destroyed.
    void onRemoval();
    void onInstanceAddition(kRenderableInstance& instance);
    void onInstanceRemoval(kRenderableInstance& instance);

    // "kInstance", then an empty "kLightInstance" section.
    virtual void scribecall_transcribe(kScribe& scribe);

    // The light's place in the order lights are made in: a light set is
    // kept in this order, so the sets (and which of equally weak lights a
    // full one gives up) are the same in every run, wherever the heap puts
    // the lights.
    std::uint64_t getCreationOrder() const { return m_creationOrder; }

private:
    const kLightElement* lightElement() const;

    static inline std::uint64_t s_nextCreationOrder = 0;
    std::uint64_t m_creationOrder = s_nextCreationOrder++;

    kABCLight* m_rendererLight = nullptr;
    mutable const kLightElement* m_lightElement = nullptr;
};

void registerFactory_kLightInstance();
