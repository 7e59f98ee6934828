#pragma once
// aLevelStateMaker: how the campaign model makes the state that plays an
// act. It makes an aLevelState on the heap it is handed and initialises it
// with the act's options, the act handler and the intro and outro lists
// (which the campaign keeps in push order already).
#include "game/MenuStates/aMenuStates_GameMediator.h"

class aLevelStateMaker : public aiLevelStateMaker
{
public:
    aGameState* makeLevelState(kABCHeap& heap, aGameWorkingData& workingData, aLevelOptions& options,
                               aiActHandler& handler, const ktLinkedList<kXmlElement*>& intro,
                               const ktLinkedList<kXmlElement*>& outro) override;
};
