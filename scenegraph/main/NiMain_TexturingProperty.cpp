/*
 * Keeps texture maps in numbered slots, decals from DECAL_BASE up, plus an optional array of
 * shader maps, and loads, links, saves, copies and compares them. The property owns its maps and
 * each map owns its transform, while textures are shared by reference. Loading takes two passes:
 * LoadFields builds the maps and records counts and link IDs in the stream, and LinkObject takes
 * them back in the same order to attach the textures. Only then are the decals of old files moved
 * to their present slots and counted.
 */
#include "scenegraph/main/NiMain_TexturingProperty.h"

#include "scenegraph/main/NiMain_SourceTexture.h"

NiImplementRTTI(NiTexturingProperty, NiProperty);

NiFixedString NiTexturingProperty::ms_akMapIDtoNames[MAP_NAME_COUNT];

namespace
{
// From this version map records carry one packed flags word.
constexpr std::uint32_t PACKED_MAP_FLAGS = NiStream::GetVersion(20, 1, 0, 2);
// Files before this version have no extension values, from it to the
// newest stock version none either; the newest carries them again.
constexpr std::uint32_t EXTENSIONS_DROPPED = NiStream::GetVersion(10, 3, 0, 4);
constexpr std::uint32_t TRANSFORMS_ADDED = NiStream::GetVersion(10, 0, 1, 10);
// Normal and parallax slots exist from this version.
constexpr std::uint32_t NORMAL_PARALLAX_SLOTS = NiStream::GetVersion(20, 2, 0, 5);
constexpr std::uint32_t SHADER_MAPS_ADDED = NiStream::GetVersion(5, 0, 0, 17);
// The map array is indexed with 16 bits.
constexpr std::uint32_t MAX_MAPS = 0xFFF0u;

// A copy of map of its own class: bump and parallax maps keep their extra
// values; every other map is copied as a plain map.
NiTexturingProperty::Map* CopyMap(const NiTexturingProperty::Map& map, const NiMemObject* owner)
{
    using P = NiTexturingProperty;
    // The class ID stands in for a run-time type check: the casts are valid only while bump maps
    // answer 1 and parallax maps 2.
    switch (map.GetClassID())
    {
    case 1:
        return new (owner) P::BumpMap(static_cast<const P::BumpMap&>(map));
    case 2:
        return new (owner) P::ParallaxMap(static_cast<const P::ParallaxMap&>(map));
    default:
        return new (owner) P::Map(map);
    }
}
} // namespace

// ---------------------------------------------------------------- maps

NiTexturingProperty::Map::Map(NiTexture* texture, unsigned int set, ClampMode clamp, FilterMode filter,
                              NiTextureTransform* transform)
    : m_spTexture(texture), m_pkTransform(transform)
{
    // Cleared first, so bits that none of the three setters touches are zero. The map also takes
    // ownership of the transform, so two maps must not be given the same one.
    m_usFlags = 0;
    SetTextureIndex(set);
    SetClampMode(clamp);
    SetFilterMode(filter);
}

// Shares the texture but duplicates the transform; with a shared transform both destructors would
// delete the same object.
NiTexturingProperty::Map::Map(const Map& other)
    : NiMemObject(), m_usFlags(other.m_usFlags), m_spTexture(other.m_spTexture),
      m_sExtension0(other.m_sExtension0), m_sExtension1(other.m_sExtension1),
      m_pkTransform(other.m_pkTransform ? new (this) NiTextureTransform(*other.m_pkTransform) : nullptr)
{
}

NiTexturingProperty::Map::~Map()
{
    delete m_pkTransform;
}

void NiTexturingProperty::Map::SetTextureTransform(NiTextureTransform* transform)
{
    // Setting the transform already held must not delete it, or the map would keep a dangling
    // pointer. Passing null removes the transform.
    if (transform != m_pkTransform)
        delete m_pkTransform;
    m_pkTransform = transform;
}

bool NiTexturingProperty::Map::operator==(const Map& other) const
{
    // Textures are compared through IsEqual and not by address, so two separate texture objects
    // can still match. A map without a texture matches only another without one.
    const bool textures = m_spTexture ? m_spTexture->IsEqual(other.m_spTexture)
                                      : static_cast<NiTexture*>(other.m_spTexture) == nullptr;
    if (!textures || m_usFlags != other.m_usFlags || m_sExtension0 != other.m_sExtension0 ||
        m_sExtension1 != other.m_sExtension1)
        return false;
    // Two missing transforms are equal; one missing and one present are not.
    if (!m_pkTransform || !other.m_pkTransform)
        return !m_pkTransform && !other.m_pkTransform;
    return !(*m_pkTransform != *other.m_pkTransform);
}

