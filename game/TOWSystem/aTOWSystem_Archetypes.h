#pragma once
// aTugOfWarPropArchetype: a prop that starts a tug of war when triggered by
// the action button ("ACTION"), by a hit ("WHACK") or by an object
// entering its trigger sphere ("COLLIDE"); "challengeStyle" ("STANDARD" or
// "TIMED", any case) chooses the challenge, whose items follow, and
// "participantBones" names the model's bones the participants hold.
// Registered by class name in the archetype factories. Errors name the DDF
// file and its record.
#include "engine/Math/kMath_Vector.h"
#include "game/PropSystem/aPropSystem_Archetypes.h"

class aiTOWComponent;
class kCollisionSphere;

class aTugOfWarPropArchetype : public aPropArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    enum eTriggerMethod
    {
        TRIGGER_COLLIDE = 0,
        TRIGGER_ACTION = 1,
        TRIGGER_WHACK = 2,
    };

    ~aTugOfWarPropArchetype() override;
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    // The bone of the n-th participant, n from 1, cycling through the list;
    // an empty token when there are none.
    const kToken& getParticipantAttachmentBone(std::int32_t n) const;
    const ktArray<kToken>& getParticipantBones() const { return m_participantBones; }
    const aiTOWComponent* getTOWComponent() const { return m_towComponent; }
    eTriggerMethod getTriggerMethod() const { return m_triggerMethod; }
    kCollisionSphere* getTriggerSphere() const { return m_triggerSphere; }
    const kVectorF3& getTriggerSphereOffset() const { return m_triggerSphereOffset; }

private:
    bool readItems(const kArchetypeRecord& record, kiGameLevel& level, kString& err);

    aiTOWComponent* m_towComponent = nullptr;
    ktArray<kToken> m_participantBones;
    eTriggerMethod m_triggerMethod = TRIGGER_ACTION;
    kCollisionSphere* m_triggerSphere = nullptr;
    kVectorF3 m_triggerSphereOffset;
};
void registerFactory_aTugOfWarPropArchetype();
