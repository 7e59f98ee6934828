/*
 * An archetype reads the optional front, icon and back elements from a record and holds their
 * assets between load and deload; a bar turns them into instances while it is active. Setting the
 * amount only stores it and triggers a reaction, and the next tick carries it to the front model's
 * animation. Transform, visibility and alpha changes are passed on to the three instances. The
 * power bar feeds its own icon choice into the shared icon creation through the virtual
 * getHudIcon.
 */
#include "game/HudSystem/aHudSystem_HudBar.h"

#include <initializer_list>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/HudSystem/aHudSystem_Instances.h"

TESSAN_DEFINE_TYPEINFO(aHudBar, aHudDriver)
TESSAN_DEFINE_TYPEINFO(aHudBarHealth, aHudBar)
TESSAN_DEFINE_TYPEINFO(aHudBarPower, aHudBar)
TESSAN_DEFINE_TYPEINFO(aHudBarBoss, aHudBar)

TESSAN_DEFINE_TYPEINFO(aHudBarArchetype, aHudDriverArchetype)
TESSAN_DEFINE_ABSTRACT_FACTORY(aHudBarArchetype, aHudDriverArchetype)
TESSAN_DEFINE_TYPEINFO(aHudBarHealthArchetype, aHudBarArchetype)
TESSAN_DEFINE_FACTORY(aHudBarHealthArchetype, aHudBarArchetype)
TESSAN_DEFINE_TYPEINFO(aHudBarBossArchetype, aHudBarArchetype)
TESSAN_DEFINE_FACTORY(aHudBarBossArchetype, aHudBarArchetype)
TESSAN_DEFINE_TYPEINFO(aHudBarPowerArchetype, aHudBarArchetype)
TESSAN_DEFINE_FACTORY(aHudBarPowerArchetype, aHudBarArchetype)

const kToken aHudBar::ANIM_RANGE("range");

// The front, icon and back strings are the names looked up in a record. Since those items are
// optional, a name that doesn't match the data simply leaves the model out, with no error.
const kToken aHudBarArchetype::DDFVALUE_HUD_BAR_FRONT("barElementFront");
const kToken aHudBarArchetype::DDFVALUE_HUD_BAR_ICON("barElementIcon");
const kToken aHudBarArchetype::DDFVALUE_HUD_BAR_BACK("barElementBack");
const kToken aHudBarArchetype::DDFVALUE_HUD_BAR_FADE_START("barFadeStart");
const kToken aHudBarArchetype::DDFVALUE_HUD_BAR_FADE_END("barFadeEnd");
const kToken aHudBarPowerArchetype::DDFVALUE_HUD_BAR_ICON_1("barElementIcon1");
const kToken aHudBarPowerArchetype::DDFVALUE_HUD_BAR_ICON_2("barElementIcon2");

namespace
{
// Just below the end, so the scrubbed animation never reaches it.
constexpr float MAX_AMOUNT = 0.999f;
// Below this a health bar keeps warning.
constexpr float HEALTH_WARNING = 0.1f;

// A new renderable instance of element at transform; anything else is
// destroyed again.
kRenderableInstance* makeRenderable(kElement* element, const kTransform& transform)
{
    // The result is null both for a missing element and for an instance of the wrong kind, so
    // callers have to accept a bar without this piece.
    if (!element)
        return nullptr;
    kInstance* instance = element->createInstance(transform);
    kRenderableInstance* renderable = tessan_cast<kRenderableInstance>(instance);
    if (!renderable)
        aHudInstances::destroy(instance);
    return renderable;
}
} // namespace

// Repeats the releases of onDeactivate, so a bar destroyed while still active doesn't leave its
// models behind.
aHudBar::~aHudBar()
{
    aHudInstances::destroy(m_barInstance);
    aHudInstances::destroy(m_backInstance);
    aHudInstances::destroy(m_iconInstance);
}

const aHudBarArchetype* aHudBar::getBarArchetype() const
{
    return static_cast<const aHudBarArchetype*>(getArchetype());
}

