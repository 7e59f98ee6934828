/*
 * Passes the changes asked of an instance to its element's scene database as requests, and
 * switches the active flag when the database commits it. An instance with a handle slot asks to be
 * inserted from its constructor or, when read from an archive, from the post-load call; its
 * destructor ends the handles and unlinks it from its lists. For drawable instances a material
 * change goes first to the renderer's model or geometry, then to the database's replicator.
 * Attached lights are remembered so that pieces made later can be handed to them.
 */
#include "engine/WorldSystem/kWorldSystem_Instance.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kInstance)
TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(kInstance)

TESSAN_DEFINE_TYPEINFO(kRenderableInstance, kInstance)
TESSAN_DEFINE_ABSTRACT_FACTORY(kRenderableInstance, kInstance)

kInstance::kInstance(kElement& element, const kTransform& transform, float radius, std::uint32_t properties)
    : m_properties(properties), m_pendingProperties(properties), m_element(&element), m_transform(transform),
      m_pendingTransform(transform), m_radius(radius), m_pendingRadius(radius)
{
    // One without a handle slot is refused by its element (kElement::admit)
    // and must leave nothing queued behind.
    if (m_handleSlot == 0)
        return;
    // The derived class is not constructed yet, so a virtual call made now would reach only
    // kInstance's own hooks. The request has to stay queued until the flush.
    if (kSceneDatabase* database = getSceneDatabase())
        database->submitInsertTransaction(*this);
}

// These allocators are noexcept, so when one returns null the new expression yields null and no
// constructor runs. Callers have to test the result.
void* kInstance::operator new(std::size_t size) noexcept
{
    return kPooledObject::operator new(size, ALIGNMENT, *kMemorySystem::get().getDefaultHeap(), nullptr, 0);
}

void* kInstance::operator new(std::size_t size, kABCHeap& heap) noexcept
{
    return kPooledObject::operator new(size, ALIGNMENT, heap, nullptr, 0);
}

void* kInstance::operator new(std::size_t size, kABCHeap& heap, const char* file, int line) noexcept
{
    return kPooledObject::operator new(size, ALIGNMENT, heap, file, line);
}

void kInstance::operator delete(void* block) noexcept
{
    if (block)
        kMemorySystem::get().free(block);
}

// The language calls this form only when a constructor throws after the matching operator new. The
// heap is not needed, because the block goes back through kMemorySystem.
void kInstance::operator delete(void* block, kABCHeap&) noexcept
{
    operator delete(block);
}

void kInstance::operator delete(void* block, kABCHeap&, const char*, int) noexcept
{
    operator delete(block);
}

kInstance::~kInstance()
{
    // This covers an instance deleted without an earlier closeHandles by the database. The links
    // below must go too, or a list would point into freed memory.
    closeHandles();
    ktLiteList<kInstance, &kInstance::m_sphereViewLink>::remove(this);
    ktLiteList<kInstance, &kInstance::m_activeLink>::remove(this);
    ktLiteList<kInstance, &kInstance::m_activatingLink>::remove(this);
    ktLiteList<kInstance, &kInstance::m_databaseLink>::remove(this);
    ktLiteList<kInstance, &kInstance::m_requestLink>::remove(this);
}

std::uint32_t kInstance::openHandleSlot()
{
    return kInstanceHandle::getSlots().open(this);
}

std::uint32_t kInstance::openedGeneration() const
{
    // Runs from the initialiser of m_handleGeneration and reads m_handleSlot, so the slot must
    // stay declared before the generation.
    return kInstanceHandle::getSlots().getGeneration(m_handleSlot);
}

void kInstance::closeHandles()
{
    // By generation: a second close (the database's, then the destructor's)
    // leaves alone a later instance given the same slot.
    kInstanceHandle::getSlots().close(m_handleSlot, m_handleGeneration);
}

bool kInstance::claimOwner(std::uint64_t owner)
{
    // Key 0 is refused because it marks an instance without an owner. After claimOwner(7)
    // succeeds, a claim by 9 answers false, and so does a second claim by 7.
    if (owner == 0 || m_owner != 0 || (m_requests & REQUEST_DESTROY) != 0)
        return false;
    m_owner = owner;
    return true;
}

void kInstance::releaseOwner(std::uint64_t owner)
{
    // With owner 7, releaseOwner(9) changes nothing, so an object whose claim failed can still
    // call this in its teardown.
    if (owner != 0 && m_owner == owner)
        m_owner = 0;
}

kWorld* kInstance::getWorld() const
{
    kWorldComponent* component = m_element ? m_element->getComponent() : nullptr;
    return component ? component->getWorld() : nullptr;
}

void kInstance::submitRadiusTransaction(float radius)
{
    // This reads the committed mask: a static flag that is only pending does not stop the request
    // here, while an instance constructed static refuses from the start.
    if (m_properties & PROPERTY_STATIC)
        return;
    if (kSceneDatabase* database = getSceneDatabase())
        database->submitRadiusTransaction(*this, radius);
}