void NiTexturingProperty::Map::LoadBinary(NiStream& stream)
{
    const std::uint32_t version = stream.GetFileVersion();
    // The ID is kept by the stream until LinkObject attaches the texture.
    stream.ReadLinkID();
    if (version >= PACKED_MAP_FLAGS)
    {
        stream.Read(m_usFlags);
    }
    else
    {
        // Older files store clamp, filter and set as three 32-bit values, which are packed here
        // into the same flags word that newer files store directly.
        std::uint32_t clamp = 0, filter = 0, set = 0;
        stream.Read(clamp);
        stream.Read(filter);
        stream.Read(set);
        m_usFlags = 0;
        m_usFlags = PlaceField(m_usFlags, clamp, CLAMP_MASK, CLAMP_POS);
        m_usFlags = PlaceField(m_usFlags, filter, FILTER_MASK, FILTER_POS);
        m_usFlags = PlaceField(m_usFlags, set, SET_MASK, 0);
    }
    // The renderer's filter table has six entries.
    m_usFlags = ClampField(m_usFlags, FILTER_MASK, FILTER_POS, FILTER_MAX_MODES - 1);
    if (version < EXTENSIONS_DROPPED || version == NiStream::GetKestruneVersion())
    {
        stream.Read(m_sExtension0);
        stream.Read(m_sExtension1);
    }
    if (version >= TRANSFORMS_ADDED)
    {
        // Drops a transform held from before, so a record without one leaves the map without one
        // too.
        SetTextureTransform(nullptr);
        std::uint8_t hasTransform = 0;
        stream.Read(hasTransform);
        if (hasTransform == 1)
        {
            // The starting values are placeholders that LoadBinary overwrites; the matrix stays
            // dirty after it until UpdateMatrix is called.
            m_pkTransform = new (this) NiTextureTransform(NiTextureTransform::IDENTITY);
            if (!m_pkTransform)
            {
                stream.SetOutOfMemory();
                return;
            }
            m_pkTransform->LoadBinary(stream);
        }
    }
}

void NiTexturingProperty::Map::SaveBinary(NiStream& stream)
{
    // Writes the layout with packed flags, extension values and a transform byte. The order must
    // match LoadBinary, as nothing in the record names its fields.
    stream.SaveLinkID(m_spTexture);
    stream.Write(m_usFlags);
    stream.Write(m_sExtension0);
    stream.Write(m_sExtension1);
    stream.Write(static_cast<std::uint8_t>(m_pkTransform ? 1 : 0));
    if (m_pkTransform)
        m_pkTransform->SaveBinary(stream);
}

void NiTexturingProperty::BumpMap::LoadBinary(NiStream& stream)
{
    // The common map record comes first, and the bump values follow it directly.
    Map::LoadBinary(stream);
    stream.Read(m_fLumaScale);
    stream.Read(m_fLumaOffset);
    stream.Read(m_fBumpMat00);
    stream.Read(m_fBumpMat01);
    stream.Read(m_fBumpMat10);
    stream.Read(m_fBumpMat11);
}

void NiTexturingProperty::BumpMap::SaveBinary(NiStream& stream)
{
    Map::SaveBinary(stream);
    stream.Write(m_fLumaScale);
    stream.Write(m_fLumaOffset);
    stream.Write(m_fBumpMat00);
    stream.Write(m_fBumpMat01);
    stream.Write(m_fBumpMat10);
    stream.Write(m_fBumpMat11);
}

bool NiTexturingProperty::BumpMap::EqualBump(const BumpMap& o) const
{
    // Compares the bump values alone; EqualFields has already compared the common part by the time
    // it calls this.
    return m_fLumaScale == o.m_fLumaScale && m_fLumaOffset == o.m_fLumaOffset &&
           m_fBumpMat00 == o.m_fBumpMat00 && m_fBumpMat01 == o.m_fBumpMat01 &&
           m_fBumpMat10 == o.m_fBumpMat10 && m_fBumpMat11 == o.m_fBumpMat11;
}

void NiTexturingProperty::ParallaxMap::LoadBinary(NiStream& stream)
{
    Map::LoadBinary(stream);
    stream.Read(m_fOffset);
}

void NiTexturingProperty::ParallaxMap::SaveBinary(NiStream& stream)
{
    Map::SaveBinary(stream);
    stream.Write(m_fOffset);
}

