#pragma once
// aInfoSignArchetype: what all info signs of one kind share: the dialog
// lines whose texts make up the sign's text, the action box, and the sign's
// model (required). Registered by class name in the archetype factories.
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"

class kPropElement;

class aInfoSignArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const char* const ERROR_PROP_ELEMENT;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;

    const ktArray<kToken>& getInfoDialog() const { return m_infoDialog; }
    const aActionableArchetypeComponent& getActionableData() const { return m_actionable; }
    kPropElement* getPropElement() const { return m_prop; }

private:
    ktArray<kToken> m_infoDialog;
    aActionableArchetypeComponent m_actionable;
    kPropElement* m_prop = nullptr;
};

void registerFactory_aInfoSignArchetype();
