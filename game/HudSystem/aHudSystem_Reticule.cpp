/*
 * Keeps a marker model over a world position by projecting that position through the camera onto
 * the viewport. Activation creates the model and deactivation destroys it. Hiding, target
 * visibility and being behind the camera are kept as separate flags, and each change goes through
 * updateVisiblity, so no caller sets the model's visible flag directly. updateScreenPosition has
 * to be called again whenever the camera, the viewport or the target moves.
 */
#include "game/HudSystem/aHudSystem_Reticule.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/HudSystem/aHudSystem_Instances.h"

TESSAN_DEFINE_TYPEINFO(aHudReticuleArchetype, aHudBaseArchetype)
TESSAN_DEFINE_FACTORY(aHudReticuleArchetype, aHudBaseArchetype)
TESSAN_DEFINE_TYPEINFO(aHudReticule, aHudBase)

const kToken aHudReticuleArchetype::DDFVALUE_HUD_RETICULE_ELEMENT("reticule");

aHudBase* aHudReticuleArchetype::instantiateHudElement(const kGameObjectRecord& record, kString& err) const
{
    return makeElement<aHudReticule>(record, *this, err);
}

bool aHudReticuleArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    if (!aHudBaseArchetype::initialise(record, err))
        return false;
    // The element is optional: a failed read does not fail the archetype, and its message is
    // cleared so that the caller does not take it for an error.
    m_reticule = getValueFromRecord<kElement*>(record, DDFVALUE_HUD_RETICULE_ELEMENT, err);
    err = "";
    return true;
}

void aHudReticuleArchetype::onLoad() const
{
    aHudBaseArchetype::onLoad();
    aHudInstances::holdAssets(m_reticule, true);
}

void aHudReticuleArchetype::onDeload() const
{
    aHudBaseArchetype::onDeload();
    aHudInstances::holdAssets(m_reticule, false);
}

const aHudReticuleArchetype* aHudReticule::getArchetype() const
{
    // The unchecked cast relies on reticules being made by instantiateHudElement above, which
    // passes its own archetype.
    return static_cast<const aHudReticuleArchetype*>(aHudBase::getArchetype());
}

void aHudReticule::onActivate()
{
    // Destroys the model of an earlier activation first, since the pointer may be overwritten
    // below.
    releaseInstance();
    if (getArchetype())
        if (kElement* element = getArchetype()->getReticuleElement())
            m_instance = element->createInstance(getTransform());
    aHudBase::onActivate();
}

void aHudReticule::onDeactivate()
{
    releaseInstance();
    aHudBase::onDeactivate();
}

void aHudReticule::releaseInstance()
{
    aHudInstances::destroy(m_instance);
}

void aHudReticule::onSetAlpha(float alpha)
{
    aHudInstances::setModelAlpha(m_instance, alpha);
    aHudInstances::setGeometryAlpha(m_instance, alpha);
}

void aHudReticule::hide(bool hidden)
{
    // The flag is stored even when there is no model yet, so a later updateVisiblity can still
    // apply it.
    m_hidden = hidden;
    updateVisiblity();
}

void aHudReticule::setReticuleVisible(bool visible)
{
    m_targetVisible = visible;
    updateVisiblity();
}

void aHudReticule::updateVisiblity()
{
    // An instance that is not renderable, or none at all, is left alone.
    if (kRenderableInstance* model = tessan_cast<kRenderableInstance>(m_instance))
        aHudInstances::hide(model, !isVisible());
}

// The sign of the dot product tells the side: for a camera at the origin facing (0, 1, 0), a
// target at (0, 5, 0) gives -5 and is in front, and one at (0, -5, 0) gives 5 and is behind.
void aHudReticule::updateScreenPosition(const kTransform& viewportTransform, float width, float height,
                                        const kCameraParams& camera)
{
    // A target level with the camera has no projection in front of it, so it counts as behind.
    m_behind = (camera.m_position - m_worldPosition).dot(camera.m_direction) >= 0.0f;
    // Must come before the early return, so that a target passing behind the camera hides the
    // model even though it is no longer placed.
    updateVisiblity();
    if (!isVisible() || !m_instance)
        return;
    // The projection is scaled by half the viewport's size: with width 4 and height 2, a result of
    // (0.5, -1) moves the model 1 to the right and 1 down from the viewport's own position, and
    // (0, 0) leaves it there.
    const kVectorF3 s = camera.worldToScreen(m_worldPosition);
    kTransform placed = viewportTransform;
    placed.setTranslate(viewportTransform.getTranslate() +
                        kVectorF3(0.5f * width * s.x, 0.0f, 0.5f * height * s.y));
    placed.setScale(viewportTransform.getScale() * 0.5f);
    m_instance->submitTransformTransaction(placed);
}

void aHudReticule::animationSet(const kToken& name, bool loop)
{
    // Works only on a live animated model. A request made before activation is not remembered, so
    // it has to be made again afterwards.
    if (kAnimationInstance* model = tessan_cast<kAnimationInstance>(m_instance))
    {
        kAnimationParams params;
        params.m_loop = loop;
        model->playAnimation(name, params);
    }
}
