#pragma once
// aEnemyController: the controller of every enemy. It measures exactly what
// the NPC controller measures; it exists so that enemy types (the chasing
// enemy) can derive their own controllers from it.
#include "game/NPCSystem/aNPCSystem_NPCController.h"

class aEnemyController : public aNPCController
{
public:
    aEnemyController() = default;
    ~aEnemyController() override = default;

    // The NPC controller's items and reset; an enemy adds none.
    bool initialise(const kGameObjectRecord& record, aControllerCommandStructure& commands, kString& err)
    {
        return aNPCController::initialise(record, commands, err);
    }
};
