/*
 * Carries an element on a driver model and steps its state as that model's clips end. onActivate
 * creates the model and listens to it, the setDriverState methods set a state and start its clip,
 * and onAnimationEnd moves the state on. Each tick places the element's models, counts down the
 * initial hiding and then applies the idle fade. The archetype supplies the model, the bone's name
 * and the fade times, and holds the model's assets between onLoad and onDeload.
 */
#include "game/HudSystem/aHudSystem_HudDriver.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/HudSystem/aHudSystem_Instances.h"

TESSAN_DEFINE_TYPEINFO(aHudDriver, aHudBase)

float aHudDriver::s_hackScale = 1.0f;

const kToken aHudDriver::ANIM_ENTER("enter");
const kToken aHudDriver::ANIM_HAPPY("happy");
const kToken aHudDriver::ANIM_EXCITE("excite");
const kToken aHudDriver::ANIM_EXIT("exit");

namespace
{
// Below 1 so that an element at rest is never taken for a fully opaque one.
constexpr float MAX_ALPHA = 0.9999f;
// Ticks an element stays hidden after activation: its models are placed
// twice before it is shown.
constexpr std::int32_t HIDE_TICKS = 3;
} // namespace

aHudDriver::~aHudDriver()
{
    // Inside a destructor the call resolves to this class's onDeactivate, not to an override, so a
    // derived class must release its own instances in its own destructor.
    if (m_driverInstance)
        onDeactivate();
}

const aHudDriverArchetype* aHudDriver::getDriverArchetype() const
{
    return static_cast<const aHudDriverArchetype*>(getArchetype());
}

bool aHudDriver::initialise(const kGameObjectRecord& record, const aHudDriverArchetype& archetype,
                            kString& err)
{
    return aHudBase::initialise(record, archetype, err);
}

kTransform aHudDriver::computeTransform()
{
    kTransform t;
    if (m_driverInstance)
    {
        kTransform bone;
        m_driverInstance->getModelSpaceBoneTransform(getBoneId(), bone);
        t = bone * m_transform;
    }
    else
        t = m_transform;
    t.setScale(t.getScale() * s_hackScale);
    return t;
}

void aHudDriver::tick(float seconds)
{
    aHudBase::tick(seconds);
    // Placing comes before the countdown so that the tick that shows the models has already moved
    // them. From 3 the counter goes to 2 and 1 with onHide(true), then to 0 with onHide(false).
    onUpdateTransform(computeTransform());
    if (m_hideCounter > 0)
    {
        --m_hideCounter;
        onHide(m_hideCounter != 0);
    }
    if (!m_fadeEnabled)
        return;
    m_idleTime += seconds;
    const aHudDriverArchetype* archetype = getDriverArchetype();
    // Equal fade times would divide by zero below.
    if (!archetype || !archetype->hasFade() || archetype->getFadeStart() == archetype->getFadeEnd())
        return;
    // With a start of 5 and an end of 10, 7.5 idle seconds give 1 - 2.5 / 5 = 0.5. Before the
    // start the result exceeds 1 and past the end it is negative, so both sides are clamped; the
    // upper clamp runs last and so also caps m_minAlpha.
    float alpha = 1.0f - (m_idleTime - archetype->getFadeStart()) /
                             (archetype->getFadeEnd() - archetype->getFadeStart());
    if (alpha < m_minAlpha)
        alpha = m_minAlpha;
    if (alpha > MAX_ALPHA)
        alpha = MAX_ALPHA;
    setAlpha(alpha);
}

void aHudDriver::onActivate()
{
    aHudBase::onActivate();
    const aHudDriverArchetype* archetype = getDriverArchetype();
    kPropElement* element = archetype ? archetype->getDriverElement() : nullptr;
    if (!element)
        return;
    kInstance* instance = element->createInstance(m_transform);
    if (!instance)
        return;
    m_driverInstance = tessan_cast<kPropInstance>(instance);
    if (!m_driverInstance)
    {
        // Not an animated prop: nothing could carry the element.
        aHudInstances::destroy(instance);
        return;
    }
    m_driverInstance->registerListener(*this);
    m_hideCounter = HIDE_TICKS;
    onHide(true);
}

void aHudDriver::onDeactivate()
{
    aHudBase::onDeactivate();
    if (!m_driverInstance)
        return;
    // Unregister first, so that the model's instance holds no listener pointer to this driver once
    // it is given up.
    m_driverInstance->unregisterListener(*this);
    m_driverInstance->submitDestroyTransaction();
    m_driverInstance = nullptr;
    // The id was looked up in the instance just released; the next activation's model needs its
    // own lookup.
    m_boneId = kAnimationInstance::INVALID_BONE;
}

