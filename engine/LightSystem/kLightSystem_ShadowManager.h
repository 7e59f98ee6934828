#pragma once
// kShadowManager: the shadows of one world's lights within a fixed budget of
// renderer shadows, made with the first shadow-casting light and kept to the
// end. Its mode is fixed when it is made:
// - shadow maps (the renderer draws them): each tick the shadow-casting
//   lights are ranked by distance from the world's viewers (squared for one
//   viewer, summed otherwise) and the nearest take the maps, one for a
//   directional light, ten for point lights, four for spot lights; while a
//   directional one exists only directional lights compete. Shadows fade in
//   and out at 1 per second so hand-overs do not pop. A map is drawn face by
//   face, and a face only when something it sees changed: the task notes
//   which faces new or moving casters touch and which see animated
//   characters; update renders the directional splits and three faces more,
//   updateNextFace one face at a time while the frame has time.
// - projected (the renderer only projects silhouettes): two projected shadows
//   go to the projected-shadow casters lit by a directional light, nearest to
//   the viewers first (by summed distance); a caster that loses its shadow
//   keeps it for up to a second before it is handed on.
// It listens to the light registry and runs as a time-sliced task.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/LightSystem/kLightSystem_Component.h"
#include "engine/LightSystem/kLightSystem_Registry.h"
#include "engine/Math/kMath_Frustum.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "engine/StandardLibrary/kStandardLibrary_Stack.h"
#include "engine/TaskSystem/kTaskSystem_ManagedTask.h"

class kLightInstance;
class kRenderableInstance;
class kWorld;

class kShadowManager : public kManagedTask, public kABCRegistryView, public kABCLightShadows
{
public:
    static constexpr std::int32_t TASK_PRIORITY = 4;
    static constexpr std::int32_t SHADOW_TYPES = 3;
    // Maps per shadow type: directional, point, spot.
    static constexpr std::int32_t MAP_COUNT[SHADOW_TYPES] = {1, 10, 4};
    static constexpr std::uint32_t PROJECTED_MAP_COUNT = 2;
    // Faces rendered by update after the directional splits.
    static constexpr std::int32_t MIN_UPDATE_COUNT = 3;
    // The age in frames that adds 1 to a face's priority.
    static constexpr float MAX_UPDATE_DELAY = 60.0f;
    // Depth lengths of the three splits of the view, nearest first.
    static constexpr float SPLIT_LENGTHS[3] = {70.0f, 67.5f, 195.0f};
    // Viewers the distance measure looks at.
    static constexpr std::int32_t MAX_VIEWERS = 4;
    static constexpr std::int32_t FACES_PER_LIGHT = 10;

    // Why a face became active.
    enum keActivationType : std::int32_t
    {
        ACTIVATION_APPEARED = 0,
        // Also keeps the face busy until an idle check clears it.
        ACTIVATION_MOVED = 1,
        ACTIVATION_MAP_ASSIGNED = 2,
    };

    struct kShadowEntry
    {
        kABCShadow* shadow = nullptr;
        std::uint32_t lastRenderedFrame = 0;
    };

    struct kShadowedLight;

    struct kActiveShadowFace
    {
        kShadowedLight* light = nullptr;
        kShadow::keShadowFace face = kShadow::FACE_CUBE_0;
        bool active = false;
        std::uint32_t frame = 0;
        bool dirty = false;
        bool busy = false;
        bool checked = false;
        bool rendered = false;
        float priority = 0.0f;

        // Whether the face must go on being rendered: always for a split,
        // else while an animated, visible character is in its view.
        void checkIdle();
    };

    struct kShadowedLight : public kPooledObject
    {
        kShadowedLight(kLightInstance& light, kShadow::keShadowType type, kInstanceCollection& instances,
                       bool dynamic);
        // True when this call found every face of the light's kind
        // rendered (the light just became complete).
        bool updateRenderedStatus();

        kABCLight* rendererLight;
        kLightInstance* light;
        kShadow::keShadowType type;
        kInstanceCollection& instances;
        float weight = 0.0f;
        float visibility = 0.0f;
        kShadowEntry* map = nullptr;
        bool dynamic;
        bool selected = false;
        bool complete = false;
        kActiveShadowFace faces[FACES_PER_LIGHT];
    };

