#pragma once
// For HUD element tests that read what an element submitted to its models: an element class that makes
// visible instances of class I whose requests reach a scene database of the test's own (the pending values
// show each request; a flush deletes destroyed instances), and the driver items of an archetype record.
#include <map>
#include <string>
#include <vector>

#include "engine/WorldSystem/kWorldSystem_Instance.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "framework/DDFSystem/kDDFSystem_Variant.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "tests/game/HudSystem/aHudSystem_TestSupport.h"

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

using ItemRecord = hudtest::TableRecord;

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