void aHudDriver::onAnimationEnd(const kToken&)
{
    switch (m_state)
    {
    case DRIVER_STATE_ENTER:
    case DRIVER_STATE_HAPPY:
    case DRIVER_STATE_EXCITED:
        m_state = DRIVER_STATE_IDLE;
        break;
    case DRIVER_STATE_EXIT:
        m_state = DRIVER_STATE_DONE;
        break;
    default:
        break;
    }
}

void aHudDriver::setDriverStateActive()
{
    // The state is set before the clip is played: without a driver model driverPlayAnimation()
    // calls onAnimationEnd() at once, and the reverse order would overwrite the resulting idle
    // state with DRIVER_STATE_ENTER.
    m_state = DRIVER_STATE_ENTER;
    driverPlayAnimation(ANIM_ENTER);
}

void aHudDriver::setDriverStateDeactivate()
{
    m_state = DRIVER_STATE_EXIT;
    driverPlayAnimation(ANIM_EXIT);
}

void aHudDriver::setDriverStateExcited()
{
    if (m_state != DRIVER_STATE_IDLE && m_state != DRIVER_STATE_HAPPY)
        return;
    m_state = DRIVER_STATE_EXCITED;
    driverPlayAnimation(ANIM_EXCITE);
}

void aHudDriver::setDriverStateHappy()
{
    if (m_state != DRIVER_STATE_IDLE)
        return;
    m_state = DRIVER_STATE_HAPPY;
    driverPlayAnimation(ANIM_HAPPY);
}

void aHudDriver::driverPlayAnimation(const kToken& name)
{
    if (m_driverInstance)
        m_driverInstance->playAnimation(name, kAnimationParams{});
    else
        onAnimationEnd(name);
}

void aHudDriver::notifyDataChange()
{
    if (m_state != DRIVER_STATE_EXIT)
        m_idleTime = 0.0f;
}

void aHudDriver::hide(bool hidden)
{
    if (m_hideCounter > 0)
        return;
    onHide(hidden);
}

std::uint32_t aHudDriver::getBoneId()
{
    // Looked up on first use and cached, since computeTransform() asks every tick while a model
    // exists.
    if (m_boneId == kAnimationInstance::INVALID_BONE && m_driverInstance)
    {
        const aHudDriverArchetype* archetype = getDriverArchetype();
        if (archetype)
            m_boneId = m_driverInstance->getBoneId(kString(archetype->getNodeName().str()));
    }
    return m_boneId;
}

TESSAN_DEFINE_TYPEINFO(aHudDriverArchetype, aHudBaseArchetype)
TESSAN_DEFINE_ABSTRACT_FACTORY(aHudDriverArchetype, aHudBaseArchetype)

const kToken aHudDriverArchetype::DDFVALUE_HUD_DRIVER_ELEMENT("driverElement");
const kToken aHudDriverArchetype::DDFVALUE_HUD_DRIVER_NODE_NAME("driverNodeName");
const kToken aHudDriverArchetype::DDFVALUE_HUD_FADE_START("driverFadeStart");
const kToken aHudDriverArchetype::DDFVALUE_HUD_FADE_END("driverFadeEnd");
const kToken aHudDriverArchetype::DDFVALUE_HUD_HAS_FADE("driverHasFade");

bool aHudDriverArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    if (!aHudBaseArchetype::initialise(record, err))
        return false;
    // err doubles as the failure flag for the reads, so it must be empty on entry.
    m_nodeName = getValueFromRecord<kToken>(record, DDFVALUE_HUD_DRIVER_NODE_NAME, err);
    // An element that is not a kPropElement becomes null here without a message, and the driver
    // then runs without a model.
    m_driverElement =
        tessan_cast<kPropElement>(getValueFromRecord<kElement*>(record, DDFVALUE_HUD_DRIVER_ELEMENT, err));
    if (!err.isEmpty())
        return false;
    m_fadeStart = getValueFromRecord<float>(record, DDFVALUE_HUD_FADE_START, err);
    if (!err.isEmpty())
        return false;
    m_fadeEnd = getValueFromRecord<float>(record, DDFVALUE_HUD_FADE_END, err);
    if (!err.isEmpty())
        return false;
    m_hasFade = getValueFromRecord<bool>(record, DDFVALUE_HUD_HAS_FADE, err);
    return err.isEmpty();
}

void aHudDriverArchetype::onLoad() const
{
    aHudBaseArchetype::onLoad();
    aHudInstances::holdAssets(m_driverElement, true);
}

void aHudDriverArchetype::onDeload() const
{
    aHudBaseArchetype::onDeload();
    aHudInstances::holdAssets(m_driverElement, false);
}
