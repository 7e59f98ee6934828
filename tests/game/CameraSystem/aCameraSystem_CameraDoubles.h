#pragma once
// Doubles for the game cameras: a followed avatar that offers the player and
// tracked-object interfaces, a pad with fixed axis values, and a level that
// keeps its camera stacks.
#include <map>
#include <string>
#include <vector>

#include "engine/CameraSystem/kCameraSystem_Camera.h"
#include "framework/GameObjectSystem/kGameObjectSystem_GameObject.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "game/InterfaceSystem/aInterfaceSystem_GameCameraParams.h"
#include "game/InterfaceSystem/aInterfaceSystem_TrackedObject.h"
#include "tests/support/aTestSupport_StandInPlayer.h"
#include "tests/support/aTestSupport_TrackedObject.h"
#include "tests/support/kTestSupport_NullLevel.h"

namespace camtest
{
class tPad : public aiController
{
public:
    bool isInputTriggered(kToken) const override { return false; }
    bool isInputActive(kToken) const override { return false; }
    bool isInputReleased(kToken) const override { return false; }
    float getInputValue(kToken action) const override
    {
        const auto it = values.find(action.str());
        return it == values.end() ? 0.0f : it->second;
    }
    void rumble(float a, float b) override { rumbles.push_back({a, b}); }
    std::map<std::string, float> values;
    std::vector<std::pair<float, float>> rumbles;
};

// A followed player whose tracked-object answers the test sets.
using tAvatar = atTrackedObject<atStandInPlayer<kGameObject>>;

// A level whose players' camera stacks are lists.
class tCameraLevel : public kNullGameLevel
{
public:
    using kNullGameLevel::pushCamera;
    using kNullGameLevel::removeCamera;
    void pushCamera(kCamera& camera, std::int32_t player) override { stacks[player].push_back(&camera); }
    void removeCamera(kCamera& camera, std::int32_t player) override
    {
        auto& stack = stacks[player];
        for (auto it = stack.begin(); it != stack.end(); ++it)
            if (*it == &camera)
            {
                stack.erase(it);
                return;
            }
    }
    kCamera* getCamera(std::int32_t player) const override
    {
        const auto it = stacks.find(player);
        return it == stacks.end() || it->second.empty() ? nullptr : it->second.back();
    }
    std::map<std::int32_t, std::vector<kCamera*>> stacks;
};
} // namespace camtest
