/*
 * Builds renderer meshes from a setup's vertices and triangles in two stages: the element turns
 * setup and textures into geometry data, and each instance turns that data into a renderer
 * geometry of its own. Ring changes submit activation or deactivation, and onActivate and
 * onDeactivate then create and destroy the geometry. The setup's dynamic flag decides who owns the
 * data: the element when it is shared, the instance when it is dynamic. Teardown runs backwards,
 * geometry before data.
 */
#include "engine/VisualSystem/kVisualSystem_Geometry.h"

#include "engine/AssetSystem/kAssetSystem.h"
#include "engine/AssetSystem/kAssetSystem_Asset.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"
#include "engine/VisualSystem/kVisualSystem_Heap.h"

TESSAN_DEFINE_TYPEINFO(kGeometryElement, kElement)
TESSAN_DEFINE_TYPEINFO(kGeometryInstance, kRenderableInstance)
TESSAN_DEFINE_FACTORY_ALIGNED(kGeometryInstance, &kRenderableInstance::getFactory(), 64)

kGeometryElement::~kGeometryElement()
{
    releaseAssets();
}

void kGeometryElement::loadElement(const kGeometrySetup& setup)
{
    m_setup = setup;
    setStateFlags(ELEMENT_LOADED);
}

kInstance* kGeometryElement::createInstance(const kTransform& transform)
{
    return admit(new (visualHeapOf(this))
                     kGeometryInstance(*this, transform, m_setup.m_radius, INSTANCE_PROPERTIES));
}

kABCGeometryData* kGeometryElement::createGeometryData()
{
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer)
        return nullptr;
    kABCGeometryData* data = renderer->createGeometryData(nullptr, 0, kTokenPath(), visualHeapOf(this));
    if (!data)
        return nullptr;
    // The description starts from the setup and gains the textures that are present. Slots 0, 1
    // and 2 are base, normal and glow, the order in which onAssetLoad fills them; a null slot
    // leaves its texture unset.
    kGeometryDataDesc description(m_setup);
    if (m_textures[0])
        description.setBaseTexture(m_textures[0]->getData());
    if (m_textures[1])
        description.setNormalTexture(m_textures[1]->getData());
    if (m_textures[2])
        description.setGlowTexture(m_textures[2]->getData());
    data->generate(description);
    return data;
}

kABCGeometryData* kGeometryElement::retrieveGeometryData()
{
    // With three instances, a dynamic setup yields three data objects, one for each to animate,
    // while a shared setup yields one. If creating the shared data fails, m_shared stays null and
    // the next call tries again.
    if (m_setup.m_dynamic)
        return createGeometryData();
    if (!m_shared)
        m_shared = createGeometryData();
    return m_shared;
}

void kGeometryElement::returnGeometryData(kABCGeometryData& data)
{
    // Shared data belongs to the element and other instances may be drawing from it, so one
    // instance letting go leaves it for releaseAssets.
    if (!m_setup.m_dynamic)
        return;
    if (kABCRenderer* renderer = kRenderer::get())
        renderer->destroyGeometryData(&data);
}

kAssetTexture* kGeometryElement::requestTexture(const kTokenPath& path)
{
    kAssetSystem* assets = kAssetSystem::get();
    return assets ? assets->loadTextureAsynchronous(path) : nullptr;
}

void kGeometryElement::returnTexture(kAssetTexture& asset)
{
    if (kAssetSystem* assets = kAssetSystem::get())
        assets->returnAsset(asset, false);
}

std::uint32_t kGeometryElement::onAssetLoad()
{
    const kTokenPath* paths[3] = {&m_setup.m_baseTexture, &m_setup.m_normalTexture, &m_setup.m_glowTexture};
    for (int i = 0; i < 3; ++i)
        if (!m_textures[i] && !paths[i]->isEmpty())
            m_textures[i] = requestTexture(*paths[i]);
    return ASSETS_LOADING;
}

std::uint32_t kGeometryElement::onAssetUpdateLoad()
{
    for (kAssetTexture* texture : m_textures)
    {
        if (!texture)
            continue;
        if (texture->getLoadError() != kAssetBase::ERROR_NONE)
            return LOAD_FAILED;
        if (texture->getLoadState() != kAssetBase::LOADED)
            return 0;
    }
    return ASSETS_LOADED;
}

void kGeometryElement::releaseAssets()
{
    // Instances keep a plain pointer to the shared data, so their geometry has to be destroyed
    // before this runs.
    if (m_shared && !m_setup.m_dynamic)
        if (kABCRenderer* renderer = kRenderer::get())
            renderer->destroyGeometryData(m_shared);
    // Clearing the pointers here and below makes a second call harmless, as when the destructor
    // follows onAssetUnload.
    m_shared = nullptr;
    for (kAssetTexture*& texture : m_textures)
    {
        if (texture)
            returnTexture(*texture);
        texture = nullptr;
    }
}

