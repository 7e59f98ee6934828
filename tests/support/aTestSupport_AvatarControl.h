#pragma once
// Doubles for the avatar's control tests: a controller that records what
// it is asked and writes what the test wants into its records, and readers
// that write a command record and handled messages out as lines of text.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/Foundation/kFoundation_Variant.h"
#include "game/AvatarSystem/aAvatarSystem_AvatarController.h"
#include "game/InterfaceSystem/aInterfaceSystem_ControllerCommandStructure.h"
#include "tests/support/kTestSupport_RecordingLevel.h"

namespace avtest
{
inline std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

inline std::string vector(const kVectorF3& v)
{
    return number(v.x) + "," + number(v.y) + "," + number(v.z);
}

// "name(int:1,string:x)".
inline std::string message(const kToken& name, const kMessageVariantArray& arguments)
{
    std::string line = std::string(name.str()) + "(";
    for (std::int32_t i = 0; i < arguments.getCount(); ++i)
    {
        if (i)
            line += ",";
        const kMessageVariant& a = arguments[i];
        switch (a.getType())
        {
        case 0:
            line += "int:" + std::to_string(a.get<std::int32_t>());
            break;
        case 1:
            line += "float:" + number(a.get<float>());
            break;
        case 2:
            line += std::string("bool:") + (a.get<bool>() ? "1" : "0");
            break;
        case 3:
            line += std::string("string:") + a.get<kToken>().str();
            break;
        default:
            line += "?";
        }
    }
    return line + ")";
}

// One line per request of the record: "turn x,y,z [instant]",
// "speed r", "teleport x,y,z", "event E", "var name=value" (typed as
// int:, float:, string:, bool:) and "cmd name(args)", in that order of kinds
// and, within a kind, in the order added.
inline std::vector<std::string> describe(const aControllerCommandStructure& record)
{
    using namespace aControllerCommandVariableChange;
    std::vector<std::string> out;
    if (record.turnRequested)
        out.push_back("turn " + vector(record.faceDirection) + (record.instantTurn ? " instant" : ""));
    if (record.moveSpeedRatioRequested)
        out.push_back("speed " + number(record.moveSpeedRatio));
    if (record.teleportRequested)
        out.push_back("teleport " + vector(record.teleportPosition));
    for (const kToken& event : record.events)
        out.push_back(std::string("event ") + event.str());
    for (const aiVariableChanger* changer : record.variableChanges)
    {
        if (auto* c = dynamic_cast<const atVariableChanger<std::int32_t>*>(changer))
            out.push_back(std::string("var ") + c->getName().str() + "=int:" + std::to_string(c->getValue()));
        else if (auto* f = dynamic_cast<const atVariableChanger<float>*>(changer))
            out.push_back(std::string("var ") + f->getName().str() + "=float:" + number(f->getValue()));
        else if (auto* t = dynamic_cast<const atVariableChanger<kToken>*>(changer))
            out.push_back(std::string("var ") + t->getName().str() + "=string:" + t->getValue().str());
        else if (auto* b = dynamic_cast<const atVariableChanger<bool>*>(changer))
            out.push_back(std::string("var ") + b->getName().str() + "=bool:" + (b->getValue() ? "1" : "0"));
    }
    for (const aControllerCommandStructure::tGenericCommand& command : record.genericCommands)
        out.push_back("cmd " + message(command.name, command.arguments));
    return out;
}

// The handler calls of a shared call log, each as message() writes it.
inline std::vector<std::string> handled(kCallLog& log)
{
    std::vector<std::string> out;
    for (const kRecordedCall& call : log)
        if (call.receiver == "handler")
            out.push_back(message(call.name, call.args));
    log.clear();
    return out;
}

// A controller that logs "<name> reset <keep>" and "<name> tick" into a
// shared log and lets the test write into the records it is given.
class tRecordingController : public aAvatarControllerBase
{
public:
    tRecordingController(const char* name_, std::vector<std::string>& log_) : name(name_), log(log_) {}

    void processResetMessage(bool keep, aControllerCommandStructure& record) override
    {
        log.push_back(name + " reset " + (keep ? "1" : "0"));
        if (onReset)
            onReset(record);
    }
    void tick(float seconds, const kTransform& transform, aControllerCommandStructure& record) override
    {
        aAvatarControllerBase::tick(seconds, transform, record);
        log.push_back(name + " tick");
        if (onTick)
            onTick(record);
    }
    bool isActive() const override { return active; }

    std::string name;
    std::vector<std::string>& log;
    bool active = true;
    std::function<void(aControllerCommandStructure&)> onReset;
    std::function<void(aControllerCommandStructure&)> onTick;
};
} // namespace avtest
