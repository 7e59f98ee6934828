#pragma once
// The influences of a skinned mesh cut into partitions with a limited bone
// set each: bone lists, per-vertex weights and bone indices, a vertex map
// and triangle strips. Loaded, held, saved and compared; deformation works
// from the skin data. Per-vertex bone indices name a partition bone: a file
// with an index beyond its partition's bones is refused.
#include <cstdint>

#include "scenegraph/main/NiMain_Object.h"

class NiSkinPartition : public NiObject
{
    NiDeclareRTTI

        public : class Partition : public NiMemObject
    {
    public:
        Partition() = default;
        virtual ~Partition();
        Partition(const Partition&) = delete;
        Partition& operator=(const Partition&) = delete;

        void LoadBinary(NiStream& stream);
        void SaveBinary(NiStream& stream) const;
        bool IsEqual(const Partition& other) const;
        // Face indices: the strips' lengths added up, or three a triangle.
        std::uint32_t GetFaceCount() const;

        std::uint16_t* m_pusBones = nullptr;
        float* m_pfWeights = nullptr;
        std::uint16_t* m_pusVertexMap = nullptr;
        std::uint8_t* m_pucBonePalette = nullptr;
        std::uint16_t* m_pusTriList = nullptr;
        std::uint16_t* m_pusStripLengths = nullptr;
        std::uint16_t m_usVertices = 0;
        std::uint16_t m_usTriangles = 0;
        std::uint16_t m_usBones = 0;
        std::uint16_t m_usStrips = 0;
        std::uint16_t m_usBonesPerVertex = 0;
    };

    // Files before this version have no presence bytes before the vertex
    // map, the weights and the faces.
    static constexpr std::uint32_t FLAGS_FROM = 0x0A000112; // 10.0.1.18

    NiSkinPartition() = default;
    // Tells the renderer first.
    ~NiSkinPartition() override;

    static NiObject* CreateObject(const NiMemObject* owner) { return new (owner) NiSkinPartition(); }

    std::uint32_t GetPartitionCount() const { return m_uiPartitions; }
    Partition* GetPartitions() const { return m_pkPartitions; }
    // For the tools that write scene files: count empty partitions in place
    // of any held, for the writer to fill (each array from _NiMalloc, which
    // the partition frees); false when they cannot be allocated.
    bool AllocatePartitions(std::uint32_t count)
    {
        deleteNDLArray(m_pkPartitions);
        m_pkPartitions = count ? newNDLArray<Partition>(count, 32, this) : nullptr;
        m_uiPartitions = m_pkPartitions ? count : 0;
        return m_uiPartitions == count;
    }

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

private:
    std::uint32_t m_uiPartitions = 0;
    Partition* m_pkPartitions = nullptr;
};

NiSmartPointer(NiSkinPartition);
