#pragma once
// A player object for NPC tests and benchmarks: it answers "aiPlayer", can be
// dead or hidden from enemies, and logs what enemies tell it of engagement.
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "tests/support/aTestSupport_StandInPlayer.h"

class tNPCTestPlayer : public atStandInPlayer<kGameObject>
{
public:
    void setIsEngagedByEnemy(bool engaged) override { engagedCalls.push_back(engaged); }

    void place(float x, float y = 0.0f, float z = 0.0f)
    {
        kTransform transform;
        transform.setTranslate(kVectorF3(x, y, z));
        setTransform(transform);
    }

    std::vector<bool> engagedCalls;
};