    struct kShadowedInstanceSort
    {
        kRenderableInstance* instance;
        kLightInstance* light;
        bool operator==(const kShadowedInstanceSort& o) const
        {
            return instance == o.instance && light == o.light;
        }
    };

    struct kShadowedInstance
    {
        kRenderableInstance* instance = nullptr;
        kLightInstance* light = nullptr;
        kShadowEntry* map = nullptr;
        float fade = 0.0f;
        bool selected = false;
    };

    struct kShadowInstanceWeighted
    {
        kRenderableInstance* instance;
        kLightInstance* light;
        float weight;
    };

    static void hashShadowedInstance(const kShadowedInstanceSort& key, std::uint32_t& result);
    static bool sameShadowedInstance(const kShadowedInstanceSort& a, const kShadowedInstanceSort& b)
    {
        return a == b;
    }

    using tLightMap = ktHashMap<kLightInstance*, kShadowedLight*, 1, 31, 32>;
    using tFaceSet = ktHashMap<kActiveShadowFace*, kEmptyType, 1, 31, 32>;
    using tShadowedInstances =
        ktHashMap<kShadowedInstanceSort, kShadowedInstance, 1, 31, 32, &kShadowManager::hashShadowedInstance,
                  &kShadowManager::sameShadowedInstance>;
    using tCasterSet = ktHashMap<kRenderableInstance*, kRenderableInstance*, 1, 31, 32>;

    kShadowManager(kWorld& world, kLightRegistry& registry);
    ~kShadowManager() override;

    // The maker the light component calls: a manager on the heap, started as
    // a continuous task when a task system runs.
    static kABCLightShadows* make(kWorld& world, kLightRegistry& registry, kABCHeap& heap);

    // --- the light component's calls ---
    kABCRegistryView& getRegistryView() override { return *this; }
    void tick(float seconds) override;
    std::int32_t update(const kCameraParams& camera) override;
    bool updateNextFace() override;
    void redistributeShadows() override;
    void clearAllShadows() override;
    void stopShadows() override { stopTask(); }

    // --- task ---
    const char* taskName() const override { return "kShadowManager"; }
    void onReset() override {}
    void onSetupStages() override;
    eStageResult processTask();

    // --- registry view ---
    void onLightAddition(kLightInstance& light) override;
    void onLightRemoval(kLightInstance& light) override;
    void onInstanceActivation(kRenderableInstance& instance) override;
    void onInstanceAddition(kRenderableInstance& instance) override;
    void onInstanceRemoval(kRenderableInstance& instance) override;
    void onInstanceUpdate(kRenderableInstance& instance) override;

    // --- shadow maps ---
    void allocateMaps();
    void freeMaps();
    void distributeMaps(bool);
    void updateFade(float seconds);
    bool assignShadowMap(kShadowedLight& light);
    void releaseShadowMap(kShadowedLight& light);

    // --- faces ---
    void queueInstance(kRenderableInstance& instance, keActivationType type);
    void checkActiveFaces();
    bool checkInstanceQueue();
    void testInstanceAgainstFaces(kLightInstance& light, kShadowedLight& shadowed, const kSphere& sphere,
                                  keActivationType type);
    void testInstanceAgainstFace(kLightInstance& light, kShadowedLight& shadowed, const kSphere& sphere,
                                 kShadow::keShadowFace face, keActivationType type);
    void activateAllFaces(kShadowedLight& light, keActivationType type);
    void addActiveFace(kShadowedLight& light, kShadow::keShadowFace face, keActivationType type);
    void removeActiveFace(kActiveShadowFace& face);
    void removeAllActiveFaces(kShadowedLight& light);
    void constructSplits(const kCameraParams& camera);
    kCameraParams makeSplitCamera(std::uint32_t index, const kCameraParams& camera) const;
    void sortActiveFaces(const kCameraParams& camera);
    void blurAllFaces(kShadowedLight& light);
    void blurFace(kShadowedLight& light, kShadow::keShadowFace face);

    // --- projected shadows ---
    void distributeProjectedMaps(bool);
    void updateProjectedFade(float seconds);
    void renderProjectedMaps(const kCameraParams& camera);
    void renderProjectedInstance(kShadowedInstance& shadowed);
    void releaseProjectedShadowMap(kShadowedInstance& shadowed);

