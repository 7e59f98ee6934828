#pragma once
// kArchetypeRecord: a level's handle on one archetype, a kind of game object
// defined by a DDF record whose items give every object of the kind its
// default values. The record manager creates plain records bound to their
// DDF record; kDerivedArchetypeRecord (stored in level files) adds overrides.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "framework/DDFSystem/kDDFSystem_Variant.h"

class kScribe;

class kArchetypeRecord : public kScribable, public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;
    static constexpr std::int32_t MINIMUM_REVISION = 1;

    kArchetypeRecord() = default;
    kArchetypeRecord(const kDDFRecord& record, const kToken& ddfName, const kToken& archetypeName);
    virtual ~kArchetypeRecord() = default;
    kArchetypeRecord(const kArchetypeRecord&) = delete;
    kArchetypeRecord& operator=(const kArchetypeRecord&) = delete;

    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}
    void onPostLoad(kScribe&) {}
    // "ArchetypeName" and "DDFName".
    void transcribe(kScribe& scribe, std::int32_t revision);

    // The item's value; null when there is no such item (or no bound record).
    virtual const kDDFVariant* getVariant(const kToken& item) const;
    // The DDF record's unspecified flag (false without such an item).
    virtual bool isItemUnspecified(const kToken& item) const;
    // Binds the record to record.
    virtual void resynch(const kDDFRecord& record);

    // True when some item of the bound DDF record is still unspecified: such
    // an archetype cannot be instantiated.
    bool isAbstract() const;
    // The name of the first item still unspecified in the order the
    // definition declares its items; "unknown" when there is none.
    const char* getFirstUnspecifiedItemName() const;

    // value points at the item's value when it is specified and of type T
    // (true); null when the item is missing or of another type (false). An
    // unspecified item answers false and leaves value alone.
    template <class T> bool getValue(const kToken& item, const T*& value) const
    {
        if (isItemUnspecified(item))
            return false;
        const kDDFVariant* variant = getVariant(item);
        value = nullptr;
        if (!variant || variant->getType() != kDDFVariant::tagOf<T>())
            return false;
        value = &variant->get<T>();
        return true;
    }

    const kDDFRecord* getDDFRecord() const { return m_ddfRecord; }
    const kToken& getDDFName() const { return m_ddfName; }
    const kToken& getArchetypeName() const { return m_archetypeName; }
    void setDDFName(const kToken& name) { m_ddfName = name; }
    void setArchetypeName(const kToken& name) { m_archetypeName = name; }

private:
    const kDDFRecord* m_ddfRecord = nullptr;
    kToken m_ddfName;
    kToken m_archetypeName;
};

void registerFactory_kArchetypeRecord();
