/*
 * Runs the props and the state engine of a melee weapon and scales the props in and out. A draw
 * request only picks the draw state; the tick moves the scale, and setTransform multiplies it into
 * a prop's transform, so the owner has to keep sending transforms for the scaling to show. The
 * weapon listens to its props: animation tags and ends go to the state engine, and starts update
 * the current animation that playAnimation compares with.
 */
#include "game/HeroSystem/aHeroSystem_PoweredWeapon.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/Foundation/kFoundation_Singleton.h"
#include "framework/MessageSystem/kMessageSystem.h"
#include "framework/StateSystem/kStateEngineSystem.h"
#include "framework/StateSystem/kStateEngineSystem_StateEngine.h"
#include "game/HeroSystem/aHeroSystem_PoweredWeaponFoundation.h"
#include "game/UtilitySystem/aUtilitySystem_MathsUtil.h"

const kToken aPoweredWeapon::EXTERNALLY_SET_POWER_LEVEL_INT("externallySetPowerLevel");
const kToken aPoweredWeapon::DEFAULT_ANIMATIONNAME("UNSPECIFIED");
const char* const aPoweredWeapon::STATE_ENGINE_ERROR = "State engine could not be created due to an error";

aPoweredWeapon::aPoweredWeapon()
{
    // Without a message system the component stays null and processMessage answers false.
    if (kMessageSystem* messages = kMessageSystem::get())
        m_messages = messages->createMessageComponent();
}

aPoweredWeapon::~aPoweredWeapon()
{
    kStateEngineSystem* states = ktSingleton<kStateEngineSystem>::get();
    if (m_stateEngine && states)
        states->releaseStateEngine(*m_stateEngine);
    for (kPropInstance* prop : m_props)
    {
        // Unregistered first, so that a prop still waiting for its destroy transaction no longer
        // reports to this object.
        prop->unregisterListener(*this);
        prop->submitDestroyTransaction();
    }
    if (m_messages)
        if (kMessageSystem* messages = kMessageSystem::get())
            messages->releaseMessageComponent(*m_messages);
}

bool aPoweredWeapon::initialise(const kTransform& transform, const aPoweredWeaponFoundation& foundation,
                                kString& error)
{
    m_foundation = &foundation;
    for (std::int32_t i = 0; i < foundation.getPropCount(); ++i)
    {
        kInstance* made = foundation.getPropElement(i)->createInstance(transform);
        kPropInstance* prop =
            tessan_is_kind_of<kPropInstance>(made) ? static_cast<kPropInstance*>(made) : nullptr;
        // An instance of another kind is destroyed here because it never enters m_props; props
        // made earlier stay there for the destructor.
        if (!prop)
        {
            if (made)
                made->submitDestroyTransaction();
            return false;
        }
        prop->registerListener(*this);
        m_props.add(prop);
    }
    kStateEngineSystem* states = ktSingleton<kStateEngineSystem>::get();
    const kStateEngineCommonData* data = foundation.getStateEngineData();
    m_stateEngine = states && data ? states->createStateEngine(*data, *this) : nullptr;
    if (!m_stateEngine)
    {
        error = STATE_ENGINE_ERROR;
        return false;
    }
    processResetMessage(false);
    return true;
}

void aPoweredWeapon::showProps(bool visible)
{
    for (kPropInstance* prop : m_props)
        prop->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, visible);
}

void aPoweredWeapon::processResetMessage(bool keep)
{
    m_drawState = DRAW_STOWED;
    m_drawScale = 0.0f;
    showProps(false);
    if (keep)
        return;
    if (m_stateEngine)
        m_stateEngine->processResetMessage();
    // Forgetting the last clip means that the first request for it after a full reset does not
    // count as a repeat.
    m_currentAnimation = DEFAULT_ANIMATIONNAME;
}

void aPoweredWeapon::tick(float seconds)
{
    if (m_stateEngine)
        m_stateEngine->tick(seconds);
    if (m_drawState == DRAW_GROWING)
    {
        // A tick of 0.025 s adds 0.25, so four ticks bring the weapon from nothing to full size;
        // shrinking takes twice as long.
        m_drawScale += seconds / GROW_SECONDS;
        if (m_drawScale >= 1.0f)
            m_drawState = DRAW_OUT;
    }
    else if (m_drawState == DRAW_SHRINKING)
    {
        m_drawScale -= seconds / SHRINK_SECONDS;
        if (m_drawScale <= 0.0f)
        {
            m_drawState = DRAW_STOWED;
            // Hidden only once shrunk to nothing, so that the shrink itself can be seen.
            showProps(false);
        }
    }
    // A long tick overshoots, for instance 0.9 plus 0.5, and the scale is brought back to 1.
    m_drawScale = aMathsUtil::clamp(m_drawScale, 0.0f, 1.0f);
}

void aPoweredWeapon::setTransform(const kTransform& transform, std::int32_t prop)
{
    if (prop < 0 || prop >= m_props.getCount())
        return;
    kTransform scaled = transform;
    scaled.scale *= m_drawScale;
    m_props[prop]->submitTransformTransaction(scaled);
}

// The scale is left as it is, so a reversal continues from the current size: put away at half
// size, the weapon is gone after 0.1 s. Asking again for the state already under way changes
// nothing.
void aPoweredWeapon::setWeaponOut(bool out)
{
    if (out && (m_drawState == DRAW_STOWED || m_drawState == DRAW_SHRINKING))
    {
        m_drawState = DRAW_GROWING;
        showProps(true);
    }
    else if (!out && isDrawn())
        m_drawState = DRAW_SHRINKING;
}

void aPoweredWeapon::powerUp(std::int32_t level)
{
    if (m_stateEngine)
        m_stateEngine->setVariable(EXTERNALLY_SET_POWER_LEVEL_INT, level);
}

// Does not store the name itself; onAnimationStart does so when a start is reported. With force,
// even a clip that is still playing is requested again.
void aPoweredWeapon::playAnimation(const kToken& animation, kAnimationParams params, float, bool force)
{
    // A repeated request waits for the first prop's clip to end; with no
    // props nothing is playing, so there is nothing to wait for.
    if (!force && animation == m_currentAnimation && !m_props.isEmpty() && m_props[0]->m_animationState &&
        m_props[0]->m_animationState->getPhase() != kAnimationState::PHASE_DONE)
        return;
    for (kPropInstance* prop : m_props)
        prop->playAnimation(animation, params);
}

bool aPoweredWeapon::processMessage(const kToken& message, const kMessageVariantArray& arguments)
{
    return m_messages ? m_messages->processMessage(message, arguments) : false;
}

void aPoweredWeapon::onAnimationTag(const kToken&, const kToken& tag, float)
{
    if (m_stateEngine)
        m_stateEngine->setEvent(tag);
}

void aPoweredWeapon::onAnimationStart(const kToken& animation)
{
    m_currentAnimation = animation;
}

void aPoweredWeapon::onAnimationLoop(const kToken&) {}

void aPoweredWeapon::onAnimationEnd(const kToken&)
{
    if (m_stateEngine)
        m_stateEngine->visualRepresentationFinished();
}
