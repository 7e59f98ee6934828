/*
 * Implements indexed triangle lists, three vertex indices per triangle, and the leaf that draws
 * them. The data owns its index list and an optional table naming, for each vertex, other vertices
 * that receive the same face normals. That table's indices lie in a chain of pooled blocks, filled
 * while loading and freed together. CalculateNormals reads both structures, while the leaf reaches
 * positions through the index list and hands itself to the renderer.
 */
#include "scenegraph/main/NiMain_TriShape.h"

#include <algorithm>
#include <cstring>

#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiTriShapeData, NiTriBasedGeomData);
NiImplementRTTI(NiTriShape, NiTriBasedGeom);

namespace
{
constexpr std::uint32_t HAS_LIST_BYTE = NiStream::GetVersion(10, 0, 1, 17);
} // namespace

// ---------------------------------------------------------------- shared-normal blocks

NiTriShapeData::SNAMemBlock::SNAMemBlock(std::uint32_t capacity)
    : m_pusBlock(
          static_cast<std::uint16_t*>(_NiMalloc(std::size_t{capacity} * sizeof(std::uint16_t), 32, this))),
      m_pusFree(m_pusBlock), m_uiSize(m_pusBlock ? capacity : 0), m_uiFreeSize(m_uiSize)
{
}

NiTriShapeData::SNAMemBlock::~SNAMemBlock()
{
    // Deleting the head block frees the whole chain, since each block deletes its successor.
    _NiFree(m_pusBlock);
    delete m_pkNext;
}

// ---------------------------------------------------------------- triangle-list data

NiTriShapeData::NiTriShapeData(std::uint16_t vertices, NiPoint3* positions, NiPoint3* normals,
                               NiColorA* colours, NiPoint2* textures, std::uint16_t textureSets,
                               std::uint16_t flags, std::uint16_t triangles, std::uint16_t* list)
    : NiTriBasedGeomData(vertices, positions, normals, colours, textures, textureSets, flags, triangles),
      m_uiTriListLength(3u * triangles), m_pusTriList(list)
{
}

NiTriShapeData::~NiTriShapeData()
{
    _NiFree(m_pusTriList);
    FreeSharedNormals();
}

void NiTriShapeData::FreeSharedNormals()
{
    // The entries' index pointers lead into these blocks, so no entry is freed by itself. Clearing
    // the pointers and the count leaves the object ready for a second call.
    delete m_pkSNAMemoryBlocks;
    m_pkSNAMemoryBlocks = nullptr;
    _NiFree(m_pkSharedNormals);
    m_pkSharedNormals = nullptr;
    m_usSharedNormalsCount = 0;
}

void NiTriShapeData::Replace(std::uint16_t triangles, std::uint16_t* list)
{
    // Passing the current list again keeps it, which lets a caller change just the triangle count.
    // The data owns list afterwards, and it must hold at least three indices per triangle.
    if (m_pusTriList != list)
        _NiFree(m_pusTriList);
    m_usTriangles = triangles;
    m_uiTriListLength = 3u * triangles;
    m_pusTriList = list;
}

void NiTriShapeData::GetTriangleIndices(std::uint16_t i, std::uint16_t& a, std::uint16_t& b,
                                        std::uint16_t& c) const
{
    if (!m_pusTriList)
    {
        a = b = c = 0;
        return;
    }
    const std::uint16_t* t = m_pusTriList + 3 * std::size_t{i};
    a = t[0];
    b = t[1];
    c = t[2];
}

void NiTriShapeData::GetStripData(std::uint16_t& strips, const std::uint16_t*& lengths,
                                  const std::uint16_t*& indices, unsigned int& count) const
{
    strips = GetActiveTriangleCount();
    // A list has no strip lengths, so strips carries the active triangle count instead: 12
    // triangles give a null lengths pointer and 36 indices.
    lengths = nullptr;
    indices = m_pusTriList;
    count = 3u * strips;
}

