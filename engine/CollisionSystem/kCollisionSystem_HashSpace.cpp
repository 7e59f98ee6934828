#include "engine/CollisionSystem/kCollisionSystem_HashSpace.h"

#include <cmath>

#include "engine/MemorySystem/kMemorySystem.h"

namespace
{
constexpr float EPS = kMath::K_EPSILON;

// floor(v) as a cell index, clamped; NaN goes to the lowest cell.
std::int32_t floorCell(float v)
{
    const float limit = static_cast<float>(kHashSpace::MAX_CELL);
    if (!(v > -limit))
        return -kHashSpace::MAX_CELL;
    if (v > limit)
        return kHashSpace::MAX_CELL;
    return static_cast<std::int32_t>(std::floor(v));
}

// The sphere formulas with separate half widths in x and y: a footprint
// ending exactly on a border also covers the neighbouring cell.
tCellRect coverage(float cx, float cy, float hx, float hy)
{
    const float k = kHashSpace::INVERSE_CELL_SIZE;
    tCellRect r;
    r.x0 = floorCell(k * (cx - hx) - EPS);
    r.y0 = floorCell(k * (cy - hy) - EPS);
    r.x1 = floorCell(EPS + k * (cx + hx));
    r.y1 = floorCell(EPS + k * (cy + hy));
    return r;
}

// A hint to start loading the line at p; the address is never read
// through. GCC removes loops whose only effect is __builtin_prefetch (it
// removed the ones below), so on x86 the instruction is written out.
inline void fetch(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

// Buckets whose chains are fetched together before a walk visits them.
constexpr std::int32_t BATCH = 16;

// The lines a walk reads of a geom it meets: the shape, then the visit stamp
// and the masks beside it.
void prefetchGeom(const kPlacedGeom* geom)
{
    fetch(geom);
    fetch(&geom->visitStamp);
    fetch(&geom->collidesWithMask);
}

// The heads, links and geoms of the first entries of several chains lie
// anywhere in memory, and a walk of one chain waits for each in turn: all
// the chains are fetched a step at a time first, so that their misses
// overlap. Nothing is read through a pointer that has not been loaded as a
// link, and a prefetch never faults.
void prefetchChains(tGeomLink* const* buckets, const std::int32_t* bucket, std::int32_t count)
{
    constexpr std::int32_t DEPTH = 3;
    const tGeomLink* frontier[BATCH];
    for (std::int32_t i = 0; i < count; ++i)
        fetch(&buckets[bucket[i]]);
    for (std::int32_t i = 0; i < count; ++i)
    {
        frontier[i] = buckets[bucket[i]];
        if (frontier[i])
            fetch(frontier[i]);
    }
    for (std::int32_t depth = 0; depth < DEPTH; ++depth)
    {
        bool more = false;
        for (std::int32_t i = 0; i < count; ++i)
        {
            const tGeomLink* link = frontier[i];
            if (!link)
                continue;
            prefetchGeom(link->geom);
            frontier[i] = link->next;
            if (link->next)
            {
                fetch(link->next);
                more = true;
            }
        }
        if (!more)
            break;
    }
}

// Queued moves re-linked together, and the cells of each whose buckets are
// fetched ahead (a small geom has at most four).
constexpr std::int32_t RELINK_BATCH = 16;
constexpr std::int32_t RELINK_CELLS = 4;
// Below this many geoms the links, pairs and buckets a re-link touches are
// mostly in a core's cache already, and fetching them ahead only adds work.
constexpr std::int32_t RELINK_FETCH_GEOMS = 16384;

// The first cells of a rectangle, in the walk's order; how many.
std::int32_t firstBuckets(const tCellRect& rect, std::int32_t* bucket)
{
    std::int32_t n = 0;
    for (std::int32_t x = rect.x0; x <= rect.x1 && n < RELINK_CELLS; ++x)
        for (std::int32_t y = rect.y0; y <= rect.y1 && n < RELINK_CELLS; ++y)
            bucket[n++] = kHashSpace::bucketOf(x, y);
    return n;
}

// The grid walk along a ray segment (a digital differential analyser): the
// current cell, and a step to the next one.
struct tRayWalk
{
    tRayWalk(float x0, float y0, float x1, float y1)
        : cx(kHashSpace::cellOf(x0)), cy(kHashSpace::cellOf(y0)), ex(kHashSpace::cellOf(x1)),
          ey(kHashSpace::cellOf(y1)), stepX(x0 < x1 ? 1 : (x0 > x1 ? -1 : 0)),
          stepY(y0 < y1 ? 1 : (y0 > y1 ? -1 : 0))
    {
        const float dx = kMath::fabsf(x1 - x0);
        const float dy = kMath::fabsf(y1 - y0);
        const float size = kHashSpace::CELL_SIZE;
        if (dx > EPS)
        {
            tDeltaX = size / dx;
            tMaxX =
                (stepX > 0 ? size * static_cast<float>(cx + 1) - x0 : x0 - size * static_cast<float>(cx)) /
                dx;
        }
        if (dy > EPS)
        {
            tDeltaY = size / dy;
            tMaxY =
                (stepY > 0 ? size * static_cast<float>(cy + 1) - y0 : y0 - size * static_cast<float>(cy)) /
                dy;
        }
    }
    // False when the walk ends at the current cell. A step of 0 also ends
    // it: with a non-finite end the end cell may differ from the start
    // without any direction to reach it.
    bool advance()
    {
        if (tMaxX <= tMaxY)
        {
            if (cx == ex || stepX == 0)
                return false;
            cx += stepX;
            tMaxX += tDeltaX;
        }
        else
        {
            if (cy == ey || stepY == 0)
                return false;
            cy += stepY;
            tMaxY += tDeltaY;
        }
        return true;
    }
    std::int32_t cx;
    std::int32_t cy;
    const std::int32_t ex;
    const std::int32_t ey;
    const std::int32_t stepX;
    const std::int32_t stepY;
    float tMaxX = kMath::K_FLOAT_MAX;
    float tDeltaX = kMath::K_FLOAT_MAX;
    float tMaxY = kMath::K_FLOAT_MAX;
    float tDeltaY = kMath::K_FLOAT_MAX;
};

// The cells of a rectangle, x outer and y inner, a batch of buckets at a time.
struct tRectWalk
{
    // A rectangle empty in y has no cells at all.
    explicit tRectWalk(const tCellRect& rect)
        : r(rect), x(rect.y0 <= rect.y1 ? rect.x0 : rect.x1 + 1), y(rect.y0)
    {
    }
    // Fills up to BATCH buckets; 0 once every cell has been given.
    std::int32_t next(std::int32_t* bucket)
    {
        std::int32_t n = 0;
        while (n < BATCH && x <= r.x1)
        {
            bucket[n++] = kHashSpace::bucketOf(x, y);
            if (y == r.y1)
            {
                y = r.y0;
                ++x;
            }
            else
            {
                ++y;
            }
        }
        return n;
    }
    const tCellRect r;
    std::int32_t x;
    std::int32_t y;
};
} // namespace

kHashSpace::kHashSpace()
{
    for (tGeomLink*& head : m_buckets)
        head = nullptr;
}

kHashSpace::~kHashSpace()
{
    // Geoms still linked give their link blocks back; they are in no space after this.
    ktArray<kPlacedGeom*> linked;
    advanceStamp();
    for (tGeomLink* head : m_buckets)
        for (tGeomLink* link = head; link; link = link->next)
            if (link->geom->visitStamp != m_stamp)
            {
                link->geom->visitStamp = m_stamp;
                linked.add(link->geom);
            }
    for (kPlacedGeom* geom : linked)
    {
        geom->relinkPending = false;
        kContainerDetail::freeItems(geom->links);
        geom->links = nullptr;
        geom->linkCapacity = 0;
        geom->linkCount = 0;
        geom->pairHead = -1;
    }
}

std::int32_t kHashSpace::cellOf(float coordinate)
{
    return floorCell(INVERSE_CELL_SIZE * coordinate);
}

std::int32_t kHashSpace::bucketOf(std::int32_t cx, std::int32_t cy)
{
    // Unsigned arithmetic wraps where the signed would overflow.
    const std::uint32_t h =
        static_cast<std::uint32_t>(cx) * 0x8DA6B343u + static_cast<std::uint32_t>(cy) * 0xD8163841u;
    std::int32_t r = static_cast<std::int32_t>(h) % BUCKET_COUNT;
    if (r < 0)
        r += BUCKET_COUNT;
    return r;
}

tCellRect kHashSpace::getRectangleCoverage(float cx, float cy, float hx, float hy)
{
    return coverage(cx, cy, hx, hy);
}

tCellRect kHashSpace::getGeomCoverage(const kGeom& geom)
{
    const float r = geom.getRadius();
    if (geom.getGeomType() == kGeom::SPHERE)
        return coverage(geom.centre.x, geom.centre.y, r, r);
    float mx = 0.0f;
    float my = 0.0f;
    for (std::int32_t corner = 0; corner < 8; ++corner)
    {
        const kVectorF3 local((corner & 1) ? geom.halfExtents.x : -geom.halfExtents.x,
                              (corner & 2) ? geom.halfExtents.y : -geom.halfExtents.y,
                              (corner & 4) ? geom.halfExtents.z : -geom.halfExtents.z);
        const kVectorF3 world = geom.basis.transform(local);
        mx = world.x > mx ? world.x : mx;
        my = world.y > my ? world.y : my;
    }
    // A basis that is not a rotation could reach past the bounding sphere;
    // the link block is sized for the sphere, so the footprint stays inside it.
    mx = kMath::minimum(mx, r);
    my = kMath::minimum(my, r);
    return coverage(geom.centre.x, geom.centre.y, mx, my);
}

std::int32_t kHashSpace::getLinkBlockSide(float radius)
{
    return static_cast<std::int32_t>(std::floor(0.05f * radius + 2.0f * EPS)) + 2;
}

bool kHashSpace::insert(kPlacedGeom& geom)
{
    relinkMoves();
    return insertLinks(geom);
}

bool kHashSpace::insertLinks(kPlacedGeom& geom)
{
    const float r = geom.getRadius();
    if (!(r >= 0.0f && r <= MAX_RADIUS))
        return false;
    const std::int32_t side = getLinkBlockSide(r);
    const tCellRect cover = getGeomCoverage(geom);
    if (cover.getCellCount() > static_cast<std::int64_t>(side) * side)
        return false; // cannot happen for a finite radius: kept as a guard on the block
    kABCHeap& heap = *kMemorySystem::get().getDefaultHeap();
    geom.links = kContainerDetail::allocateItems<tGeomLink>(heap, static_cast<std::size_t>(side) * side, 0);
    if (!geom.links)
        return false;
    geom.linkCapacity = side * side;
    for (std::int32_t i = 0; i < geom.linkCapacity; ++i)
        geom.links[i] = tGeomLink{nullptr, nullptr, &geom};
    geom.linkCount = 0;
    geom.pairHead = -1;
    geom.visitStamp = m_stamp - 1;
    geom.coverage = cover;
    insertImpl(geom);
    ++m_geomCount;
    return true;
}

void kHashSpace::remove(kPlacedGeom& geom)
{
    if (!geom.links)
        return;
    relinkMoves();
    removeImpl(geom);
    kContainerDetail::freeItems(geom.links);
    geom.links = nullptr;
    geom.linkCapacity = 0;
    --m_geomCount;
}

void kHashSpace::reinsert(kPlacedGeom& geom)
{
    if (!geom.links)
    {
        insert(geom);
        return;
    }
    const tCellRect cover = getGeomCoverage(geom);
    if (cover == geom.coverage)
        return;
    if (!geom.relinkPending && cover.getCellCount() <= geom.linkCapacity)
    {
        geom.coverage = cover;
        geom.relinkPending = true;
        if (m_moves.add(&geom))
            return;
        relinkMoves();
        relink(geom);
        return;
    }
    // A queued geom that moved again is re-linked where it went first, as
    // it would have been before this move.
    relinkMoves();
    removeImpl(geom);
    if (cover.getCellCount() > geom.linkCapacity)
    {
        // The geom grew since it was linked (its owner changed it directly): new links.
        kContainerDetail::freeItems(geom.links);
        geom.links = nullptr;
        geom.linkCapacity = 0;
        --m_geomCount;
        insertLinks(geom);
        return;
    }
    geom.coverage = cover;
    insertImpl(geom);
}

void kHashSpace::relink(kPlacedGeom& geom)
{
    removeImpl(geom);
    insertImpl(geom);
    geom.relinkPending = false;
}

void kHashSpace::relinkMoves()
{
    const std::int32_t count = m_moves.getCount();
    if (count == 0)
        return;
    for (std::int32_t start = 0; start < count; start += RELINK_BATCH)
    {
        // The geoms of the batch after this one, while this one is fetched and re-linked.
        if (m_geomCount >= RELINK_FETCH_GEOMS)
            for (std::int32_t i = start + RELINK_BATCH; i < count && i < start + 2 * RELINK_BATCH; ++i)
                fetch(&m_moves[i]->coverage);
        const std::int32_t n = count - start < RELINK_BATCH ? count - start : RELINK_BATCH;
        relinkBatch(&m_moves[start], n);
    }
    m_moves.setCount(0);
}

void kHashSpace::relinkBatch(kPlacedGeom* const* geoms, std::int32_t count)
{
    if (m_geomCount >= RELINK_FETCH_GEOMS)
        prefetchRelinks(geoms, count);
    for (std::int32_t i = 0; i < count; ++i)
        relink(*geoms[i]);
}

// A re-link waits for the geom's links, the links and bucket heads beside
// them, its chain of pairs, and the buckets of its new cells with their
// first links and geoms, each only once the one before it has come. For a
// batch of geoms these are fetched a step at a time for all of them, each
// step reading only what the step before fetched, from the space as it is
// now: the re-links themselves then find most of it in the cache.
void kHashSpace::prefetchRelinks(kPlacedGeom* const* geoms, std::int32_t count) const
{
    std::int32_t bucket[RELINK_BATCH][RELINK_CELLS];
    std::int32_t cells[RELINK_BATCH];
    for (std::int32_t i = 0; i < count; ++i)
    {
        const kPlacedGeom& geom = *geoms[i];
        if (geom.linkCount > 0)
        {
            fetch(geom.links);
            fetch(&geom.links[geom.linkCount - 1]);
        }
        if (geom.pairHead >= 0)
        {
            fetch(&m_closePairs[geom.pairHead]);
            fetch(&m_pairLinks[geom.pairHead]);
        }
        cells[i] = firstBuckets(geom.coverage, bucket[i]);
        for (std::int32_t c = 0; c < cells[i]; ++c)
            fetch(&m_buckets[bucket[i][c]]);
    }
    std::int32_t pair[RELINK_BATCH];
    for (std::int32_t i = 0; i < count; ++i)
    {
        const kPlacedGeom& geom = *geoms[i];
        for (std::int32_t l = 0; l < geom.linkCount; ++l)
        {
            fetch(geom.links[l].previous);
            if (geom.links[l].next)
                fetch(geom.links[l].next);
        }
        for (std::int32_t c = 0; c < cells[i]; ++c)
            if (const tGeomLink* head = m_buckets[bucket[i][c]])
                fetch(head);
        pair[i] = -1;
        if (const std::int32_t p = geom.pairHead; p >= 0)
        {
            pair[i] = nextPairOf(p, geom);
            if (pair[i] >= 0)
            {
                fetch(&m_closePairs[pair[i]]);
                fetch(&m_pairLinks[pair[i]]);
            }
        }
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        const kPlacedGeom& geom = *geoms[i];
        for (std::int32_t c = 0; c < cells[i]; ++c)
            if (const tGeomLink* head = m_buckets[bucket[i][c]])
            {
                prefetchGeom(head->geom);
                if (head->next)
                    fetch(head->next);
            }
        if (const std::int32_t p = pair[i]; p >= 0)
        {
            const std::int32_t next = nextPairOf(p, geom);
            if (next >= 0)
            {
                fetch(&m_closePairs[next]);
                fetch(&m_pairLinks[next]);
            }
        }
    }
}

// The stamp of the next walk. Counting on past the largest value would
// overflow, and once the count came round again a geom that no walk had met
// for 2^32 walks could hold the new walk's stamp and be skipped by it: so the
// count starts again as a new space's does, every linked geom unvisited.
void kHashSpace::advanceStamp()
{
    if (m_stamp == LAST_STAMP) [[unlikely]]
    {
        m_stamp = 0;
        for (tGeomLink* head : m_buckets)
            for (tGeomLink* link = head; link; link = link->next)
                link->geom->visitStamp = -1;
    }
    ++m_stamp;
}

void kHashSpace::insertImpl(kPlacedGeom& geom)
{
    advanceStamp();
    geom.visitStamp = m_stamp;
    tRectWalk cells(geom.coverage);
    std::int32_t bucket[BATCH];
    std::int32_t used = 0;
    for (std::int32_t n; (n = cells.next(bucket)) > 0;)
    {
        prefetchChains(m_buckets, bucket, n);
        for (std::int32_t i = 0; i < n; ++i)
        {
            tGeomLink*& head = m_buckets[bucket[i]];
            for (tGeomLink* link = head; link; link = link->next)
            {
                kPlacedGeom& other = *link->geom;
                if (other.visitStamp == m_stamp)
                    continue;
                other.visitStamp = m_stamp;
                registerPotentialCollision(geom, other);
            }
            tGeomLink& mine = geom.links[used++];
            mine.next = head;
            mine.previous = &head;
            if (head)
                head->previous = &mine.next;
            head = &mine;
        }
    }
    geom.linkCount = used;
}

void kHashSpace::removeImpl(kPlacedGeom& geom)
{
    // The neighbours of its links lie anywhere: fetched together first.
    for (std::int32_t i = 0; i < geom.linkCount; ++i)
    {
        fetch(geom.links[i].previous);
        if (geom.links[i].next)
            fetch(geom.links[i].next);
    }
    for (std::int32_t i = 0; i < geom.linkCount; ++i)
    {
        tGeomLink& link = geom.links[i];
        *link.previous = link.next;
        if (link.next)
            link.next->previous = link.previous;
        link.next = nullptr;
        link.previous = nullptr;
    }
    geom.linkCount = 0;
    // Its pairs lose this side where they stand; the order of the others is
    // untouched.
    for (std::int32_t i = geom.pairHead; i >= 0;)
    {
        tClosePair& pair = m_closePairs[i];
        if (pair.first && pair.second)
            ++m_droppedPairs;
        const std::int32_t next = nextPairOf(i, geom);
        (pair.first == &geom ? pair.first : pair.second) = nullptr;
        i = next;
    }
    geom.pairHead = -1;
    if (m_droppedPairs > m_closePairs.getCount() - m_droppedPairs + 64)
        compactClosePairs();
}

void kHashSpace::registerPotentialCollision(kPlacedGeom& a, kPlacedGeom& b)
{
    if ((a.collidesWithMask & b.colliderMask) == 0 && (a.colliderMask & b.collidesWithMask) == 0)
        return;
    if (!m_pairLinks.add(tPairLinks{a.pairHead, b.pairHead}))
        return;
    if (!m_closePairs.add(tClosePair{&a, &b}))
    {
        m_pairLinks.setCount(m_pairLinks.getCount() - 1);
        return;
    }
    a.pairHead = m_closePairs.getCount() - 1;
    b.pairHead = m_closePairs.getCount() - 1;
}

const ktArray<kHashSpace::tClosePair>& kHashSpace::getClosePairs()
{
    relinkMoves();
    if (m_droppedPairs > 0)
        compactClosePairs();
    return m_closePairs;
}

void kHashSpace::compactClosePairs()
{
    // A side still set is a linked geom; its chain is rebuilt over the pairs
    // that stay.
    for (const tClosePair& pair : m_closePairs)
    {
        if (pair.first)
            pair.first->pairHead = -1;
        if (pair.second)
            pair.second->pairHead = -1;
    }
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < m_closePairs.getCount(); ++i)
    {
        const tClosePair pair = m_closePairs[i];
        if (!pair.first || !pair.second)
            continue;
        m_closePairs[kept] = pair;
        m_pairLinks[kept] = tPairLinks{pair.first->pairHead, pair.second->pairHead};
        pair.first->pairHead = kept;
        pair.second->pairHead = kept;
        ++kept;
    }
    m_closePairs.setCount(kept);
    m_pairLinks.setCount(kept);
    m_droppedPairs = 0;
}

