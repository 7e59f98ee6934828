#pragma once
// The vertex data that geometry leaves draw: positions, normals (with
// binormals and tangents after them when the data flags say so), colours
// and any number of texture-coordinate sets, the model bound, a unique id,
// flags that describe the arrays and record which changed, and the
// renderer's own data for it.
//
// Arrays handed in become the object's. Arrays loaded with an object group
// are carved from the group's block: the object then only counts the group
// down instead of freeing them. When the renderer has built data for the
// object, the renderer's purge takes the arrays over at destruction (it
// frees them once the hardware is done reading them).
#include <cstdint>

#include "scenegraph/main/NiMain_Bound.h"
#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_Object.h"
#include "scenegraph/main/NiMain_Point2.h"
#include "scenegraph/main/NiMain_Point3.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"

class NiGeometryData : public NiObject
{
    NiDeclareRTTI

        public : enum DataFlags : std::uint16_t {
            TEXTURE_SET_MASK = 0x003F,
            NBT_METHOD_MASK = 0xF000,
        };
    enum Consistency : std::uint16_t
    {
        MUTABLE = 0x0000,
        STATIC = 0x4000,
        VOLATILE = 0x8000,
        CONSISTENCY_MASK = 0xF000,
    };
    enum Changes : std::uint16_t
    {
        VERTEX_MASK = 0x0001,
        NORMAL_MASK = 0x0002,
        COLOR_MASK = 0x0004,
        TEXTURE_MASK = 0x0008,
        DIRTY_MASK = 0x0FFF,
    };
    // What a renderer may ask for with ContainsVertexData.
    enum ShaderParameter : std::uint32_t
    {
        SHADERPARAM_POSITION = 0,
        SHADERPARAM_NORMAL = 3,
        SHADERPARAM_COLOR = 4,
        SHADERPARAM_TEXCOORD0 = 5,
        SHADERPARAM_TEXCOORD7 = 12,
        SHADERPARAM_BINORMAL = 13,
        SHADERPARAM_TANGENT = 14,
    };

    // The renderer's per-data object; owned and freed by the renderer.
    class RendererData : public NiMemObject
    {
    public:
        virtual ~RendererData() = default;
        virtual bool ContainsVertexData(ShaderParameter) const { return false; }
    };

    ~NiGeometryData() override;

    std::uint16_t GetVertexCount() const { return m_usVertices; }
    virtual void SetActiveVertexCount(std::uint16_t) {}
    virtual std::uint16_t GetActiveVertexCount() const { return m_usVertices; }
    std::uint16_t GetID() const { return m_usID; }
    const NiBound& GetBound() const { return m_kBound; }
    void SetBound(const NiBound& bound) { m_kBound = bound; }
    NiPoint3* GetVertices() const { return m_pkVertex; }
    NiPoint3* GetNormals() const { return m_pkNormal; }
    NiColorA* GetColors() const { return m_pkColor; }
    NiPoint2* GetTextures() const { return m_pkTexture; }
    std::uint16_t GetTextureSets() const { return m_usDataFlags & TEXTURE_SET_MASK; }
    std::uint16_t GetDataFlags() const { return m_usDataFlags; }
    std::uint16_t GetNormalBinormalTangentMethod() const { return m_usDataFlags & NBT_METHOD_MASK; }
    // Normals per vertex in the normal array: 3 with binormals and tangents.
    unsigned int GetNormalFactor() const { return GetNormalBinormalTangentMethod() ? 3u : 1u; }
    // Set k starts at k × vertex count; null without coordinates or for a
    // set beyond the count.
    NiPoint2* GetTextureSet(std::uint16_t set) const;

