#pragma once
// The broad phase: a spatial hash of 40-unit square cells in the horizontal
// plane. Each placed geom is linked into the bucket of every cell its
// footprint covers; queries gather candidates from those buckets, each at
// most once (a visit stamp, not a visited set), and the pairs of geoms that
// share a bucket and may react to each other are kept as close pairs,
// updated as geoms are linked and unlinked. Height plays no part here.
//
// Each geom chains its own close pairs, so unlinking one drops its pairs
// without a walk of the whole list: a dropped pair loses that side and stays
// in place, and the list is closed up (the order of the rest kept) when it
// is read, or earlier once the dropped pairs outnumber the live ones.
//
// With many geoms the buckets, links and geoms a walk meets are spread over
// more memory than the caches hold, and each chain waits for one load after
// another: walks therefore take the buckets of up to 16 cells at a time and
// fetch the first entries of all their chains together before visiting them
// in order. What is visited, and in what order, does not change.
//
// A geom that moved into other cells is not re-linked at once: it joins a
// queue of moves, which is re-linked in the order of the moves before the
// space is next used in any other way (and by the collision view at the end
// of every flush of the scene database). Each re-link does exactly what it
// would have done at the move, so the pairs and their order do not change;
// but the re-links of a flush run one after another, and in a space of many
// geoms a batch's links, pairs and buckets are fetched together first, so
// that their misses overlap instead of waiting one after another.
#include <cstdint>

#include "engine/CollisionSystem/kCollisionSystem_Instance.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

// One geom's entry in one cell's bucket list.
struct tGeomLink
{
    tGeomLink* next;
    tGeomLink** previous; // the field that points at this link
    kPlacedGeom* geom;
};

// Receives each candidate of a query.
class kABCGeomAction
{
public:
    virtual ~kABCGeomAction() = default;
    virtual void onGeom(kPlacedGeom& geom) = 0;
};

class kHashSpace : public kPooledObject
{
public:
    static constexpr float CELL_SIZE = 40.0f;
    static constexpr float INVERSE_CELL_SIZE = 0.025f;
    static constexpr std::int32_t BUCKET_COUNT = 53419;
    // Geoms larger than this are refused: their link block grows with the
    // square of their radius.
    static constexpr float MAX_RADIUS = 8192.0f;
    // Cell coordinates are clamped to this range, so that a far-off or
    // non-finite position cannot overflow them.
    static constexpr std::int32_t MAX_CELL = 1 << 20;
    // The last stamp a walk takes before the count starts again.
    static constexpr std::int32_t LAST_STAMP = 0x7fffffff;

    struct tClosePair
    {
        kPlacedGeom* first;
        kPlacedGeom* second;
    };

    kHashSpace();
    kHashSpace(const kHashSpace&) = delete;
    kHashSpace& operator=(const kHashSpace&) = delete;
    virtual ~kHashSpace();

    // False (and not linked) for a radius that is negative, non-finite or
    // above MAX_RADIUS, or when the links cannot be allocated.
    bool insert(kPlacedGeom& geom);
    void remove(kPlacedGeom& geom);
    // Re-links the geom when its coverage changed (it keeps its links); the
    // re-link may wait in the queue of moves.
    void reinsert(kPlacedGeom& geom);
    // Re-links the queued moves now, in the order they came.
    void relinkMoves();

    void queryGeom(const kGeom& geom, kMask include, kMask exclude, kABCCollisionListener* skip,
                   kABCGeomAction& action);
    void queryRectangle(float cx, float cy, float hx, float hy, kMask include, kMask exclude,
                        kABCCollisionListener* skip, kABCGeomAction& action);
    // The cells crossed by the segment (x0, y0)-(x1, y1), in order.
    void raycast(float x0, float y0, float x1, float y1, kMask include, kMask exclude,
                 kABCCollisionListener* skip, kABCGeomAction& action);

    // Closes up the pairs dropped since the last call first.
    const ktArray<tClosePair>& getClosePairs();
    // The close pairs as kept, without closing them up: a pair dropped since
    // the last close-up has a null side and is to be skipped; the others
    // are in getClosePairs' order. For a pass over the pairs, which then
    // need not touch every paired geom to close the list up.
    const ktArray<tClosePair>& getClosePairsWithGaps()
    {
        relinkMoves();
        return m_closePairs;
    }

    static std::int32_t cellOf(float coordinate);
    static std::int32_t bucketOf(std::int32_t cx, std::int32_t cy);
    static tCellRect getRectangleCoverage(float cx, float cy, float hx, float hy);
    static tCellRect getGeomCoverage(const kGeom& geom);
    // Cells along one axis a footprint of half width radius can touch.
    static std::int32_t getLinkBlockSide(float radius);

private:
    bool insertLinks(kPlacedGeom& geom);
    void relink(kPlacedGeom& geom);
    void relinkBatch(kPlacedGeom* const* geoms, std::int32_t count);
    void prefetchRelinks(kPlacedGeom* const* geoms, std::int32_t count) const;
    void advanceStamp();
    void insertImpl(kPlacedGeom& geom);
    // The pair after pair i in the geom's chain, -1 at the end.
    std::int32_t nextPairOf(std::int32_t i, const kPlacedGeom& geom) const
    {
        return m_closePairs[i].first == &geom ? m_pairLinks[i].nextOfFirst : m_pairLinks[i].nextOfSecond;
    }
    void removeImpl(kPlacedGeom& geom);
    void registerPotentialCollision(kPlacedGeom& a, kPlacedGeom& b);
    void compactClosePairs();
    void visitRect(const tCellRect& rect, kMask include, kMask exclude, kABCCollisionListener* skip,
                   kABCGeomAction& action);
    void visitBucket(std::int32_t bucket, kMask include, kMask exclude, kABCCollisionListener* skip,
                     kABCGeomAction& action);
    // The buckets of consecutive cells of a walk, fetched together, then
    // visited in order.
    void visitBuckets(const std::int32_t* bucket, std::int32_t count, kMask include, kMask exclude,
                      kABCCollisionListener* skip, kABCGeomAction& action);

    tGeomLink* m_buckets[BUCKET_COUNT];

protected:
    // A space that has counted its walks up to a given stamp (for a test
    // of the count coming round, which would otherwise take 2^31 walks).
    void setStamp(std::int32_t stamp) { m_stamp = stamp; }

private:
    std::int32_t m_stamp = 0;
    ktArray<tClosePair> m_closePairs;
    // Beside each close pair, the next pair of each of its geoms (-1 ends).
    struct tPairLinks
    {
        std::int32_t nextOfFirst;
        std::int32_t nextOfSecond;
    };
    ktArray<tPairLinks> m_pairLinks;
    // Pairs with a side unlinked (null), still in the list.
    std::int32_t m_droppedPairs = 0;
    // Geoms whose re-link waits, in the order they moved.
    ktArray<kPlacedGeom*> m_moves;
    // Geoms linked in.
    std::int32_t m_geomCount = 0;
};
