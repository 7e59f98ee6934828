#pragma once
// The archetypes of placed props. aPropArchetype holds the prop's model
// (the "propElement" item, else the model file "propXMLFile"), its action
// box data and its prop data, and makes aProp objects;
// aItemActivatedPropArchetype reads the same and makes aItemActivatedProp
// objects. Each is registered by class name in the archetype factories.
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"
#include "game/ActionableSystem/aActionableSystem_ActionableComponent.h"
#include "game/PropSystem/aPropSystem_PropArchetypeComponent.h"
#include "game/UtilitySystem/aUtilitySystem_ModelItem.h"

class kPropElement;

class aPropArchetype : public kGameObjectArchetype, public aiPropArchetypeComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    static const kToken DDFVALUE_PROP_ELEMENT;
    static const kToken DDFVALUE_PROP_XML_FILE;
    static const char* const ERROR_PROP_ELEMENT;

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
    bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                    kString& err) override;
    void onLoad() const override;
    void onDeload() const override;
    bool addPrerequisite(const kToken& archetypeName) override;
    // The model of a prop-like type: the record's "propElement" when it is a
    // prop element, else the file named by the item fileItem loaded with the
    // default animation "Default" (an empty name loads nothing); false, err
    // set, when neither gives one.
    static bool readPropElement(const kArchetypeRecord& record, kiGameLevel& level, const kToken& fileItem,
                                kPropElement*& out, kString& err);

    kPropElement* getPropElement() const { return m_propElement; }
    const aActionableArchetypeComponent& getActionableData() const { return m_actionable; }
    const aPropArchetypeComponent& getPropData() const { return m_propData; }

protected:
    // An object of the archetype's class initialised from record, or null
    // (err set) with the object gone.
    template <class T> kGameObject* make(const kGameObjectRecord& record, kString& err)
    {
        return aInstantiateObject<T>(*this, record, err);
    }

private:
    kPropElement* m_propElement = nullptr;
    aActionableArchetypeComponent m_actionable;
    aPropArchetypeComponent m_propData;
};
void registerFactory_aPropArchetype();

class aItemActivatedPropArchetype : public aPropArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

public:
    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};
void registerFactory_aItemActivatedPropArchetype();
