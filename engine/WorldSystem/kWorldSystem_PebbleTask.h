#pragma once
// The distance-ring machinery. kSpatialQueryTask walks a world's sphere tree
// in time slices; kPebbleTask turns the walk into ring changes and keeps the
// set of ringed instances; kMainPebbleTask is the world's own, whose viewers
// come from the viewer setup and which tells instances their new ring.
// kPond is the scene view that re-rings new and moving instances at the next
// world tick and takes destroyed ones out of every pebble task.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/TaskSystem/kTaskSystem_ManagedTask.h"
#include "engine/WorldSystem/kWorldSystem_Pebble.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"

class kSphereTreeNode;
class kViewerSetup;
class kWorld;

class kSpatialQueryTask : public kManagedTask, public kABCSpatialQuery
{
public:
    struct kNodeState
    {
        kSphereTreeNode* node = nullptr;
        keOverlap overlap = OVERLAP_OUTSIDE;
    };

    explicit kSpatialQueryTask(kWorld& world) : m_world(&world) {}
    const char* taskName() const override { return "kSpatialQueryTask"; }

    kWorld& getWorld() const { return *m_world; }

protected:
    // Empties the stack and pushes the world's root as intersecting.
    void resetQuery();
    // One slice of the tree walk: STAGE_AGAIN while nodes remain.
    eStageResult queryTree();
    // Where the stages check their slice: after every node and every entry.
    virtual bool isSliceUp() const { return timeUp(); }
    void clearStack() { m_stack.clear(); }

private:
    kWorld* m_world;
    ktArray<kNodeState> m_stack;
};

class kPebbleTask : public kSpatialQueryTask
{
public:
    struct kRingedInstance
    {
        kInstance* instance = nullptr;
        std::int32_t ring = -1;
        // The pass in which the ring last changed.
        std::int32_t pass = 0;
    };
    using tRingMap = ktHashMap<kInstance*, kRingedInstance, 1, 1009, 256>;

    explicit kPebbleTask(kWorld& world);

    bool maskInstance(const kInstance& instance) const override = 0;
    // The overlap of sphere with the outermost ring of the viewers.
    keOverlap intersects(const kSphere& sphere) const override;
    // Re-rings the instance, whatever the overlap.
    void onInstanceSelect(kInstance& instance, keOverlap overlap) override;
    virtual void onInstanceUpdate(kInstance& instance, std::int32_t oldRing, std::int32_t newRing) = 0;
    virtual void onInstanceRemove(kInstance& instance, std::int32_t ring) = 0;

    // Tells every tracked instance that it left its ring, forgets them all
    // and leaves the task system.
    void stopTask() override;
    const char* taskName() const override { return "kPebbleTask"; }
    void onReset() override;
    void onSetupStages() override;

    // Re-rings the instance now when it touches the outermost ring of some
    // viewer; otherwise the next sweep's removal stage finds it.
    void refreshInstance(kInstance& instance);
    // Forgets the instance (onInstanceRemove when it was tracked).
    void removeInstance(kInstance& instance);
    std::int32_t updateInstanceRing(kInstance& instance);
    // The innermost ring the instance touches around any viewer, or -1.
    std::int32_t getSmallestRing(const kInstance& instance) const;

    const ktArray<kPebble>& getViewers() const { return m_viewers; }
    std::int32_t getRingCount() const { return m_ringCount; }
    // The ring the task holds for the instance (-1 when it is not tracked).
    std::int32_t getTrackedRing(kInstance& instance) const;
    std::uint32_t getTrackedCount() const { return m_ringed.getCount(); }

protected:
    eStageResult removeOldInstances();
    // Whether the sphere touches ring k of some viewer.
    bool touchesRing(const kSphere& sphere, std::int32_t k) const;

    ktArray<kPebble> m_viewers;
    std::int32_t m_ringCount = 0;

private:
    eStageResult queryStage() { return queryTree(); }

    tRingMap m_ringed;
    std::int32_t m_pass = 0;
    tRingMap::iterator m_cursor;
};

class kMainPebbleTask : public kPebbleTask
{
public:
    explicit kMainPebbleTask(kWorld& world) : kPebbleTask(world) {}

    bool maskInstance(const kInstance&) const override { return true; }
    void onInstanceUpdate(kInstance& instance, std::int32_t oldRing, std::int32_t newRing) override;
    void onInstanceRemove(kInstance&, std::int32_t) override {}
    const char* taskName() const override { return "kMainPebbleTask"; }

    // Copies the pebbles whose number of radii matches the task's ring count,
    // or every pebble while that is still 0; the ring count becomes the
    // number of radii of the last pebble copied. A viewer with fewer radii
    // than the ring count has no sphere for the rings it lacks.
    void setViewers(const kViewerSetup& setup);
    std::int32_t getViewerCount() const { return m_viewers.getCount(); }
    // A viewer index outside the task's viewers is ignored (origin, null).
    void setViewerPosition(std::int32_t viewer, const kVectorF3& position);
    kVectorF3 getViewerPosition(std::int32_t viewer) const;
    const kPebble* getViewerPebble(std::int32_t viewer) const;
};

class kPond : public kABCSceneView, public kPooledObject
{
public:
    // Moves matter only for moving instances.
    kPond() { setMoveFilter(kInstance::PROPERTY_MOVING, false); }
    void registerPebbleTask(kPebbleTask& task) { m_tasks.addUnique(&task); }
    void unregisterPebbleTask(kPebbleTask& task) { m_tasks.del(&task); }
    void onTransaction(const kTransaction& transaction) override;
    // Re-rings every instance of the refresh list in every task, then empties it.
    void update();
    void refreshInstance(kInstance& instance);
    std::int32_t getRefreshCount() const;

private:
    // The transactions that touch the refresh list or the tasks.
    [[gnu::noinline]] void noteTransaction(kInstance& instance, std::uint32_t changes, bool moved);
    // Takes the destroyed instances off the refresh list in one pass.
    void dropGone() const;

    ktArray<kPebbleTask*> m_tasks;
    // A destroyed instance leaves the refresh list in batches: a flush that
    // destroys many instances (a world's release, often without a pond
    // update since the last load) would otherwise search the whole list once
    // for each of them. It is dropped before anything else reads or adds to
    // the list, so its address, free again once the flush has deleted it,
    // can never be taken for a new instance's.
    mutable ktArray<kInstance*> m_refresh;
    mutable ktArray<kInstance*> m_gone;
};
