#pragma once
// What the light tests share: lights and lit instances that stand alone (no
// world), a registry view that writes down what it hears, and a world with
// the light system's component on a recording renderer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/LightSystem/kLightSystem.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Element.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/LightSystem/kLightSystem_Manager.h"
#include "engine/LightSystem/kLightSystem_Registry.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"
#include "tests/support/kTestSupport_RecordingRenderer.h"

namespace lighttest
{
inline kTransform at(float x, float y, float z, const kQuatF4& q = kQuatF4(0, 0, 0, 1))
{
    return kTransform(kVectorF3(x, y, z), 1.0f, q);
}

// A renderable instance holding one renderer geometry of its own (or none).
class tLit : public kRenderableInstance
{
public:
    tLit(kElement& element, const kTransform& t, float radius, std::uint32_t mask = PROPERTY_LIT)
        : kRenderableInstance(element, t, radius, mask)
    {
    }
    kABCGeometry* geometry = nullptr;
    std::uint32_t getGeometryCount() const override { return geometry ? 1 : 0; }
    kABCGeometry* getGeometry(std::uint32_t) override { return geometry; }
};

// A light of the given type whose element nothing else uses.
struct tLight
{
    explicit tLight(kLight::keLightType type, const kVectorF3& p = kVectorF3(0, 0, 0), float strength = 0.5f,
                    const kQuatF4& q = kQuatF4(0, 0, 0, 1), keLightUpdateMode mode = LIGHT_UPDATE_STATIC)
    {
        kLight light;
        light.m_type = type;
        light.m_strength = strength;
        element.loadElement(light, false, mode);
        instance.reset(new kLightInstance(element, at(p.x, p.y, p.z, q), light.m_radius, 0x200));
    }
    kLightElement element;
    std::unique_ptr<kLightInstance> instance;
    kLightInstance& operator*() { return *instance; }
};

// Writes every registry notification as "name light instance" with the
// objects' labels.
class tRegistryLog : public kABCRegistryView
{
public:
    std::vector<std::string> log;
    std::vector<std::pair<const void*, std::string>> labels;
    std::string label(const void* p) const
    {
        for (const auto& l : labels)
            if (l.first == p)
                return l.second;
        return "?";
    }
    void onLightAddition(kLightInstance& l) override { log.push_back("light+ " + label(&l)); }
    void onLightRemoval(kLightInstance& l) override { log.push_back("light- " + label(&l)); }
    void onLightUpdate(kLightInstance& l) override { log.push_back("light~ " + label(&l)); }
    void onInstanceActivation(kRenderableInstance& i) override { log.push_back("activate " + label(&i)); }
    void onInstanceAddition(kRenderableInstance& i) override { log.push_back("instance+ " + label(&i)); }
    void onInstanceRemoval(kRenderableInstance& i) override { log.push_back("instance- " + label(&i)); }
    void onInstanceUpdate(kRenderableInstance& i) override { log.push_back("update " + label(&i)); }
    void onInstanceToLightAddition(kLightInstance& l, kRenderableInstance& i) override
    {
        log.push_back("pair+ " + label(&l) + " " + label(&i));
    }
    void onInstanceFromLightRemoval(kLightInstance& l, kRenderableInstance& i) override
    {
        log.push_back("pair- " + label(&l) + " " + label(&i));
    }
};

// The limits are process-wide: every test starts from the defaults.
struct DefaultLimits : ::testing::Test
{
    void SetUp() override { restore(); }
    void TearDown() override { restore(); }
    static void restore()
    {
        kLightCollection::setMaximumLightCount(kLight::LIGHT_AMBIENT, 1);
        kLightCollection::setMaximumLightCount(kLight::LIGHT_DIRECTIONAL, 1);
        kLightCollection::setMaximumLightCount(kLight::LIGHT_POINT, 4);
    }
};
} // namespace lighttest
