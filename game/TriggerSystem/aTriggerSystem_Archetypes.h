#pragma once
// The archetype classes of the zones that levels name: aTriggerZoneArchetype
// and, below it, aDamageZoneArchetype, aDialogZoneArchetype,
// aTriggerZone_LevelCompleteArchetype and aJumpZoneArchetype. Each is
// registered by class name in the archetype factories; none adds data of
// its own: each makes its zone from the placed object's record.
#include "framework/GameObjectSystem/kGameObjectSystem_GameObjectArchetype.h"

class aTriggerZoneArchetype : public kGameObjectArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;
};

#define ATRIGGERSYSTEM_ZONE_ARCHETYPE(CLASS)                                                                 \
    class CLASS : public aTriggerZoneArchetype                                                               \
    {                                                                                                        \
        TESSAN_DECLARE_TYPEINFO();                                                                           \
        TESSAN_DECLARE_FACTORY();                                                                            \
                                                                                                             \
        kGameObject* instantiateGameObject(const kGameObjectRecord& record, kString& err) override;          \
    };                                                                                                       \
    void registerFactory_##CLASS()

ATRIGGERSYSTEM_ZONE_ARCHETYPE(aDamageZoneArchetype);
ATRIGGERSYSTEM_ZONE_ARCHETYPE(aDialogZoneArchetype);
ATRIGGERSYSTEM_ZONE_ARCHETYPE(aTriggerZone_LevelCompleteArchetype);
ATRIGGERSYSTEM_ZONE_ARCHETYPE(aJumpZoneArchetype);
#undef ATRIGGERSYSTEM_ZONE_ARCHETYPE

void registerFactory_aTriggerZoneArchetype();
