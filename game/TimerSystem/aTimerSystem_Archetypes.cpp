/*
 * Creates a timer from a level record; one whose initialise refuses the record is deleted here, so
 * the caller gets either a ready timer or null.
 */
#include "game/TimerSystem/aTimerSystem_Archetypes.h"

#include "game/TimerSystem/aTimerSystem_Timer.h"

TESSAN_DEFINE_TYPEINFO(aTimerArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aTimerArchetype, kGameObjectArchetype)

kGameObject* aTimerArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aTimer* timer = new (getHeap()) aTimer();
    if (!timer)
        return nullptr;
    if (timer->initialise(record, *this, err))
        return timer;
    delete timer;
    return nullptr;
}
