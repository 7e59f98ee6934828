/*
 * Keeps a pool of screen polygons whose vertices and indices sit back to back in the inherited
 * arrays, so that one triangle list holds them. Insert makes room, reserves a run of vertices and
 * indices and returns a handle; the setters turn that handle into a polygon record through
 * m_pusPIndexer and write into its run. RemoveAll drops the counts but keeps the arrays, so a
 * reused run still holds its last polygon's values until the setters overwrite them. Loading
 * checks offsets and handles against the counts, then enlarges the arrays to the saved capacities.
 */
#include "scenegraph/main/NiMain_ScreenElements.h"

#include <algorithm>
#include <cstring>

#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiScreenElementsData, NiTriShapeData);
NiImplementRTTI(NiScreenElements, NiTriShape);

namespace
{
// Every array starts zeroed: positions and texture coordinates that no
// setter has written yet are still saved and compared, and must not be
// whatever the heap held.
template <typename T> T* Allocate(std::size_t count, const NiMemObject* owner)
{
    // A count of zero still asks for one element, so a null result means a failed allocation and
    // not an empty array.
    const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(T);
    void* block = _NiMalloc(bytes, 32, owner);
    if (block)
        std::memset(block, 0, bytes);
    return static_cast<T*>(block);
}

// Counts, capacities and every index in the pool are 16-bit.
constexpr std::uint32_t MOST = 0xFFFF;

// Brings a requested size or step into 1 to 65,535: -5 gives 1 and 70,000 gives 65,535. A step
// must not be zero, because Grown divides by it.
std::uint16_t AtLeastOne(int value)
{
    return static_cast<std::uint16_t>(value < 1 ? 1 : std::min<std::int64_t>(value, MOST));
}

// Room for three indices per triangle, kept to what 16 bits hold.
std::uint16_t IndexRoom(int triangles)
{
    // The product is formed in 64 bits, so a huge triangle count cannot overflow before it is
    // capped: 30,000 triangles ask for 90,000 indices and get 65,535.
    return static_cast<std::uint16_t>(
        triangles < 1 ? 3 : std::min<std::int64_t>(3 * std::int64_t{triangles}, MOST));
}

// The capacity after growing by whole steps until count fits: the step
// count is rounded in single precision as the pool always has. A step past
// 16 bits stops at the largest capacity they hold.
std::uint16_t Grown(std::uint32_t capacity, std::uint32_t growBy, std::uint32_t count)
{
    // Callers pass a count above the capacity, so the unsigned subtraction does not wrap. From 100
    // in steps of 10, a count of 104 gives k = 0 and a capacity of 110; 106 gives k = 1 and 120.
    const auto k =
        static_cast<std::uint32_t>(0.5f + static_cast<float>(count - capacity) / static_cast<float>(growBy));
    // The extra step makes up for k having been rounded down. The cap cannot cut below count,
    // since Insert has already refused counts past 65,535.
    const std::uint64_t grown = capacity + std::uint64_t{growBy} * (k + 1);
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(grown, MOST));
}
} // namespace

