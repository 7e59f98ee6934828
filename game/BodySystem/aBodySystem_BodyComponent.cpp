#include "game/BodySystem/aBodySystem_BodyComponent.h"

#include "game/BodySystem/aBodySystem.h"

const kToken aBodyComponentFoundation::DEFAULT_PART_NAME("BODY");
const kToken aBodyComponentFoundation::DEFAULT_HIT_MESSAGE("bc_defaultHit");

aBodyComponentFoundation::aBodyComponentFoundation(float scaling)
{
    tBodyPart part;
    part.name = DEFAULT_PART_NAME;
    part.collisionRadius = DEFAULT_RADIUS * scaling;
    part.bone = kToken("NONE");
    part.hitMessages.add(DEFAULT_HIT_MESSAGE);
    parts.add(part);
}

bool aBodyComponent::initialise(const aBodyComponentFoundation& foundation, const kTransform& transform,
                                aiBodyComponentOwner& owner, kString&)
{
    m_foundation = &foundation;
    m_owner = &owner;
    for (std::int32_t i = 0; i < foundation.parts.getCount(); ++i)
    {
        m_partTransforms.add(transform);
        m_ignoresAttacks.add(false);
    }
    return true;
}

float aBodyComponent::getBodyPartCollisionRadius(std::int32_t part) const
{
    if (part < 0 || part >= getBodyPartCount())
        return 0.0f;
    return m_foundation->parts[part].collisionRadius;
}

bool aBodyComponent::getBodyPartName(const kCollisionInstance*, kToken&) const
{
    return false;
}

std::int32_t aBodyComponent::getBodyPartIndex(const kToken& name) const
{
    for (std::int32_t i = 0; i < getBodyPartCount(); ++i)
    {
        if (m_foundation->parts[i].name == name)
            return i;
    }
    return INVALID_BODY_PART_INDEX;
}

void aBodyComponent::setBodyPartIgnoresAttacks(std::int32_t part, bool ignores)
{
    if (part >= 0 && part < m_ignoresAttacks.getCount())
        m_ignoresAttacks[part] = ignores;
}

bool aBodyComponent::getBodyPartIgnoresAttacks(std::int32_t part) const
{
    return part >= 0 && part < m_ignoresAttacks.getCount() && m_ignoresAttacks[part];
}

const kToken& aBodyComponent::getBodyPartBoneAttachmentName(std::int32_t part) const
{
    static const kToken s_none;
    if (part < 0 || part >= getBodyPartCount())
        return s_none;
    return m_foundation->parts[part].bone;
}

void aBodyComponent::setBodyPartTransform(std::int32_t part, const kTransform& transform)
{
    if (part >= 0 && part < m_partTransforms.getCount())
        m_partTransforms[part] = transform;
}

bool aBodyComponent::getBodyPartTransform(std::int32_t part, kTransform& out) const
{
    if (part < 0 || part >= m_partTransforms.getCount())
        return false;
    out = m_partTransforms[part];
    return true;
}

const ktArray<aBodyComponent::tColourFlash>* aBodyComponent::getGeometryColourFlashes(std::int32_t part) const
{
    if (part < 0 || part >= getBodyPartCount() || m_foundation->parts[part].flashes.isEmpty())
        return nullptr;
    return &m_foundation->parts[part].flashes;
}

void aBodyComponent::hitWith(std::int32_t attackerId, std::int32_t damageMask, const kVectorF3& direction,
                             float damage, const kToken& bodyPart)
{
    kMessageVariantArray args;
    args.add(attackerId);
    args.add(damageMask);
    args.add(direction);
    args.add(damage);
    if (bodyPart.isEmpty())
    {
        args.add(static_cast<std::int32_t>(INVALID_BODY_PART_INDEX));
        args.add(false);
        m_owner->processMessage(aBodyComponentFoundation::DEFAULT_HIT_MESSAGE, args);
        return;
    }
    const std::int32_t part = getBodyPartIndex(bodyPart);
    if (part == INVALID_BODY_PART_INDEX)
        return;
    args.add(part);
    // A part set to ignore attacks takes none of the hit.
    args.add(getBodyPartIgnoresAttacks(part));
    const ktArray<kToken>& messages = m_foundation->parts[part].hitMessages;
    for (std::int32_t i = 0; i < messages.getCount(); ++i)
        m_owner->processMessage(messages[i], args);
}

aBodyComponentFoundation* aBodySystem::createBodyComponentFoundation(const kTokenPath&, kWorld&,
                                                                     const kObjectMask&, float scaling,
                                                                     kString& error)
{
    auto* foundation = new (getHeap()) aBodyComponentFoundation(scaling);
    if (!foundation)
        error = "Out of memory for a body foundation";
    return foundation;
}

void aBodySystem::releaseBodyComponentFoundation(const aBodyComponentFoundation& foundation)
{
    delete &foundation;
}

aBodyComponent* aBodySystem::createBodyComponent(const aBodyComponentFoundation& foundation,
                                                 const kTransform& transform, aiBodyComponentOwner& owner,
                                                 kString& error)
{
    auto* component = new (getHeap()) aBodyComponent();
    if (component && !component->initialise(foundation, transform, owner, error))
    {
        delete component;
        return nullptr;
    }
    return component;
}

void aBodySystem::releaseBodyComponent(aBodyComponent& component)
{
    delete &component;
}
