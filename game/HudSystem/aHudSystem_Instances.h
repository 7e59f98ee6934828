#pragma once
// What the HUD elements do to their world instances: move them only when
// the transform changed, show or hide them only when the visible flag
// differs, set the alpha and colours of their first geometry and model, and
// hold the assets of the elements they name.
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

namespace aHudInstances
{
inline void place(kInstance* instance, const kTransform& transform)
{
    if (instance && instance->getPendingTransform() != transform)
        instance->submitTransformTransaction(transform);
}

// Submits the opposite of the visible flag when it equals hidden, so that
// the instance ends visible exactly when it is not hidden.
inline void hide(kInstance* instance, bool hidden)
{
    if (!instance)
        return;
    const bool visible = (instance->getPendingPropertyMask() & kInstance::PROPERTY_VISIBLE) != 0;
    if (visible == hidden)
        instance->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, !hidden);
}

inline void setGeometryAlpha(kInstance* instance, float alpha)
{
    auto* renderable = tessan_cast<kRenderableInstance>(instance);
    if (renderable && renderable->getGeometryCount() > 0)
        if (kABCGeometry* geometry = renderable->getGeometry(0))
            geometry->setValue(MATERIAL_VALUE_ALPHA, alpha);
}

inline void setModelAlpha(kInstance* instance, float alpha)
{
    auto* renderable = tessan_cast<kRenderableInstance>(instance);
    if (renderable && renderable->getModelCount() > 0)
        if (kABCModel* model = renderable->getModel(0))
            model->setValue(MATERIAL_VALUE_ALPHA, alpha);
}

inline void setModelColour(kInstance* instance, keMaterialColour which, const kColour& colour)
{
    auto* renderable = tessan_cast<kRenderableInstance>(instance);
    if (renderable && renderable->getModelCount() > 0)
        if (kABCModel* model = renderable->getModel(0))
            model->setColour(which, colour);
}

// An element's counted assets: held (load) or let go; nothing for null.
inline void holdAssets(kElement* element, bool load)
{
    if (!element)
        return;
    if (load)
        element->loadAssets();
    else
        element->unloadAssets();
}

template <class T> void destroy(T*& instance)
{
    if (instance)
        instance->submitDestroyTransaction();
    instance = nullptr;
}
} // namespace aHudInstances