// A failed allocation is not reported here: the array stays null, the loops skip it, and the other
// methods test for it where they need it.
NiScreenElementsData::NiScreenElementsData(bool normals, bool colours, std::uint16_t textureSets,
                                           int maxPolygons, int polygonGrowBy, int maxVertices,
                                           int vertexGrowBy, int maxTriangles, int triangleGrowBy)
{
    m_usPMax = AtLeastOne(maxPolygons);
    m_usPGrowBy = AtLeastOne(polygonGrowBy);
    m_pkPolygon = Allocate<Polygon>(m_usPMax, this);
    m_pusPIndexer = Allocate<std::uint16_t>(m_usPMax, this);
    for (std::uint16_t i = 0; i < m_usPMax; ++i)
    {
        if (m_pkPolygon)
            m_pkPolygon[i] = Polygon{};
        // The zeroed table would map every handle to polygon 0, so the entries are set to the free
        // mark.
        if (m_pusPIndexer)
            m_pusPIndexer[i] = FREE_HANDLE;
    }

    m_usVMax = AtLeastOne(maxVertices);
    m_usVGrowBy = AtLeastOne(vertexGrowBy);
    m_pkVertex = Allocate<NiPoint3>(m_usVMax, this);
    if (normals)
    {
        m_pkNormal = Allocate<NiPoint3>(m_usVMax, this);
        // Insert and the setters below do not write normals, so this default facing is what a new
        // polygon gets.
        for (std::uint16_t i = 0; m_pkNormal && i < m_usVMax; ++i)
            m_pkNormal[i] = NiPoint3(0.0f, 0.0f, -1.0f);
    }
    if (colours)
    {
        m_pkColor = Allocate<NiColorA>(m_usVMax, this);
        for (std::uint16_t i = 0; m_pkColor && i < m_usVMax; ++i)
            m_pkColor[i] = NiColorA(0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (textureSets != 0)
    {
        // The sets share one block, with room for m_usVMax entries in each: two sets over 100
        // vertices take 200 entries.
        m_pkTexture = Allocate<NiPoint2>(std::size_t{textureSets} * m_usVMax, this);
        // The set count is stored inside the data flags; the bits outside the mask are kept.
        m_usDataFlags = static_cast<std::uint16_t>((m_usDataFlags & ~TEXTURE_SET_MASK) |
                                                   (textureSets & TEXTURE_SET_MASK));
    }

    // Triangle capacity and step are counted in indices, not triangles: 10 triangles become 30.
    m_usTMax = IndexRoom(maxTriangles);
    m_usTGrowBy = IndexRoom(triangleGrowBy);
    m_pusTriList = Allocate<std::uint16_t>(m_usTMax, this);
}

NiScreenElementsData::~NiScreenElementsData()
{
    // These two arrays are this class's own; the vertex and index arrays are inherited and are not
    // released here.
    _NiFree(m_pkPolygon);
    _NiFree(m_pusPIndexer);
}

// Tells whether the handle has a table entry, not whether its polygon is in use: RemoveAll keeps
// the table, so older handles still pass.
bool NiScreenElementsData::IsValid(int handle) const
{
    return handle >= 0 && handle < m_usPMax && m_pusPIndexer && m_pusPIndexer[handle] != FREE_HANDLE;
}

const NiScreenElementsData::Polygon* NiScreenElementsData::PolygonOf(int handle) const
{
    // The entry is checked against the capacity, not the number in use. A handle kept across
    // RemoveAll can thus reach an emptied record, which the setters refuse by its vertex count of
    // 0.
    if (!IsValid(handle) || m_pusPIndexer[handle] >= m_usPMax)
        return nullptr;
    return &m_pkPolygon[m_pusPIndexer[handle]];
}

// Replaces the vertex arrays together, because they share the single capacity m_usVMax. On failure
// the old arrays and the capacity are left untouched.
bool NiScreenElementsData::GrowVertices(std::uint16_t oldCapacity, std::uint16_t capacity)
{
    NiPoint3* positions = Allocate<NiPoint3>(capacity, this);
    NiPoint3* normals = m_pkNormal ? Allocate<NiPoint3>(capacity, this) : nullptr;
    NiColorA* colours = m_pkColor ? Allocate<NiColorA>(capacity, this) : nullptr;
    const std::size_t sets = GetTextureSets();
    NiPoint2* textures = m_pkTexture ? Allocate<NiPoint2>(sets * capacity, this) : nullptr;
    // A missing normal, colour or texture array is no failure; it just stays missing. If a needed
    // block could not be had, the new ones are given back and the old ones remain in use.
    if (!positions || (m_pkNormal && !normals) || (m_pkColor && !colours) || (m_pkTexture && !textures))
    {
        _NiFree(positions);
        _NiFree(normals);
        _NiFree(colours);
        _NiFree(textures);
        return false;
    }
    if (m_pkVertex)
        std::memcpy(positions, m_pkVertex, sizeof(NiPoint3) * oldCapacity);
    if (normals)
    {
        std::memcpy(normals, m_pkNormal, sizeof(NiPoint3) * oldCapacity);
        for (std::uint16_t i = oldCapacity; i < capacity; ++i)
            normals[i] = NiPoint3(0.0f, 0.0f, -1.0f);
    }
    if (colours)
    {
        // The whole array gets the default first and the old colours are then copied over its
        // front, so the added tail stays at zero.
        for (std::uint16_t i = 0; i < capacity; ++i)
            colours[i] = NiColorA(0.0f, 0.0f, 0.0f, 0.0f);
        std::memcpy(colours, m_pkColor, sizeof(NiColorA) * oldCapacity);
    }
    if (textures)
        std::memcpy(textures, m_pkTexture, sizeof(NiPoint2) * sets * oldCapacity);
    // The old blocks can go only now, after the last copy out of them.
    ReleaseArray(m_pkVertex);
    ReleaseArray(m_pkNormal);
    ReleaseArray(m_pkColor);
    ReleaseArray(m_pkTexture);
    m_pkVertex = positions;
    m_pkNormal = normals;
    m_pkColor = colours;
    m_pkTexture = textures;
    m_usVMax = capacity;
    return true;
}

// Works like GrowVertices for the index list. The old size is a separate argument because a
// freshly loaded list holds fewer entries than m_usTMax says.
bool NiScreenElementsData::GrowIndices(std::uint32_t oldCapacity, std::uint16_t capacity)
{
    auto* list = Allocate<std::uint16_t>(capacity, this);
    if (!list)
        return false;
    if (m_pusTriList)
        std::memcpy(list, m_pusTriList, sizeof(std::uint16_t) * oldCapacity);
    _NiFree(m_pusTriList);
    m_pusTriList = list;
    m_usTMax = capacity;
    return true;
}

int NiScreenElementsData::Insert(std::uint16_t vertices, std::uint16_t triangles,
                                 const std::uint16_t* indices)
{
    // A caller's triangle count without indices is refused, while a count of zero selects the fan
    // and makes the index pointer irrelevant.
    if (vertices < 3 || (triangles != 0 && !indices))
        return -1;
    const bool fan = triangles == 0;
    // A fan over n vertices has n - 2 triangles, so a quad gets 2.
    if (fan)
        triangles = static_cast<std::uint16_t>(vertices - 2);

    // A pool that would pass 16 bits is full: the polygon is refused rather
    // than its counts wrapped. Every growth is made before anything changes,
    // so a failed one leaves the pool as it was.
    const std::uint32_t vertexCount = std::uint32_t{m_usVertices} + vertices;
    // The sums are kept in 32 bits so that they can be compared with the limit before being
    // narrowed.
    const std::uint32_t indexCount = m_uiTriListLength + 3u * triangles;
    // Stopping at 65,535 polygons also keeps the highest index at 65,534, so no real index can
    // equal FREE_HANDLE.
    if (vertexCount > MOST || indexCount > MOST || std::uint32_t{m_usPolygons} + 1 > MOST)
        return -1;
    // If a later growth fails, the vertex arrays may stay larger, but the counts and the existing
    // polygons are unchanged.
    if (vertexCount > m_usVMax && !GrowVertices(m_usVMax, Grown(m_usVMax, m_usVGrowBy, vertexCount)))
        return -1;
    if (indexCount > m_usTMax && !GrowIndices(m_usTMax, Grown(m_usTMax, m_usTGrowBy, indexCount)))
        return -1;
    // Only one polygon is added, so a single step of at least 1 is enough. The null tests let a
    // pool whose first allocation failed try again here.
    if (m_usPolygons + 1 > m_usPMax || !m_pkPolygon || !m_pusPIndexer)
    {
        const auto capacity =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(m_usPMax + m_usPGrowBy, MOST));
        auto* polygons = Allocate<Polygon>(capacity, this);
        auto* table = Allocate<std::uint16_t>(capacity, this);
        if (!polygons || !table)
        {
            _NiFree(polygons);
            _NiFree(table);
            return -1;
        }
        // Existing records and handles keep their positions, so handles already given out stay
        // good; the added slots start empty and free.
        for (std::uint16_t i = 0; i < capacity; ++i)
        {
            polygons[i] = i < m_usPMax && m_pkPolygon ? m_pkPolygon[i] : Polygon{};
            table[i] = i < m_usPMax && m_pusPIndexer ? m_pusPIndexer[i] : FREE_HANDLE;
        }
        _NiFree(m_pkPolygon);
        _NiFree(m_pusPIndexer);
        m_pkPolygon = polygons;
        m_pusPIndexer = table;
        m_usPMax = capacity;
    }

    const std::uint16_t index = m_usPolygons++;
    Polygon& polygon = m_pkPolygon[index];
    polygon.m_usNumVertices = vertices;
    polygon.m_usVOffset = m_usVertices;
    polygon.m_usNumTriangles = triangles;
    // The offset counts indices, three for each triangle already in the pool: after one quad, the
    // next polygon starts at vertex 4 and index 6.
    polygon.m_usIOffset = static_cast<std::uint16_t>(3u * m_usTriangles);

    // The first free slot up to the new polygon's own takes the index. After RemoveAll the slots
    // filled earlier are not free, so the search finds nothing and the handle is the index itself,
    // whose old entry already holds that same number.
    int handle = index;
    for (std::uint16_t h = 0; h < m_usPolygons; ++h)
        if (m_pusPIndexer[h] == FREE_HANDLE)
        {
            m_pusPIndexer[h] = index;
            handle = h;
            break;
        }

    m_usVertices = static_cast<std::uint16_t>(vertexCount);
    m_usTriangles = static_cast<std::uint16_t>(m_usTriangles + triangles);
    m_uiTriListLength = indexCount;

    std::uint16_t* list = m_pusTriList + polygon.m_usIOffset;
    const std::uint16_t first = polygon.m_usVOffset;
    for (std::uint16_t t = 0; t < triangles; ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Fan triangle t joins corners 0, t + 1 and t + 2, so a quad becomes 0, 1, 2 and 0, 2,
            // 3.
            const std::uint16_t local =
                fan ? static_cast<std::uint16_t>(k == 0 ? 0 : t + k) : indices[3 * t + k];
            // Polygon-local indices become pool-wide ones by adding the first vertex: with an
            // offset of 4 the quad is stored as 4, 5, 6 and 4, 6, 7.
            list[3 * t + k] = static_cast<std::uint16_t>(first + local);
        }
    }
    MarkAsChanged(VERTEX_MASK);
    return handle;
}