void NiTriShapeData::CalculateNormals()
{
    if (!CreateNormals(true))
        return;
    const std::uint16_t vertices = m_usVertices;
    // The table is indexed by vertex number, so it is used only when it has exactly one entry per
    // vertex.
    const bool shared = m_pkSharedNormals && m_usSharedNormalsCount == vertices;
    const unsigned int triangles = GetActiveTriangleCount();
    for (unsigned int t = 0; t < triangles && m_pkVertex; ++t)
    {
        const std::uint16_t* index = m_pusTriList + 3 * t;
        // Indices can come from a file, so a triangle naming a vertex outside the arrays is
        // skipped whole.
        if (index[0] >= vertices || index[1] >= vertices || index[2] >= vertices)
            continue;
        const NiPoint3 f = FaceNormal(m_pkVertex[index[0]], m_pkVertex[index[1]], m_pkVertex[index[2]]);
        for (int k = 0; k < 3; ++k)
        {
            // Face normals have unit length, so every face counts equally whatever its area. The
            // sums are brought to unit length only after the loop.
            m_pkNormal[index[k]] += f;
            if (!shared)
                continue;
            const SharedNormalArray& entry = m_pkSharedNormals[index[k]];
            for (std::uint16_t s = 0; s < entry.m_usCount; ++s)
                if (entry.m_pusIndices[s] < vertices)
                    m_pkNormal[entry.m_pusIndices[s]] += f;
        }
    }
    NiPoint3::UnitizeVectors(m_pkNormal, GetActiveVertexCount(), sizeof(NiPoint3));
    MarkAsChanged(NORMAL_MASK);
}

// Builds the per-vertex table, taking each entry's indices from pooled blocks rather than a
// separate allocation. On failure it returns with whatever was built still owned by the data, to
// be released by FreeSharedNormals.
bool NiTriShapeData::LoadSharedNormals(NiStream& stream, std::uint16_t count)
{
    // Each entry takes at least its two-byte count.
    if (!stream.CheckCount(count, 2, "shared normals"))
        return false;
    m_pkSharedNormals =
        static_cast<SharedNormalArray*>(_NiMalloc(sizeof(SharedNormalArray) * std::size_t{count}, 32, this));
    m_pkSNAMemoryBlocks = m_pkSharedNormals ? new (this) SNAMemBlock(count) : nullptr;
    if (!m_pkSharedNormals || !m_pkSNAMemoryBlocks || !m_pkSNAMemoryBlocks->m_pusBlock)
    {
        stream.SetOutOfMemory();
        return false;
    }
    // The memory comes uninitialised. All entries are emptied before the count is published, so a
    // read that fails midway leaves the remaining entries as valid empty ones.
    for (std::uint16_t e = 0; e < count; ++e)
        m_pkSharedNormals[e] = SharedNormalArray{};
    m_usSharedNormalsCount = count;
    for (std::uint16_t e = 0; e < count; ++e)
    {
        std::uint16_t n = 0;
        if (!stream.Read(n))
            return false;
        if (n == 0)
            continue;
        if (!stream.CheckCount(n, 2, "shared-normal indices"))
            return false;
        SNAMemBlock* block = m_pkSNAMemoryBlocks;
        // Takes the first block with room for the whole run, because an entry's indices must be
        // contiguous.
        while (block && block->m_uiFreeSize < n)
            block = block->m_pkNext;
        if (!block)
        {
            // The newest block is the head, so sizes at least double: a table of 100 entries
            // starts with 100 indices, then adds blocks of 200 and 400, or more if one entry needs
            // it.
            block = new (this) SNAMemBlock(std::max<std::uint32_t>(2 * m_pkSNAMemoryBlocks->m_uiSize, n));
            if (!block || !block->m_pusBlock)
            {
                // The block is not yet in the chain, so nothing else would free it.
                delete block;
                stream.SetOutOfMemory();
                return false;
            }
            block->m_pkNext = m_pkSNAMemoryBlocks;
            m_pkSNAMemoryBlocks = block;
        }
        std::uint16_t* indices = block->m_pusFree;
        block->m_pusFree += n;
        block->m_uiFreeSize -= n;
        if (!stream.ReadArray(indices, n))
            return false;
        // Filled in only after the indices were read, so an entry never refers to unread memory.
        m_pkSharedNormals[e] = SharedNormalArray{n, indices};
    }
    return true;
}

