/*
 * Gives HUD elements their common set-up, passes asset loading on to the archetype, and keeps
 * abstract archetype records from being initialised.
 */
#include "game/HudSystem/aHudSystem_HudBase.h"

#include "framework/DDFSystem/kDDFSystem_Record.h"
#include "framework/RecordSystem/kRecordSystem_ArchetypeRecord.h"
#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"

TESSAN_DEFINE_ROOT_TYPEINFO(aHudBase)

void aHudBase::onClone(aHudBase& prototype)
{
    // The clone shares the prototype's archetype by pointer, so the archetype must outlive both.
    m_archetype = prototype.m_archetype;
    m_transform = prototype.m_transform;
}

bool aHudBase::initialise(const kGameObjectRecord& record, const aHudBaseArchetype& archetype, kString&)
{
    m_transform = record.getTransform();
    m_archetype = &archetype;
    return true;
}

void aHudBase::load()
{
    // A default-constructed element has no archetype until initialise() or onClone() supplies one;
    // before that, load() and deload() do nothing.
    if (m_archetype)
        m_archetype->load();
}

void aHudBase::deload()
{
    if (m_archetype)
        m_archetype->deload();
}

TESSAN_DEFINE_TYPEINFO(aHudBaseArchetype, kGameObjectArchetype)
TESSAN_DEFINE_ABSTRACT_FACTORY(aHudBaseArchetype, kGameObjectArchetype)

kGameObject* aHudBaseArchetype::instantiateGameObject(const kGameObjectRecord&, kString& err)
{
    err = "HUD elements are not game objects";
    return nullptr;
}

bool aHudBaseArchetype::initialise(const kArchetypeRecord& record, kString& err)
{
    return refuseAbstractRecord(record, err);
}

bool aHudBaseArchetype::refuseAbstractRecord(const kArchetypeRecord& record, kString& err)
{
    // err is left untouched for a concrete record, so text already in it survives a true result.
    if (!record.isAbstract())
        return true;
    err.printf("Archetype '%s' has unspecified value for item '%s'", record.getArchetypeName().str(),
               record.getFirstUnspecifiedItemName());
    return false;
}
