#pragma once
// The console renderer's companion of one piece of geometry data: the
// display lists that draw it and private copies of its vertex arrays.
//
// Changed arrays are copied into the other of two buffers, so that the
// graphics processor can still read last frame's copy; the index stream is
// kept in a display list (two copies likewise) rebuilt only when the
// topology, the primitive or the vertex format changes. Baked data carries
// the vertex values themselves in its list.
//
// When its geometry data is destroyed the companion takes over the data's
// arrays and is freed only once the graphics processor can no longer read
// them (the renderer's deferred free).
#include <cstdint>

#include "scenegraph/main/NiMain_GeometryData.h"

class NiNGCGeometryData : public NiGeometryData::RendererData
{
public:
    // One array in two copies; capacities in vertices.
    template <class T> struct DoubleBuffer
    {
        T* m_apData[2] = {nullptr, nullptr};
        std::uint16_t m_ausCapacity[2] = {0, 0};
    };

    // One display list in two copies; strips keep one length and one
    // capacity per strip (segments laid end to end in one buffer).
    struct DisplayLists
    {
        std::uint32_t* m_apuiLength[2] = {nullptr, nullptr};
        std::uint32_t* m_apuiCapacity[2] = {nullptr, nullptr};
        std::uint8_t* m_apucList[2] = {nullptr, nullptr};
        std::uint16_t m_ausSegments[2] = {0, 0};
    };

    NiNGCGeometryData() = default;
    // Frees both copies of every array and list and the adopted arrays.
    ~NiNGCGeometryData() override;

    // The list of copy i (its segments' lengths and capacities) made for
    // segments segments, each capacity as given; false when memory runs out.
    bool AllocateLists(unsigned int copy, std::uint16_t segments);
    void FreeLists(unsigned int copy);

    // Dynamic path: which copy of positions, normals, colours, texture
    // coordinates is current. Baked path: whether positions, normals and
    // colours are present.
    std::uint8_t m_aucAttribute[4] = {0, 0, 0, 0};
    bool m_bTangentFramesInUse = false;
    std::uint8_t m_ucTangentCopy = 0;
    std::uint8_t m_ucListCopy = 0;
    bool m_bListWireframe = false;
    bool m_bBaked = false;
    std::uint16_t m_usTextureSets = 0;
    std::uint8_t m_ucPositionFractionBits = 255;
    std::uint8_t m_ucQuantisation = 0;
    // Baked path: texture sets kept as floats although texture coordinates
    // are quantised (their values fall outside what 16 bits with 12 fraction
    // bits hold), bit k for set k.
    std::uint8_t m_ucFloatTextureSets = 0;
    DoubleBuffer<float> m_kPositions;
    DoubleBuffer<float> m_kNormals;
    DoubleBuffer<std::uint32_t> m_kColours;
    DoubleBuffer<float> m_kTextures;
    DoubleBuffer<float> m_kTangentFrames;
    bool m_abTangentFramesComputed[2] = {false, false};
    std::uint32_t m_uiTangentFrame = 0;
    std::uint32_t m_uiLastUsed = 0;
    DisplayLists m_kLists;
    // Arrays taken over from the geometry data at its destruction.
    NiPoint3* m_pkAdoptedPositions = nullptr;
    NiPoint3* m_pkAdoptedNormals = nullptr;
    NiColorA* m_pkAdoptedColours = nullptr;
    NiPoint2* m_pkAdoptedTextures = nullptr;
};
