/*
 * Collects the layout elements of the HUD world and answers where the n-th element of a class
 * goes. Both lookups go through findPlace, which has getFlagIndex turn the class name into a bit
 * and mark the layouts on the name's first use, then searches just the layouts carrying that bit.
 * Marking reads the list as it stands, so initialise must come before the first lookup: a layout
 * added later would keep an empty mask for names already seen.
 */
#include "game/PlayStates/aPlayStates_HudComponentLayout.h"

#include "game/PlayStates/aPlayStates_HudComponentWorld.h"

namespace
{
// Masks are one word.
constexpr std::int32_t MASK_BITS = 32;
} // namespace

void aHudComponentLayout::initialise(const aHudComponentWorld& world)
{
    for (std::int32_t n = 0;; ++n)
    {
        aHudLayout* layout = world.getHudLayout(n);
        if (!layout || !m_layouts.add(ktPair<aHudLayout*, std::uint32_t>(layout, 0u)))
            return;
    }
}

void aHudComponentLayout::getFlagIndex(const kToken& className, std::uint32_t& mask, std::int32_t& index)
{
    index = m_classNames.nameIndex(className);
    mask = (index >= 0 && index < MASK_BITS) ? 1u << index : 0u;
    // Index 3 gives mask 8. An index from 32 up gives mask 0, so the OR changes nothing and
    // findPlace's bit test fails for every layout. A negative index never gets in here, as the
    // highest starts at -1.
    if (index > m_highestMarked)
    {
        m_highestMarked = index;
        updateLayoutFlags(mask, className);
    }
}

void aHudComponentLayout::updateLayoutFlags(std::uint32_t mask, const kToken& className)
{
    for (auto& entry : m_layouts)
    {
        kVectorF3 place;
        if (entry.first->getTypeLocation(className, place, 0))
            entry.second |= mask;
    }
}

bool aHudComponentLayout::findPlace(const kToken& className, bool anyLocation,
                                    aHudLayoutType::tLocation::tEnum location, std::int32_t n,
                                    kVectorF3& position, aHudLayoutType::tLocation::tEnum& found)
{
    std::uint32_t mask = 0;
    std::int32_t index = 0;
    getFlagIndex(className, mask, index);
    // k runs on across layouts while j restarts in each. With two places in the first marked
    // layout and three in the next, n = 3 is found at j = 1 of the second.
    std::int32_t k = 0;
    for (const auto& entry : m_layouts)
    {
        if ((entry.second & mask) == 0)
            continue;
        if (!anyLocation && entry.first->getLocation() != location)
            continue;
        kVectorF3 place;
        for (std::int32_t j = 0; entry.first->getTypeLocation(className, place, j); ++j)
        {
            if (k == n)
            {
                position = place;
                found = entry.first->getLocation();
                return true;
            }
            ++k;
        }
    }
    return false;
}

bool aHudComponentLayout::getLayoutData(const kToken& className, std::int32_t n, kVectorF3& position,
                                        aHudLayoutType::tLocation::tEnum& location)
{
    return findPlace(className, true, aHudLayoutType::tLocation::NONE, n, position, location);
}

bool aHudComponentLayout::getLayoutLocationData(const kToken& className,
                                                aHudLayoutType::tLocation::tEnum location, std::int32_t n,
                                                kVectorF3& position)
{
    aHudLayoutType::tLocation::tEnum found = location;
    return findPlace(className, false, location, n, position, found);
}

kVectorF3 aHudComponentLayout::getLayoutDatum(aHudLayoutType::tLocation::tEnum location, float width,
                                              float height)
{
    return aHudLayoutType::getAnchorOffset(location, width, height);
}
