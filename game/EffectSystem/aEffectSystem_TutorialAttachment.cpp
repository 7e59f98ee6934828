/*
 * Shows a row of animated props beside an object, laid out along the axes of camera 0.
 * aTutorialAttachmentArchetype loads one prop element per file named in the record, plus one
 * animation name and looping flag shared by them all. aTutorialAttachment makes one model per
 * element, in the same order, and listens to them. The row is placed again whenever the object's
 * transform is finalised, and the end of an animation hides it.
 */
#include "game/EffectSystem/aEffectSystem_TutorialAttachment.h"

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "framework/GameLevelSystem/kGameLevelSystem_Level.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "game/EffectSystem/aEffectSystem_Attachment.h"
#include "game/UtilitySystem/aUtilitySystem_RecordItem.h"
#include "game/UtilitySystem/aUtilitySystem_WorldComponents.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

TESSAN_DEFINE_TYPEINFO(aTutorialAttachmentArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aTutorialAttachmentArchetype, kGameObjectArchetype)
TESSAN_DEFINE_TYPEINFO(aTutorialAttachment, kGameObject)

const char* const aTutorialAttachment::ERROR_PROP_INSTANCES = "Failed in creation of Prop Instances";

kGameObject* aTutorialAttachmentArchetype::instantiateGameObject(const kGameObjectRecord& record,
                                                                 kString& err)
{
    return aInstantiateObject<aTutorialAttachment>(*this, record, err);
}

bool aTutorialAttachmentArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                              kiGameLevel& level, kString& err)
{
    if (!kGameObjectArchetype::initialise(record, manager, level, err))
        return false;
    ktArray<kToken> files;
    if (!aReadRecordItem(record, kToken("propElement"), files, err))
        return false;
    kAnimationComponent* animations = aAnimationComponentOfWorld(level.getWorld());
    // One empty name, or a world without an animation component, fails the whole archetype at the
    // first file it affects. An empty list passes and gives an attachment without models.
    for (const kToken& file : files)
    {
        kPropElement* element = animations && file.length() > 0
                                    ? animations->loadPropElement(kTokenPath(file), kToken("Default"))
                                    : nullptr;
        if (!element || !m_props.add(element))
        {
            err = aAttachmentArchetype::ERROR_PROP_ELEMENT;
            return false;
        }
    }
    return aReadRecordItem(record, kToken("animName"), m_animationName, err) &&
           aReadRecordItem(record, kToken("looping"), m_looping, err);
}

void aTutorialAttachmentArchetype::onLoad() const
{
    kGameObjectArchetype::onLoad();
    for (kPropElement* element : m_props)
        preloadAssets(element);
}

void aTutorialAttachmentArchetype::onDeload() const
{
    for (kPropElement* element : m_props)
        unPreloadAssets(element);
    kGameObjectArchetype::onDeload();
}

// The models stop reporting to this object before they are told to go, since it will no longer
// exist to be called.
aTutorialAttachment::~aTutorialAttachment()
{
    for (kPropInstance* model : m_models)
    {
        model->unregisterListener(*this);
        model->submitDestroyTransaction();
    }
    m_models.clear();
}

bool aTutorialAttachment::initialise(const kGameObjectRecord& record,
                                     const aTutorialAttachmentArchetype& archetype, kString& err)
{
    if (!kGameObject::initialise(record, archetype, err))
        return false;
    for (kPropElement* element : archetype.getPropElementArray())
    {
        kPropInstance* model = aCreatePropInstance(element, getTransform());
        if (!model)
        {
            err = ERROR_PROP_INSTANCES;
            return false;
        }
        aPrepareAttachmentModel(*model, archetype.getAnimationName(), archetype.isLooping(), *this);
        // A model that could not be stored is unknown to the destructor, so it must be released
        // here. Those stored earlier are left for the destructor.
        if (!m_models.add(model))
        {
            model->unregisterListener(*this);
            model->submitDestroyTransaction();
            err = ERROR_PROP_INSTANCES;
            return false;
        }
    }
    return true;
}

// Gives the x of the row's start, one step left of the first prompt. With the 4.5 and 7.5 named
// below, two prompts start at -10 and stand at -2.5 and 5; three start at -16 and stand at -8.5,
// -1 and 6.5. A single prompt gives -1 and is placed there without a step.
float aTutorialAttachment::rowStart(std::int32_t n)
{
    // Every prompt of a row steps right before it is placed (4.5 and 7.5
    // are 6 and 10 units at the prompts' scale).
    if (n % 2 == 0)
        return -(1.0f + 6.0f * PROMPT_SCALE * static_cast<float>(n));
    return -(1.0f + PROMPT_STEP * static_cast<float>(n - 1));
}

void aTutorialAttachment::onFinalizeTransform(const kTransform& transform)
{
    kGameObject::onFinalizeTransform(transform);
    kQuatF4 toView(0.0f, 0.0f, 0.0f, 1.0f);
    if (const kiGameLevel* level = getGameLevel())
        if (const kCamera* camera = level->getCamera(0))
            toView = camera->getEffectiveParams().getRotation().conjugated();
    const std::int32_t n = m_models.getCount();
    const kVectorF3 offset = toView.rotate(kVectorF3(rowStart(n), 0.0f, PROMPT_HEIGHT));
    const kVectorF3 step = toView.rotate(kVectorF3(PROMPT_STEP, 0.0f, 0.0f));
    kVectorF3 position = transform.getTranslate() + offset;
    for (kPropInstance* model : m_models)
    {
        // Must agree with rowStart, whose result for one prompt is already the final place.
        if (n != 1)
            position += step;
        // Only the positions follow the camera; each prompt gets a fixed scale and no rotation, so
        // the object's own rotation and scale do not reach it.
        model->submitTransformTransaction(
            kTransform(position, PROMPT_SCALE, kQuatF4(0.0f, 0.0f, 0.0f, 1.0f)));
    }
}

void aTutorialAttachment::onDetachedFromAttachee()
{
    aDestroyDetachedAttachment(*this);
}

// The first model to finish hides the whole row. The models are kept, invisible, until the
// destructor releases them.
void aTutorialAttachment::onAnimationEnd(const kToken&)
{
    for (kPropInstance* model : m_models)
        model->submitPropertyChangeTransaction(kInstance::PROPERTY_VISIBLE, false);
}
