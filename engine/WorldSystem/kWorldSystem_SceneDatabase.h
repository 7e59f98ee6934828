#pragma once
// kSceneDatabase: a world's elements and instances, and the only place where
// instance changes take effect. Requests collect on a list between flushes;
// a flush commits them in one pass and hands each committed change, as a
// kTransaction, to the scene views in the order they were added and then to
// the optional replicator. It also drives loading: instances that want to be
// active wait on the activating list until their element and its assets
// have loaded, and loading elements are polled on the loading list.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_LiteList.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kToken;

// One committed change of one instance. During onTransaction the instance
// already holds its new committed values.
class kTransaction
{
public:
    kTransaction(kInstance& instance, std::uint32_t changes, std::uint32_t oldMask)
        : m_instance(instance), m_changes(changes), m_oldMask(oldMask)
    {
    }

    kInstance& getInstance() const { return m_instance; }
    std::uint32_t getChangeMask() const { return m_changes; }
    std::uint32_t getOldPropertyMask() const { return m_oldMask; }
    // The property bits this commit changed.
    std::uint32_t getPropertyDifference() const { return m_instance.getPropertyMask() ^ m_oldMask; }

private:
    kInstance& m_instance;
    std::uint32_t m_changes;
    std::uint32_t m_oldMask;
};

class kABCSceneView
{
public:
    virtual ~kABCSceneView() = default;
    virtual void onTransaction(const kTransaction& transaction) = 0;
    // Once a flush has told every commit: a view that put off part of its
    // work on the commits finishes it here, before anyone else runs.
    virtual void onFlushed() {}
    // The database has destroyed every instance and is going away: a view
    // that outlives it forgets it here (it may remove itself).
    virtual void onDatabaseRelease() {}

    // Whether the view has to be told of a move (a commit of a new transform
    // or radius and nothing else). Most commits of a frame are moves that the
    // views leave alone; a view that says which ones spares the flush a call
    // for each of them.
    bool isToldOfMove(const kInstance& instance, std::uint32_t oldMask) const
    {
        if (!m_filtersMoves)
            return true;
        return ((instance.getPropertyMask() | oldMask) & m_moveProperties) != 0 ||
               (m_movesOfUnlinked && !instance.m_sphereViewLink.back);
    }

protected:
    // From now on the view is told only of the moves of instances whose old
    // or new property mask has one of these bits, and (when unlinked is set)
    // of instances on no sphere-view list. Every other commit is told.
    void setMoveFilter(std::uint32_t properties, bool unlinked)
    {
        m_filtersMoves = true;
        m_moveProperties = properties;
        m_movesOfUnlinked = unlinked;
        ++s_filterStamp;
    }
    // Every move is told again.
    void clearMoveFilter()
    {
        m_filtersMoves = false;
        ++s_filterStamp;
    }

private:
    friend class kSceneDatabase;
    // Changes with every filter change of any view: a database that keeps
    // the sum of its views' filters knows from it when the sum is stale.
    inline static std::uint32_t s_filterStamp = 0;
    bool m_filtersMoves = false;
    bool m_movesOfUnlinked = false;
    std::uint32_t m_moveProperties = 0;
};

// A material change or a model group of a renderable instance, as told to
// the replicator.
struct kMaterialChange
{
    enum keKind : std::int32_t
    {
        MODEL_GROUP = 0,
        MODEL_COLOUR = 1,
        MODEL_GROUP_COLOUR = 2,
        MODEL_COLOUR_RESTORED = 3,
        MODEL_VALUE = 4,
        GEOMETRY_COLOUR = 5,
        GEOMETRY_VALUE = 6,
    };
    keKind kind = MODEL_GROUP;
    std::uint32_t index = 0;   // the model or the geometry
    std::int32_t group = -1;   // MODEL_GROUP_COLOUR: the group; MODEL_GROUP: its number
    std::int32_t material = 0; // the keMaterialColour or keMaterialValue
    kColour colour;
    float value = 0.0f;
    const ktArray<unsigned long>* pieces = nullptr; // MODEL_GROUP
};

// Receives every change for replication; the defaults ignore them. The
// positional sound sources also report the sounds they play and stop, by
// their sound and owner handles (-1: none).
struct kAnimationParams;

class kABCSceneReplicator
{
public:
    virtual ~kABCSceneReplicator() = default;
    virtual void onDatabaseRelease() {}
    virtual void onElementInsert(kElement&) {}
    virtual void onElementDestroy(kElement&) {}
    virtual void onElementPreload(kElement&) {}
    virtual void onElementUnpreload(kElement&) {}
    virtual void onTransaction(const kTransaction&) {}
    virtual void onSoundPlayed(const kVectorF3&, std::int32_t /*owner*/, const kToken& /*cue*/,
                               std::int32_t /*sound*/)
    {
    }
    virtual void onSoundStopped(std::int32_t /*sound*/) {}
    virtual void onOwnerSoundsStopped(std::int32_t /*owner*/) {}
    // An animation instance queued an animation.
    virtual void onAnimationQueued(kInstance&, const kToken& /*name*/, const kAnimationParams&) {}
    // A renderable instance changed a material or registered a model group.
    virtual void onMaterialChange(kInstance&, const kMaterialChange&) {}
};

