/*
 * Builds an act's state in one call, turning the campaign's linked lists into the arrays of const
 * elements that initialise takes.
 */
#include "game/PlayStates/aPlayStates_LevelStateMaker.h"

#include "game/PlayStates/aPlayStates_LevelState.h"

namespace
{
// Keeps the list order, which is the push order, and copies only pointers, so the elements stay
// owned elsewhere.
void APSLSM_copy(const ktLinkedList<kXmlElement*>& from, ktArray<const kXmlElement*>& to)
{
    for (const kXmlElement* element : from)
        to.add(element);
}
} // namespace

aGameState* aLevelStateMaker::makeLevelState(kABCHeap& heap, aGameWorkingData& workingData,
                                             aLevelOptions& options, aiActHandler& handler,
                                             const ktLinkedList<kXmlElement*>& intro,
                                             const ktLinkedList<kXmlElement*>& outro)
{
    aLevelState* state = new (heap) aLevelState();
    // Without memory the caller gets null.
    if (!state)
        return nullptr;
    ktArray<const kXmlElement*> intros;
    ktArray<const kXmlElement*> outros;
    APSLSM_copy(intro, intros);
    APSLSM_copy(outro, outros);
    state->initialise(workingData, options, handler, intros, outros);
    return state;
}
