#pragma once
// aAttackSystem: the attack data of the game objects, read from a text pak in
// the folder the boot file names.
// Limitations: the system owns its text pak (ADF_PAK.PAK), which a level
// loads with its other paks; the records in it are read when the combat
// objects come.
#include "game/GameEngine/aGameEngine_PakFolderSystem.h"

class aAttackSystem : public atPakFolderSystem<aAttackSystem>
{
public:
    static constexpr const char* PAK_EXTENSION = "ADF";
};
