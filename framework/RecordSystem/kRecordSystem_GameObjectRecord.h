#pragma once
// kGameObjectRecord: the stored form of one placed object: its archetype,
// transform, name, id and the item values set for this object alone. A value
// is looked up in the object's own values, then in its archetype (a derived
// archetype's overrides first), then in the archetype's DDF record.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_MapTranscribe.h"

class kScribe;

class kGameObjectRecord : public kScribable, public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    using tInstanceValues = kRecordSystemImp::tValueMap;

    static constexpr std::int32_t CURRENT_REVISION = 4;
    static constexpr std::int32_t MINIMUM_REVISION = 2;

    kGameObjectRecord() = default;
    kGameObjectRecord(const kArchetypeRecord& archetype, const kTransform& transform, const kToken& name,
                      std::int32_t id);
    virtual ~kGameObjectRecord() = default;
    kGameObjectRecord(const kGameObjectRecord&) = delete;
    kGameObjectRecord& operator=(const kGameObjectRecord&) = delete;

    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}
    void transcribe(kScribe& scribe, std::int32_t revision);

    // The object's own value, else the archetype's answer; null when neither
    // has the item (or the record is unbound).
    const kDDFVariant* getVariant(const kToken& item) const;
    // Binds to archetype and drops the instance values that it does not
    // accept: items without instance scope, or whose type differs from the
    // archetype's value.
    void resynch(const kArchetypeRecord& archetype);

    const kArchetypeRecord* getArchetype() const { return m_archetype; }
    const kToken& getArchetypeName() const { return m_archetypeName; }
    const kTransform& getTransform() const { return m_transform; }
    const kToken& getName() const { return m_name; }
    std::int32_t getID() const { return m_id; }
    tInstanceValues& getInstanceValues() { return m_instanceValues; }
    const tInstanceValues& getInstanceValues() const { return m_instanceValues; }

    void setArchetypeName(const kToken& name) { m_archetypeName = name; }
    void setTransform(const kTransform& transform) { m_transform = transform; }
    void setName(const kToken& name) { m_name = name; }
    void setID(std::int32_t id) { m_id = id; }

private:
    const kArchetypeRecord* m_archetype = nullptr;
    kToken m_archetypeName;
    kTransform m_transform;
    kToken m_name;
    std::int32_t m_id = -1;
    tInstanceValues m_instanceValues;
};

void registerFactory_kGameObjectRecord();
