#pragma once
// kLightComponent: everything lights need inside one world. It owns the
// light registry, the light view (which turns committed transactions into
// registry calls) and the light manager (which finds the instances in each
// light's reach), and hangs the shadow manager off the registry when one is
// installed. Game code makes lights through loadElement and places them as
// instances; the play states drive shadows through the forwarding calls.
// The shadow manager is made through the maker installed with
// setShadowMaker, when a renderer exists that draws either kind of shadow;
// without one every shadow call does nothing. The engine's start-up
// installs the shadow manager's maker.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/LightSystem/kLightSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

class kABCHeap;
class kABCRegistryView;
class kCameraParams;
class kLightManager;
class kLightRegistry;
class kLightView;

// What the component asks of a shadow manager: its registry-view side is
// added to the registry after the light manager.
class kABCLightShadows
{
public:
    virtual ~kABCLightShadows() = default;
    virtual kABCRegistryView& getRegistryView() = 0;
    virtual void tick(float seconds) = 0;
    virtual std::int32_t update(const kCameraParams& camera) = 0;
    virtual bool updateNextFace() = 0;
    virtual void redistributeShadows() = 0;
    virtual void clearAllShadows() = 0;
    // Called just before the component destroys it.
    virtual void stopShadows() = 0;
};

class kLightComponent : public kWorldComponent
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t LIGHT_REVISION = 1;

    enum keLightingMode : std::int32_t
    {
        LIGHTING_DEFAULT = 0,
        LIGHTING_WII = 1,
        LIGHTING_PS2 = 2,
    };

    // For loading: init runs at the post-load step.
    kLightComponent() = default;
    explicit kLightComponent(kWorld& world);
    ~kLightComponent() override;

    // Registry, then the light view (added to the world), then the light
    // manager (a registry view, started as a continuous task).
    void init();
    kABCWorldableSystem* getParentSystem() const override;

    // A new light element in this world, loaded with the values; null when
    // it cannot be allocated.
    kLightElement* loadElement(const kLight& light, bool castsShadows, keLightUpdateMode mode);

    // The shadow manager's forwarding calls: nothing without one.
    void tick(float seconds) override;
    std::int32_t update(const kCameraParams& camera);
    bool updateNextFace();
    void redistributeShadows();
    void clearAllShadows();

    // Makes the shadow manager of a world on the heap (and starts it); null
    // for none. Installed once by the code that provides shadows.
    using tShadowMaker = kABCLightShadows* (*)(kWorld& world, kLightRegistry& registry, kABCHeap& heap);
    static void setShadowMaker(tShadowMaker maker) { s_shadowMaker = maker; }
    static tShadowMaker getShadowMaker() { return s_shadowMaker; }
    // Takes ownership of a shadow manager (made on a heap) and adds it to
    // the registry's views; a previous one is stopped and destroyed.
    void setShadowManager(kABCLightShadows* shadows);
    kABCLightShadows* getShadowManager() const { return m_shadows; }

    // Point-or-spot limit 4 (modes 0 and 1) or 1 (mode 2), directional 1,
    // for every world; lights already attached are offered again.
    void setLightingMode(keLightingMode mode);

    kLightView* getLightView() const { return m_view; }
    kLightRegistry* getRegistry() const { return m_registry; }
    kLightManager* getLightManager() const { return m_manager; }

    // "kWorldComponent", then an empty "kLightComponent" section.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe) override;

private:
    void destroy();

    kLightView* m_view = nullptr;
    kLightRegistry* m_registry = nullptr;
    kLightManager* m_manager = nullptr;
    kABCLightShadows* m_shadows = nullptr;

    static inline tShadowMaker s_shadowMaker = nullptr;
};

void registerFactory_kLightComponent();
