#pragma once
// For world-UI tests: item lists from braces, the items of a state record
// that has nothing (no timer, no instances, no events), and world objects
// made from table records through their archetypes and added to a world.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "game/GuiSystem/aGuiSystem_WorldObject.h"
#include "game/HudSystem/aHudSystem_TestSupport.h"

namespace worlduitest
{
using hudtest::TableRecord;

template <class T> ktArray<T> list(std::initializer_list<T> items)
{
    ktArray<T> out;
    for (const T& item : items)
        out.add(item);
    return out;
}

inline TableRecord& setEmptyState(TableRecord& record, const char* name)
{
    record.set("name", kToken(name)).set("hasTimer", false);
    record.set("onEnterInstances", ktArray<kInstanceHandle>())
        .set("onExitInstances", ktArray<kInstanceHandle>());
    record.set("onUpdateInstances", ktArray<kInstanceHandle>()).set("onUpdateVarNames", ktArray<kToken>());
    for (const char* group : {"Bool", "Sint", "Real", "String"})
    {
        record.set(("event" + std::string(group) + "Names").c_str(), ktArray<kToken>());
        record.set(("event" + std::string(group) + "Action").c_str(), ktArray<std::int32_t>());
        record.set(("event" + std::string(group) + "Targets").c_str(), ktArray<kToken>());
    }
    record.set("eventBoolVar", ktArray<bool>()).set("eventSintVar", ktArray<std::int32_t>());
    for (const char* item : {"eventRealVar", "eventRealVarMin", "eventRealVarMax", "eventRealVarIncrement"})
        record.set(item, ktArray<float>());
    return record.set("eventStringVar", ktArray<kToken>());
}

// Makes the object of record through archetype and adds it to world; the
// object, or null with the reason reported to the test.
inline aUiFaceWorldObjectBase* add(aUiFaceWorld& world, const aUiFaceWorldObjectBaseArchetype& archetype,
                                   const TableRecord& record, const char* name = "object",
                                   const kTransform& transform = kTransform())
{
    kGameObjectRecord object(record, transform, kToken(name), 1);
    kString err;
    aUiFaceWorldObjectBase* made = archetype.instantiateWorldObject(object, err);
    EXPECT_NE(made, nullptr) << err.c_str();
    if (!made || !world.addObject(made, object, err))
    {
        ADD_FAILURE() << err.c_str();
        return nullptr;
    }
    return made;
}
} // namespace worlduitest