    std::uint16_t GetConsistency() const { return m_usDirtyFlags & CONSISTENCY_MASK; }
    void SetConsistency(std::uint16_t consistency)
    {
        m_usDirtyFlags = static_cast<std::uint16_t>((m_usDirtyFlags & ~CONSISTENCY_MASK) |
                                                    (consistency & CONSISTENCY_MASK));
    }
    std::uint16_t GetRevisionID() const { return m_usDirtyFlags & DIRTY_MASK; }
    void MarkAsChanged(std::uint16_t changes)
    {
        m_usDirtyFlags |= static_cast<std::uint16_t>(changes & DIRTY_MASK);
    }
    void ClearRevisionID() { m_usDirtyFlags &= static_cast<std::uint16_t>(~DIRTY_MASK); }
    std::uint8_t GetKeepFlags() const { return m_ucKeepFlags; }
    void SetKeepFlags(std::uint8_t flags) { m_ucKeepFlags = flags; }
    std::uint8_t GetCompressFlags() const { return m_ucCompressFlags; }
    void SetCompressFlags(std::uint8_t flags) { m_ucCompressFlags = flags; }
    NiObject* GetAdditionalGeometryData() const { return m_spAdditionalData; }
    RendererData* GetRendererData() const { return m_pkBuffData; }
    void SetRendererData(RendererData* data) { m_pkBuffData = data; }
    // For the renderer's purge while this object is being destroyed: the
    // arrays it allocated alone are handed over (the renderer frees them
    // once the hardware is done reading them) and forgotten here; arrays
    // carved from an object group stay and go with the group. Outside the
    // destructor nothing is handed over (the arrays are still in use).
    void HandOverArrays(NiPoint3*& positions, NiPoint3*& normals, NiColorA*& colours, NiPoint2*& textures);

    // Makes the normal array when there is none (vertex count × normal
    // factor entries) and zeroes it when asked. False when it cannot.
    bool CreateNormals(bool zero);
    // Drops the arrays that differ from the new ones (counting the group
    // down instead when there is one) and takes the new ones.
    void Replace(std::uint16_t vertices, NiPoint3* positions, NiPoint3* normals, NiColorA* colours,
                 NiPoint2* textures, std::uint16_t textureSets, std::uint16_t flags);

    virtual bool ContainsVertexData(ShaderParameter parameter) const;
    virtual void CalculateNormals() = 0;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;
    unsigned int GetBlockAllocationSize() const override;
    NiObjectGroup* GetGroup() const override { return m_pkGroup; }
    void SetGroup(NiObjectGroup* group) override { m_pkGroup = group; }

    static std::uint16_t ms_usNextID;
    static NiCriticalSection ms_kCritSec;

protected:
    NiGeometryData();
    NiGeometryData(std::uint16_t vertices, NiPoint3* positions, NiPoint3* normals, NiColorA* colours,
                   NiPoint2* textures, std::uint16_t textureSets, std::uint16_t flags);

    // Storage for an array read from a file: carved from the group when
    // there is one, else from the allocator. Null (the stream marked) when
    // neither has room.
    void* AllocateLoaded(NiStream& stream, std::uint64_t bytes, unsigned int alignment, const char* what);
    // Gives up an array made by AllocateLoaded or handed in.
    void ReleaseArray(void* array);

    NiObjectGroup* m_pkGroup = nullptr;
    std::uint16_t m_usVertices = 0;
    std::uint16_t m_usID;
    NiBound m_kBound;
    NiPoint3* m_pkVertex = nullptr;
    NiPoint3* m_pkNormal = nullptr;
    NiColorA* m_pkColor = nullptr;
    NiPoint2* m_pkTexture = nullptr;
    std::uint16_t m_usDataFlags = 0;
    std::uint16_t m_usDirtyFlags = 0;
    std::uint8_t m_ucKeepFlags = 0;
    std::uint8_t m_ucCompressFlags = 0;
    NiObjectPtr m_spAdditionalData;
    RendererData* m_pkBuffData = nullptr;
    // Arrays carved from the group: an object that took none lets the group
    // go once linked (the stream deletes groups nobody uses).
    std::uint32_t m_uiCarved = 0;
    bool m_bDestroying = false;

private:
    static std::uint16_t TakeID();
};

NiSmartPointer(NiGeometryData);
