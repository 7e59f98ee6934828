#pragma once
// aBodySystem: the body data of the game objects, read from a text pak in
// the folder the boot file names.
// Limitations: the system owns its text pak (BDF_PAK.PAK), which a level
// loads with its other paks; the records in it are read when the combat
// objects come.
#include "game/GameEngine/aGameEngine_PakFolderSystem.h"

class aBodySystem : public atPakFolderSystem<aBodySystem>
{
public:
    static constexpr const char* PAK_EXTENSION = "BDF";
};
