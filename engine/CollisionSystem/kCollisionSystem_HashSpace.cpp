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
    ++m_stamp;
    for (tGeomLink* head : m_buckets)
        for (tGeomLink* link = head; link; link = link->next)
            if (link->geom->visitStamp != m_stamp)
            {
                link->geom->visitStamp = m_stamp;
                linked.add(link->geom);
            }
    for (kPlacedGeom* geom : linked)
    {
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
    return true;
}

void kHashSpace::remove(kPlacedGeom& geom)
{
    if (!geom.links)
        return;
    removeImpl(geom);
    kContainerDetail::freeItems(geom.links);
    geom.links = nullptr;
    geom.linkCapacity = 0;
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
    removeImpl(geom);
    if (cover.getCellCount() > geom.linkCapacity)
    {
        // The geom grew since it was linked (its owner changed it directly): new links.
        kContainerDetail::freeItems(geom.links);
        geom.links = nullptr;
        geom.linkCapacity = 0;
        insert(geom);
        return;
    }
    geom.coverage = cover;
    insertImpl(geom);
}

void kHashSpace::insertImpl(kPlacedGeom& geom)
{
    ++m_stamp;
    geom.visitStamp = m_stamp;
    const tCellRect& c = geom.coverage;
    std::int32_t used = 0;
    for (std::int32_t x = c.x0; x <= c.x1; ++x)
    {
        for (std::int32_t y = c.y0; y <= c.y1; ++y)
        {
            tGeomLink*& head = m_buckets[bucketOf(x, y)];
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
        const tPairLinks& links = m_pairLinks[i];
        if (pair.first && pair.second)
            ++m_droppedPairs;
        if (pair.first == &geom)
        {
            pair.first = nullptr;
            i = links.nextOfFirst;
        }
        else
        {
            pair.second = nullptr;
            i = links.nextOfSecond;
        }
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

void kHashSpace::visitCell(std::int32_t cx, std::int32_t cy, kMask include, kMask exclude,
                           kABCCollisionListener* skip, kABCGeomAction& action)
{
    for (tGeomLink* link = m_buckets[bucketOf(cx, cy)]; link; link = link->next)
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

void kHashSpace::visitRect(const tCellRect& rect, kMask include, kMask exclude, kABCCollisionListener* skip,
                           kABCGeomAction& action)
{
    ++m_stamp;
    for (std::int32_t x = rect.x0; x <= rect.x1; ++x)
        for (std::int32_t y = rect.y0; y <= rect.y1; ++y)
            visitCell(x, y, include, exclude, skip, action);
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
    ++m_stamp;
    std::int32_t cx = cellOf(x0);
    std::int32_t cy = cellOf(y0);
    const std::int32_t ex = cellOf(x1);
    const std::int32_t ey = cellOf(y1);
    const std::int32_t stepX = x0 < x1 ? 1 : (x0 > x1 ? -1 : 0);
    const std::int32_t stepY = y0 < y1 ? 1 : (y0 > y1 ? -1 : 0);
    const float dx = kMath::fabsf(x1 - x0);
    const float dy = kMath::fabsf(y1 - y0);
    float tMaxX = kMath::K_FLOAT_MAX;
    float tDeltaX = kMath::K_FLOAT_MAX;
    float tMaxY = kMath::K_FLOAT_MAX;
    float tDeltaY = kMath::K_FLOAT_MAX;
    if (dx > EPS)
    {
        tDeltaX = CELL_SIZE / dx;
        tMaxX = (stepX > 0 ? CELL_SIZE * static_cast<float>(cx + 1) - x0
                           : x0 - CELL_SIZE * static_cast<float>(cx)) /
                dx;
    }
    if (dy > EPS)
    {
        tDeltaY = CELL_SIZE / dy;
        tMaxY = (stepY > 0 ? CELL_SIZE * static_cast<float>(cy + 1) - y0
                           : y0 - CELL_SIZE * static_cast<float>(cy)) /
                dy;
    }
    for (;;)
    {
        visitCell(cx, cy, include, exclude, skip, action);
        // A step of 0 also ends the walk: with a non-finite end the end cell
        // may differ from the start without any direction to reach it.
        if (tMaxX <= tMaxY)
        {
            if (cx == ex || stepX == 0)
                break;
            cx += stepX;
            tMaxX += tDeltaX;
        }
        else
        {
            if (cy == ey || stepY == 0)
                break;
            cy += stepY;
            tMaxY += tDeltaY;
        }
    }
}
