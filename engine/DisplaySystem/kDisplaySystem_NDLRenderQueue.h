#pragma once
// The geometries queued in one view, handed back in drawing order: opaque
// geometry grouped by the texture of its base map (so the texture changes
// seldom), then blended geometry back to front, a higher alpha layer always
// after a lower one. Queue nodes come from blocks made once and reused in
// every view, so queuing allocates nothing once the blocks exist.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "scenegraph/main/NiMain_Point3.h"

class kABCHeap;
class kNDLGeometry;
class NiTexture;

class kNDLRenderQueue : public kPooledObject
{
public:
    static constexpr std::int32_t BUCKET_COUNT = 1009;
    static constexpr std::int32_t FIRST_BLOCK_SIZE = 512;

    kNDLRenderQueue();
    ~kNDLRenderQueue();
    kNDLRenderQueue(const kNDLRenderQueue&) = delete;
    kNDLRenderQueue& operator=(const kNDLRenderQueue&) = delete;

    // Blended, sorted geometry to the alpha list, the rest by texture.
    void push(kNDLGeometry& geometry);
    void texturePush(kNDLGeometry& geometry);
    void alphaPush(kNDLGeometry& geometry);
    // Orders the alpha list by distance along the view direction.
    void sortAlpha(const NiPoint3& view);
    bool texturePop(kNDLGeometry*& out);
    bool alphaPop(kNDLGeometry*& out);
    // Reads again from the start; the contents stay.
    void reset();
    // Drops the contents; blocks and arrays stay for the next view.
    void empty();
    // Frees the node blocks as well.
    void flush();
    void resizeAlpha(std::int32_t capacity);

    // The grouping key of a geometry: that of its base texture.
    static std::uint32_t keyOf(const kNDLGeometry& geometry);
    // A texture's key: its serial, the same in every run (0 for none).
    static std::uint32_t keyOfTexture(const NiTexture* texture);

    std::int32_t getAlphaCount() const { return m_alphaCount; }
    std::int32_t getAlphaCapacity() const { return m_alphaCapacity; }
    std::int32_t getBlockCount() const { return m_blocks.getCount(); }
    // Nodes on the free list (walks it).
    std::int32_t countFreeNodes() const;

private:
    struct Node
    {
        kNDLGeometry* geometry;
        Node* nextGroup;
        Node* next;
        Node* nextFree;
        std::uint32_t key;
    };

    void addBlock();
    kABCHeap* heap() const;
    void* allocate(std::size_t count, std::size_t elementSize) const;
    void sortObjects(std::int32_t lo, std::int32_t hi);
    float choosePivot(std::int32_t lo, std::int32_t hi) const;

    Node* m_buckets[BUCKET_COUNT];
    Node* m_freeNodes = nullptr;
    Node* m_firstNode = nullptr;
    ktArray<Node*> m_blocks;
    std::int32_t m_nextBlockSize = FIRST_BLOCK_SIZE;
    Node** m_lastFreeLink = nullptr;
    std::int32_t m_popBucket = 0;
    Node* m_popNextGroup = nullptr;
    Node* m_popNode = nullptr;
    kNDLGeometry** m_alphaGeometry = nullptr;
    float* m_alphaKeys = nullptr;
    std::int32_t m_alphaCount = 0;
    std::int32_t m_alphaCapacity = 0;
    std::int32_t m_alphaPopIndex = 0;
};
