/*
 * Collects geometry for drawing and hands it back in drawing order, through two separate paths.
 * Opaque geometry is grouped by base texture in hash buckets, so that pieces with one texture come
 * out together; blended geometry goes into an array that sortAlpha orders by layer and depth. The
 * expected sequence is to push everything, call sortAlpha, pop both paths until they return false,
 * then call empty. The queue keeps bare pointers, so pushed geometry must live until then.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderQueue.h"

#include <cstdint>
#include <cstring>

#include "engine/DisplaySystem/kDisplaySystem_NDLGeometry.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "scenegraph/main/NiMain_Texture.h"

namespace
{
void release(void* block)
{
    if (block)
        kMemorySystem::get().free(block);
}
} // namespace

kNDLRenderQueue::kNDLRenderQueue()
{
    resizeAlpha(FIRST_BLOCK_SIZE);
    empty();
}

kNDLRenderQueue::~kNDLRenderQueue()
{
    for (std::int32_t i = 0; i < m_blocks.getCount(); ++i)
        kMemorySystem::get().free(m_blocks[i]);
    release(m_alphaGeometry);
    release(m_alphaKeys);
}

// The queue lives inside its owner (the renderer), so its blocks go to the
// heap that holds it.
kABCHeap* kNDLRenderQueue::heap() const
{
    return kMemorySystem::get().whatHeap(this);
}

void* kNDLRenderQueue::allocate(std::size_t count, std::size_t elementSize) const
{
    void* block = kMemorySystem::get().malloc(count * elementSize, 64, heap(), __FILE__, __LINE__);
    kMemorySystem::get().setArrayCount(block, static_cast<std::uint32_t>(count),
                                       static_cast<std::uint32_t>(elementSize));
    return block;
}

std::uint32_t kNDLRenderQueue::keyOf(const kNDLGeometry& geometry)
{
    return keyOfTexture(geometry.getBaseTexture());
}

std::uint32_t kNDLRenderQueue::keyOfTexture(const NiTexture* texture)
{
    // The bucket order is the opaque drawing order, and where two surfaces
    // meet at one depth the one drawn first shows. Keyed by the texture's
    // address, which moves from run to run with where the host maps memory
    // and with what the heaps held before, the same session showed
    // different pixels on different runs; the texture's serial is the same
    // every run. Textures made one after another still share no bucket.
    return texture ? texture->GetSerial() : 0u;
}

void kNDLRenderQueue::push(kNDLGeometry& geometry)
{
    if (geometry.isBlendingSorted())
        alphaPush(geometry);
    else
        texturePush(geometry);
}

void kNDLRenderQueue::addBlock()
{
    const std::int32_t n = m_nextBlockSize;
    Node* block = static_cast<Node*>(allocate(static_cast<std::size_t>(n), sizeof(Node)));
    m_blocks.add(block);
    for (std::int32_t i = 0; i < n; ++i)
    {
        block[i].geometry = nullptr;
        block[i].key = 0;
        block[i].nextGroup = nullptr;
        block[i].next = nullptr;
        block[i].nextFree = i + 1 < n ? &block[i + 1] : nullptr;
    }
    // The free list runs through every block in order, so empty() restores
    // it by resetting its head alone.
    if (m_lastFreeLink)
        *m_lastFreeLink = block;
    // Points at the null link that ends the free list, so the next block can be hooked on there.
    // Block sizes double: starting at n, three blocks hold n + 2n + 4n = 7n nodes.
    m_lastFreeLink = &block[n - 1].nextFree;
    if (!m_firstNode)
        m_firstNode = block;
    m_nextBlockSize = n * 2;
    m_freeNodes = block;
}

void kNDLRenderQueue::texturePush(kNDLGeometry& geometry)
{
    if (!m_freeNodes)
        addBlock();
    Node* s = m_freeNodes;
    // The node's nextFree is left intact. Overwriting it would break the chain that empty() relies
    // on.
    m_freeNodes = s->nextFree;
    s->geometry = &geometry;
    s->key = keyOf(geometry);
    Node*& head = m_buckets[s->key % static_cast<std::uint32_t>(BUCKET_COUNT)];
    for (Node* group = head; group; group = group->nextGroup)
    {
        if (group->key == s->key)
        {
            // The node goes in behind the group's head, which stays linked in the bucket: pushing
            // A, B, C with one texture pops A, C, B. Its nextGroup may be stale from an earlier
            // use, which does no harm because texturePop reads that link from group heads alone.
            s->next = group->next;
            group->next = s;
            return;
        }
    }
    // A new group becomes the first of its bucket, so among groups sharing a bucket the latest
    // comes out first.
    s->nextGroup = head;
    s->next = nullptr;
    head = s;
}

bool kNDLRenderQueue::texturePop(kNDLGeometry*& out)
{
    if (m_popBucket >= BUCKET_COUNT)
        return false;
    // A null m_popNode means that a new bucket starts here; empty buckets are skipped. When none
    // is left, out is not written and later calls keep returning false until reset.
    if (!m_popNode)
    {
        while (!m_buckets[m_popBucket])
        {
            if (++m_popBucket >= BUCKET_COUNT)
                return false;
        }
        m_popNode = m_buckets[m_popBucket];
        m_popNextGroup = m_popNode->nextGroup;
    }
    out = m_popNode->geometry;
    if (m_popNode->next)
        m_popNode = m_popNode->next;
    else
    {
        // The group is used up. The next head was saved on entering the group, because the nodes
        // behind the head carry no valid link to it.
        m_popNode = m_popNextGroup;
        if (m_popNode)
            m_popNextGroup = m_popNode->nextGroup;
        else
            ++m_popBucket;
    }
    return true;
}

void kNDLRenderQueue::alphaPush(kNDLGeometry& geometry)
{
    if (m_alphaCount >= m_alphaCapacity)
        resizeAlpha(m_alphaCapacity * 2);
    m_alphaGeometry[m_alphaCount++] = &geometry;
}

void kNDLRenderQueue::resizeAlpha(std::int32_t capacity)
{
    auto** geometry =
        static_cast<kNDLGeometry**>(allocate(static_cast<std::size_t>(capacity), sizeof(kNDLGeometry*)));
    auto* keys = static_cast<float*>(allocate(static_cast<std::size_t>(capacity), sizeof(float)));
    // The keys are not carried over, since sortAlpha computes them all anew. Geometry pushed after
    // a sort therefore needs another one.
    if (m_alphaCount > 0)
        std::memcpy(geometry, m_alphaGeometry,
                    static_cast<std::size_t>(m_alphaCount) * sizeof(kNDLGeometry*));
    release(m_alphaGeometry);
    release(m_alphaKeys);
    m_alphaGeometry = geometry;
    m_alphaKeys = keys;
    m_alphaCapacity = capacity;
}

void kNDLRenderQueue::sortAlpha(const NiPoint3& view)
{
    if (m_alphaCount == 0)
        return;
    for (std::int32_t i = 0; i < m_alphaCount; ++i)
    {
        const kNDLGeometry& g = *m_alphaGeometry[i];
        const NiPoint3 p = g.getSortPoint();
        // The key grows along view, and each layer lowers it by a million, so lower layers draw
        // first: layer 0 at depth 50 gives 50, layer 1 at depth 900 gives -999100. This holds
        // while depths differ by less than a million. At that size a float steps by 0.0625, so
        // closer depths may tie.
        m_alphaKeys[i] =
            view.x * p.x + view.y * p.y + view.z * p.z + static_cast<float>(g.getAlphaLayer()) * -1000000.0f;
    }
    sortObjects(0, m_alphaCount - 1);
}

float kNDLRenderQueue::choosePivot(std::int32_t lo, std::int32_t hi) const
{
    // Returns the median of the first, middle and last key: 5, 9, 7 gives 7. The pivot is thus a
    // key from the range, which stops both scans of the first pass inside it.
    const float a = m_alphaKeys[lo];
    const float m = m_alphaKeys[(lo + hi) / 2];
    const float b = m_alphaKeys[hi];
    if (a >= m)
        return a < b ? a : (m >= b ? m : b);
    return m < b ? m : (a >= b ? a : b);
}

// Descending keys: the farthest first.
void kNDLRenderQueue::sortObjects(std::int32_t lo, std::int32_t hi)
{
    while (hi > lo)
    {
        const float pivot = choosePivot(lo, hi);
        std::int32_t i = lo - 1;
        std::int32_t j = hi + 1;
        for (;;)
        {
            // Both scans also stop on keys equal to the pivot, so ties may be swapped and need not
            // keep their push order. Keys 1, 5, 3 have pivot 3; the first swap gives 3, 5, 1, and
            // the split falls after the 5.
            do
                --j;
            while (m_alphaKeys[j] < pivot);
            do
                ++i;
            while (m_alphaKeys[i] > pivot);
            if (i >= j)
                break;
            std::swap(m_alphaKeys[i], m_alphaKeys[j]);
            std::swap(m_alphaGeometry[i], m_alphaGeometry[j]);
        }
        // If j is still at hi, the last key is the smallest and already in place. Dropping it
        // makes the range shrink; otherwise the loop would repeat the same split forever.
        if (j == hi)
        {
            hi = j - 1;
            continue;
        }
        // The smaller side by recursion, the larger by the loop, so the
        // depth stays logarithmic.
        if (j - lo < hi - j)
        {
            sortObjects(lo, j);
            lo = j + 1;
        }
        else
        {
            sortObjects(j + 1, hi);
            hi = j;
        }
    }
}

bool kNDLRenderQueue::alphaPop(kNDLGeometry*& out)
{
    if (m_alphaPopIndex >= m_alphaCount)
        return false;
    out = m_alphaGeometry[m_alphaPopIndex++];
    return true;
}

void kNDLRenderQueue::reset()
{
    // Rewinds both pop positions without touching the contents, so the same geometry can be popped
    // again in the same order.
    m_popBucket = 0;
    m_popNextGroup = nullptr;
    m_popNode = nullptr;
    m_alphaPopIndex = 0;
}

void kNDLRenderQueue::empty()
{
    reset();
    // All nodes become free at once and the blocks stay allocated for the next filling.
    m_freeNodes = m_firstNode;
    for (Node*& bucket : m_buckets)
        bucket = nullptr;
    m_alphaCount = 0;
}

void kNDLRenderQueue::flush()
{
    // Returns the node blocks to the memory system, unlike empty(). The head and link pointers
    // must be cleared as well, since they point into the freed blocks. The two alpha arrays keep
    // their capacity.
    for (std::int32_t i = 0; i < m_blocks.getCount(); ++i)
        kMemorySystem::get().free(m_blocks[i]);
    m_blocks.clear();
    m_firstNode = nullptr;
    m_nextBlockSize = FIRST_BLOCK_SIZE;
    m_lastFreeLink = nullptr;
    empty();
}

std::int32_t kNDLRenderQueue::countFreeNodes() const
{
    std::int32_t n = 0;
    for (const Node* node = m_freeNodes; node; node = node->nextFree)
        ++n;
    return n;
}