void NiScreenElementsData::RemoveAll()
{
    if (m_usPolygons == 0)
        return;
    // Emptying the records gives old handles a vertex count of 0, which makes the setters return
    // false until Insert fills the record again.
    for (std::uint16_t i = 0; i < m_usPMax; ++i)
        m_pkPolygon[i] = Polygon{};
    m_usPolygons = 0;
    m_usVertices = 0;
    m_usTriangles = 0;
    m_uiTriListLength = 0;
    MarkAsChanged(DIRTY_MASK);
    m_bBoundNeedsUpdate = true;
}

// Writes the corners as top left, bottom left, bottom right, top right, with y growing downwards.
// Left 10, top 20, width 100 and height 50 give (10, 20), (10, 70), (110, 70) and (110, 20). A
// polygon without exactly 4 vertices is refused.
bool NiScreenElementsData::SetRectangle(int handle, float left, float top, float width, float height)
{
    const Polygon* polygon = PolygonOf(handle);
    if (!polygon || polygon->m_usNumVertices != 4 || !m_pkVertex)
        return false;
    NiPoint3* v = m_pkVertex + polygon->m_usVOffset;
    v[0] = NiPoint3(left, top, 0.0f);
    v[1] = NiPoint3(left, top + height, 0.0f);
    v[2] = NiPoint3(left + width, top + height, 0.0f);
    v[3] = NiPoint3(left + width, top, 0.0f);
    // The bound is not recomputed here; the flag leaves that to UpdateBound, so several rectangles
    // can be moved for one computation.
    m_bBoundNeedsUpdate = true;
    MarkAsChanged(VERTEX_MASK);
    return true;
}