void NiTexturingProperty::ShaderMap::LoadBinary(NiStream& stream)
{
    Map::LoadBinary(stream);
    // The ID follows the common record and is compared separately in EqualFields, since the map
    // comparison does not see it.
    stream.Read(m_uiID);
}

void NiTexturingProperty::ShaderMap::SaveBinary(NiStream& stream)
{
    Map::SaveBinary(stream);
    stream.Write(m_uiID);
}

// ---------------------------------------------------------------- the property

NiTexturingProperty::NiTexturingProperty() : m_kMaps(DECAL_BASE + 1, 1)
{
    m_kMaps.SetAt(DECAL_BASE, nullptr);
}

NiTexturingProperty::NiTexturingProperty(NiPixelData* pixels) : NiTexturingProperty()
{
    // The delegated constructor leaves the slots empty, so the map can be stored directly with no
    // old one to delete.
    m_kMaps.SetAt(0, new (this) Map(NiSourceTexture::Create(this, pixels, NiSourceTexture::ms_kDefaultPrefs), 0,
                                    WRAP_S_WRAP_T, FILTER_BILERP));
}

NiTexturingProperty::~NiTexturingProperty()
{
    // Slots may be empty; deleting null does nothing.
    for (std::uint16_t i = 0; i < m_kMaps.GetSize(); ++i)
        delete m_kMaps.GetAt(i);
    if (m_pkShaderMaps)
        for (std::uint16_t i = 0; i < m_pkShaderMaps->GetSize(); ++i)
            delete m_pkShaderMaps->GetAt(i);
    delete m_pkShaderMaps;
}

void NiTexturingProperty::_SDMInit(const NiMemObject* owner)
{
    NiTSimpleProperty::_SDMInit(owner);
    // The order is that of the slots, with normal at 6 and parallax at 7. All decals share one
    // name, and the last is for shader maps.
    static const char* const names[MAP_NAME_COUNT] = {"Base", "Dark",   "Detail",   "Gloss", "Glow",
                                                      "Bump", "Normal", "Parallax", "Decal", "Shader"};
    for (unsigned int i = 0; i < MAP_NAME_COUNT; ++i)
        ms_akMapIDtoNames[i] = names[i];
}

void NiTexturingProperty::_SDMShutdown()
{
    NiTSimpleProperty::_SDMShutdown();
    for (NiFixedString& name : ms_akMapIDtoNames)
        name = NiFixedString();
}

void NiTexturingProperty::SetMultiTexture(Map* map)
{
    bool any = map != nullptr;
    // Starts at slot 1, so a base map alone does not count as multitexture. The argument lets a
    // caller count a map that is not in the array yet.
    for (std::uint16_t i = 1; !any && i < m_kMaps.GetSize(); ++i)
        any = m_kMaps.GetAt(i) != nullptr;
    m_usFlags =
        static_cast<std::uint16_t>(any ? (m_usFlags | MULTITEXTURE_MASK) : (m_usFlags & ~MULTITEXTURE_MASK));
}

// Puts a map into a slot, extending the array when needed, and takes ownership of it. The flags
// are not touched here: the load path brings them up to date through SetMultiTexture and
// CountDecals.
void NiTexturingProperty::SetMap(unsigned int slot, Map* map)
{
    if (slot >= MAX_MAPS)
        return;
    const auto i = static_cast<std::uint16_t>(slot);
    Map* old = m_kMaps.GetAt(i);
    // Storing the same map again must stop here, or it would be deleted below while still in its
    // slot.
    if (old == map)
        return;
    // When the array cannot grow, the new map is deleted and the slot keeps the old one. The old
    // map goes only after the new one is stored.
    if (!m_kMaps.SetAtExtend(i, map))
    {
        delete map;
        return;
    }
    delete old;
}

void NiTexturingProperty::SetShaderMap(unsigned int index, ShaderMap* map)
{
    if (!m_pkShaderMaps)
    {
        // The array is made on first use, so a property that never had shader maps carries only a
        // null pointer.
        m_pkShaderMaps = new (this) NiShaderMapArray(0, 1);
        if (!m_pkShaderMaps)
            return;
    }
    if (index < m_pkShaderMaps->GetSize())
    {
        ShaderMap* old = m_pkShaderMaps->GetAt(static_cast<std::uint16_t>(index));
        m_pkShaderMaps->SetAt(static_cast<std::uint16_t>(index), map);
        delete old;
    }
    else if (map && index < MAX_MAPS)
    {
        // Reached only with a real map: a null past the end has nothing to store and does not grow
        // the array.
        if (!m_pkShaderMaps->SetAtExtend(static_cast<std::uint16_t>(index), map))
            delete map;
    }
}