bool aHudBar::initialise(const kGameObjectRecord& record, const aHudBarArchetype& archetype, kString& err)
{
    return aHudDriver::initialise(record, archetype, err);
}

const kChildElement& aHudBar::getHudIcon() const
{
    return getBarArchetype()->getIcon();
}

void aHudBar::setAmount(float amount)
{
    if (amount < 0.0f)
        amount = 0.0f;
    if (amount > MAX_AMOUNT)
        amount = MAX_AMOUNT;
    // The comparison comes after the clamping, so repeated calls with 1.0 react once: the first
    // stores 0.999 and the second finds it unchanged. A new bar starts at 0, so setting 0 on it
    // causes no reaction.
    if (amount == m_amount)
        return;
    m_amount = amount;
    setDriverStateHappy();
    notifyDataChange();
}

void aHudBar::createHudIcon()
{
    // The virtual call lets a derived bar choose the icon. When the choice has no element, the
    // function returns before the destroy and the previous icon stays on show.
    const kChildElement& icon = getHudIcon();
    if (!icon.m_element)
        return;
    aHudInstances::destroy(m_iconInstance);
    m_iconInstance = makeRenderable(icon.m_element, icon.m_localTransform * m_transform);
}

// Creates the models first and activates the driver last, while onDeactivate goes the other way
// round, so the models exist for as long as the driver is active.
void aHudBar::onActivate()
{
    const aHudBarArchetype* archetype = getBarArchetype();
    if (kPropElement* front = archetype->getBarElement())
    {
        kInstance* instance = front->createInstance(archetype->getBarTransform() * m_transform);
        m_barInstance = tessan_cast<kPropInstance>(instance);
        // The cast leaves null for an instance that is not a prop. Only the local pointer still
        // refers to it then, so it has to be destroyed here.
        if (!m_barInstance)
            aHudInstances::destroy(instance);
    }
    if (m_barInstance)
    {
        kAnimationParams params;
        params.m_manual = true; // manual: scrubbed by the bar, never run by the clock
        // Has to start before tick can scrub it: the manual update there sets the position of this
        // animation.
        m_barInstance->playAnimation(ANIM_RANGE, params);
    }
    createHudIcon();
    m_backInstance = makeRenderable(archetype->getBackElement(), archetype->getBackTransform() * m_transform);
    aHudDriver::onActivate();
}

void aHudBar::onDeactivate()
{
    aHudDriver::onDeactivate();
    aHudInstances::destroy(m_barInstance);
    aHudInstances::destroy(m_backInstance);
    aHudInstances::destroy(m_iconInstance);
}

void aHudBar::tick(float seconds)
{
    aHudDriver::tick(seconds);
    // Passes the fraction from 0 to 0.999, not a number out of 100. It is applied on each tick, so
    // an amount set before activation shows as soon as the front model exists.
    if (m_barInstance)
        m_barInstance->manualUpdateAnimationPercent(m_amount);
}

void aHudBar::onUpdateTransform(const kTransform& transform)
{
    const aHudBarArchetype* archetype = getBarArchetype();
    aHudInstances::place(m_iconInstance, archetype->getIcon().m_localTransform * transform);
    aHudInstances::place(m_barInstance, archetype->getBarTransform() * transform);
    aHudInstances::place(m_backInstance, archetype->getBackTransform() * transform);
}

void aHudBar::onHide(bool hidden)
{
    aHudInstances::hide(m_iconInstance, hidden);
    aHudInstances::hide(m_barInstance, hidden);
    aHudInstances::hide(m_backInstance, hidden);
}

void aHudBar::onSetAlpha(float alpha)
{
    // The casts give the list a single element type, which the loop needs since the members have
    // different pointer types.
    for (kInstance* instance :
         {static_cast<kInstance*>(m_iconInstance), static_cast<kInstance*>(m_backInstance),
          static_cast<kInstance*>(m_barInstance)})
    {
        aHudInstances::setGeometryAlpha(instance, alpha);
        aHudInstances::setModelAlpha(instance, alpha);
    }
}

