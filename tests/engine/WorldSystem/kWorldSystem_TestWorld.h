#pragma once
// Small world content for the world tests: an element whose load hooks
// answer what the test says, plain and renderable instances that log what
// happens to them, a component, and a view that records every transaction.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/WorldSystem/kWorldSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace worldtest
{
class tComponent : public kWorldComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    tComponent() = default;
    explicit tComponent(kWorld& world) : kWorldComponent(world) {}
    std::vector<kElement*> removedElements;
    void onElementRemove(kElement& element) override { removedElements.push_back(&element); }
};

class tElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    tElement() = default;
    explicit tElement(kWorldComponent& component) : kElement(component) {}

    std::uint32_t elementAnswer = ELEMENT_LOADED;
    std::uint32_t assetLoadAnswer = ASSETS_LOADED;
    std::uint32_t assetUpdateAnswer = ASSETS_LOADED;
    int assetLoads = 0;
    int assetUnloads = 0;

    std::uint32_t onElementUpdateLoad() override { return elementAnswer; }
    std::uint32_t onAssetLoad() override
    {
        ++assetLoads;
        return assetLoadAnswer;
    }
    void onAssetUnload() override { ++assetUnloads; }
    std::uint32_t onAssetUpdateLoad() override { return assetUpdateAnswer; }
};

// What happened to an instance, in order ("ring -1 1", "activate", ...).
struct tEvents
{
    std::vector<std::string> log;
    bool deleted = false;
};

class tInstance : public kInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    tInstance() = default;
    tInstance(kElement& element, const kVectorF3& at, float radius, std::uint32_t mask = 0)
        : kInstance(element, kTransform(at, 1.0f, kQuatF4(0, 0, 0, 1)), radius, mask)
    {
    }
    ~tInstance() override
    {
        if (events)
            events->deleted = true;
    }

    tEvents* events = nullptr;
    // Asks to become active whenever it enters a ring (as visual instances do).
    bool activateInRing = false;
    void note(const std::string& what)
    {
        if (events)
            events->log.push_back(what);
    }
    void ring(std::int32_t oldRing, std::int32_t newRing) override
    {
        note("ring " + std::to_string(oldRing) + " " + std::to_string(newRing));
        if (activateInRing && newRing >= 0)
            submitActivationTransaction();
    }
    void onActivate() override { note("activate"); }
    void onDeactivate() override { note("deactivate"); }
    void tick(float) override { note("tick"); }
};

class tRenderable : public kRenderableInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    tRenderable() = default;
    tRenderable(kElement& element, const kVectorF3& at, float radius, std::uint32_t mask = 0)
        : kRenderableInstance(element, kTransform(at, 1.0f, kQuatF4(0, 0, 0, 1)), radius, mask)
    {
    }
    std::vector<bool> renders;
    void render(const kFrustum&, bool inside) override { renders.push_back(inside); }
};

struct tRecord
{
    kInstance* instance;
    std::uint32_t changes;
    std::uint32_t oldMask;
    bool active;
};

class tView : public kABCSceneView
{
public:
    std::vector<tRecord> records;
    void onTransaction(const kTransaction& t) override
    {
        records.push_back(
            {&t.getInstance(), t.getChangeMask(), t.getOldPropertyMask(), t.getInstance().isActive()});
        if (hook)
            hook(t);
    }
    std::function<void(const kTransaction&)> hook;
    std::vector<std::uint32_t> changesOf(const kInstance* instance) const
    {
        std::vector<std::uint32_t> out;
        for (const tRecord& r : records)
            if (r.instance == instance)
                out.push_back(r.changes);
        return out;
    }
};

// Registers the engine's world classes and the test classes.
void registerClasses();

// A world made as the world system makes one (without worldable systems),
// with one test component.
struct tWorld
{
    // viewers: the world's first viewer setup (the default one when null).
    explicit tWorld(const kViewerSetup* viewers = nullptr);
    ~tWorld();
    kWorld* world;
    tComponent* component;
    // Finalizes the sphere view (a baked tree) and sizes its root.
    kSphereTreeNode& bakedRoot(float radius);
    // loaded: the element's own data is there from the start.
    tElement* element(bool loaded = true);
};
} // namespace worldtest