void NiTexturingProperty::LoadFields(NiStream& stream)
{
    const std::uint32_t version = stream.GetFileVersion();
    if (version >= PACKED_MAP_FLAGS)
    {
        stream.Read(m_usFlags);
        // The stored decal count is dropped, because CountDecals works it out again from the maps
        // after linking.
        m_usFlags = static_cast<std::uint16_t>(m_usFlags & ~DECALCOUNT_MASK);
    }
    else
    {
        std::uint32_t apply = 0;
        stream.Read(apply);
        // Older files store only the apply mode, so apart from the cleared decal count the other
        // flag bits keep their values.
        m_usFlags = PlaceField(static_cast<std::uint16_t>(m_usFlags & ~DECALCOUNT_MASK), apply,
                               APPLYMODE_MASK, APPLYMODE_POS);
    }

    std::uint32_t count = 0;
    stream.Read(count);
    // Checked before the count is narrowed to 16 bits, where 65537 would turn into 1.
    if (count > MAX_MAPS || !stream.CheckCount(count, 1, "texture maps"))
    {
        if (count > MAX_MAPS)
            stream.SetCorrupt("%u texture maps", count);
        return;
    }
    const bool oldLayout = version < NORMAL_PARALLAX_SLOTS;
    // Leaves room for the two slots that old files lack. An old file with 8 maps gets 10 slots, so
    // the decals it has in 6 and 7 can move to 8 and 9.
    const std::uint32_t slots = (oldLayout && count > NORMAL_INDEX) ? count + 2 : count;
    if (!m_kMaps.Resize(static_cast<std::uint16_t>(slots)))
    {
        stream.SetOutOfMemory();
        return;
    }
    // LinkObject reads this count back first, then one count for each slot.
    stream.SetNumberOfLinkIDs(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint8_t hasMap = 0;
        stream.Read(hasMap);
        // Recorded before the test below, so an empty slot leaves a 0 and LinkObject stays in step
        // with the slots.
        stream.SetNumberOfLinkIDs(hasMap);
        if (!hasMap || stream.HasReadFailed())
            continue;
        Map* map = nullptr;
        // The class must be chosen before reading, since bump and parallax records are longer. In
        // an old file slot 7 holds a decal, so it is read as a plain map.
        if (i == BUMP_INDEX)
            map = new (this) BumpMap();
        else if (i == PARALLAX_INDEX && !oldLayout)
            map = new (this) ParallaxMap();
        else
            map = new (this) Map();
        if (!map)
        {
            stream.SetOutOfMemory();
            return;
        }
        map->LoadBinary(stream);
        SetMap(i, map);
    }

    if (version >= SHADER_MAPS_ADDED)
    {
        std::uint32_t shaderCount = 0;
        stream.Read(shaderCount);
        if (shaderCount > MAX_MAPS || !stream.CheckCount(shaderCount, 1, "shader maps"))
        {
            if (shaderCount > MAX_MAPS)
                stream.SetCorrupt("%u shader maps", shaderCount);
            return;
        }
        stream.SetNumberOfLinkIDs(shaderCount);
        // With no shader maps in the file the array is not created here.
        if (shaderCount)
        {
            m_pkShaderMaps = new (this) NiShaderMapArray(static_cast<std::uint16_t>(shaderCount), 1);
            if (!m_pkShaderMaps)
            {
                stream.SetOutOfMemory();
                return;
            }
        }
        for (std::uint32_t i = 0; i < shaderCount; ++i)
        {
            std::uint8_t hasMap = 0;
            stream.Read(hasMap);
            stream.SetNumberOfLinkIDs(hasMap);
            if (!hasMap || stream.HasReadFailed())
                continue;
            auto* map = new (this) ShaderMap();
            if (!map)
            {
                stream.SetOutOfMemory();
                return;
            }
            map->LoadBinary(stream);
            // The slot exists already, as the array was made with the full count, so the map
            // replaces a null entry.
            SetShaderMap(i, map);
        }
    }
    // Null means that only the stored maps decide. Old decals are still in slots 6 and 7 now, but
    // moving them keeps them above slot 0, so the answer holds.
    SetMultiTexture(nullptr);
}

