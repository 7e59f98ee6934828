#pragma once
// aAttachment: a decoration that rides on a bone of another object (made by
// that object's createAttachment): one animated model, a cue played when it
// becomes active and an idle loop while it is active. It may keep its model
// upright whatever the bone's rotation, while its sound follows the bone
// fully. A one-shot animation hides the model when it ends; the object goes
// once it is detached or its parent goes.
// aAttachmentArchetype: the model, its animation and the two cues.
#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/AudioSystem/aAudioSystem_AudioComponent.h"

class kPropElement;
class kPropInstance;

class aAttachmentArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const char* const ERROR_PROP_ELEMENT;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    aAudioComponentFoundation& getAudioFoundation() const { return m_audioFoundation; }
    kPropElement* getPropElement() const { return m_prop; }
    const kToken& getAnimationName() const { return m_animationName; }
    bool isLooping() const { return m_looping; }
    const kToken& getSoundCueNameSpawn() const { return m_cueSpawn; }
    const kToken& getSoundCueNameIdle() const { return m_cueIdle; }

private:
    mutable aAudioComponentFoundation m_audioFoundation;
    kPropElement* m_prop = nullptr;
    kToken m_animationName;
    bool m_looping = false;
    kToken m_cueSpawn;
    kToken m_cueIdle;
};

class aAttachment : public kGameObject, public kABCAnimationListener
{
public:
    static const kTypeInfo s_typeinfo;
    static const char* const ERROR_PROP_INSTANCE;
    static constexpr float IDLE_STOP_SECONDS = 0.1f;

    aAttachment() = default;
    ~aAttachment() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void tick(float dt) override;
    void onFinalizeTransform(const kTransform& transform) override;
    void onActivate() override;
    void onDeactivate() override;
    void onDetachedFromAttachee() override;
    void onAnimationEnd(const kToken& animation) override;

    bool initialise(const kGameObjectRecord& record, const aAttachmentArchetype& archetype, kString& err);

    kPropInstance* getModel() const { return m_model; }
    aAudioComponent* getAudioComponent() const { return m_audio; }
    bool keepsDefaultRotation() const { return m_keepDefaultRotation; }

private:
    const aAttachmentArchetype& getAttachmentArchetype() const;

    aAudioComponent* m_audio = nullptr;
    kPropInstance* m_model = nullptr;
    bool m_keepDefaultRotation = false;
};

void registerFactory_aAttachmentArchetype();

// The model instance settings both attachment kinds share: no shadow, no
// occlusion culling, the animation played, the listener registered.
void aPrepareAttachmentModel(kPropInstance& model, const kToken& animation, bool loop,
                             kABCAnimationListener& listener);
// The object's removal through its manager, unless the level is being
// cleared (the object is then no longer registered and goes with the rest).
void aDestroyDetachedAttachment(kGameObject& object);
