/*
 * Runs the TNT's fuse and its blast. Landing sets m_lit, after which each tick creates countdown
 * effects, flashes the model and burns the fuse, until doExplode is called. Hits and impacts on
 * game objects reach doExplode directly, whether the fuse is lit or not. Nothing but the blast
 * clears m_lit, so a lit TNT picked up again goes on burning in the holder's hands.
 */
#include "game/ThrowableSystem/aThrowableSystem_TNT.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/MessageSystem/kMessageSystem_MessageFunc.h"
#include "game/ThrowableSystem/aThrowableSystem_Archetypes.h"

TESSAN_DEFINE_TYPEINFO(aTNT, aThrowablePropSmall)

const kColour aTNT::FLASH_COLOUR(1.0f, 1.0f, 1.0f, 1.0f);
const kColour aTNT::UNFLASHED_COLOUR(0.0f, 0.0f, 0.0f, 1.0f);
const kToken aTNT::EVENT_ON_DESTROY("onDestroy");

bool aTNT::initialise(const kGameObjectRecord& record, const aTNTArchetype& archetype, kString& err)
{
    const bool made = aThrowablePropSmall::initialise(record, archetype, err);
    // Set once: landing lights the fuse but never resets it.
    m_fuseLeft = archetype.getFuseTime();
    return made;
}

const aTNTArchetype& aTNT::getTNTArchetype() const
{
    // The cast holds because initialise accepts only an aTNTArchetype.
    return *static_cast<const aTNTArchetype*>(getArchetype());
}

void aTNT::onActivate()
{
    kGameObject::onActivate();
    aThrowableProp* self = this;
    // Registered whatever the prop data says about hit events, unlike in aThrowableProp. The
    // handler is named through the base, but onHit is virtual, so aTNT::onHit runs.
    registerMessage(kToken("message_hit"), ktMessageFunc(self, &aThrowableProp::onHit, getHeap()));
}

void aTNT::onDeactivate()
{
    kGameObject::onDeactivate();
}

void aTNT::tick(float dt)
{
    aThrowablePropSmall::tick(dt);
    if (!m_lit)
        return;
    // Tested before the fuse burns, so the blast comes one tick after it reaches zero; a fuse time
    // of 0 explodes on the first lit tick.
    if (m_fuseLeft <= 0.0f)
    {
        doExplode();
        return;
    }
    countdownStep(dt);
    flashStep(dt);
    // Must stay last: both steps above work from the time left at the start of the tick.
    m_fuseLeft -= dt;
}

void aTNT::countdownStep(float dt)
{
    const ktArray<kToken>& numbers = getTNTArchetype().getNumberEffects();
    for (std::int32_t i = numbers.getCount(); i >= 1; --i)
    {
        const float mark = static_cast<float>(i);
        // True in the one tick that crosses the mark. With 3.01 left and dt 0.02, mark 3 is
        // crossed (2.99) and numbers[2] is created. A fuse that starts at exactly 3 skips that
        // mark, and a long tick crossing two marks creates only the higher.
        if (m_fuseLeft > mark && m_fuseLeft - dt <= mark)
        {
            spawn(numbers[i - 1]);
            return;
        }
    }
}

void aTNT::flashStep(float dt)
{
    const float fuse = getTNTArchetype().getFuseTime();
    // With a 5 second fuse the stages change at 2.5, 1.5 and 0.5 seconds left.
    if (m_fuseLeft > 0.5f * fuse)
    {
        m_flashPeriod = 1.0f;
        m_flashLength = 0.2f;
    }
    else if (m_fuseLeft > 0.3f * fuse)
    {
        m_flashPeriod = 0.5f;
        m_flashLength = 0.2f;
    }
    else if (m_fuseLeft > 0.1f * fuse)
    {
        m_flashPeriod = 0.25f;
        m_flashLength = 0.1f;
    }
    else
    {
        m_flashPeriod = 0.125f;
        m_flashLength = 0.0625f;
    }
    m_flashPhase += dt;
    bool wanted = m_flashOn;
    if (m_flashPhase >= m_flashPeriod)
    {
        // Subtracting the period instead of zeroing keeps the overshoot, so the rhythm does not
        // drift with the tick length.
        m_flashPhase -= m_flashPeriod;
        wanted = true;
    }
    // m_flashOn still holds the last tick's state, so a flash that begins in this step is not
    // ended by it.
    if (m_flashOn && m_flashPhase >= m_flashLength)
        wanted = false;
    kABCModel* model = m_model && m_model->getModelCount() > 0 ? m_model->getModel(0) : nullptr;
    if (!model || wanted == m_flashOn)
        return;
    m_flashOn = wanted;
    model->setColour(MATERIAL_COLOUR_EMISSIVE, wanted ? FLASH_COLOUR : UNFLASHED_COLOUR);
}

void aTNT::doExplode()
{
    // A hit and an impact can both arrive before the destruction is carried
    // out: one blast only.
    if (m_exploded)
        return;
    // Set before the broadcast, so a listener that hits the TNT in response cannot start a second
    // blast.
    m_exploded = true;
    broadcastEvent(EVENT_ON_DESTROY);
    m_lit = false;
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->destroyGameObject(*this);
    spawn(getTNTArchetype().getExplosionEffect());
}

void aTNT::spawn(const kToken& archetypeName)
{
    if (kGameObjectManager* manager = getGameObjectManager())
        manager->createGameObject(archetypeName, kTransform(getPosition(), 1.0f, kQuatF4()));
}

void aTNT::onHit(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction, float amount,
                 const kToken& bodyPart)
{
    // The prop's own reaction comes first; the blast then follows whatever the amount or the
    // damage mask.
    aThrowablePropSmall::onHit(attackerId, damageMask, direction, amount, bodyPart);
    doExplode();
}

void aTNT::onProjectileImpact(const kCollisionInstance& hit, const kVectorF3&, const kVectorF3&)
{
    // Only something whose collision listener is a game object sets it off; against other surfaces
    // the flight simply goes on to its landing.
    if (internal_query_concrete<kGameObject>("kABCCollisionListener", hit.getListener()))
        doExplode();
}

void aTNT::onProjectileLand(const kVectorF3& position, const kVectorF3& normal)
{
    aThrowablePropSmall::onProjectileLand(position, normal);
    m_lit = true;
}
