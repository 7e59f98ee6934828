#pragma once
// aHudComponentLayout: where the HUD puts its elements. The HUD world holds
// layout elements (aHudLayout), each naming one of the nine screen
// locations and a list of places per element class; the n-th element of a
// class goes to the n-th place listed for that class, counting across the
// layouts in the order of the HUD world's objects.
//
// Each class name gets a bit (its index among the names asked for); the
// first time a name is asked for, every layout with a place for it gets
// that bit in its mask, so later lookups test one bit per layout instead of
// searching each layout's places. Only 32 names have bits: a 33rd and later
// names are never placed.
#include <cstdint>

#include "engine/Foundation/kFoundation_Token.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"
#include "game/PlayStates/aPlayStates_SoftFlag.h"

class aHudComponentWorld;

class aHudComponentLayout
{
public:
    // Takes every layout element of the HUD world, in order, with an empty
    // mask. Called once, when the HUD world is primed.
    void initialise(const aHudComponentWorld& world);

    // index: the class name's index; mask: 1 << index below 32, else 0. A
    // name whose index is above the highest worked out so far marks the
    // layouts that have a place for it.
    void getFlagIndex(const kToken& className, std::uint32_t& mask, std::int32_t& index);
    // ORs mask into the mask of every layout with a place for className.
    void updateLayoutFlags(std::uint32_t mask, const kToken& className);

    // The n-th place of className over all layouts, and the location of the
    // layout it belongs to; false, outputs untouched, when there is none.
    bool getLayoutData(const kToken& className, std::int32_t n, kVectorF3& position,
                       aHudLayoutType::tLocation::tEnum& location);
    // The n-th place of className over the layouts at location.
    bool getLayoutLocationData(const kToken& className, aHudLayoutType::tLocation::tEnum location,
                               std::int32_t n, kVectorF3& position);

    // The anchor of location on a HUD plane width wide and height high,
    // from the plane's centre (x right, z up); the centre for no location.
    static kVectorF3 getLayoutDatum(aHudLayoutType::tLocation::tEnum location, float width, float height);

    std::int32_t getLayoutCount() const { return m_layouts.getCount(); }
    const aHudLayout* getLayout(std::int32_t i) const { return m_layouts[i].first; }
    std::uint32_t getLayoutMask(std::int32_t i) const { return m_layouts[i].second; }

private:
    // The walk behind both lookups; with anyLocation false only layouts at
    // location count.
    bool findPlace(const kToken& className, bool anyLocation, aHudLayoutType::tLocation::tEnum location,
                   std::int32_t n, kVectorF3& position, aHudLayoutType::tLocation::tEnum& found);

    ktArray<ktPair<aHudLayout*, std::uint32_t>> m_layouts;
    aSoftFlag m_classNames;
    std::int32_t m_highestMarked = -1;
};
