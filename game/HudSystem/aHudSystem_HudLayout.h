#pragma once
// aHudLayout: a table the HUD designer places to say where elements go. It
// names one cell of a 3 x 3 grid over a viewport and, per element kind,
// one or more offsets; the HUD component anchors the n-th element of a kind
// at the n-th offset listed for it. Layouts have no models, are never
// activated and do nothing when ticked.
#include <cstdint>

#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "game/HudSystem/aHudSystem_HudBase.h"

class aHudLayoutType
{
public:
    class tLocation
    {
    public:
        // row * 3 + column; NONE (and anything above 8) is no location.
        enum tEnum : std::int32_t
        {
            TOP_LEFT = 0,
            TOP_CENTRE = 1,
            TOP_RIGHT = 2,
            MIDDLE_LEFT = 3,
            MIDDLE_CENTRE = 4,
            MIDDLE_RIGHT = 5,
            BOTTOM_LEFT = 6,
            BOTTOM_CENTRE = 7,
            BOTTOM_RIGHT = 8,
            NONE = 9,
        };
    };

    // Where an element at location sits in a viewport of width w and
    // height h, from its centre (x right, z up).
    static kVectorF3 getAnchorOffset(tLocation::tEnum location, float w, float h);
    // Where a text at location starts, as fractions of the viewport from its
    // top-left corner.
    static void getTextPosition(tLocation::tEnum location, float& x, float& y);
};

class aHudLayoutArchetype;

class aHudLayout : public aHudBase
{
    TESSAN_DECLARE_TYPEINFO();

    using tTypeLocation = ktPair<kToken, kVectorF3>;

    aHudBase* clone() override { return cloneAs<aHudLayout>(); }
    void onClone(aHudBase& prototype) override;

    // Reads the location, the kind names and their offsets from the layout's
    // own record; false when an item is missing or the lists differ in
    // length.
    bool initialise(const kGameObjectRecord& record, const aHudLayoutArchetype& archetype, kString& err);

    aHudLayoutType::tLocation::tEnum getLocation() const { return m_location; }
    // The n-th (from 0) offset listed for type into out; false, out
    // untouched, when fewer are listed.
    bool getTypeLocation(const kToken& type, kVectorF3& out, std::int32_t n) const;

    static const kToken DDFVALUE_HUD_LAYOUT_LOCATION;
    static const kToken DDFVALUE_HUD_LAYOUT_TYPE_NAMES;
    static const kToken DDFVALUE_HUD_LAYOUT_TYPE_VECTORS;

private:
    aHudLayoutType::tLocation::tEnum m_location = aHudLayoutType::tLocation::NONE;
    ktArray<tTypeLocation> m_typeLocations;
};

class aHudLayoutArchetype : public aHudBaseArchetype
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    aHudBase* instantiateHudElement(const kGameObjectRecord& record, kString& err) const override
    {
        return makeElement<aHudLayout>(record, *this, err);
    }
};

void registerFactory_aHudLayoutArchetype();
