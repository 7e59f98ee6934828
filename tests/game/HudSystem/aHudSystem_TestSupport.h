#pragma once
// Records and elements for HUD tests: an archetype record that serves item
// values from a table, a prop element that makes (and finally deletes) prop
// instances with bones, and the default heap.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AnimationSystem/kAnimationSystem_Element.h"
#include "engine/AnimationSystem/kAnimationSystem_Instance.h"
#include "framework/DDFSystem/kDDFSystem_Variant.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"

namespace hudtest
{
inline kABCHeap& heap()
{
    return *kMemorySystem::get().getDefaultHeap();
}

class TableRecord : public kArchetypeRecord
{
public:
    const kDDFVariant* getVariant(const kToken& item) const override
    {
        auto it = values.find(item.str());
        return it == values.end() ? nullptr : &it->second;
    }
    bool isItemUnspecified(const kToken&) const override { return false; }

    template <class T> TableRecord& set(const char* item, const T& value)
    {
        values[item] = kDDFVariant(value);
        return *this;
    }

    std::map<std::string, kDDFVariant> values;
};

// Every instance it makes is a prop instance with the given bones; the
// element deletes them all when it goes, since no scene database does.
class PropElement : public kPropElement
{
public:
    kInstance* createInstance(const kTransform& transform) override
    {
        auto* instance = new kPropInstance();
        instance->setActive(true);
        for (auto& [name, pose] : bones)
            instance->addBone(kToken(name.c_str()), pose);
        made.push_back(std::unique_ptr<kPropInstance>(instance));
        at.push_back(transform);
        return instance;
    }
    kPropInstance* last() const { return made.empty() ? nullptr : made.back().get(); }

    std::vector<std::pair<std::string, kTransform>> bones;
    std::vector<std::unique_ptr<kPropInstance>> made;
    std::vector<kTransform> at;
};

inline ktArray<kToken> tokens(std::initializer_list<const char*> names)
{
    ktArray<kToken> out;
    for (const char* name : names)
        out.add(kToken(name));
    return out;
}
} // namespace hudtest
