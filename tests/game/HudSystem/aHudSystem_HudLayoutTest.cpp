// Layouts: the nine locations and the anchors and text positions the HUD
// uses for them, the n-th offset of a kind, and records that are refused.
#include <gtest/gtest.h>

#include "aHudSystem_TestSupport.h"
#include "game/HudSystem/aHudSystem_HudLayout.h"

namespace
{
using Loc = aHudLayoutType::tLocation;

TEST(HudLayoutTest, NineLocationsAndNone)
{
    // A 640 x 480 viewport.
    const struct
    {
        Loc::tEnum location;
        float ax, az, tx, ty;
    } cases[] = {
        {Loc::TOP_LEFT, -320, 240, 0.1f, 0.1f},          {Loc::TOP_CENTRE, 0, 240, 0.5f, 0.1f},
        {Loc::TOP_RIGHT, 320, 240, 0.9f, 0.1f},          {Loc::MIDDLE_LEFT, -320, 0, 0.1f, 0.5f},
        {Loc::MIDDLE_CENTRE, 0, 0, 0.5f, 0.5f},          {Loc::MIDDLE_RIGHT, 320, 0, 0.9f, 0.5f},
        {Loc::BOTTOM_LEFT, -320, -240, 0.1f, 0.85f},     {Loc::BOTTOM_CENTRE, 0, -240, 0.5f, 0.85f},
        {Loc::BOTTOM_RIGHT, 320, -240, 0.9f, 0.85f},     {Loc::NONE, 0, 0, 0.1f, 0.1f},
        {static_cast<Loc::tEnum>(12), 0, 0, 0.1f, 0.1f},
    };
    // Anchors are measured from the centre of the viewport, so 640 x 480 gives 320 to either side
    // and 240 up or down, with y left at 0. The text positions are fractions that grow downwards,
    // whereas the anchor's z grows upwards.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.location));
        const kVectorF3 anchor = aHudLayoutType::getAnchorOffset(c.location, 640.0f, 480.0f);
        EXPECT_FLOAT_EQ(anchor.x, c.ax);
        EXPECT_FLOAT_EQ(anchor.y, 0.0f);
        EXPECT_FLOAT_EQ(anchor.z, c.az);
        // Both start at -1, which no row expects, so a location that left them unset would fail.
        // The value 12 is outside the enumeration and must act like NONE: a centred anchor with
        // the text at the top left.
        float x = -1.0f, y = -1.0f;
        aHudLayoutType::getTextPosition(c.location, x, y);
        EXPECT_FLOAT_EQ(x, c.tx);
        EXPECT_FLOAT_EQ(y, c.ty);
    }
}

struct LayoutTest : ::testing::Test
{
    // Names and vectors are paired by index. When the lists are refused, the result is an empty
    // pointer and err holds the reason.
    std::unique_ptr<aHudLayout> make(std::int32_t location, ktArray<kToken> names, ktArray<kVectorF3> vectors,
                                     kString& err)
    {
        record.set("layoutLocation", location)
            .set("layoutTypeNames", names)
            .set("layoutTypeVectors", vectors);
        // The archetype is never initialised here: the layout items are read from this record
        // while the element is being made, so errors in them show up at that point.
        kGameObjectRecord objectRecord(record, kTransform(), kToken("layout"), 1);
        return std::unique_ptr<aHudLayout>(
            static_cast<aHudLayout*>(archetype.instantiateHudElement(objectRecord, err)));
    }
    hudtest::TableRecord record;
    aHudLayoutArchetype archetype;
};

ktArray<kVectorF3> vectors(std::initializer_list<kVectorF3> list)
{
    ktArray<kVectorF3> out;
    for (const kVectorF3& v : list)
        out.add(v);
    return out;
}

TEST_F(LayoutTest, NthOffsetOfAKind)
{
    const kVectorF3 A(1, 0, 1), B(2, 0, 2), C(3, 0, 3), untouched(9, 9, 9);
    kString err;
    // The index counts only entries of the asked kind. For "a", 0 gives the first pair A and 1
    // gives the third, C, skipping the "b" between them; 2 finds nothing.
    auto layout = make(Loc::BOTTOM_RIGHT, hudtest::tokens({"a", "b", "a"}), vectors({A, B, C}), err);
    ASSERT_NE(layout, nullptr) << err.c_str();
    std::unique_ptr<aHudLayout> copy(static_cast<aHudLayout*>(layout->clone()));
    // The same lookups run on a clone, which must carry the location and both lists with it.
    for (aHudLayout* l : {layout.get(), copy.get()})
    {
        EXPECT_EQ(l->getLocation(), Loc::BOTTOM_RIGHT);
        const struct
        {
            const char* type;
            std::int32_t n;
            bool found;
            kVectorF3 want;
        } cases[] = {{"a", 0, true, A},          {"a", 1, true, C},          {"b", 0, true, B},
                     {"b", 1, false, untouched}, {"c", 0, false, untouched}, {"a", 2, false, untouched}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.type) + std::to_string(c.n));
            // The vector is refilled for each case, so a failed lookup has to leave it at (9, 9,
            // 9) rather than zero it or keep an earlier result.
            kVectorF3 out = untouched;
            EXPECT_EQ(l->getTypeLocation(kToken(c.type), out, c.n), c.found);
            EXPECT_FLOAT_EQ(out.x, c.want.x);
            EXPECT_FLOAT_EQ(out.z, c.want.z);
        }
    }
}

TEST_F(LayoutTest, EmptyListsMakeALayoutThatFindsNothing)
{
    kString err;
    // Two empty lists have equal counts, so they pass the check that refuses two names with three
    // vectors.
    auto layout = make(Loc::TOP_LEFT, ktArray<kToken>(), ktArray<kVectorF3>(), err);
    ASSERT_NE(layout, nullptr);
    kVectorF3 out;
    EXPECT_FALSE(layout->getTypeLocation(kToken("aHudBarPower"), out, 0));
}

TEST_F(LayoutTest, RefusedRecords)
{
    kString err;
    EXPECT_EQ(make(Loc::TOP_LEFT, hudtest::tokens({"a", "b"}), vectors({{}, {}, {}}), err), nullptr);
    EXPECT_STREQ(err.c_str(), "layout data arrays count don't match");
    for (const char* missing : {"layoutLocation", "layoutTypeNames", "layoutTypeVectors"})
    {
        SCOPED_TRACE(missing);
        hudtest::TableRecord r;
        // Empty lists are valid on their own, as the test above shows, so the refusal here comes
        // only from the item erased below.
        r.set("layoutLocation", std::int32_t(1))
            .set("layoutTypeNames", hudtest::tokens({}))
            .set("layoutTypeVectors", ktArray<kVectorF3>());
        r.values.erase(missing);
        kGameObjectRecord objectRecord(r, kTransform(), kToken("layout"), 1);
        kString e;
        EXPECT_EQ(archetype.instantiateHudElement(objectRecord, e), nullptr);
        EXPECT_STREQ(e.c_str(), (std::string("Could not get item: ") + missing).c_str());
    }
}
} // namespace