bool NiScreenElementsData::SetColors(int handle, const NiColorA& colour)
{
    const Polygon* polygon = PolygonOf(handle);
    // Works for any number of corners; a count of zero means that the polygon was removed.
    if (!m_pkColor || !polygon || polygon->m_usNumVertices == 0)
        return false;
    for (std::uint16_t i = 0; i < polygon->m_usNumVertices; ++i)
        m_pkColor[polygon->m_usVOffset + i] = colour;
    MarkAsChanged(COLOR_MASK);
    return true;
}

// Takes the edges of the texture area, not a size, and writes them in the corner order of
// SetRectangle, so that each coordinate meets its own corner.
bool NiScreenElementsData::SetTextures(int handle, std::uint16_t set, float left, float top, float right,
                                       float bottom)
{
    const Polygon* polygon = PolygonOf(handle);
    if (!m_pkTexture || !polygon || polygon->m_usNumVertices != 4 || set >= GetTextureSets())
        return false;
    NiPoint2* t = GetTextureSet(set) + polygon->m_usVOffset;
    t[0] = NiPoint2(left, top);
    t[1] = NiPoint2(left, bottom);
    t[2] = NiPoint2(right, bottom);
    t[3] = NiPoint2(right, top);
    MarkAsChanged(TEXTURE_MASK);
    return true;
}

