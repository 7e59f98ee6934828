#pragma once
// What the melee tests and benchmark share: a struck object that records
// its messages (and names the part of each of its shapes when it has a
// body), a level whose world and sphere queries the test gives, and a
// strike node turned about z.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/GameObjectSystem/kGameObjectSystem_TestSupport.h"
#include "framework/QuerySystem/kQuerySystem.h"
#include "game/BodySystem/aBodySystem_BodyComponent.h"

namespace meleetest
{
struct tReceived
{
    std::string name;
    kMessageVariantArray args;
};

// A struck object: its shapes report to it; with a body it names the part
// of each of its shapes.
class kMeleeTarget : public objtest::kTestThing, public kABCCollisionListener, public aiBodyComponentOwner
{
public:
    std::ptrdiff_t getThunk(const char* name) const override
    {
        const std::string n(name);
        if (n == "kABCCollisionListener")
            return interfaceOffset<kABCCollisionListener>(this);
        if (n == "aiBodyComponentOwner" && hasBody)
            return interfaceOffset<aiBodyComponentOwner>(this);
        return -1;
    }
    void onCollide(kCollisionInstance&, kCollisionInstance&, kABCCollisionListener*,
                   const kContactData&) override
    {
    }
    bool getBodyPartName(const kCollisionInstance* instance, kToken& name) const override
    {
        auto found = parts.find(instance);
        if (found == parts.end())
            return false;
        name = kToken(found->second.c_str());
        return true;
    }
    bool processMessage(const kToken& message, const kMessageVariantArray& args) override
    {
        received.push_back(tReceived{message.str(), args});
        if (message == kToken("message_hit") && args.getCount() == 5)
            health -= args[3].get<float>();
        return true;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const tReceived& r : received)
            out.push_back(r.name);
        return out;
    }

    bool hasBody = false;
    float health = 10.0f;
    std::map<const kCollisionInstance*, std::string> parts;
    std::vector<tReceived> received;
};

// The level the components query: the test world and its sphere queries.
class tMeleeLevel : public objtest::kTestLevel
{
public:
    kWorld* getWorld() override { return world; }
    kSphereQuery* createSphereQuery() override { return queries.createSphereQuery(); }
    void releaseSphereQuery(kSphereQuery& query) override { queries.releaseSphereQuery(query); }
    kWorld* world = nullptr;
    kQuerySystem queries;
};

inline kTransform node(const kVectorF3& position, float degreesAboutZ)
{
    const float half = degreesAboutZ * 3.14159265f / 360.0f;
    return kTransform(position, 1.0f, kQuatF4(0.0f, 0.0f, std::sin(half), std::cos(half)));
}
} // namespace meleetest
