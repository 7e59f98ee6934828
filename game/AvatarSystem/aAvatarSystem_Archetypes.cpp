#include "game/AvatarSystem/aAvatarSystem_Archetypes.h"