void NiScreenElementsData::UpdateBound()
{
    // The flag is cleared even for an empty pool, whose previous bound then stays in place.
    m_bBoundNeedsUpdate = false;
    if (m_usVertices > 0 && m_pkVertex)
        m_kBound.ComputeFromData(m_usVertices, m_pkVertex);
}

void NiScreenElementsData::LoadBinary(NiStream& stream)
{
    // The base record must come first: it supplies the vertex and index counts that the checks
    // below use.
    NiTriShapeData::LoadBinary(stream);
    if (stream.HasReadFailed())
        return;
    // The pool replaces its arrays as it grows, which arrays carved from an
    // object group cannot follow.
    if (GetGroup())
    {
        stream.SetCorrupt("a screen-element pool cannot live in an object group");
        return;
    }
    stream.Read(m_usPMax);
    // Ten bytes for each polygon slot: four 16-bit record fields and one 16-bit table entry. The
    // count is checked before it sizes an allocation.
    if (stream.HasReadFailed() || !stream.CheckCount(m_usPMax, 10, "screen polygons"))
        return;
    m_pkPolygon = Allocate<Polygon>(m_usPMax, this);
    m_pusPIndexer = Allocate<std::uint16_t>(m_usPMax, this);
    if (!m_pkPolygon || !m_pusPIndexer)
    {
        stream.SetOutOfMemory();
        return;
    }
    for (std::uint16_t i = 0; i < m_usPMax; ++i)
    {
        Polygon& p = m_pkPolygon[i];
        stream.Read(p.m_usNumVertices);
        stream.Read(p.m_usVOffset);
        stream.Read(p.m_usNumTriangles);
        stream.Read(p.m_usIOffset);
    }
    stream.ReadArray(m_pusPIndexer, m_usPMax);
    // Zero steps are turned away below: Grown divides by the vertex and index steps, and a zero
    // polygon step would add no room in Insert.
    stream.Read(m_usPGrowBy);
    stream.Read(m_usPolygons);
    stream.Read(m_usVMax);
    stream.Read(m_usVGrowBy);
    stream.Read(m_usTMax);
    stream.Read(m_usTGrowBy);
    if (stream.HasReadFailed())
        return;

    // Everything later calls reach through must lie inside the arrays.
    if (m_usPMax == 0 || m_usPGrowBy == 0 || m_usVGrowBy == 0 || m_usTGrowBy == 0 ||
        m_usPolygons > m_usPMax || m_usVMax < m_usVertices || m_usTMax < m_uiTriListLength ||
        (m_uiTriListLength && !m_pusTriList))
    {
        stream.SetCorrupt("screen-element pool of %u polygons, %u vertices and %u indices does not fit its "
                          "capacities",
                          m_usPolygons, m_usVertices, m_uiTriListLength);
        return;
    }
    // Goes through the whole capacity, since a handle may lead to an unused slot. Emptied records
    // pass, having zero offsets and counts. The sums are wider than 16 bits, so they cannot wrap
    // back into range.
    for (std::uint16_t i = 0; i < m_usPMax; ++i)
    {
        const Polygon& p = m_pkPolygon[i];
        if (p.m_usVOffset + p.m_usNumVertices > m_usVertices ||
            p.m_usIOffset + 3u * p.m_usNumTriangles > m_uiTriListLength ||
            (m_pusPIndexer[i] != FREE_HANDLE && m_pusPIndexer[i] >= m_usPMax))
        {
            stream.SetCorrupt("screen polygon %u lies outside the pool", i);
            return;
        }
    }
    // The loaded arrays hold only what is in use; later polygons need the
    // full capacities.
    const std::uint16_t vertexCapacity = m_usVMax;
    // The counts are passed as old sizes because m_usVMax and m_usTMax already hold the saved
    // capacities: with 8 vertices in a pool of 100, copying 100 would read past the loaded array.
    if (!GrowVertices(m_usVertices, vertexCapacity) || !GrowIndices(m_uiTriListLength, m_usTMax))
        stream.SetOutOfMemory();
}

