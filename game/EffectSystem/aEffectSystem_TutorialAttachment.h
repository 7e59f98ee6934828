#pragma once
// aTutorialAttachment: a row of button prompts riding above the tutorial
// hero: one animated model per prompt, at three-quarter scale and upright,
// laid out across the view of the level's first camera (along the world x
// axis when there is none) and centred on the attachment. A one-shot
// animation hides the prompts when it ends; the object goes once it is
// detached or its parent goes.
// aTutorialAttachmentArchetype: the prompts' models and their animation.
#include <cstdint>

#include "engine/AnimationSystem/kAnimationSystem_AnimationListener.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class kPropElement;
class kPropInstance;

class aTutorialAttachmentArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    ktArray<kPropElement*> getPropElementArray() const { return m_props; }
    const kToken& getAnimationName() const { return m_animationName; }
    bool isLooping() const { return m_looping; }

private:
    ktArray<kPropElement*> m_props;
    kToken m_animationName;
    bool m_looping = false;
};

class aTutorialAttachment : public kGameObject, public kABCAnimationListener
{
public:
    static const kTypeInfo s_typeinfo;
    static const char* const ERROR_PROP_INSTANCES;
    static constexpr float PROMPT_SCALE = 0.75f;
    // Prompt spacing: 10 units at the prompts' scale.
    static constexpr float PROMPT_STEP = 7.5f;
    static constexpr float PROMPT_HEIGHT = 2.0f;

    aTutorialAttachment() = default;
    ~aTutorialAttachment() override;
    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    void onFinalizeTransform(const kTransform& transform) override;
    void onDetachedFromAttachee() override;
    void onAnimationEnd(const kToken& animation) override;

    bool initialise(const kGameObjectRecord& record, const aTutorialAttachmentArchetype& archetype,
                    kString& err);

    // The x of the row's start, before the first step, for n prompts.
    static float rowStart(std::int32_t n);

    const ktArray<kPropInstance*>& getModels() const { return m_models; }

private:
    ktArray<kPropInstance*> m_models;
};

void registerFactory_aTutorialAttachmentArchetype();