void kInstance::submitPropertyChangeTransaction(std::uint32_t flags, bool on)
{
    if (kSceneDatabase* database = getSceneDatabase())
        database->submitPropertyTransaction(*this, flags, on);
}

void kInstance::submitActivationTransaction()
{
    if (kSceneDatabase* database = getSceneDatabase())
        database->submitActiveTransaction(*this, true);
}

void kInstance::submitDeactivationTransaction()
{
    if (kSceneDatabase* database = getSceneDatabase())
        database->submitActiveTransaction(*this, false);
}

void kInstance::submitDestroyTransaction()
{
    if (kSceneDatabase* database = getSceneDatabase())
        database->submitRemovalTransaction(*this);
}

// The requested bit decides the outcome: state 0x6 (saved, requested) becomes 0x7 and calls
// onActivate, while 0x5 (saved, active) becomes 0x4 and calls onDeactivate. The bit changes before
// the hook runs, so isActive already gives the new answer inside it. The old state is not
// compared, so committing the same value again calls the hook again.
void kInstance::commitActive()
{
    if (m_state & INSTANCE_ACTIVE_REQUESTED)
    {
        m_state |= INSTANCE_ACTIVE;
        onActivate();
    }
    else
    {
        m_state &= ~static_cast<std::uint32_t>(INSTANCE_ACTIVE);
        onDeactivate();
    }
}

void kInstance::setActiveRequested(bool active)
{
    if (active)
        m_state |= INSTANCE_ACTIVE_REQUESTED;
    else
        m_state &= ~static_cast<std::uint32_t>(INSTANCE_ACTIVE_REQUESTED);
}

void kInstance::setRegisteredForSaving(bool saved)
{
    if (saved)
        m_state |= INSTANCE_SAVED;
    else
        m_state &= ~static_cast<std::uint32_t>(INSTANCE_SAVED);
}

bool kInstance::getRegisteredForSaving() const
{
    // Either side can veto saving: the instance's own bit or its element's flag. An instance
    // without an element is not saved.
    return (m_state & INSTANCE_SAVED) && m_element && m_element->getRegisteredForSaving();
}

void kInstance::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    const std::int32_t revision = scribe.transcribeRevision("kInstance", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision >= MINIMUM_REVISION && revision <= CURRENT_REVISION)
        transcribe(scribe, revision);
}

void kInstance::scribecall_onPostLoad(kScribe&)
{
    // The archive holds only the committed values. Without these copies the pending radius and
    // mask would still be 0, and a later commit could put those defaults over what was read.
    m_pendingTransform = m_transform;
    m_pendingRadius = m_radius;
    m_pendingProperties = m_properties;
    // One read without a handle slot joins nothing: the world that read it
    // refuses it (kWorld::scribecall_onPostLoad).
    if (m_handleSlot == 0)
        return;
    if (kSceneDatabase* database = getSceneDatabase())
        database->submitInsertTransaction(*this);
}

void kInstance::transcribe(kScribe& scribe, std::int32_t)
{
    scribe.transcribe("Transform", m_transform);
    scribe.transcribe("Radius", m_radius);
    scribe.transcribe("PropertyMask", m_properties);
    // The database is reached through this reference, which is why the insert request waits for
    // the post-load call.
    scribe.transcribe("Element", m_element);
}

void kRenderableInstance::scribecall_transcribe(kScribe& scribe)
{
    kInstance::scribecall_transcribe(scribe);
    // The lights are not part of the section; they have to be added again after loading.
    scribe.transcribeRevision("kRenderableInstance", 1, 1);
}

namespace
{
// A change may point at the caller's data, as the pieces of registerGroup do, so a replicator that
// needs them after this call has to copy them.
void tellReplicator(kRenderableInstance& instance, const kMaterialChange& change)
{
    if (kSceneDatabase* database = instance.getSceneDatabase())
        if (kABCSceneReplicator* replicator = database->getReplicator())
            replicator->onMaterialChange(instance, change);
}

kMaterialChange change(kMaterialChange::keKind kind, std::uint32_t index, std::int32_t material)
{
    kMaterialChange c;
    c.kind = kind;
    c.index = index;
    c.material = material;
    return c;
}
} // namespace

std::int32_t kRenderableInstance::registerGroup(std::uint32_t model, const ktArray<unsigned long>& group)
{
    // The count is tested first, so getModel is not asked for an index out of range: with 2
    // models, index 2 gives null here and the answer is -1.
    kABCModel* m = model < getModelCount() ? getModel(model) : nullptr;
    if (!m)
        return -1;
    kMaterialChange c = change(kMaterialChange::MODEL_GROUP, model, 0);
    c.pieces = &group;
    // The model hands out the group number, so it must register before the replicator is told.
    // Later changes by group name the same number.
    c.group = static_cast<std::int32_t>(m->registerGroup(group));
    tellReplicator(*this, c);
    return c.group;
}