void NiTexturingProperty::LinkObject(NiStream& stream)
{
    // The base class recorded its links first, so it must take them back first.
    NiProperty::LinkObject(stream);
    const unsigned int count = stream.GetNumberOfLinkIDs();
    for (unsigned int i = 0; i < count && !stream.HasReadFailed(); ++i)
    {
        // A count of 0 marks an empty slot, for which no link ID was stored.
        if (!stream.GetNumberOfLinkIDs())
            continue;
        // The ID is taken even when the slot turns out to have no map; skipping it would shift the
        // textures of all later slots.
        NiTexture* texture = NiDynamicCast<NiTexture>(stream.GetObjectFromLinkID());
        if (Map* map = GetMap(i))
            map->SetTexture(texture);
    }
    // Must follow the loop above, which matches textures to maps by the slot numbers of the file,
    // and must precede the count, which looks only from DECAL_BASE up.
    if (stream.GetFileVersion() < NORMAL_PARALLAX_SLOTS)
        MoveOldDecals();
    CountDecals();

    // The same version test as in LoadFields: for older files no shader count was recorded.
    if (stream.GetFileVersion() >= SHADER_MAPS_ADDED)
    {
        const unsigned int shaderCount = stream.GetNumberOfLinkIDs();
        for (unsigned int i = 0; i < shaderCount && !stream.HasReadFailed(); ++i)
        {
            if (!stream.GetNumberOfLinkIDs())
                continue;
            NiTexture* texture = NiDynamicCast<NiTexture>(stream.GetObjectFromLinkID());
            if (ShaderMap* map = GetShaderMap(i))
                map->SetTexture(texture);
        }
    }
}

void NiTexturingProperty::MoveOldDecals()
{
    // Slots 6 and 7 of an old file hold its first two decals. They go to 8
    // and 9 in order of presence, the later decals moving up by as many:
    // with only slot 7 present it lands in 8, so no decal is overwritten.
    Map* old[2] = {GetMap(NORMAL_INDEX), GetMap(PARALLAX_INDEX)};
    const unsigned int present = (old[0] ? 1u : 0u) + (old[1] ? 1u : 0u);
    if (!present)
        return;
    // Works from the top down so that each target slot has already been emptied: with two decals
    // to insert, 9 goes to 11 before 8 goes to 10.
    for (unsigned int slot = m_kMaps.GetSize(); slot-- > DECAL_BASE;)
    {
        Map* map = m_kMaps.GetAt(static_cast<std::uint16_t>(slot));
        m_kMaps.SetAt(static_cast<std::uint16_t>(slot), nullptr);
        // A map that finds no room has left its slot and has no other owner, so it is deleted.
        if (map && !m_kMaps.SetAtExtend(static_cast<std::uint16_t>(slot + present), map))
            delete map;
    }
    // The moved maps must leave their old slots, or the destructor would delete them twice.
    m_kMaps.SetAt(NORMAL_INDEX, nullptr);
    m_kMaps.SetAt(PARALLAX_INDEX, nullptr);
    unsigned int target = DECAL_BASE;
    for (Map* map : old)
        if (map && !m_kMaps.SetAtExtend(static_cast<std::uint16_t>(target++), map))
            delete map;
}

void NiTexturingProperty::CountDecals()
{
    unsigned int decals = 0;
    // Counts maps and not slots: decals in 8 and 10 with 9 empty give 2.
    for (std::uint16_t i = DECAL_BASE; i < m_kMaps.GetSize(); ++i)
        if (m_kMaps.GetAt(i))
            ++decals;
    m_usFlags = PlaceField(m_usFlags, decals, DECALCOUNT_MASK, DECALCOUNT_POS);
}

bool NiTexturingProperty::RegisterStreamables(NiStream& stream)
{
    if (!NiProperty::RegisterStreamables(stream))
        return false;
    // Results of the textures are ignored; one that returns false does not stop the rest.
    for (std::uint16_t i = 0; i < m_kMaps.GetSize(); ++i)
        if (Map* map = m_kMaps.GetAt(i); map && map->GetTexture())
            map->GetTexture()->RegisterStreamables(stream);
    for (unsigned int i = 0; i < GetShaderMapCount(); ++i)
        if (ShaderMap* map = GetShaderMap(i); map && map->GetTexture())
            map->GetTexture()->RegisterStreamables(stream);
    return true;
}

