/*
 * Fills an archetype from its record and counts its users, so that it and its prerequisites stay
 * loaded together. initialise comes first: it stores the manager through which addPrerequisite
 * finds other archetypes and builds the mask that isObjectType tests. After that, load and deload
 * work in pairs, and m_prerequisiteHeld carries what the first load took over to the last deload.
 */
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectManager.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kGameObjectArchetype)
TESSAN_DEFINE_ABSTRACT_ROOT_FACTORY(kGameObjectArchetype)

const kToken kGameObjectArchetype::DDFVALUE_PREREQUISITES("prerequisites");
const kToken kGameObjectArchetype::DDFVALUE_OBJECT_MASK("objectMask");
const kToken kGameObjectArchetype::DDFVALUE_TYPE_NAME("typeName");
const kToken kGameObjectArchetype::DDFVALUE_SHOULD_PRELOAD_ASSETS("shouldPreloadAssets");

bool kGameObjectArchetype::initialise(const kArchetypeRecord& record, kGameObjectManager& manager,
                                      kiGameLevel& level, kString& err)
{
    if (record.isAbstract())
    {
        err.printf("Archetype '%s' has unspecified value for item '%s'", record.getArchetypeName().str(),
                   record.getFirstUnspecifiedItemName());
        return false;
    }
    // Stored before the prerequisites are read, since addPrerequisite refuses a name while
    // m_manager is null.
    m_manager = &manager;
    m_level = &level;

    m_typeName = getValueFromRecord<kToken>(record, DDFVALUE_TYPE_NAME, err);
    if (!err.isEmpty())
        return false;
    m_ddfName = record.getDDFName();
    m_archetypeName = record.getArchetypeName();

    const ktArray<kToken>& prerequisites =
        getValueFromRecord<ktArray<kToken>>(record, DDFVALUE_PREREQUISITES, err);
    if (!err.isEmpty())
        return false;
    for (const kToken& name : prerequisites)
        addPrerequisite(name);

    const ktArray<kToken>& mask = getValueFromRecord<ktArray<kToken>>(record, DDFVALUE_OBJECT_MASK, err);
    if (!err.isEmpty())
        return false;
    for (const kToken& name : mask)
        m_objectMask |= kObjectMask::getMaskFromToken(name);

    m_shouldPreloadAssets = getValueFromRecord<bool>(record, DDFVALUE_SHOULD_PRELOAD_ASSETS, err);
    return err.isEmpty();
}

bool kGameObjectArchetype::addPrerequisite(const kToken& ddfName)
{
    const kGameObjectArchetype* archetype = m_manager ? m_manager->loadArchetype(ddfName) : nullptr;
    if (!archetype)
        return false;
    if (!m_prerequisites.add(archetype))
        return false;
    // Both arrays share one index, so when this second add fails the first is taken back.
    if (!m_prerequisiteHeld.add(false))
    {
        m_prerequisites.delTail();
        return false;
    }
    return true;
}

void kGameObjectArchetype::load() const
{
    if (m_loadCount++ != 0)
        return;
    m_walkingPrerequisites = true;
    for (std::int32_t i = 0; i < m_prerequisites.getCount(); ++i)
    {
        const kGameObjectArchetype& prerequisite = *m_prerequisites[i];
        // If A and B list each other, A's load loads B, but B finds A still walking and records
        // false. A's last deload then releases B, and B leaves A alone, so both counts return to
        // 0.
        m_prerequisiteHeld[i] = !prerequisite.m_walkingPrerequisites;
        if (m_prerequisiteHeld[i])
            prerequisite.load();
    }
    m_walkingPrerequisites = false;
    onLoad();
}

void kGameObjectArchetype::deload() const
{
    // The order of the tests matters: a count of 0 stays 0, 2 drops to 1 and stops here, and 1
    // drops to 0 and goes on.
    if (m_loadCount <= 0 || m_loadCount-- != 1)
        return;
    // Runs while the held prerequisites are still loaded, mirroring load, where onLoad comes after
    // them.
    onDeload();
    for (std::int32_t i = 0; i < m_prerequisites.getCount(); ++i)
        if (m_prerequisiteHeld[i])
        {
            m_prerequisiteHeld[i] = false;
            m_prerequisites[i]->deload();
        }
}

bool kGameObjectArchetype::isObjectType(const kToken& typeName) const
{
    return (m_objectMask & kObjectMask::getMaskFromToken(typeName)) != 0;
}

void kGameObjectArchetype::preloadAssets(kElement* element) const
{
    if (element && m_shouldPreloadAssets)
        element->preloadAssets();
}

void kGameObjectArchetype::unPreloadAssets(kElement* element) const
{
    if (element && m_shouldPreloadAssets)
        element->unPreloadAssets();
}