class kSceneDatabase : public kPooledObject
{
public:
    using tInstanceList = ktLiteList<kInstance, &kInstance::m_databaseLink>;
    using tRequestList = ktLiteList<kInstance, &kInstance::m_requestLink>;
    using tActivatingList = ktLiteList<kInstance, &kInstance::m_activatingLink>;
    using tLoadingList = ktLiteList<kElement, &kElement::m_loadingLink>;

    kSceneDatabase() = default;
    kSceneDatabase(const kSceneDatabase&) = delete;
    kSceneDatabase& operator=(const kSceneDatabase&) = delete;
    // Deletes what the database still owns; views are not told (release first).
    ~kSceneDatabase();

    // Requests: each links the instance at the head of the request list.
    void submitInsertTransaction(kInstance& instance);
    void submitRemovalTransaction(kInstance& instance);
    void submitTransformTransaction(kInstance& instance, const kTransform& transform);
    void submitRadiusTransaction(kInstance& instance, float radius);
    void submitPropertyTransaction(kInstance& instance, std::uint32_t bits, bool on);
    void submitActiveTransaction(kInstance& instance, bool active);
    void submitLoadingTransaction(kElement& element);
    void submitUnloadingTransaction(kElement& element);

    void insertElement(kElement& element);
    void destroyElement(kElement& element);
    void preloadElement(kElement& element);
    void unPreloadElement(kElement& element);
    void unloadPreloadedElements();
    void flushElements();
    // How many preload requests hold element (0 without an entry).
    std::uint32_t getPreloadCount(kElement& element) const;

    // Flushes, replays every inserted instance to the view (newest first:
    // insert, transform, radius and property, plus active when it is), then
    // appends it.
    void addView(kABCSceneView& view);
    void removeView(kABCSceneView& view);
    void addReplicator(kABCSceneReplicator& replicator) { m_replicator = &replicator; }
    kABCSceneReplicator* getReplicator() const { return m_replicator; }

    void flush();
    // Deletes every instance (views see them go) and every element.
    void release();

    const ktArray<kElement*>& getElements() const { return m_elements; }
    const tInstanceList& getInstances() const { return m_instances; }
    std::int32_t getActivatingCount() const { return m_activating.getCount(); }
    std::int32_t getLoadingCount() const { return m_loading.getCount(); }
    bool hasRequests() const { return !m_requests.isEmpty(); }

private:
    void submit(kInstance& instance, std::uint32_t request);
    void commitRequest(kInstance& instance);
    bool updateActivating(kInstance& instance);
    bool updateLoading(kElement& element);
    // E's unloadAssets; when it let go, E leaves the loading list.
    void releaseAssets(kElement* element);
    void tellViews(const kTransaction& transaction);
    // tellViews for a move: views that leave the move alone are not called.
    [[gnu::always_inline]] void tellViewsOfMove(const kTransaction& transaction)
    {
        // Most moves concern no view and there is no replicator: the sum of
        // the views' filters says so without asking each view.
        if (!m_replicator && isMoveFilteredByAll(transaction.getInstance(), transaction.getOldPropertyMask()))
            return;
        const kInstance& instance = transaction.getInstance();
        // A view may remove views while it is told: the count is read each time.
        for (std::int32_t i = 0; i < m_views.getCount(); ++i)
            if (m_views[i]->isToldOfMove(instance, transaction.getOldPropertyMask()))
                m_views[i]->onTransaction(transaction);
        if (m_replicator)
            m_replicator->onTransaction(transaction);
    }

    // Whether every view leaves this move alone, by the sum of their
    // filters (made again once a view or a filter has changed).
    [[gnu::always_inline]] bool isMoveFilteredByAll(const kInstance& instance, std::uint32_t oldMask)
    {
        if (!m_moveSum.current || m_moveSum.stamp != kABCSceneView::s_filterStamp)
            sumMoveFilters();
        return m_moveSum.allFilter && ((instance.getPropertyMask() | oldMask) & m_moveSum.properties) == 0 &&
               !(m_moveSum.unlinked && !instance.m_sphereViewLink.back);
    }
    void sumMoveFilters();

    ktArray<kElement*> m_elements;
    // The same elements, for the duplicate check of insertElement: a scan
    // of the array made inserting n elements cost n squared (a level of
    // tens of thousands of shapes). The array keeps the order.
    ktHashMap<kElement*, kEmptyType, 0, 1021, 256> m_elementIndex;
    ktArray<kElement*> m_elementsToDelete;
    ktHashMap<kElement*, std::uint32_t, 1, 31, 32> m_preloadCounts;
    tInstanceList m_instances;
    tRequestList m_requests;
    tActivatingList m_activating;
    tLoadingList m_loading;
    ktArray<kABCSceneView*> m_views;
    ktArray<kElement*> m_elementsToAnnounce;
    kABCSceneReplicator* m_replicator = nullptr;
    struct tMoveSum
    {
        bool current = false;
        bool allFilter = false;
        bool unlinked = false;
        std::uint32_t properties = 0;
        std::uint32_t stamp = 0;
    } m_moveSum;

    // Where the next flush's walk will go. The walk follows links kept in
    // the instances themselves, newest first, so each step waits for the
    // instance before it; the instances newly put on the request list are
    // also noted here in the order they came, which lets the walk fetch the
    // instances several steps ahead. A note may be stale (the instance was
    // submitted again, taken off the list or deleted): notes are only ever
    // prefetched, never read through.
    static constexpr std::uint32_t REQUEST_NOTES = 1024;
    std::uint32_t m_requestsNoted = 0;
    const kInstance* m_requestNotes[REQUEST_NOTES];
};
