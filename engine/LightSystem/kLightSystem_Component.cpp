/*
 * Builds, connects and tears down the lighting objects of one world. The registry comes first,
 * since the light view, the light manager and the shadow manager are all constructed on it;
 * teardown runs the other way and deletes it last. The manager runs as a continuous task when
 * there is a task system. Shadows are optional, so the per-frame calls are passed on only when a
 * shadow manager exists.
 */
#include "engine/LightSystem/kLightSystem_Component.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Heap.h"
#include "engine/LightSystem/kLightSystem_Manager.h"
#include "engine/LightSystem/kLightSystem_Registry.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

TESSAN_DEFINE_TYPEINFO(kLightComponent, kWorldComponent)
TESSAN_DEFINE_FACTORY(kLightComponent, kWorldComponent)

kWorldComponent* kLightSystem::createWorldComponent(kWorld& world)
{
    return new (lightHeapOf(this)) kLightComponent(world);
}

void kLightSystem::releaseWorldComponent(kWorldComponent* component)
{
    delete component;
}

kLightComponent::kLightComponent(kWorld& world) : kWorldComponent(world)
{
    init();
}

kLightComponent::~kLightComponent()
{
    destroy();
}

// Called from the constructor and again after loading. An existing registry marks the component as
// built, so a repeated call does nothing; without a world nothing is built and a later call can
// still do it.
void kLightComponent::init()
{
    kWorld* world = getWorld();
    if (!world || m_registry)
        return;
    kABCHeap& heap = lightHeapOf(this);
    m_registry = new (heap) kLightRegistry();
    if (!m_registry)
        return;
    m_view = new (heap) kLightView(*m_registry);
    if (m_view)
        world->addView(*m_view);
    m_manager = new (heap) kLightManager(*world, *m_registry);
    if (m_manager)
    {
        m_registry->addView(*m_manager);
        if (kTaskSystem* tasks = kTaskSystem::get())
            tasks->executeContinuous(m_manager, static_cast<eTaskPriority>(kLightManager::TASK_PRIORITY),
                                     kTaskSystem::tCompletion());
        else
        {
            // Without a scheduler the owner runs the stages itself.
            m_manager->resetTask();
            m_manager->setupStages();
        }
    }
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer || !s_shadowMaker)
        return;
    if (renderer->supportsShadows() || renderer->supportsProjectedShadows())
        setShadowManager(s_shadowMaker(*world, *m_registry, heap));
}

// Takes ownership of shadows and deletes the previous manager; null just removes it.
void kLightComponent::setShadowManager(kABCLightShadows* shadows)
{
    if (m_shadows)
    {
        // Stopping and unregistering come before the delete, because the registry view is obtained
        // from the manager itself.
        m_shadows->stopShadows();
        if (m_registry)
            m_registry->removeView(m_shadows->getRegistryView());
        delete m_shadows;
    }
    m_shadows = shadows;
    if (m_shadows && m_registry)
        m_registry->addView(m_shadows->getRegistryView());
}

// Objects that refer to the registry go before it. The pointers are cleared, so a second call
// finds nothing left to delete.
void kLightComponent::destroy()
{
    setShadowManager(nullptr);
    if (m_manager)
    {
        // The task must be stopped while the manager still exists, as the scheduler may have been
        // given a pointer to it.
        m_manager->stopTask();
        if (m_registry)
            m_registry->removeView(*m_manager);
        delete m_manager;
        m_manager = nullptr;
    }
    if (m_view)
    {
        if (kWorld* world = getWorld())
            world->removeView(*m_view);
        delete m_view;
        m_view = nullptr;
    }
    delete m_registry;
    m_registry = nullptr;
}

kABCWorldableSystem* kLightComponent::getParentSystem() const
{
    return kLightSystem::get();
}

// Null when the element could not be allocated, so the caller has to check.
kLightElement* kLightComponent::loadElement(const kLight& light, bool castsShadows, keLightUpdateMode mode)
{
    auto* element = new (lightHeapOf(this)) kLightElement(*this);
    if (element)
        element->loadElement(light, castsShadows, mode);
    return element;
}

void kLightComponent::tick(float seconds)
{
    if (m_shadows)
        m_shadows->tick(seconds);
}

std::int32_t kLightComponent::update(const kCameraParams& camera)
{
    // Without a shadow manager the answer is 1, not 0, while updateNextFace answers false.
    return m_shadows ? m_shadows->update(camera) : 1;
}

bool kLightComponent::updateNextFace()
{
    return m_shadows && m_shadows->updateNextFace();
}

void kLightComponent::redistributeShadows()
{
    if (m_shadows)
        m_shadows->redistributeShadows();
}

void kLightComponent::clearAllShadows()
{
    if (m_shadows)
        m_shadows->clearAllShadows();
}

void kLightComponent::setLightingMode(keLightingMode mode)
{
    // These limits are set on the class, not on this component, so they reach beyond this world;
    // only this component's registry is recalculated here. PS2 mode allows one point light, other
    // modes four, and both allow one directional light.
    kLightCollection::setMaximumLightCount(kLight::LIGHT_POINT, mode == LIGHTING_PS2 ? 1 : 4);
    kLightCollection::setMaximumLightCount(kLight::LIGHT_DIRECTIONAL, 1);
    if (m_registry)
        m_registry->recalculateLights();
}

// Apart from the base class's data only a revision is transcribed; the registry, view and managers
// are not, and init builds them.
void kLightComponent::scribecall_transcribe(kScribe& scribe)
{
    kWorldComponent::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kLightComponent", LIGHT_REVISION, LIGHT_REVISION);
}

void kLightComponent::scribecall_onPostLoad(kScribe& scribe)
{
    kWorldComponent::scribecall_onPostLoad(scribe);
    // Runs after the base class has finished its own post-load step, for a component that could
    // not be built on construction.
    init();
}
