/*
 * Holds an attached object at a fixed offset from a bone, or from the owner itself when there is
 * no animation instance. A calculation first evaluates the point at the sample time, captures the
 * offset from the object's world transform, then evaluates the point in the current pose and
 * applies the offset. That order matters because both evaluations write the same point transform.
 */
#include "framework/GameObjectSystem/kGameObjectSystem_AttachmentPoint.h"

#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/Math/kMath.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

void kAttachmentPoint::initialise(kGameObject& owner, kAnimationInstance* instance, const kToken& bone)
{
    m_owner = &owner;
    m_animationInstance = instance;
    m_boneName = bone;
    m_boneId = kAnimationInstance::INVALID_BONE;
    m_attachmentModified = true;
    m_attacheeModified = true;
    m_pointValid = false;
    m_hasLocalTransform = false;
    m_firstEvaluationDone = false;
    m_rigid = false;
    if (instance)
    {
        const float time = instance->getPlaybackTime();
        const float length = instance->getAnimationLength();
        // Clamped to the animation's end: a playback time of 1.2 in an animation of length 1.0
        // samples at 1.0.
        m_sampleTime = time < length ? time : length;
    }
    updatePreviousAttachmentPointTransform();
}

std::uint32_t kAttachmentPoint::getBoneId() const
{
    // Looked up on first use and then cached; while the id is still INVALID_BONE, each call tries
    // again.
    if (m_boneId == kAnimationInstance::INVALID_BONE && m_animationInstance)
        m_boneId = m_animationInstance->getBoneId(kString(m_boneName));
    return m_boneId;
}

bool kAttachmentPoint::getBoneLocalTransform(kTransform& out, bool atSampleTime) const
{
    if (!m_animationInstance || !m_animationInstance->isActive())
        return false;
    const std::uint32_t bone = getBoneId();
    if (bone == kAnimationInstance::INVALID_BONE)
        return false;
    if (atSampleTime)
        m_animationInstance->getModelSpaceBoneTransformAtTime(bone, m_sampleTime, out);
    else
        m_animationInstance->getModelSpaceBoneTransform(bone, out);
    return true;
}

bool kAttachmentPoint::getAttachmentPointTransform(kTransform& out, bool atSampleTime) const
{
    kTransform local;
    bool valid = true;
    if (m_animationInstance)
        valid = getBoneLocalTransform(local, atSampleTime);
    // Written even when the bone could not be evaluated, so callers must go by the returned flag.
    out = local * m_owner->getTransform();
    return valid;
}

void kAttachmentPoint::updatePreviousAttachmentPointTransform()
{
    if (m_firstEvaluationDone)
        return;
    m_pointValid = getAttachmentPointTransform(m_pointTransform, true);
    // An evaluation that fails leaves this false, so the next call tries again.
    m_firstEvaluationDone = m_pointValid;
}

void kAttachmentPoint::updateCurrentAttachmentPointTransform()
{
    if (!m_attacheeModified)
        return;
    m_pointValid = getAttachmentPointTransform(m_pointTransform);
    m_attacheeModified = false;
}

void kAttachmentPoint::updateAttachmentLocalTransform(const kTransform& attachmentWorld, bool keepModified)
{
    if (m_rigid || !m_attachmentModified || !m_pointValid)
        return;
    kTransform inverse = m_pointTransform;
    inverse.invert();
    // Inverse of the product that places the object: without rotation, a point at x = 10 and an
    // object at x = 12 give an offset of 2, and a point moved to 15 then puts the object at 17.
    m_localTransform = attachmentWorld * inverse;
    kQuatF4& q = m_localTransform.rotation;
    const float s = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Brings the rotation back to unit length, so a squared length of 4 scales it by 0.5; one near
    // zero becomes the identity instead of being divided by.
    if (s < kMath::K_ZERO_MARGIN)
        q = kQuatF4(0.0f, 0.0f, 0.0f, 1.0f);
    else
        q = q * (1.0f / kMath::sqrt(s));
    m_hasLocalTransform = true;
    m_attachmentModified = keepModified;
}

void kAttachmentPoint::setToRigid(const kTransform& offset)
{
    m_localTransform = offset;
    m_hasLocalTransform = true;
    // Stops later calculations from replacing the given offset with a captured one, until
    // initialise clears it.
    m_rigid = true;
}

void kAttachmentPoint::calculateAttachmentWorldTransform(kTransform& transform, bool keepModified)
{
    updatePreviousAttachmentPointTransform();
    updateAttachmentLocalTransform(transform, keepModified);
    updateCurrentAttachmentPointTransform();
    // Without an offset or a valid point, the caller's transform is left as it came in.
    if (m_hasLocalTransform && m_pointValid)
        transform = m_localTransform * m_pointTransform;
}
