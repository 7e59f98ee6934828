/*
 * Shows one looping animated model picked by name from the archetype's paired lists of elements
 * and names. The name is turned into an index when it is set, the model is created from that index
 * on activation, and deactivation destroys it. A duration, if set, is counted down by the ticks
 * until the overlay reports itself finished.
 */
#include "game/HudSystem/aHudSystem_Nif.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/HudSystem/aHudSystem_Instances.h"

TESSAN_DEFINE_TYPEINFO(aHudNifArchetype, aHudDriverArchetype)
TESSAN_DEFINE_FACTORY(aHudNifArchetype, aHudDriverArchetype)
TESSAN_DEFINE_TYPEINFO(aHudNif, aHudDriver)

const kToken aHudNifArchetype::DDFVALUE_HUD_NIF_ELEMENTS("itemElements");
const kToken aHudNifArchetype::DDFVALUE_HUD_NIF_NAMES("itemElementsNames");

aHudBase* aHudNifArchetype::instantiateHudElement(const kGameObjectRecord& record, kString& err) const
{
    return makeElement<aHudNif>(record, *this, err);
}

bool aHudNifArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    if (!aHudDriverArchetype::initialise(record, err))
        return false;
    // An element that is not a prop is stored as null instead of being skipped, so each model
    // keeps the same index as its name.
    for (kElement* element : getValueFromRecord<ktArray<kElement*>>(record, DDFVALUE_HUD_NIF_ELEMENTS, err))
        m_models.add(tessan_cast<kPropElement>(element));
    m_names = getValueFromRecord<ktArray<kToken>>(record, DDFVALUE_HUD_NIF_NAMES, err);
    if (m_models.getCount() != m_names.getCount())
    {
        err = "text count miss-match";
        return false;
    }
    return true;
}

void aHudNifArchetype::onLoad() const
{
    aHudDriverArchetype::onLoad();
    for (kPropElement* element : m_models)
        aHudInstances::holdAssets(element, true);
}

void aHudNifArchetype::onDeload() const
{
    aHudDriverArchetype::onDeload();
    for (kPropElement* element : m_models)
        aHudInstances::holdAssets(element, false);
}

std::int32_t aHudNifArchetype::getNifIndex(const kToken& name) const
{
    return m_names.indexOf(name);
}

kPropElement* aHudNifArchetype::getNifElement(std::int32_t index) const
{
    return (index >= 0 && index < m_models.getCount()) ? m_models[index] : nullptr;
}

void aHudNifArchetype::addNif(kPropElement* element, const kToken& name)
{
    // Both lists grow together, because getNifIndex finds a position in one that getNifElement
    // uses in the other.
    m_models.add(element);
    m_names.add(name);
}

void aHudNif::hudNifSet(const kToken& name, const kToken& animation)
{
    // An unknown name or a missing archetype gives -1, for which getNifElement returns null, and
    // the next activation then creates no model.
    m_modelIndex = getNifArchetype() ? getNifArchetype()->getNifIndex(name) : -1;
    m_animation = animation;
}

void aHudNif::durationSet(float seconds)
{
    // Finishing needs the remaining time to be below 0, not at it: 2 seconds with ticks of 0.5
    // reach 0 on the fourth tick and finish on the fifth.
    m_remaining = seconds;
    m_timed = true;
}

void aHudNif::tick(float seconds)
{
    aHudDriver::tick(seconds);
    // Without a duration the remaining time stays at its initial 0, so the overlay never counts as
    // finished by time.
    if (m_timed)
        m_remaining -= seconds;
}

void aHudNif::onActivate()
{
    // A second activation without a deactivation between would otherwise lose the pointer to the
    // earlier model and leave it in the world.
    releaseInstances();
    if (kPropElement* element = getNifArchetype() ? getNifArchetype()->getNifElement(m_modelIndex) : nullptr)
    {
        kInstance* made = element->createInstance(getTransform());
        m_model = tessan_cast<kAnimationInstance>(made);
        // The element made an instance that cannot be animated. No member keeps it, so it has to
        // be destroyed here.
        if (!m_model && made)
            made->submitDestroyTransaction();
    }
    if (m_model)
    {
        kAnimationParams params;
        params.m_loop = true;
        m_model->playAnimation(m_animation, params);
        // Only an untimed overlay listens to its model; a timed one ends through its remaining
        // time.
        if (!m_timed)
            m_model->registerListener(*this);
    }
    aHudDriver::onActivate();
}

void aHudNif::onDeactivate()
{
    aHudDriver::onDeactivate();
    if (m_model)
    {
        // The listener must be removed first, since releaseInstances sets m_model to null.
        m_model->unregisterListener(*this);
        releaseInstances();
    }
}

void aHudNif::releaseInstances()
{
    aHudInstances::destroy(m_model);
}

void aHudNif::onSetAlpha(float alpha)
{
    aHudInstances::setModelAlpha(m_model, alpha);
}

void aHudNif::onHide(bool hidden)
{
    aHudInstances::hide(m_model, hidden);
}

void aHudNif::onUpdateTransform(const kTransform& t)
{
    aHudInstances::place(m_model, t);
}