void NiTexturingProperty::SaveFields(NiStream& stream) const
{
    stream.Write(m_usFlags);
    // Empty slots are included in the size and get a 0 byte below, so each map returns to the same
    // slot on loading.
    stream.Write(static_cast<std::uint32_t>(m_kMaps.GetSize()));
    for (std::uint16_t i = 0; i < m_kMaps.GetSize(); ++i)
    {
        Map* map = m_kMaps.GetAt(i);
        stream.Write(static_cast<std::uint8_t>(map ? 1 : 0));
        if (map)
            map->SaveBinary(stream);
    }
    // Written without a condition, because LoadFields reads the count before it decides whether an
    // array is needed.
    stream.Write(static_cast<std::uint32_t>(GetShaderMapCount()));
    for (unsigned int i = 0; i < GetShaderMapCount(); ++i)
    {
        ShaderMap* map = GetShaderMap(i);
        stream.Write(static_cast<std::uint8_t>(map ? 1 : 0));
        if (map)
            map->SaveBinary(stream);
    }
}

void NiTexturingProperty::CopyFields(NiTexturingProperty& clone) const
{
    clone.m_usFlags = m_usFlags;
    // The clone comes with slots of its own. Their maps are deleted and the array is emptied
    // before it takes the size of this one, so no stale pointer remains.
    for (std::uint16_t i = 0; i < clone.m_kMaps.GetSize(); ++i)
        delete clone.m_kMaps.GetAt(i);
    clone.m_kMaps.Resize(0);
    if (!clone.m_kMaps.Resize(m_kMaps.GetSize()))
        return;
    for (std::uint16_t i = 0; i < m_kMaps.GetSize(); ++i)
    {
        const Map* map = m_kMaps.GetAt(i);
        // Each map is duplicated, since both properties delete their maps; the copies still share
        // the textures.
        clone.m_kMaps.SetAt(i, map ? CopyMap(*map, &clone) : nullptr);
    }
    if (!m_pkShaderMaps)
        return;
    // The clone must not have a shader map array yet, as its pointer is overwritten without a
    // delete.
    clone.m_pkShaderMaps = new (&clone) NiShaderMapArray(0, 1);
    if (!clone.m_pkShaderMaps || !clone.m_pkShaderMaps->Resize(m_pkShaderMaps->GetSize()))
        return;
    for (std::uint16_t i = 0; i < m_pkShaderMaps->GetSize(); ++i)
    {
        const ShaderMap* map = m_pkShaderMaps->GetAt(i);
        // The copy constructor of ShaderMap carries the ID along with the common part.
        clone.m_pkShaderMaps->SetAt(i, map ? new (&clone) ShaderMap(*map) : nullptr);
    }
}

bool NiTexturingProperty::EqualFields(const NiTexturingProperty& other) const
{
    // The flags include the decal count, so a different number of decals already ends the
    // comparison here.
    if (m_usFlags != other.m_usFlags || m_kMaps.GetSize() != other.m_kMaps.GetSize())
        return false;
    for (std::uint16_t i = 0; i < m_kMaps.GetSize(); ++i)
    {
        const Map* a = m_kMaps.GetAt(i);
        const Map* b = other.m_kMaps.GetAt(i);
        // An empty slot matches only an empty slot.
        if (!a || !b)
        {
            if (a || b)
                return false;
            continue;
        }
        if (!(*a == *b))
            return false;
        // The comparison above covers only the common part. The class is tested before the cast
        // because SetMap accepts a plain map in this slot as well.
        if (i == BUMP_INDEX && a->GetClassID() == 1 && b->GetClassID() == 1 &&
            !static_cast<const BumpMap*>(a)->EqualBump(*static_cast<const BumpMap*>(b)))
            return false;
        if (i == PARALLAX_INDEX && a->GetClassID() == 2 && b->GetClassID() == 2 &&
            static_cast<const ParallaxMap*>(a)->m_fOffset != static_cast<const ParallaxMap*>(b)->m_fOffset)
            return false;
    }
    // A missing array equals only another missing one; an existing array with no entries does not
    // match it.
    if (!m_pkShaderMaps || !other.m_pkShaderMaps)
        return !m_pkShaderMaps && !other.m_pkShaderMaps;
    if (GetShaderMapCount() != other.GetShaderMapCount())
        return false;
    for (unsigned int i = 0; i < GetShaderMapCount(); ++i)
    {
        const ShaderMap* a = GetShaderMap(i);
        const ShaderMap* b = other.GetShaderMap(i);
        if (!a || !b)
        {
            if (a || b)
                return false;
            continue;
        }
        if (!(*a == *b) || a->m_uiID != b->m_uiID)
            return false;
    }
    return true;
}
