#pragma once
// kGameObjectArchetype: the data shared by all objects of one kind, one per
// DDF file a level uses. The DDF item "typeName" chooses the archetype class,
// typeName + "Archetype", which is created by class name and makes objects
// of its own class. An archetype is loaded (onLoad) while at least one
// active object of its kind, or of a kind that lists it as prerequisite,
// needs its assets.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Foundation/kFoundation_TokenMask.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "framework/DDFSystem/kDDFSystem_Variant.h"

class kArchetypeRecord;
class kElement;
class kGameObject;
class kGameObjectManager;
class kGameObjectRecord;
class kiGameLevel;

class kGameObjectArchetype : public kPooledObject
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static const kToken DDFVALUE_PREREQUISITES;
    static const kToken DDFVALUE_OBJECT_MASK;
    static const kToken DDFVALUE_TYPE_NAME;
    static const kToken DDFVALUE_SHOULD_PRELOAD_ASSETS;

    kGameObjectArchetype() = default;
    virtual ~kGameObjectArchetype() = default;
    kGameObjectArchetype(const kGameObjectArchetype&) = delete;
    kGameObjectArchetype& operator=(const kGameObjectArchetype&) = delete;

    // A new object of the kind, on the archetype's heap, initialised from
    // record; null with err set when its initialisation fails.
    virtual kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) = 0;
    // Reads the base items; derived classes call it first, then read theirs.
    virtual bool initialise(const kArchetypeRecord& record, kGameObjectManager& manager, kiGameLevel& level,
                            kString& err);
    // The manager's update-order list (0, 1 or 2) the kind ticks in.
    virtual std::int32_t getUpdateOrder() const { return 1; }
    virtual void onLoad() const {}
    virtual void onDeload() const {}

    // An item of type T from an archetype or object record; when the record
    // lacks it or holds another type, err becomes "Could not get item: %s"
    // and the answer is T's default value. Callers check err after each read.
    template <class T, class R>
    static const T& getValueFromRecord(const R& record, const kToken& item, kString& err)
    {
        static const T s_default{};
        const kDDFVariant* value = record.getVariant(item);
        if (value && value->getType() == kDDFVariant::tagOf<T>())
            return value->get<T>();
        err.printf("Could not get item: %s", item.str());
        return s_default;
    }

    // Loads the archetype through the manager and keeps it loaded with this
    // one; false, nothing added, when it cannot be loaded.
    bool addPrerequisite(const kToken& ddfName);
    // Load count + 1; the first load loads the prerequisites, then onLoad.
    void load() const;
    // Load count - 1; the last deload calls onDeload, then deloads the
    // prerequisites.
    void deload() const;
    // For kinds whose DDF sets "shouldPreloadAssets": the element's assets
    // are held by the scene database (or let go) ahead of any object that
    // shows them; a null element or a kind without the item is left alone.
    void preloadAssets(kElement* element) const;
    void unPreloadAssets(kElement* element) const;
    bool isObjectType(const kToken& typeName) const;

    std::int32_t getLoadCount() const { return m_loadCount; }
    const ktArray<const kGameObjectArchetype*>& getPrerequisites() const { return m_prerequisites; }
    const kToken& getTypeName() const { return m_typeName; }
    const kToken& getDDFName() const { return m_ddfName; }
    // The name objects of this kind are made by: the DDF record's own name,
    // or the name a level gave the archetype it derived from that record.
    const kToken& getArchetypeName() const { return m_archetypeName; }
    kGameObjectManager* getGameObjectManager() const { return m_manager; }
    kiGameLevel* getGameLevel() const { return m_level; }
    kMask getObjectMask() const { return m_objectMask; }
    bool shouldPreloadAssets() const { return m_shouldPreloadAssets; }

private:
    ktArray<const kGameObjectArchetype*> m_prerequisites;
    // Which prerequisites the current load actually loaded: a prerequisite
    // that is itself in the middle of loading its own prerequisites (a
    // cycle) is skipped, and the matching deload must skip it as well, or
    // the cycle's load counts would never return to 0.
    mutable ktArray<bool> m_prerequisiteHeld;
    mutable std::int32_t m_loadCount = 0;
    mutable bool m_walkingPrerequisites = false;
    kToken m_typeName;
    kToken m_ddfName;
    kToken m_archetypeName;
    kGameObjectManager* m_manager = nullptr;
    kiGameLevel* m_level = nullptr;
    kMask m_objectMask = 0;
    bool m_shouldPreloadAssets = false;
};

void registerFactory_kGameObjectArchetype();
