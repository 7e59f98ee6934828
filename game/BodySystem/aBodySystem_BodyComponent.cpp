/*
 * Turns the parts of a shared foundation into instances in the world and runs them for one
 * character: placing them, blinking their indicators and passing hits on. The run-time parts are
 * made in the order of the foundation's parts, so one index serves both, which
 * getPrimaryBodyPartIndex relies on. initialise has to succeed before the other calls, since it
 * sets the foundation and the owner and makes the parts. State that differs between characters,
 * such as ignoring attacks, lives in aBodyPart, while names, radii and messages are read from the
 * foundation.
 */
#include "game/BodySystem/aBodySystem_BodyComponent.h"

#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/External/kExternal_System.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

// One switch for all components. It takes effect in setBodyPartTransform, so a sphere is drawn
// when its part is placed.
bool aBodyComponent::s_drawSpheres = false;

// After a failure the parts already added are still in out and have to go through
// destroyBodyPartCollection, as they do in aBodyComponent's destructor. The unnamed long is not
// used.
bool aBodyComponentFoundation::createBodyPartCollection(const kTransform& start, ktArray<aBodyPart>& out,
                                                        long, kString& error) const
{
    for (const aBodyPartFoundation& part : parts)
    {
        // A part has no collision element when finaliseLoading found no collision component in the
        // world; building then fails here.
        kInstance* sphere = part.collision ? part.collision->createInstance(start) : nullptr;
        if (!sphere)
        {
            error = "Collision instance creation failed";
            return false;
        }
        // The indicator is optional: without a target element, or when its instance cannot be
        // made, the part simply goes without one.
        kInstance* indicator = part.target ? part.target->createInstance(start) : nullptr;
        if (indicator)
        {
            indicator->submitPropertyChangeTransaction(kInstance::PROPERTY_SHADOW_CASTER, false);
            indicator->submitPropertyChangeTransaction(kInstance::PROPERTY_RESERVED_10, false);
        }
        if (!out.add(aBodyPart(part, sphere, indicator, part.ignoresAttacks)))
        {
            // A part that cannot be listed would leave its shapes in the
            // world with nothing to destroy them, and the body short of a
            // part while answering success: the shapes go again and
            // building fails, as when a sphere cannot be made.
            sphere->submitDestroyTransaction();
            if (indicator)
                indicator->submitDestroyTransaction();
            error = "Body part allocation failed";
            return false;
        }
    }
    return true;
}

void aBodyComponentFoundation::destroyBodyPartCollection(ktArray<aBodyPart>& parts)
{
    for (const aBodyPart& part : parts)
    {
        if (part.getCollisionInstance())
            part.getCollisionInstance()->submitDestroyTransaction();
        if (part.getTargetInstance())
            part.getTargetInstance()->submitDestroyTransaction();
    }
    // Emptied so that a second call finds no instance to destroy again.
    parts.clear();
}

// Keeps the address of the foundation's part, so that array must not change while the part lives.
// The ignore flag is copied and can then differ from one component to the next.
aBodyPart::aBodyPart(const aBodyPartFoundation& foundation, kInstance* collision, kInstance* target,
                     bool ignoresAttacks)
    : m_foundation(&foundation), m_collision(collision), m_target(target), m_ignoresAttacks(ignoresAttacks),
      m_indicatorTimer(foundation.indicatorWait)
{
    // Hidden at once to agree with m_indicatorShown, which starts false.
    if (m_target)
        m_target->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
}

void aBodyPart::tick(float seconds)
{
    if (!m_target)
        return;
    m_indicatorTimer -= seconds;
    if (m_indicatorTimer > 0.0f)
        return;
    m_indicatorShown = !m_indicatorShown;
    m_target->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, m_indicatorShown);
    // Adding instead of assigning keeps the overshoot. With a wait of 2 and a duration of 0.5, a
    // first tick of 2.25 brings the timer to -0.25, shows the indicator and leaves 0.25 until it
    // hides. With both at 0 it flips on every tick.
    m_indicatorTimer += m_indicatorShown ? m_foundation->indicatorDuration : m_foundation->indicatorWait;
}

void aBodyPart::resetTargetIndicator()
{
    if (!m_target)
        return;
    m_indicatorShown = false;
    m_target->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
    // Assigned, not added, so a remainder carried by tick is dropped and a full wait begins.
    m_indicatorTimer = m_foundation->indicatorWait;
}

aBodyComponent::~aBodyComponent()
{
    aBodyComponentFoundation::destroyBodyPartCollection(m_parts);
}

bool aBodyComponent::initialise(const aBodyComponentFoundation& foundation, const kTransform& transform,
                                aiBodyComponentOwner& owner, kString& error)
{
    // Both are kept as plain pointers and not owned, so the foundation and the owner have to
    // outlive their use here.
    m_foundation = &foundation;
    m_owner = &owner;
    // One draw per statement: red, green, blue in that order.
    const float red = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float green = static_cast<float>(kSystem::rand()) / 32767.0f;
    const float blue = static_cast<float>(kSystem::rand()) / 32767.0f;
    // If the draws were made inside this call they could swap channels, since C++ leaves the order
    // of argument evaluation open.
    m_debugColour = kColour(red, green, blue, 0.5f);
    return foundation.createBodyPartCollection(transform, m_parts, 0, error);
}

