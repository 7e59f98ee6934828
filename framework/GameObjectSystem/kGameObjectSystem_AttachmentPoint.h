#pragma once
// kAttachmentPoint: where one object (the attachment) rides on another (the
// attachee): the attachee's object space or one bone of the animation
// instance it shows, with the attachment's transform relative to it. The
// attachment owns its point. A rigid point keeps the relative transform it
// was given; a free one re-derives it whenever the attachment moves itself,
// so the attachment keeps its own movement and is carried by the point's.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

class kAnimationInstance;
class kGameObject;

class kAttachmentPoint : public kPooledObject
{
public:
    kAttachmentPoint() = default;
    virtual ~kAttachmentPoint() = default;
    kAttachmentPoint(const kAttachmentPoint&) = delete;
    kAttachmentPoint& operator=(const kAttachmentPoint&) = delete;

    // A null instance makes the point the owner's object space.
    void initialise(kGameObject& owner, kAnimationInstance* instance, const kToken& bone);
    void flagAttachmentTransformModified() { m_attachmentModified = true; }
    void flagAttacheeTransformModified(bool) { m_attacheeModified = true; }

    // The bone's id, looked up again on every call until the instance knows
    // the bone.
    std::uint32_t getBoneId() const;
    // The bone's model-space transform; false when the skeleton is not ready
    // or the bone unknown.
    bool getBoneLocalTransform(kTransform& out, bool atSampleTime) const;
    // The point's world transform (bone, then owner); false when its bone
    // cannot be evaluated.
    bool getAttachmentPointTransform(kTransform& out, bool atSampleTime = false) const;
    void updatePreviousAttachmentPointTransform();
    void updateCurrentAttachmentPointTransform();
    void updateAttachmentLocalTransform(const kTransform& attachmentWorld, bool keepModified);
    void setToRigid(const kTransform& offset);
    // The attachment's world transform from the point; transform is left as
    // it is while the point cannot be evaluated.
    void calculateAttachmentWorldTransform(kTransform& transform, bool keepModified);

    kGameObject* getOwner() const { return m_owner; }
    const kToken& getBoneName() const { return m_boneName; }
    kAnimationInstance* getAnimationInstance() const { return m_animationInstance; }
    const kTransform& getLocalTransform() const { return m_localTransform; }
    const kTransform& getPointTransform() const { return m_pointTransform; }
    bool isRigid() const { return m_rigid; }
    bool isPointValid() const { return m_pointValid; }

private:
    kTransform m_localTransform;
    kTransform m_pointTransform;
    kGameObject* m_owner = nullptr;
    kToken m_boneName;
    mutable std::uint32_t m_boneId = 255;
    kAnimationInstance* m_animationInstance = nullptr;
    float m_sampleTime = 0.0f;
    bool m_attachmentModified = false;
    bool m_attacheeModified = false;
    bool m_pointValid = false;
    bool m_hasLocalTransform = false;
    bool m_firstEvaluationDone = false;
    bool m_rigid = false;
};
