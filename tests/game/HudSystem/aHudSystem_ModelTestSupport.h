#pragma once
// For HUD element tests that read what an element submitted to its models: an element class that makes
// visible instances of class I whose requests reach a scene database of the test's own (the pending values
// show each request; a flush deletes destroyed instances), and an archetype record that serves items from a
// table.
#include <map>
#include <string>
#include <vector>

#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "framework/DDFSystem/kDDFSystem_Variant.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"

namespace hudmodeltest
{
template <class E, class I> class ModelElement : public E
{
public:
    explicit ModelElement(kSceneDatabase& db) { this->setSceneDatabase(&db); }
    kInstance* createInstance(const kTransform& t) override
    {
        I* instance = new I(*this, t, 1.0f, kInstance::PROPERTY_VISIBLE);
        made.push_back(instance);
        return instance;
    }
    std::vector<I*> made;
};

class ItemRecord : public kArchetypeRecord
{
public:
    const kDDFVariant* getVariant(const kToken& item) const override
    {
        auto it = items.find(item.str());
        return it == items.end() ? nullptr : &it->second;
    }
    bool isItemUnspecified(const kToken&) const override { return false; }
    template <class T> ItemRecord& set(const char* item, const T& value)
    {
        items[item] = kDDFVariant(value);
        return *this;
    }
    std::map<std::string, kDDFVariant> items;
};

// The items every driver kind reads first: no driver model, fading from 5 to 10 seconds.
inline ItemRecord& setDriverItems(ItemRecord& record)
{
    return record.set("driverElement", static_cast<kElement*>(nullptr))
        .set("driverNodeName", kToken("ride"))
        .set("driverFadeStart", 5.0f)
        .set("driverFadeEnd", 10.0f)
        .set("driverHasFade", true);
}

inline bool shown(const kInstance* i)
{
    return (i->getPendingPropertyMask() & kInstance::PROPERTY_VISIBLE) != 0;
}
} // namespace hudmodeltest