// The field order must match LoadBinary.
void NiScreenElementsData::SaveBinary(NiStream& stream)
{
    NiTriShapeData::SaveBinary(stream);
    stream.Write(m_usPMax);
    for (std::uint16_t i = 0; i < m_usPMax; ++i)
    {
        // Missing arrays are written as empty records and free handles, so the record's length
        // still agrees with the capacity written before it.
        const Polygon p = m_pkPolygon ? m_pkPolygon[i] : Polygon{};
        stream.Write(p.m_usNumVertices);
        stream.Write(p.m_usVOffset);
        stream.Write(p.m_usNumTriangles);
        stream.Write(p.m_usIOffset);
    }
    for (std::uint16_t i = 0; i < m_usPMax; ++i)
        stream.Write(m_pusPIndexer ? m_pusPIndexer[i] : FREE_HANDLE);
    stream.Write(m_usPGrowBy);
    stream.Write(m_usPolygons);
    stream.Write(m_usVMax);
    stream.Write(m_usVGrowBy);
    stream.Write(m_usTMax);
    stream.Write(m_usTGrowBy);
}

bool NiScreenElementsData::IsEqual(NiObject* object)
{
    if (!NiTriShapeData::IsEqual(object))
        return false;
    auto* other = static_cast<NiScreenElementsData*>(object);
    // Capacities and steps count too, so pools with the same polygons but different growth compare
    // as unequal.
    if (other->m_usPMax != m_usPMax || other->m_usPGrowBy != m_usPGrowBy ||
        other->m_usPolygons != m_usPolygons || other->m_usVMax != m_usVMax ||
        other->m_usVGrowBy != m_usVGrowBy || other->m_usTMax != m_usTMax || other->m_usTGrowBy != m_usTGrowBy)
        return false;
    // Unused slots are compared as well, including handle entries left over from before a
    // RemoveAll.
    for (std::uint16_t i = 0; i < m_usPMax; ++i)
    {
        const Polygon& a = m_pkPolygon[i];
        const Polygon& b = other->m_pkPolygon[i];
        if (a.m_usNumVertices != b.m_usNumVertices || a.m_usVOffset != b.m_usVOffset ||
            a.m_usNumTriangles != b.m_usNumTriangles || a.m_usIOffset != b.m_usIOffset ||
            m_pusPIndexer[i] != other->m_pusPIndexer[i])
            return false;
    }
    return true;
}

NiObject* NiScreenElements::CreateClone(NiCloningProcess& process)
{
    // This object is passed as the allocation's owner, as CreateObject does with its argument. A
    // null result is returned to the caller.
    auto* clone = new (static_cast<const NiMemObject*>(this)) NiScreenElements();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}
