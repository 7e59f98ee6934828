/*
 * Reads a layout's grid cell and its list of kind and offset pairs from the record, and answers
 * lookups on them. The two static functions turn a cell number into a position, one measured from
 * the viewport's centre and one as fractions from its top-left corner. A layout has to be
 * initialised, or cloned from one that was, before getTypeLocation can find an entry.
 */
#include "game/HudSystem/aHudSystem_HudLayout.h"

#include "framework/RecordSystem/kRecordSystem_GameObjectRecord.h"

TESSAN_DEFINE_TYPEINFO(aHudLayout, aHudBase)
TESSAN_DEFINE_TYPEINFO(aHudLayoutArchetype, aHudBaseArchetype)
TESSAN_DEFINE_FACTORY(aHudLayoutArchetype, aHudBaseArchetype)

const kToken aHudLayout::DDFVALUE_HUD_LAYOUT_LOCATION("layoutLocation");
const kToken aHudLayout::DDFVALUE_HUD_LAYOUT_TYPE_NAMES("layoutTypeNames");
const kToken aHudLayout::DDFVALUE_HUD_LAYOUT_TYPE_VECTORS("layoutTypeVectors");

kVectorF3 aHudLayoutType::getAnchorOffset(tLocation::tEnum location, float w, float h)
{
    if (location < 0 || location > tLocation::BOTTOM_RIGHT)
        return kVectorF3(0.0f, 0.0f, 0.0f);
    const std::int32_t row = location / 3;
    const std::int32_t column = location % 3;
    // With w 4 and h 2, TOP_RIGHT (2) is row 0, column 2 and gives x 2, z 1; MIDDLE_CENTRE (4)
    // gives zero for both.
    return kVectorF3(static_cast<float>(column - 1) * w * 0.5f, 0.0f, static_cast<float>(1 - row) * h * 0.5f);
}

void aHudLayoutType::getTextPosition(tLocation::tEnum location, float& x, float& y)
{
    static const float COLUMNS[] = {0.1f, 0.5f, 0.9f};
    static const float ROWS[] = {0.1f, 0.5f, 0.85f};
    // A value outside the grid falls back to the top-left cell here, whereas getAnchorOffset
    // answers with the centre. The check also keeps both table lookups in bounds.
    if (location < 0 || location > tLocation::BOTTOM_RIGHT)
        location = tLocation::TOP_LEFT;
    x = COLUMNS[location % 3];
    y = ROWS[location / 3];
}

void aHudLayout::onClone(aHudBase& prototype)
{
    aHudBase::onClone(prototype);
    const aHudLayout& layout = static_cast<const aHudLayout&>(prototype);
    m_location = layout.m_location;
    m_typeLocations = layout.m_typeLocations;
}

bool aHudLayout::initialise(const kGameObjectRecord& record, const aHudLayoutArchetype& archetype,
                            kString& err)
{
    aHudBase::initialise(record, archetype, err);
    const std::int32_t location =
        kGameObjectArchetype::getValueFromRecord<std::int32_t>(record, DDFVALUE_HUD_LAYOUT_LOCATION, err);
    if (!err.isEmpty())
        return false;
    m_location = static_cast<aHudLayoutType::tLocation::tEnum>(location);
    const ktArray<kToken>& names = kGameObjectArchetype::getValueFromRecord<ktArray<kToken>>(
        record, DDFVALUE_HUD_LAYOUT_TYPE_NAMES, err);
    if (!err.isEmpty())
        return false;
    m_typeLocations.clear();
    // Names go in first with zero offsets; the offsets are filled in only once both lists are
    // known to be equally long, so the last loop can index both.
    for (const kToken& name : names)
        m_typeLocations.add(tTypeLocation(name, kVectorF3(0.0f, 0.0f, 0.0f)));
    const ktArray<kVectorF3>& vectors = kGameObjectArchetype::getValueFromRecord<ktArray<kVectorF3>>(
        record, DDFVALUE_HUD_LAYOUT_TYPE_VECTORS, err);
    bool ok = err.isEmpty();
    if (vectors.getCount() != m_typeLocations.getCount())
    {
        err = "layout data arrays count don't match";
        ok = false;
    }
    if (!ok)
        return false;
    for (std::int32_t i = 0; i < vectors.getCount(); ++i)
        m_typeLocations[i].second = vectors[i];
    return true;
}

bool aHudLayout::getTypeLocation(const kToken& type, kVectorF3& out, std::int32_t n) const
{
    // Counts the entries of this kind passed so far, so a kind may be listed repeatedly. In a list
    // A, B, A, asking for A with n 1 gives the third entry, and n 2 gives false.
    std::int32_t count = 0;
    for (const tTypeLocation& entry : m_typeLocations)
    {
        if (entry.first != type)
            continue;
        if (count == n)
        {
            out = entry.second;
            return true;
        }
        ++count;
    }
    return false;
}