void kGeometryElement::scribecall_transcribe(kScribe& scribe)
{
    kElement::scribecall_transcribe(scribe);
    const std::int32_t revision =
        scribe.transcribeRevision("kGeometryElement", CURRENT_REVISION, MINIMUM_REVISION);
    if (revision < MINIMUM_REVISION || revision > CURRENT_REVISION)
        return;
    scribe.transcribe("GeometrySetup", m_setup);
    if (revision == 1 && scribe.isReading())
    {
        // Elements no longer choose a memory group.
        kToken group;
        scribe.transcribe("MemoryGroup", group);
    }
}

void kGeometryElement::scribecall_onPostLoad(kScribe& scribe)
{
    kElement::scribecall_onPostLoad(scribe);
    setStateFlags(ELEMENT_LOADED);
}

kGeometryInstance::~kGeometryInstance()
{
    destroyGeometry();
}

kGeometryElement* kGeometryInstance::geometryElement() const
{
    return tessan_is_kind_of<kGeometryElement>(getElement()) ? static_cast<kGeometryElement*>(getElement())
                                                             : nullptr;
}

void kGeometryInstance::ring(std::int32_t, std::int32_t newRing)
{
    kGeometryElement* element = geometryElement();
    // With m_rings at 2, rings 0 and 1 activate the instance, while -1 or 2 deactivates it.
    const bool valid = element && element->isRingValid(newRing);
    if (valid)
        submitActivationTransaction();
    else
        submitDeactivationTransaction();
    // An instance that is already active is rebuilt here on a valid ring change. For a dynamic
    // setup this also replaces the data, so vertices written through lockGeometry are lost and the
    // mesh starts again from the setup. On an invalid ring the geometry stays until onDeactivate.
    if (isActive() && valid)
    {
        destroyGeometry();
        createGeometry();
    }
}

void kGeometryInstance::onActivate()
{
    destroyGeometry();
    createGeometry();
}

void kGeometryInstance::createGeometry()
{
    kGeometryElement* element = geometryElement();
    kABCRenderer* renderer = kRenderer::get();
    // An existing geometry is kept; making a second would overwrite the pointer needed to destroy
    // the first and take it off the lights.
    if (m_geometry || !element || !renderer)
        return;
    if (!m_data)
        m_data = element->retrieveGeometryData();
    if (m_data)
        m_geometry = renderer->createGeometry(*m_data, visualHeapOf(this));
    // The data stays in m_data when no geometry could be made: a later call reuses it, and
    // destroyGeometry returns it.
    if (!m_geometry)
        return;
    // Transform and culling changes made while there was no geometry were skipped by the handlers
    // below, so the current values are applied now.
    m_geometry->setWorldTransform(getTransform());
    m_geometry->setUseOcclusionCulling((getPropertyMask() & PROPERTY_OCCLUSION_CULLING) != 0);
    m_geometry->setAlphaLayer(1);
    addGeometryToLights(*m_geometry);
}

void kGeometryInstance::destroyGeometry()
{
    if (m_geometry)
    {
        // Leaves the lights while the geometry still exists, so that none is left holding a
        // destroyed one.
        removeGeometryFromLights(*m_geometry);
        if (kABCRenderer* renderer = kRenderer::get())
            renderer->destroyGeometry(m_geometry);
        m_geometry = nullptr;
    }
    // Comes after the geometry made from it is gone, since returning dynamic data destroys it. It
    // is a separate test because data can be held without a geometry.
    if (m_data)
    {
        if (kGeometryElement* element = geometryElement())
            element->returnGeometryData(*m_data);
        m_data = nullptr;
    }
}

void kGeometryInstance::onTransformModified()
{
    if (m_geometry)
        m_geometry->setWorldTransform(getTransform());
}

void kGeometryInstance::onPropertyModified()
{
    if (m_geometry)
        m_geometry->setUseOcclusionCulling((getPropertyMask() & PROPERTY_OCCLUSION_CULLING) != 0);
}

void kGeometryInstance::render(const kFrustum&, bool inside)
{
    if (m_geometry)
        if (kABCRenderer* renderer = kRenderer::get())
            renderer->renderCustomGeometry(*m_geometry, inside);
}

void kGeometryInstance::scribecall_transcribe(kScribe& scribe)
{
    kRenderableInstance::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kGeometryInstance", CURRENT_REVISION, CURRENT_REVISION);
}

void kGeometryInstance::scribecall_onPostLoad(kScribe& scribe)
{
    kRenderableInstance::scribecall_onPostLoad(scribe);
    submitPropertyChangeTransaction(PROPERTY_OCCLUSION_CULLING, true);
}