void aBodyComponent::setListener(kABCCollisionListener* listener)
{
    m_listener = listener;
    // Reaches the parts that exist now, so it has to follow initialise. The instance is not tested
    // for null because createBodyPartCollection lists no part without one.
    for (const aBodyPart& part : m_parts)
        static_cast<kCollisionInstance*>(part.getCollisionInstance())->setListener(listener);
}

void aBodyComponent::tick(float seconds)
{
    for (aBodyPart& part : m_parts)
        part.tick(seconds);
}

float aBodyComponent::getBodyPartCollisionRadius(std::int32_t part) const
{
    if (!validIndex(part))
        return 0.0f;
    // The foundation keeps the radius unscaled: 0.5 at a scale of 2 gives 1, the same product
    // finaliseLoading used for the sphere.
    return m_parts[part].getFoundation().radius * m_foundation->scale;
}

bool aBodyComponent::getBodyPartName(const kCollisionInstance* instance, kToken& name) const
{
    for (const aBodyPart& part : m_parts)
        if (instance && part.getCollisionInstance() == instance)
        {
            name = part.getName();
            return true;
        }
    return false;
}

bool aBodyComponent::getBodyPartName(std::int32_t part, kToken& name) const
{
    if (!validIndex(part))
        return false;
    name = m_parts[part].getName();
    return true;
}

std::int32_t aBodyComponent::getBodyPartIndex(const kToken& name) const
{
    for (std::int32_t i = 0; i < m_parts.getCount(); ++i)
        if (m_parts[i].getName() == name)
            return i;
    return INVALID_BODY_PART_INDEX;
}

bool aBodyComponent::setBodyPartIgnoresAttacks(std::int32_t part, bool ignores)
{
    if (!validIndex(part))
        return false;
    // Changes this component's copy alone; the flag in the shared foundation stays as read.
    m_parts[part].setIgnoresAttacks(ignores);
    return true;
}

bool aBodyComponent::getBodyPartIgnoresAttacks(std::int32_t part) const
{
    return validIndex(part) && m_parts[part].ignoresAttacks();
}

const kToken& aBodyComponent::getBodyPartBoneAttachmentName(std::int32_t part) const
{
    // Static because a reference to it is returned and has to outlive the call.
    static const kToken s_none;
    return validIndex(part) ? m_parts[part].getBoneAttachmentName() : s_none;
}

bool aBodyComponent::setBodyPartTransform(std::int32_t part, const kTransform& transform)
{
    if (!validIndex(part))
        return false;
    if (s_drawSpheres)
        if (kABCRenderer* renderer = kRenderer::get())
            renderer->debugSphere(transform.getTranslate(), getBodyPartCollisionRadius(part), m_debugColour);
    // Sphere and indicator get the same transform, which keeps the indicator on its part.
    m_parts[part].getCollisionInstance()->submitTransformTransaction(transform);
    if (kInstance* target = m_parts[part].getTargetInstance())
        target->submitTransformTransaction(transform);
    return true;
}

bool aBodyComponent::getBodyPartTransform(std::int32_t part, kTransform& out) const
{
    if (!validIndex(part))
        return false;
    out = m_parts[part].getCollisionInstance()->getTransform();
    return true;
}

const ktArray<aBodyComponent::tColourFlash>* aBodyComponent::getGeometryColourFlashes(std::int32_t part) const
{
    // A part whose list was emptied by a geometry ID of All also gives null; the values for that
    // case are the whole-body flash colour and duration.
    if (!validIndex(part) || m_parts[part].getGeometryColourFlashes().isEmpty())
        return nullptr;
    return &m_parts[part].getGeometryColourFlashes();
}

void aBodyComponent::resetTargetIndicators()
{
    for (aBodyPart& part : m_parts)
        part.resetTargetIndicator();
}

bool aBodyComponent::getBodyPart(std::int32_t part, const aBodyPart*& out) const
{
    out = validIndex(part) ? &m_parts[part] : nullptr;
    return out != nullptr;
}

void aBodyComponent::hitWith(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                             float damage, const kToken& bodyPart)
{
    kMessageVariantArray args;
    args.add(attackerId);
    args.add(damageMask);
    args.add(direction);
    args.add(damage);
    // A name no part has counts as no name: the hit still reaches the owner.
    const std::int32_t part = bodyPart.isEmpty() ? INVALID_BODY_PART_INDEX : getBodyPartIndex(bodyPart);
    if (part == INVALID_BODY_PART_INDEX)
    {
        args.add(static_cast<std::int32_t>(INVALID_BODY_PART_INDEX));
        args.add(false);
        m_owner->processMessage(aBodyComponentFoundation::DEFAULT_MESSAGE_NAME, args);
        return;
    }
    args.add(part);
    // Goes through 32 unsigned bits so that a mask with its top bit set, negative as an argument,
    // is not sign-extended if kMask is wider.
    const aDamageMask mask(static_cast<kMask>(static_cast<std::uint32_t>(damageMask)));
    // True when the part ignores attacks or shares no bit with the mask. The messages are sent
    // either way, and the owner decides what the flag means.
    args.add(!m_parts[part].isBodyPartVulnerable(mask));
    // A part whose HitMessages tag held no Message has an empty list, and a hit on it sends
    // nothing.
    for (const kToken& message : m_parts[part].getMessageNames())
        m_owner->processMessage(message, args);
}
