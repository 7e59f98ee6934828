/*
 * Builds body files as XML strings and runs them through the real body system. Tests compose the
 * text with value, part and body, load it with files, then ask get for a foundation at a chosen
 * scale and owner mask. The fixture's world, error text and the singletons behind them last for
 * one test, so files must be called before get can find a path it supplies.
 */
#pragma once
// A body system with its pak filled from texts, a world with a collision
// component for the hurt spheres, and an owner that records the hit
// messages it is sent.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/CollisionSystem/kCollisionSystem.h"
#include "engine/CollisionSystem/kCollisionSystem_Component.h"
#include "engine/CollisionSystem/kCollisionSystem_Element.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "framework/TextPakSystem/kTextPakSystem.h"
#include "game/BodySystem/aBodySystem.h"
#include "tests/support/aTestSupport_BodyPak.h"
#include "tests/support/kTestSupport_World.h"

namespace bodytest
{
struct tRecordingOwner : aiBodyComponentOwner
{
    virtual ~tRecordingOwner() = default;
    // Leaves the token untouched, so callers get no part name from this owner.
    bool getBodyPartName(const kCollisionInstance*, kToken&) const override { return false; }
    bool processMessage(const kToken& name, const kMessageVariantArray& args) override
    {
        // The name and arguments are copied, so tests can check them in arrival order after the
        // call has returned.
        messages.emplace_back(name.str(), args);
        return true;
    }
    std::vector<std::pair<std::string, kMessageVariantArray>> messages;
};

// <BodyPart type="..."> with the inner elements given.
inline std::string part(const char* type, const std::string& inner)
{
    // Nothing is escaped: part("A", value("B", "1")) gives <BodyPart type="A"><B
    // value="1"/></BodyPart>, and a quote or ampersand in an argument would break the XML.
    return std::string("<BodyPart type=\"") + type + "\">" + inner + "</BodyPart>";
}
inline std::string value(const char* element, const char* text)
{
    return std::string("<") + element + " value=\"" + text + "\"/>";
}
// A body file: an optional parent, then the parts.
inline std::string body(const std::string& parts, const char* parent = nullptr)
{
    std::string text = "<BodyData>";
    // Only a null parent omits the element; an empty string still writes Inherit with an empty
    // file value.
    if (parent)
        text += std::string("<Inherit><File value=\"") + parent + "\"/></Inherit>";
    return text + "<BodyParts>" + parts + "</BodyParts></BodyData>";
}

class BodyFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
        worldsupport::registerWorldClasses();
        ASSERT_TRUE(kTextPakSystem::create(kString("kTextPakSystem"), heap));
        ASSERT_TRUE(kCollisionSystem::create(kString("kCollisionSystem"), heap));
        ASSERT_TRUE(aBodySystem::create(kString("aBodySystem"), heap));
        world = new kWorld();
        world->initialise();
        collision = new kCollisionComponent(*world);
        world->addWorldComponent(collision);
    }
    void TearDown() override
    {
        // Teardown runs in reverse of SetUp, with the world deleted while the collision system
        // still exists.
        aBodySystem::destroy();
        delete world;
        kCollisionSystem::destroy();
        kTextPakSystem::destroy();
    }
    aBodySystem& bodies() { return *aBodySystem::get(); }
    void files(const std::vector<std::pair<std::string, std::string>>& texts)
    {
        // A failed assertion leaves only this helper; the calling test carries on unless it checks
        // for fatal failures.
        ASSERT_TRUE(loadBodyFiles(bodies(), texts));
    }
    const aBodyComponentFoundation* get(const char* path, float scale = 1.0f, const char* mask = "BodyOwner")
    {
        // Cleared first so that text from an earlier call cannot pass for this one's error.
        error = kString();
        return bodies().createBodyComponentFoundation(
            kTokenPath(path), *world, kObjectMask(kObjectMask::getMaskFromToken(kToken(mask))), scale, error);
    }

    kWorld* world = nullptr;
    kCollisionComponent* collision = nullptr;
    kString error;
};
} // namespace bodytest
