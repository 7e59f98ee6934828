#pragma once
// aBodySystem: the body data of the game objects, read from a text pak in
// the folder the boot file names.
// Limitations: only the folder is kept; the body-data pak and its records
// come with the combat objects.
#include "game/GameEngine/aGameEngine_PakFolderSystem.h"

class aBodySystem : public atPakFolderSystem<aBodySystem>
{
};
