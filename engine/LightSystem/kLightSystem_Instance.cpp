/*
 * Ties a placed light to the renderer light that stands for it. Ring changes only submit
 * transactions; once these are committed, the registry's calls create the renderer light, attach
 * or detach geometry, and destroy it again. m_rendererLight is the shared state: while it is null,
 * attaching, detaching and moving do nothing. The light's values are read from its element.
 */
#include "engine/LightSystem/kLightSystem_Instance.h"

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/LightSystem/kLightSystem_Heap.h"
#include "engine/Math/kMath_Matrix.h"
#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_TYPEINFO(kLightInstance, kInstance)
TESSAN_DEFINE_FACTORY(kLightInstance, kInstance)

namespace
{
// getLight returns a reference, so the fallback for an instance without a light element has to
// outlive the call.
const kLight KLI_DEFAULT_LIGHT;
}

kLightInstance::~kLightInstance()
{
    // Harmless after an earlier removal, since onRemoval clears the pointer it destroys.
    onRemoval();
}

const kLightElement* kLightInstance::lightElement() const
{
    // Ranking asks for the light's values often; an instance's element
    // never changes once it has one (a loaded instance gets it after its
    // construction).
    if (!m_lightElement && tessan_is_kind_of<kLightElement>(getElement()))
        m_lightElement = static_cast<const kLightElement*>(getElement());
    // Only a found element is remembered; a null result is looked up again at the next call.
    return m_lightElement;
}

const kLight& kLightInstance::getLight() const
{
    const kLightElement* element = lightElement();
    return element ? element->getLight() : KLI_DEFAULT_LIGHT;
}

keLightUpdateMode kLightInstance::getUpdateMode() const
{
    const kLightElement* element = lightElement();
    return element ? element->getUpdateMode() : LIGHT_UPDATE_STATIC;
}

bool kLightInstance::castsShadows() const
{
    const kLightElement* element = lightElement();
    return element && element->castsShadows();
}

kVectorF3 kLightInstance::getDirection() const
{
    // An unrotated light points along (1, 0, 0), the first row of the identity matrix.
    const kMatrixF44 rotation(getTransform().getRotate());
    return kVectorF3(rotation.m[0][0], rotation.m[0][1], rotation.m[0][2]);
}

void kLightInstance::ring(std::int32_t, std::int32_t newRing)
{
    // Ring -1 lies beyond the outermost ring. The old ring is not looked at, so a step from ring 1
    // to ring 0 submits an activation too.
    if (newRing == -1)
        submitDeactivationTransaction();
    else
        submitActivationTransaction();
}

void kLightInstance::onAddition()
{
    kABCRenderer* renderer = kRenderer::get();
    // A repeated addition keeps the renderer light it already has instead of making a second one.
    if (!renderer || m_rendererLight)
        return;
    m_rendererLight = renderer->createLight(getLight(), lightHeapOf(this));
    onTransformModified();
}

void kLightInstance::onRemoval()
{
    if (!m_rendererLight)
        return;
    if (kABCRenderer* renderer = kRenderer::get())
        renderer->destroyLight(m_rendererLight);
    m_rendererLight = nullptr;
}

void kLightInstance::onInstanceAddition(kRenderableInstance& instance)
{
    if (m_rendererLight)
        instance.addLight(*m_rendererLight);
}

void kLightInstance::onInstanceRemoval(kRenderableInstance& instance)
{
    if (m_rendererLight)
        instance.removeLight(*m_rendererLight);
}

void kLightInstance::onTransformModified()
{
    if (!m_rendererLight)
        return;
    m_rendererLight->setDirection(getDirection());
    m_rendererLight->setPosition(getTransform().getTranslate());
}

void kLightInstance::scribecall_transcribe(kScribe& scribe)
{
    kInstance::scribecall_transcribe(scribe);
    scribe.transcribeRevision("kLightInstance", LIGHT_REVISION, LIGHT_REVISION);
}
