#pragma once
// aInstanceGroup: binds instances placed in the level (models, collision
// shapes, animated props) to one game object, so that links and scripts
// move, show, hide, switch the collisions of and animate them together.
// Each instance keeps the placement relative to the group it had when the
// group was made. The instances stay the level's, and are kept by handle:
// one the level's owner of it destroys (a platform that goes) is passed
// over from then on while the others still move. The messages exist from
// the group's first activation.
#include "engine/Math/kMath_Transform.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_InstanceHandle.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"

class aInstanceGroupArchetype;
class kInstance;

class aInstanceGroup : public kGameObject
{
public:
    static const kTypeInfo s_typeinfo;
    static constexpr float BLEND_SECONDS = 0.1f;

    aInstanceGroup() = default;
    ~aInstanceGroup() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;

    bool initialise(const kGameObjectRecord& record, const aInstanceGroupArchetype& archetype, kString& err);

    // The message handlers.
    void showVisuals() { setVisible(true); }
    void hideVisuals() { setVisible(false); }
    void enableCollisions() { setCollisionEnabled(true); }
    void disableCollisions() { setCollisionEnabled(false); }
    void playAnimation(const kToken& name, bool loop, float timeScale);
    void stopAnimation() {}
    void setAnimationTimeScale(float timeScale);

    void setVisible(bool visible);
    void setCollisionEnabled(bool enabled);

    // A handle answers null once its instance was destroyed.
    const ktArray<kInstanceHandle>& getInstances() const { return m_instances; }
    const ktArray<kTransform>& getLocalTransforms() const { return m_localTransforms; }

private:
    ktArray<kTransform> m_localTransforms;
    ktArray<kInstanceHandle> m_instances;
};
