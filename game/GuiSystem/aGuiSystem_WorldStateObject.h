#pragma once
// The world-UI objects that hold a variable and a state for the world, read
// from their records. A variable record gives "name", "type" (0 boolean,
// 1 integer, 2 real, 3 string) and the value items of its type; a state
// record gives its timer, its enter and exit instances with their
// animations, its update pairs and four groups of event lists, each group's
// lists of one length.
#include "game/GuiSystem/aGuiSystem_WorldObject.h"
#include "game/GuiSystem/aGuiSystem_WorldVar.h"

class aUiFaceWorldObjectVarArchetype;
class aUiFaceWorldObjectStateArchetype;

class aUiFaceWorldObjectVar : public aUiFaceWorldObjectBase
{
    TESSAN_DECLARE_TYPEINFO();

    bool initialise(const kGameObjectRecord& record, const aUiFaceWorldObjectVarArchetype& archetype,
                    kString& err);
    const kToken& getName() const { return m_name; }
    const aUiFaceWorldVar& getVar() const { return m_var; }

private:
    kToken m_name;
    aUiFaceWorldVar m_var;
};

class aUiFaceWorldObjectState : public aUiFaceWorldObjectBase
{
    TESSAN_DECLARE_TYPEINFO();

    bool initialise(const kGameObjectRecord& record, const aUiFaceWorldObjectStateArchetype& archetype,
                    kString& err);
    const kToken& getName() const { return m_name; }
    const aUiFaceWorldState& getState() const { return m_state; }

private:
    kToken m_name;
    aUiFaceWorldState m_state;
};

class aUiFaceWorldObjectVarArchetype : public aUiFaceWorldObjectBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aUiFaceWorldObjectBase* instantiateWorldObject(const kGameObjectRecord& record,
                                                   kString& err) const override
    {
        return makeObject<aUiFaceWorldObjectVar>(record, *this, err);
    }
};

class aUiFaceWorldObjectStateArchetype : public aUiFaceWorldObjectBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aUiFaceWorldObjectBase* instantiateWorldObject(const kGameObjectRecord& record,
                                                   kString& err) const override
    {
        return makeObject<aUiFaceWorldObjectState>(record, *this, err);
    }
};

void registerFactory_aUiFaceWorldObjectVarArchetype();
void registerFactory_aUiFaceWorldObjectStateArchetype();
