#pragma once
// aiLevelStateMaker: how the campaign model has the state that plays an act
// made, without knowing the play states that make it.
#include "engine/AssetSystem/kAssetSystem_XmlDocument.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"

class aGameState;
class aGameWorkingData;
class aLevelOptions;
class aiActHandler;
class kABCHeap;

// Makes the state that plays one act (null when it cannot be made). The
// state runs the intro states, the act and the outro states, and tells the
// handler when the act ends.
class aiLevelStateMaker
{
public:
    virtual aGameState* makeLevelState(kABCHeap& heap, aGameWorkingData& workingData, aLevelOptions& options,
                                       aiActHandler& handler, const ktLinkedList<kXmlElement*>& intro,
                                       const ktLinkedList<kXmlElement*>& outro) = 0;

protected:
    virtual ~aiLevelStateMaker() = default;
};
