#pragma once
// kWorld: one self-contained 3-D world (a level, its sky, the HUD's, the
// previewer's). It owns its scene database, the sphere view through which it
// is drawn and queried, the pond and main pebble task that keep every
// instance's distance ring up to date, the viewer setup, fog settings and
// one component per worldable engine system. Its owner ticks, renders and
// primes it; the engine's frame loop does not. Its render sends its fog to
// the renderer when fog is on, then draws through the sphere view.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_PebbleTask.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"
#include "engine/WorldSystem/kWorldSystem_SphereView.h"
#include "engine/WorldSystem/kWorldSystem_ViewerSetup.h"
#include "engine/WorldSystem/kWorldSystem_WorldComponent.h"

class kABCWorldableSystem;
class kScribe;

class kWorld : public kPooledObject, public kScribable
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 6;
    static constexpr std::int32_t MINIMUM_REVISION = 3;
    static constexpr float DEFAULT_WIDTH = 1024.0f;
    // The main pebble task's weight among the continuous tasks.
    static constexpr std::int32_t MAIN_PEBBLE_PRIORITY = 4;

    kWorld();
    kWorld(const kWorld&) = delete;
    kWorld& operator=(const kWorld&) = delete;
    // Releases the world's content first.
    virtual ~kWorld();

    // Copies the setup, width and asset settings, then initialise().
    bool initialise(const kViewerSetup& viewers, float width, const kTokenPath& assetSettings);
    // Loads the asset settings, adds the sphere view and the pond as views
    // and starts the main pebble task.
    bool initialise();
    bool release();

    // Asks the system for a component and appends it.
    void registerWorldableSystem(kABCWorldableSystem& system);
    // The component that system made, or null.
    kWorldComponent* getWorldComponent(const kABCWorldableSystem& system) const;
    template <class T> T* getWorldComponentAs(const kABCWorldableSystem& system) const
    {
        return static_cast<T*>(getWorldComponent(system));
    }
    // Takes on a component made elsewhere (a loaded world brings its own).
    bool addWorldComponent(kWorldComponent* component) { return component && m_components.add(component); }
    const ktArray<kWorldComponent*>& getWorldComponents() const { return m_components; }

    // Clock, components, the pond's re-ringing, then the flush.
    void tick(float seconds);
    // Draws through the sphere view with the renderer's current camera.
    void render(std::uint32_t mask);
    void startPrime();
    // True once nothing is left to load; progress runs from 0 to 1.
    bool updatePrime(float& progress);
    bool isPriming() const { return m_priming; }
    std::int32_t getPrimeTotal() const { return m_primeTotal; }

    void flushSceneDatabase() { m_database->flush(); }
    void addView(kABCSceneView& view) { m_database->addView(view); }
    void removeView(kABCSceneView& view) { m_database->removeView(view); }
    void addReplicator(kABCSceneReplicator& replicator);
    kABCSceneReplicator* getReplicator() const { return m_replicator; }
    void query(kABCSpatialQuery& query) { m_sphereView->query(query); }
    // Every inserted instance, newest first.
    void getInstances(ktArray<kInstance*>& instances) const;

    void registerPebbleTask(kPebbleTask& task) { m_pond->registerPebbleTask(task); }
    void unregisterPebbleTask(kPebbleTask& task) { m_pond->unregisterPebbleTask(task); }

    void setViewers(const kViewerSetup& viewers);
    const kViewerSetup& getViewers() const { return m_viewers; }
    std::int32_t getViewerCount() const { return m_mainPebble->getViewerCount(); }
    // An index outside the viewers is ignored (origin, null).
    void setViewerPosition(std::int32_t viewer, const kVectorF3& position);
    kVectorF3 getViewerPosition(std::int32_t viewer) const { return m_mainPebble->getViewerPosition(viewer); }
    const kPebble* getViewerPebble(std::int32_t viewer) const
    {
        return m_mainPebble->getViewerPebble(viewer);
    }
    // The largest of 1 and every ring radius of every viewer.
    float getRecommendedFarPlane() const;

    void createMainPebble();
    void destroyMainPebble();

    kSceneDatabase& getSceneDatabase() const { return *m_database; }
    kSphereView& getSphereView() const { return *m_sphereView; }
    kPond& getPond() const { return *m_pond; }
    kMainPebbleTask& getMainPebbleTask() const { return *m_mainPebble; }
    float getClock() const { return m_clock; }
    float getWidth() const { return m_width; }
    const kTokenPath& getAssetSettings() const { return m_assetSettings; }
    bool isFogEnabled() const { return m_fogEnabled; }
    float getFogValue() const { return m_fogValue; }
    const kColour& getFogColour() const { return m_fogColour; }
    void setFog(bool enabled, float value, const kColour& colour);
    // Handed to the renderer with the fog; never stored in world files.
    void setFogRange(float start, float end)
    {
        m_fogRangeStart = start;
        m_fogRangeEnd = end;
    }
    float getFogRangeStart() const { return m_fogRangeStart; }
    float getFogRangeEnd() const { return m_fogRangeEnd; }

    virtual void scribecall_transcribe(kScribe& scribe);
    // Deletes loaded elements and instances that did not reach this world's
    // database (a damaged file can leave them without a component or element).
    void scribecall_onPostLoad(kScribe& scribe) override;
    void transcribe(kScribe& scribe, std::int32_t revision);

private:
    void loadAssetSettings();

    kSceneDatabase* m_database;
    kPond* m_pond;
    kMainPebbleTask* m_mainPebble;
    kSphereView* m_sphereView;
    kViewerSetup m_viewers;
    bool m_priming = false;
    std::int32_t m_primeTotal = 0;
    float m_clock = 0.0f;
    float m_width = DEFAULT_WIDTH;
    ktArray<kWorldComponent*> m_components;
    kTokenPath m_assetSettings;
    bool m_settingsLoaded = false;
    bool m_fogEnabled = false;
    float m_fogValue = 0.5f;
    float m_fogRangeStart = 0.0f;
    float m_fogRangeEnd = 0.0f;
    kColour m_fogColour;
    kABCSceneReplicator* m_replicator = nullptr;
    // Between reading a file and its post-load step.
    ktArray<kElement*> m_loadedElements;
    ktArray<kInstance*> m_loadedInstances;
};

void registerFactory_kWorld();
