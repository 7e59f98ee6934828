#pragma once
// aTutorialRuko: the standard hero of the tutorial, which shows and hides
// button-combo prompts: objects of their own archetypes attached to the hero
// at "AnimNode" while the player is meant to press a combination. Level
// scripts show or hide a prompt by name and set the move the tutorial asks
// for; when the tutorial enemy reports that the hero stunned it, the hero
// swaps the stun-attack prompt for the requested move's prompt, and back when
// the stun ends.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectHandle.h"
#include "game/HeroSystem/aHeroSystem_StandardHero.h"

class aTutorialRuko : public aStandardHero
{
public:
    static const kTypeInfo s_typeinfo;
    static const kToken FUNCNAME_SCRIPT_SHOW_BUTTON_COMBO;
    static const kToken FUNCNAME_MESSAGE_ON_STUN;
    static const kToken FUNCNAME_MESSAGE_SET_REQUESTED_BUTTON;
    static const kToken COMBO_BUTTON_ID;

    struct aButtonComboData : kPooledObject
    {
        bool shown = false;
        // The prompt object while shown; null otherwise, and once anything
        // else (a level script) has destroyed it.
        kGameObjectHandle object;
    };

    aTutorialRuko() = default;
    ~aTutorialRuko() override;

    const kTypeInfo* typeinfo() const override { return &s_typeinfo; }
    bool doInitialise(const kGameObjectRecord& record, const aAvatarArchetype& archetype,
                      kString& error) override;
    void onActivate() override;
    void onDeactivate() override { aStandardHero::onDeactivate(); }
    void tick(float seconds) override { aStandardHero::tick(seconds); }

    void script_showButtonCombo(const kToken& name, bool show);
    void message_onStunPreformed(std::int32_t objectId, bool stunned);
    void message_setRequestedMove(const kToken& name) { m_requestedMove = name; }

    // Null for a name without a record.
    const aButtonComboData* getButtonCombo(const kToken& name) const;
    const kToken& getRequestedMove() const { return m_requestedMove; }

private:
    ktArrayMap<kToken, aButtonComboData*> m_buttonCombos;
    kToken m_requestedMove;
};

class aTutorialRukoArchetype : public aStandardHeroArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const kToken DDFVALUE_LINKED_TUTORIAL_BUTTONS;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override
    {
        return makeHero<aTutorialRuko>(record, err);
    }
    // The standard hero's data, then "LinkedAttachments" (required), each
    // name a prerequisite.
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    ktArray<kToken> getLinkedAttachments() const { return m_linkedAttachments; }

private:
    ktArray<kToken> m_linkedAttachments;
};
void registerFactory_aTutorialRukoArchetype();
