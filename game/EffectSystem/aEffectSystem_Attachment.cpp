/*
 * Loads the prop, animation name and sound cues that a kind of attachment shares, and runs the
 * objects made from it. Each object creates its own audio component and prop instance in
 * initialise, passes them its transform whenever that is finalised, and gives both up in its
 * destructor. Activation starts the cues and deactivation stops the idle loop, while the end of an
 * animation hides the model and detaching asks the manager to destroy the object.
 */
#include "game/EffectSystem/aEffectSystem_Attachment.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/AnimationSystem/kAnimationSystem_Params.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"
#include "game/AudioSystem/aAudioSystem.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aAttachmentArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aAttachmentArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aAttachment, kGameObject)

const char* const aAttachmentArchetype::ERROR_PROP_ELEMENT = "Failed in creation of PropElement.";
const char* const aAttachment::ERROR_PROP_INSTANCE = "Failed in creation of Prop Instance.";

void aPrepareAttachmentModel(kPropInstance& model, const kToken& animation, bool loop,
                             kABCAnimationListener& listener)
{
    model.submitPropertyChangeTransaction(
        kInstance::PROPERTY_SHADOW_CASTER | kInstance::PROPERTY_OCCLUSION_CULLING, false);
    kAnimationParams params;
    params.m_loop = loop;
    model.playAnimation(animation, params);
    // The listener is held by reference, so its owner has to unregister before it goes, as
    // ~aAttachment does.
    model.registerListener(listener);
    model.submitActivationTransaction();
}

void aDestroyDetachedAttachment(kGameObject& object)
{
    kGameObjectManager* manager = object.getGameObjectManager();
    // Looking the ID up and comparing addresses means that an object the manager no longer lists,
    // or whose ID now belongs to another object, is left alone.
    if (manager && manager->getGameObject(object.getID()) == &object)
        manager->destroyGameObject(object);
}

kGameObject* aAttachmentArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    return aInstantiateObject<aAttachment>(*this, record, err);
}

bool aAttachmentArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                      kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err) ||
        !m_audioFoundation.initialise(level, err))
        return false;
    kToken file;
    if (!aReadRecordItem(record, kToken("propElement"), file, err))
        return false;
    kAnimationComponent* animations = aAnimationComponentOfWorld(level.getWorld());
    // A world without an animation component, an empty file name and a failed load all end as a
    // null prop, and so in the same error.
    m_prop = animations && file.length() > 0
                 ? animations->loadPropElement(kTokenPath(file), kToken("Default"))
                 : nullptr;
    if (!m_prop)
    {
        err = ERROR_PROP_ELEMENT;
        return false;
    }
    // The chain stops at the first item that can't be read, and the items after it keep their
    // defaults.
    return aReadRecordItem(record, kToken("animName"), m_animationName, err) &&
           aReadRecordItem(record, kToken("looping"), m_looping, err) &&
           aReadRecordItem(record, kToken("soundCueNameSpawn"), m_cueSpawn, err) &&
           aReadRecordItem(record, kToken("soundCueNameIdle"), m_cueIdle, err);
}

void aAttachmentArchetype::onLoad() const
{
    kGameObjectArchetype::onLoad();
    m_audioFoundation.onLoad(*this);
    preloadAssets(m_prop);
}

void aAttachmentArchetype::onDeload() const
{
    // Undoes onLoad in reverse order, with the base class last.
    unPreloadAssets(m_prop);
    m_audioFoundation.onDeload(*this);
    kGameObjectArchetype::onDeload();
}

aAttachment::~aAttachment()
{
    // Either pointer may be null here, because initialise can fail before the model or the audio
    // component is made.
    if (m_model)
    {
        // Unregistering comes first so that no animation callback reaches an object that is being
        // destroyed.
        m_model->unregisterListener(*this);
        m_model->submitDestroyTransaction();
    }
    if (m_audio)
        if (aAudioSystem* audio = aAudioSystem::get())
            audio->releaseAudioComponent(*m_audio, true, aAudioComponent::DEFAULT_LOOPING_CROSSFADE_TIME);
}

const aAttachmentArchetype& aAttachment::getAttachmentArchetype() const
{
    // The cast holds because initialise accepts only an aAttachmentArchetype.
    return *static_cast<const aAttachmentArchetype*>(getArchetype());
}

bool aAttachment::initialise(const kGameObjectRecord& record, const aAttachmentArchetype& archetype,
                             kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    // A failure from here on leaves what was already made in the members, and the destructor
    // releases it.
    if (!aAudioSystem::makeComponent(m_audio, archetype.getAudioFoundation(), getTransform(), err))
        return false;
    m_model = aCreatePropInstance(archetype.getPropElement(), getTransform());
    if (!m_model)
    {
        err = ERROR_PROP_INSTANCE;
        return false;
    }
    aPrepareAttachmentModel(*m_model, archetype.getAnimationName(), archetype.isLooping(), *this);
    // This flag comes from the object's own record, not the archetype's, so two attachments of one
    // kind can differ in it.
    return aReadRecordItem(record, kToken("keepDefaultRotation"), m_keepDefaultRotation, err);
}

void aAttachment::tick(float dt)
{
    kGameObject::tick(dt);
    if (m_audio)
        m_audio->tick(dt);
}

void aAttachment::onFinalizeTransform(const kTransform& transform)
{
    kTransform upright = transform;
    // The identity rotation replaces only the rotation; position and scale still come from the
    // bone. The base class receives this upright transform as well, so with a bone turned by 90
    // degrees the object and its model stay unturned while the sound gets the full turn.
    if (m_keepDefaultRotation)
        upright.setRotate(kQuatF4(0.0f, 0.0f, 0.0f, 1.0f));
    kGameObject::onFinalizeTransform(upright);
    if (m_model)
        m_model->submitTransformTransaction(upright);
    if (m_audio)
        m_audio->setTransform(transform);
}

void aAttachment::onActivate()
{
    kGameObject::onActivate();
    const aAttachmentArchetype& type = getAttachmentArchetype();
    if (!m_audio)
        return;
    // An empty cue name means no sound, and the spawn and idle cues are checked separately, so a
    // kind may have either one alone.
    if (type.getSoundCueNameSpawn().length() > 0)
        m_audio->playSoundCue(type.getSoundCueNameSpawn());
    if (type.getSoundCueNameIdle().length() > 0)
        m_audio->playLoopingTrack(type.getSoundCueNameIdle(), aAudioComponent::DEFAULT_LOOPING_CROSSFADE_TIME,
                                  0);
}

void aAttachment::onDeactivate()
{
    // Tests the same idle cue name as onActivate, so a stop is sent only where a loop would have
    // been started.
    if (m_audio && getAttachmentArchetype().getSoundCueNameIdle().length() > 0)
        m_audio->stopLoopingTrack(IDLE_STOP_SECONDS, 0);
    kGameObject::onDeactivate();
}

void aAttachment::onDetachedFromAttachee()
{
    aDestroyDetachedAttachment(*this);
}

void aAttachment::onAnimationEnd(const kToken&)
{
    // The name of the animation is ignored, so whichever one ends hides the model. Nothing in this
    // class shows it again, and the object and its sound carry on until it is detached or
    // destroyed.
    if (m_model)
        m_model->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
}