void kHashSpace::visitBucket(std::int32_t bucket, kMask include, kMask exclude, kABCCollisionListener* skip,
                             kABCGeomAction& action)
{
    for (tGeomLink* link = m_buckets[bucket]; link; link = link->next)
    {
        kPlacedGeom& geom = *link->geom;
        if (geom.visitStamp == m_stamp)
            continue;
        geom.visitStamp = m_stamp;
        if ((geom.colliderMask & include) != 0 && (geom.colliderMask & exclude) == 0 &&
            (!skip || skip != geom.listener))
            action.onGeom(geom);
    }
}

void kHashSpace::visitBuckets(const std::int32_t* bucket, std::int32_t count, kMask include, kMask exclude,
                              kABCCollisionListener* skip, kABCGeomAction& action)
{
    prefetchChains(m_buckets, bucket, count);
    for (std::int32_t i = 0; i < count; ++i)
        visitBucket(bucket[i], include, exclude, skip, action);
}

void kHashSpace::visitRect(const tCellRect& rect, kMask include, kMask exclude, kABCCollisionListener* skip,
                           kABCGeomAction& action)
{
    relinkMoves();
    advanceStamp();
    tRectWalk cells(rect);
    std::int32_t bucket[BATCH];
    for (std::int32_t n; (n = cells.next(bucket)) > 0;)
        visitBuckets(bucket, n, include, exclude, skip, action);
}

void kHashSpace::queryGeom(const kGeom& geom, kMask include, kMask exclude, kABCCollisionListener* skip,
                           kABCGeomAction& action)
{
    visitRect(getGeomCoverage(geom), include, exclude, skip, action);
}

void kHashSpace::queryRectangle(float cx, float cy, float hx, float hy, kMask include, kMask exclude,
                                kABCCollisionListener* skip, kABCGeomAction& action)
{
    visitRect(coverage(cx, cy, hx, hy), include, exclude, skip, action);
}

void kHashSpace::raycast(float x0, float y0, float x1, float y1, kMask include, kMask exclude,
                         kABCCollisionListener* skip, kABCGeomAction& action)
{
    relinkMoves();
    advanceStamp();
    tRayWalk walk(x0, y0, x1, y1);
    std::int32_t bucket[BATCH];
    for (bool more = true; more;)
    {
        std::int32_t n = 0;
        do
        {
            bucket[n++] = bucketOf(walk.cx, walk.cy);
            more = walk.advance();
        } while (more && n < BATCH);
        visitBuckets(bucket, n, include, exclude, skip, action);
    }
}