    // --- what tests and tools look at ---
    bool isProjectedMode() const { return m_projectedMode; }
    bool areMapsAllocated() const { return m_mapsAllocated; }
    std::uint32_t getFrame() const { return m_frame; }
    const tLightMap& getShadowedLights() const { return m_shadowedLights; }
    const tLightMap& getSelectedLights() const { return m_selectedLights; }
    kShadowedLight* getShadowedLight(kLightInstance& light);
    const tFaceSet& getActiveFaces() const { return m_activeFaces; }
    const ktArray<kActiveShadowFace*>& getSortedFaces() const { return m_sortedFaces; }
    std::int32_t getNextFaceIndex() const { return m_nextFace; }
    const ktArray<kShadowEntry>& getPool(std::int32_t type) const { return m_pools[type]; }
    std::int32_t getFreeCount(std::int32_t type) const { return m_free[type].getCount(); }
    const float* getSplitDistances() const { return m_splitDistances; }
    const float* getSplitStarts() const { return m_splitStarts; }
    const float* getSplitEnds() const { return m_splitEnds; }
    const kCameraParams& getSplitCamera(std::int32_t i) const { return m_splitCameras[i]; }
    std::int32_t getQueuedCount() const { return m_queue.getCount(); }
    const ktArray<kShadowEntry>& getProjectedMaps() const { return m_projectedMaps; }
    std::int32_t getFreeProjectedCount() const { return m_freeProjected.getCount(); }
    const tShadowedInstances& getShadowedInstances() const { return m_shadowedInstances; }
    const tCasterSet& getProjectedCasters() const { return m_projectedCasters; }
    bool isDirectionalPresent() const { return m_directionalPresent; }

private:
    // A bubble sort: neighbours swap only when swaps(earlier, later), so
    // items that need no swap keep their order.
    template <class T, class FN> static void bubbleSort(ktArray<T>& items, FN swaps)
    {
        const std::int32_t n = items.getCount();
        for (std::int32_t pass = 0; pass + 1 < n; ++pass)
            for (std::int32_t i = 0; i + 1 < n - pass; ++i)
                if (swaps(items[i], items[i + 1]))
                {
                    const T swap = items[i];
                    items[i] = items[i + 1];
                    items[i + 1] = swap;
                }
    }
    // Reads at most MAX_VIEWERS viewer positions; answers how many.
    std::int32_t readViewers(kVectorF3* positions) const;
    // Gives back the projected shadows of every pair of the caster, or of
    // the light, and forgets the pairs.
    void releaseShadowedInstances(const kRenderableInstance* caster, const kLightInstance* light);
    void renderShadowFace(kActiveShadowFace& face);
    // Draws the world with the property mask while its fog is off.
    void renderWorldWithoutFog(std::uint32_t mask);

    kWorld& m_world;
    kLightRegistry& m_registry;
    ktArray<kShadowEntry> m_pools[SHADOW_TYPES];
    ktStack<kShadowEntry*> m_free[SHADOW_TYPES];
    kCameraParams m_camera;
    kFrustum m_cameraFrustum;
    kCameraParams m_splitCameras[3];
    kFrustum m_splitFrusta[3];
    std::uint32_t m_frame = 0;
    tLightMap m_shadowedLights;
    tLightMap m_selectedLights;
    tFaceSet m_activeFaces;
    tFaceSet::iterator m_idleCheck;
    ktHashMap<kRenderableInstance*, keActivationType, 0, 31, 32> m_queued;
    ktLinkedList<kRenderableInstance*> m_queue;
    bool m_mapsAllocated = false;
    bool m_directionalPresent = false;
    ktArray<kActiveShadowFace*> m_sortedFaces;
    std::int32_t m_nextFace = 0;
    std::int32_t m_updateResult = 1;
    float m_splitDistances[4] = {};
    float m_splitStarts[3] = {};
    float m_splitEnds[3] = {};
    ktArray<kShadowEntry> m_projectedMaps;
    ktArray<kShadowEntry*> m_freeProjected;
    ktArray<kShadowInstanceWeighted> m_weightedCasters;
    tCasterSet m_projectedCasters;
    tShadowedInstances m_shadowedInstances;
    std::uint32_t m_projectedMapCount = PROJECTED_MAP_COUNT;
    bool m_projectedMode = false;
};