void aHudBarHealth::tick(float seconds)
{
    // Runs before the base tick, so the driver state is already set when that runs. An amount of
    // exactly 0.1 does not warn, but 0 does, so a new health bar warns from its first tick until
    // it is given an amount.
    if (getAmount() < HEALTH_WARNING)
    {
        notifyDataChange();
        setDriverStateExcited();
    }
    aHudBar::tick(seconds);
}

const kChildElement& aHudBarPower::getHudIcon() const
{
    // The cast is valid because aHudBarPowerArchetype is what creates these bars and passes itself
    // as their archetype.
    return static_cast<const aHudBarPowerArchetype*>(getArchetype())->getIcon(m_powerLevel);
}

void aHudBarPower::changePowerLevel(std::int32_t level)
{
    // Must be stored before createHudIcon, which reads it back through getHudIcon. Unlike
    // setAmount there is no test for an unchanged value: each call looks up the icon again and
    // excites the bar.
    m_powerLevel = level;
    createHudIcon();
    setDriverStateExcited();
}

kChildElement aHudBarArchetype::readOptional(const kArchetypeRecord& record, const kToken& item, kString& err)
{
    kChildElement child = getValueFromRecord<kChildElement>(record, item, err);
    // Clears the whole message, including text that was there before the call, so a caller must
    // deal with earlier errors first.
    err.empty();
    return child;
}

bool aHudBarArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    // A failed driver part leaves its message for the HUD component, which
    // judges the record by the message alone.
    if (!aHudDriverArchetype::initialise(record, err))
        return true;
    m_icon = readOptional(record, DDFVALUE_HUD_BAR_ICON, err);
    const kChildElement front = readOptional(record, DDFVALUE_HUD_BAR_FRONT, err);
    // A front element that is not a prop becomes null here and is treated like a missing one:
    // onActivate then makes no front model.
    m_frontElement = tessan_cast<kPropElement>(front.m_element);
    m_frontTransform = front.m_localTransform;
    m_back = readOptional(record, DDFVALUE_HUD_BAR_BACK, err);
    return true;
}

void aHudBarArchetype::onLoad() const
{
    aHudDriverArchetype::onLoad();
    holdAssets(true);
}

void aHudBarArchetype::onDeload() const
{
    aHudDriverArchetype::onDeload();
    holdAssets(false);
}

// Load and deload share this one list, so each element held is also let go. Entries are null for
// items the record left out.
void aHudBarArchetype::holdAssets(bool load) const
{
    for (kElement* element : {static_cast<kElement*>(m_frontElement), m_icon.m_element, m_back.m_element})
        aHudInstances::holdAssets(element, load);
}

bool aHudBarPowerArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    // The base returns true even after a failure, so the message has to be tested as well. Going
    // on would let readOptional wipe it, and the failed record would look good.
    if (!aHudBarArchetype::initialise(record, err) || !err.isEmpty())
        return true;
    m_icon1 = readOptional(record, DDFVALUE_HUD_BAR_ICON_1, err);
    m_icon2 = readOptional(record, DDFVALUE_HUD_BAR_ICON_2, err);
    return true;
}

// A level whose own icon is missing from the record yields an empty child element and does not
// fall back to the plain icon.
const kChildElement& aHudBarPowerArchetype::getIcon(std::int32_t level) const
{
    if (level == 1)
        return m_icon1;
    if (level == 2)
        return m_icon2;
    return aHudBarArchetype::getIcon();
}

void aHudBarPowerArchetype::onLoad() const
{
    // The base call covers the plain icon, still needed for levels other than 1 and 2. Each hold
    // added here needs its counterpart in onDeload.
    aHudBarArchetype::onLoad();
    aHudInstances::holdAssets(m_icon1.m_element, true);
    aHudInstances::holdAssets(m_icon2.m_element, true);
}

void aHudBarPowerArchetype::onDeload() const
{
    aHudBarArchetype::onDeload();
    aHudInstances::holdAssets(m_icon1.m_element, false);
    aHudInstances::holdAssets(m_icon2.m_element, false);
}
