#pragma once
// What the player tests share: a scripted pad that logs what it is asked
// and answers the actions the test lists, and a level that keeps its player
// objects in registration order.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "game/ControllerSystem/aControllerSystem_LocalController.h"
#include "support/aTestSupport_PlayerLevel.h"

namespace playertest
{
class tPad : public aiController
{
public:
    explicit tPad(const char* name_, std::vector<std::string>* log_ = nullptr) : name(name_), log(log_) {}
    bool isInputTriggered(kToken action) const override { return triggered.count(action.str()) != 0; }
    bool isInputActive(kToken action) const override { return active.count(action.str()) != 0; }
    bool isInputReleased(kToken action) const override { return released.count(action.str()) != 0; }
    float getInputValue(kToken action) const override
    {
        const auto found = values.find(action.str());
        return found == values.end() ? 0.0f : found->second;
    }
    bool isPrimaryController() const override { return primary; }
    void rumble(float a, float b) override
    {
        if (log)
            log->push_back(name + " rumble " + std::to_string(a) + " " + std::to_string(b));
    }
    void processResetMessage() override
    {
        if (log)
            log->push_back(name + " reset");
    }

    std::string name;
    std::vector<std::string>* log;
    std::set<std::string> triggered, active, released;
    std::map<std::string, float> values;
    bool primary = false;
};

// A level whose logical players are its registered player objects.
template <class BASE> using tPlayersLevel = atPlayerLevel<BASE>;
} // namespace playertest