void NiTriShapeData::LoadBinary(NiStream& stream)
{
    NiTriBasedGeomData::LoadBinary(stream);
    stream.Read(m_uiTriListLength);
    bool hasList = true;
    // Older files lack this byte; hasList then stays true and the length alone decides whether a
    // list follows.
    if (stream.GetFileVersion() >= HAS_LIST_BYTE)
        stream.ReadBool(hasList);
    if (hasList && m_uiTriListLength > 0 && !stream.HasReadFailed())
    {
        // The list must hold every triangle the count promises.
        if (m_uiTriListLength < 3u * m_usTriangles)
        {
            // Ten triangles need 30 indices, so a length of 29 is rejected, while a longer list is
            // accepted and kept at its full length.
            stream.SetCorrupt("triangle list of %u indices for %u triangles", m_uiTriListLength,
                              m_usTriangles);
            return;
        }
        if (!stream.CheckCount(m_uiTriListLength, 2, "triangle indices"))
            return;
        // Stored in the member before reading, so the destructor frees the list even if the read
        // fails.
        m_pusTriList = static_cast<std::uint16_t*>(
            _NiMalloc(std::size_t{m_uiTriListLength} * sizeof(std::uint16_t), 32, this));
        if (!m_pusTriList)
        {
            stream.SetOutOfMemory();
            return;
        }
        if (!stream.ReadArray(m_pusTriList, m_uiTriListLength))
            return;
    }
    std::uint16_t shared = 0;
    stream.Read(shared);
    if (shared > 0 && !stream.HasReadFailed())
        LoadSharedNormals(stream, shared);
}

void NiTriShapeData::SaveBinary(NiStream& stream)
{
    NiTriBasedGeomData::SaveBinary(stream);
    // The stored length can be nonzero without a list, when a file said none follows. Writing 0
    // then keeps the record consistent with the flag after it.
    const std::uint32_t length = m_pusTriList ? m_uiTriListLength : 0;
    stream.Write(length);
    stream.WriteBool(m_pusTriList != nullptr);
    if (m_pusTriList)
        stream.WriteArray(m_pusTriList, length);
    stream.Write(m_usSharedNormalsCount);
    for (std::uint16_t e = 0; e < m_usSharedNormalsCount; ++e)
    {
        stream.Write(m_pkSharedNormals[e].m_usCount);
        stream.WriteArray(m_pkSharedNormals[e].m_pusIndices, m_pkSharedNormals[e].m_usCount);
    }
}

bool NiTriShapeData::IsEqual(NiObject* object)
{
    if (!NiTriBasedGeomData::IsEqual(object))
        return false;
    auto* other = static_cast<NiTriShapeData*>(object);
    if (other->m_uiTriListLength != m_uiTriListLength)
        return false;
    // Two missing lists are equal and one missing list is a difference; this must be settled
    // before memcmp touches the pointers.
    if (!m_pusTriList || !other->m_pusTriList)
        return !m_pusTriList && !other->m_pusTriList;
    // The comparison is by position, so the same triangles in another order count as different.
    return std::memcmp(m_pusTriList, other->m_pusTriList,
                       std::size_t{m_uiTriListLength} * sizeof(std::uint16_t)) == 0;
}

// ---------------------------------------------------------------- the leaf

NiTriShape::NiTriShape(NiTriShapeData* data)
    : NiTriBasedGeom(data, NiTriShapeData::ms_RTTI, GEOMETRY_TRIANGLES)
{
}

void NiTriShape::GetModelTriangle(std::uint16_t index, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2)
{
    NiTriShapeData* data = GetShapeData();
    // No checks are made here: the leaf must have data with a list, and index must be below the
    // triangle count. The results point into the live position array, so writing through them
    // moves the model's vertices.
    const std::uint16_t* t = data->GetTriList() + 3 * std::size_t{index};
    NiPoint3* positions = data->GetVertices();
    p0 = positions + t[0];
    p1 = positions + t[1];
    p2 = positions + t[2];
}

void NiTriShape::RenderImmediate(NiRenderer* renderer)
{
    NiTriBasedGeom::RenderImmediate(renderer);
    if (renderer)
        renderer->RenderShape(this);
}

NiObject* NiTriShape::CreateClone(NiCloningProcess& process)
{
    // The clone starts without model data and gets its state from CopyMembers; a failed allocation
    // returns null.
    auto* clone = new (static_cast<const NiMemObject*>(this)) NiTriShape();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}
