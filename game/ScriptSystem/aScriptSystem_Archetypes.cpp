/*
 * Creates scripted sequences from level records and hands each its own script instance once it has
 * initialised.
 */
#include "game/ScriptSystem/aScriptSystem_Archetypes.h"

#include "game/ScriptSystem/aScriptSystem_ScriptedSequence.h"

TESSAN_DEFINE_TYPEINFO(aScriptedSequenceArchetype, kGameObjectArchetype)
TESSAN_DEFINE_FACTORY(aScriptedSequenceArchetype, kGameObjectArchetype)

kGameObject* aScriptedSequenceArchetype::instantiateGameObject(const kGameObjectRecord& record, kString& err)
{
    aScriptedSequence* sequence = new (getHeap()) aScriptedSequence();
    if (!sequence)
        return nullptr;
    if (!sequence->initialise(record, *this, err))
    {
        // A sequence that fails to initialise is deleted here, so the caller receives null.
        delete sequence;
        return nullptr;
    }
    sequence->setSequenceScript(sequence->getScriptInstance());
    return sequence;
}
