/*
 * Creates a path object from its record and hands it out only once it has initialised, returning
 * null otherwise.
 */
#include "game/PathSystem/aPathSystem_Archetypes.h"

#include "game/PathSystem/aPathSystem_Path.h"

TESSAN_DEFINE_TYPEINFO(aPathArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aPathArchetype, kGameObjectArchetype)

kGameObject* aPathArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aPath* path = new (getHeap()) aPath();
    if (!path)
        return nullptr;
    if (!path->initialise(record, *this, err))
    {
        // The caller never receives the failed object, so it must be freed here.
        delete path;
        return nullptr;
    }
    return path;
}