void kRenderableInstance::setModelColour(keMaterialColour kind, std::uint32_t model, const kColour& colour)
{
    kABCModel* m = model < getModelCount() ? getModel(model) : nullptr;
    if (!m)
        return;
    m->setColour(kind, colour);
    kMaterialChange c = change(kMaterialChange::MODEL_COLOUR, model, kind);
    c.colour = colour;
    tellReplicator(*this, c);
}

void kRenderableInstance::setModelColour(keMaterialColour kind, std::uint32_t model, std::int32_t geometry,
                                         const kColour& colour)
{
    // Group -1 is what registerGroup answers on failure. It must stop here, since the cast below
    // would turn it into the largest unsigned long.
    kABCModel* m = model < getModelCount() && geometry != -1 ? getModel(model) : nullptr;
    if (!m)
        return;
    m->setColour(kind, static_cast<unsigned long>(geometry), colour);
    kMaterialChange c = change(kMaterialChange::MODEL_GROUP_COLOUR, model, kind);
    c.group = geometry;
    c.colour = colour;
    tellReplicator(*this, c);
}

void kRenderableInstance::restoreModelColour(keMaterialColour kind, std::uint32_t model)
{
    kABCModel* m = model < getModelCount() ? getModel(model) : nullptr;
    if (!m)
        return;
    m->restoreColour(kind);
    // No colour is sent with a restore; the material kind alone says which one goes back.
    tellReplicator(*this, change(kMaterialChange::MODEL_COLOUR_RESTORED, model, kind));
}

void kRenderableInstance::setModelValue(keMaterialValue kind, std::uint32_t model, float value)
{
    kABCModel* m = model < getModelCount() ? getModel(model) : nullptr;
    if (!m)
        return;
    m->setValue(kind, value);
    // The value kind travels in the same field that colour changes use for the colour kind, so a
    // receiver must look at the change's kind before reading it.
    kMaterialChange c = change(kMaterialChange::MODEL_VALUE, model, kind);
    c.value = value;
    tellReplicator(*this, c);
}

void kRenderableInstance::setGeometryColour(keMaterialColour kind, std::uint32_t geometry,
                                            const kColour& colour)
{
    kABCGeometry* g = geometry < getGeometryCount() ? getGeometry(geometry) : nullptr;
    if (!g)
        return;
    g->setColour(kind, colour);
    // The index counts geometries here, not models; the change's kind tells the two apart.
    kMaterialChange c = change(kMaterialChange::GEOMETRY_COLOUR, geometry, kind);
    c.colour = colour;
    tellReplicator(*this, c);
}

void kRenderableInstance::setGeometryValue(keMaterialValue kind, std::uint32_t geometry, float value)
{
    kABCGeometry* g = geometry < getGeometryCount() ? getGeometry(geometry) : nullptr;
    if (!g)
        return;
    g->setValue(kind, value);
    kMaterialChange c = change(kMaterialChange::GEOMETRY_VALUE, geometry, kind);
    c.value = value;
    tellReplicator(*this, c);
}

void kRenderableInstance::addLight(kABCLight& light)
{
    // The loops below reach only the pieces held now. Those made later get the light through
    // addGeometryToLights and addModelToLights, which walk this list.
    m_lights.add(&light);
    for (std::uint32_t i = 0; i < getGeometryCount(); ++i)
        if (kABCGeometry* geometry = getGeometry(i))
            light.addGeometry(*geometry);
    for (std::uint32_t i = 0; i < getModelCount(); ++i)
        if (kABCModel* model = getModel(i))
            light.addModel(*model);
}

void kRenderableInstance::removeLight(kABCLight& light)
{
    // Once off the list, the light is no longer offered new pieces; the loops then withdraw the
    // ones the instance still holds.
    m_lights.del(&light);
    for (std::uint32_t i = 0; i < getGeometryCount(); ++i)
        if (kABCGeometry* geometry = getGeometry(i))
            light.removeGeometry(*geometry);
    for (std::uint32_t i = 0; i < getModelCount(); ++i)
        if (kABCModel* model = getModel(i))
            light.removeModel(*model);
}

void kRenderableInstance::addGeometryToLights(kABCGeometry& geometry)
{
    for (kABCLight* light : m_lights)
        light->addGeometry(geometry);
}

// Call this while the geometry still exists and before the instance drops it: removeLight goes
// through the held pieces only and would miss it afterwards.
void kRenderableInstance::removeGeometryFromLights(kABCGeometry& geometry)
{
    for (kABCLight* light : m_lights)
        light->removeGeometry(geometry);
}

// Meant for a model made after the lights were attached; addLight has already handed over those
// held at that time.
void kRenderableInstance::addModelToLights(kABCModel& model)
{
    for (kABCLight* light : m_lights)
        light->addModel(model);
}

// As with geometry, this has to come before the model is destroyed, because each light is passed a
// reference to it.
void kRenderableInstance::removeModelFromLights(kABCModel& model)
{
    for (kABCLight* light : m_lights)
        light->removeModel(model);
}
